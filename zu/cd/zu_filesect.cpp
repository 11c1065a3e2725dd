/*
 * Unpacks the disc's table of 64-bit words into filesect, one sector record per file, which the
 * FILE_ references then name. zuCdInit2 runs zuCdFileSectInit before the server starts.
 */
#include "zu/cd/zu_filesect.h"

#include <cstring>

#include "platform/cdvd/cd_packfile.h"

zuCdFileSect filesect[ZU_FILE_LIST_N];
zuCdFileSect* file_list[ZU_FILE_LIST_N];

// Each name is bound to a row, so the packed table's order must match these indexes.
zuCdFileSect& FILE_SYSTEM_CNF = filesect[0];
zuCdFileSect& FILE_EEDIT_BIN = filesect[1];
zuCdFileSect& FILE_EEDIT_DATA_BIN = filesect[2];
zuCdFileSect& FILE_VIEWER_BIN = filesect[3];
zuCdFileSect& FILE_VIEWER_DATA_BIN = filesect[4];
zuCdFileSect& FILE_MIDLEDIT_BIN = filesect[5];
zuCdFileSect& FILE_MIDLEDIT_DATA_BIN = filesect[6];
zuCdFileSect& FILE_SLGMAPEDIT_BIN = filesect[7];
zuCdFileSect& FILE_SLGMAPEDIT_DATA_BIN = filesect[8];
zuCdFileSect& FILE_MODEL_TEX_DAR = filesect[9];
zuCdFileSect& FILE_FONTDATA_DAR = filesect[10];
zuCdFileSect& FILE_SCREEN_MODE_DAR = filesect[11];
zuCdFileSect& FILE_LOADING_DAR = filesect[12];
zuCdFileSect& FILE_TOLMAR_LOGO_DAR = filesect[13];
zuCdFileSect& FILE_TITLE_DAR = filesect[14];
zuCdFileSect& FILE_GAMEOVER_DAR = filesect[15];

namespace {

int rows;

}  // namespace

int zuCdFileSectInit() {
    const std::vector<uint64_t>& table = CdPackTable();
    rows = static_cast<int>(table.size() < ZU_FILE_LIST_N ? table.size() : ZU_FILE_LIST_N);
    u32 end = 0;
    for (int i = 0; i < ZU_FILE_LIST_N; i++) {
        zuCdFileSect& s = filesect[i];
        if (i < rows) {
            u64 word = table[static_cast<size_t>(i)];
            // Bits 0-15 are the number, 16-39 the sector, 40-63 the size: 0x00000300000A0005 is
            // file 5 at sector 10, 3 sectors long, and end becomes 13.
            std::memcpy(&s, &word, sizeof s);
            end = static_cast<u32>(s.sector + s.size);
            file_list[i] = &s;
        } else {
            // Rows beyond the table become empty files placed at the last real one's end;
            // file_list holds null for them.
            s.number = CdPackNumber(i);
            s.sector = end;
            s.size = 0;
            file_list[i] = nullptr;
        }
    }
    return rows;
}

int zuCdFileSectCount() { return rows; }
