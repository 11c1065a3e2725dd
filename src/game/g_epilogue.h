// Epilogue screens. Not built yet: they end at once.
#pragma once

// 0 while shown, nonzero once done.
int gEpilogueNarration();
