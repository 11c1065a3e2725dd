// Effect data headers of the loaded effect archives, and the node of a
// stored effect description.
#pragma once
#include "zu/zu_types.h"

union EfctTag;

// One node of an effect description: a tree through its child table. Stored
// and usable forms share the layout; in the usable form the offsets are
// 32-bit addresses.
struct EfctInitData {
    u16 id;                                       // effect type
    u8 binaryFlg;                                 // nonzero: offsets not yet fixed
    s8 priority;                                  // drawing priority
    char name[32];
    EePtr32<void> initData;                       // type data, or (version != 0) a zero-terminated table of variants
    EePtr32<EePtr32<EfctTag>> instTag;            // zero-terminated table of scripts
    u8 childNums;
    u8 version;
    u16 refCount;                                 // live instances made from the node
    EePtr32<EePtr32<EfctInitData>> childInitData; // zero-terminated child table
    float boundingSphere;                         // culling radius
    float m;
    u8 changeFlg;
    u8 dispOffFlg;                                // nonzero hides the node's instances
    u16 flg;
    u32 dummy;
};
static_assert(sizeof(EfctInitData) == 68);

// Node flags read at creation and update.
enum : u16 {
    EFCT_INIT_FLG_PRIORITY_TOP = 0x1,   // heads a priority-sorted drawing chain
    EFCT_INIT_FLG_CULL = 0x2,           // culled by its bounding sphere
    EFCT_INIT_FLG_NO_CREATE = 0x4,      // not made by ordinary creation
    EFCT_INIT_FLG_GROUND = 0x8,         // its frame is bound to the ground
    EFCT_INIT_FLG_PUNISH_OFF = 0x10,    // disabled while the punishing attack does no damage
    EFCT_INIT_FLG_FOLLOW_VEL = 0x20,    // the frame's up axis follows the velocity
};

// The init data of effect data header edhid (an archive entry) with all its
// data attached; null when it is not loaded.
EfctInitData* EfctLoadingDataHeaderAttachAllData(int edhid);
void EfctLoadingDataHeaderDetachAllData(int edhid);
