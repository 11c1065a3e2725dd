// The packed data file's table: one sector record per packed file and
// `file_list`, which maps the game's data id to its record. The console
// program carried the records compiled in; here they come from the table the
// host loaded beside the packed data file (cd_packfile.h).
#pragma once
#include "zu/cd/zu_cdfile.h"

constexpr int ZU_FILE_LIST_N = 2343;

extern zuCdFileSect filesect[ZU_FILE_LIST_N];
// Null for a data id the disc's table does not hold.
extern zuCdFileSect* file_list[ZU_FILE_LIST_N];

// The rows the engine names itself.
extern zuCdFileSect& FILE_SYSTEM_CNF;
extern zuCdFileSect& FILE_EEDIT_BIN;
extern zuCdFileSect& FILE_EEDIT_DATA_BIN;
extern zuCdFileSect& FILE_VIEWER_BIN;
extern zuCdFileSect& FILE_VIEWER_DATA_BIN;
extern zuCdFileSect& FILE_MIDLEDIT_BIN;
extern zuCdFileSect& FILE_MIDLEDIT_DATA_BIN;
extern zuCdFileSect& FILE_SLGMAPEDIT_BIN;
extern zuCdFileSect& FILE_SLGMAPEDIT_DATA_BIN;
extern zuCdFileSect& FILE_MODEL_TEX_DAR;
extern zuCdFileSect& FILE_FONTDATA_DAR;
extern zuCdFileSect& FILE_SCREEN_MODE_DAR;
extern zuCdFileSect& FILE_LOADING_DAR;
extern zuCdFileSect& FILE_TOLMAR_LOGO_DAR;
extern zuCdFileSect& FILE_TITLE_DAR;
extern zuCdFileSect& FILE_GAMEOVER_DAR;

// Fills the table from the loaded records; returns how many rows the disc
// holds. Rows beyond them keep their file number with size 0 at the end of
// the packed data file, and their `file_list` entries stay null.
int zuCdFileSectInit();
// Rows the disc's table holds.
int zuCdFileSectCount();
