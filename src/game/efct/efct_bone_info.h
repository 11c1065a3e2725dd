// Bone info records: the skeleton segments (or, for the null emitter, the
// attachment points) an emitter places particles around, stored as archive
// data and found through the effect's bone data list.
#pragma once
#include "platform/ee/ee_addr.h"
#include "zu/zu_types.h"

// One segment: from the child node (the base) to the parent node.
struct EfctBoneInfo {
    s16 parentBoneID;
    s16 childBoneID;
    float r;            // cylinder radius before the key's rate
    float sheeta_s;     // angular range around the segment, radians
    float sheeta_e;
};
static_assert(sizeof(EfctBoneInfo) == 16);

struct EfctBoneInfoHeader {
    s16 charaID;
    u8 charaType;       // 0: a binding keeps the entries it has
    u8 boneInfoNums;
    char unserialized;  // 1 once boneInfoTable is an address
    char version;       // 0: an empty range is the angle sheeta_s; 1 on: the whole turn
    char cpad[2];
    s32 ipad;
    EePtr32<EfctBoneInfo> boneInfoTable;
};
static_assert(sizeof(EfctBoneInfoHeader) == 16);

struct EfctBoneInfoModelData {
    int darID;
    int charaType;
};

// The most entries an emitter keeps of one record.
constexpr int EFCT_BONE_INFO_MAX = 64;

EfctBoneInfoHeader* EfctBoneInfoGetByModelID(int modelID);
// No model has a record of its own: none for every id.
EfctBoneInfoModelData* EfctBoneInfoDataGetByModelID(int modelID);
// The records of the table an emitter may read: boneInfoNums, cut to the
// entries that lie inside the archive entry holding the record and to
// EFCT_BONE_INFO_MAX (reported when `report`, as a binding does); 0 without
// a table.
int EfctBoneInfoUsableNums(const EfctBoneInfoHeader* info, bool report = false);
