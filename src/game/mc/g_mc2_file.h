// This product's card files: one directory per game-save slot and one for
// the single suspend save, each holding the data file (named like its
// directory), the icon model "mox.ico" and the icon description "icon.sys".
// Every data file opens with the 32-byte header whose CRC-32 and MD5 cover
// everything behind it; a load is accepted only when both match.
#pragma once
#include "platform/mc/libmc.h"
#include "src/game/slg/sys/slg_savedata.h"
#include "zu/zu_types.h"

#define SLG_MC_SAVE_PREFIX "DERAZI-68417-"
#define SLG_MC_SUSPEND_PREFIX "DERAZI-68417+"
#define SLG_MC_SUSPEND_NAME SLG_MC_SUSPEND_PREFIX "99"

enum {
    SLG_MC_ICON_ARCHIVE_NO = 40007,   // the icon model, in data file 20
    SLG_MC_ICON_DATA_ID = 20,
};

// The icon model file, copied unchanged from the disc.
struct SlgMcIcon_ {
    u_char data[61738];
    static constexpr int GetSize() { return 61738; }
};
typedef SlgMcIcon_ SlgMcIcon;
static_assert(sizeof(SlgMcIcon_) == 61738);

typedef GMcHeadaerType_ GMcHeaderType;

// Fills the header of a data file of `size` bytes for save id `no`: version
// 0, region 1, the id, and the CRC-32 and reversed MD5 of the body.
void GMc2FileSetHeader(void* p_file, int size, int no);
// True when the CRC-32 and all 16 MD5 bytes of the header match the body.
// Version, region, id and the cleared-game flag are not checked.
bool GMc2FileIsIntact(const void* p_file, int size);
// The icon description of the suspend save: its title says whether the
// suspend save has been resumed already.
void GMc2FileSuspendIconSys(sceMcIconSys* p_icon, int is_reloaded);
