// System options: the text language.
#pragma once

int gOptionGetLanguage();
