// Battle characters.
#pragma once

// Turns character 85 into character 1, once.
void SlgChara_GrowUpZav();
