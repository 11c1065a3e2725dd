// Magic data look-ups by magic id and camera variation, and the loading and
// freeing of magic and other effect data files. No magic list is provided,
// so every look-up gives its default answer.
#pragma once
#include "zu/zu_types.h"

// Given as the sync code when no load is needed.
constexpr u32 EFCT_NO_LOAD_SYNC = 0xFFFF0000u;

struct EfctMagicListCameraVariation {
    int dataID;     // data id of the effect file
    int edhDarID;   // archive entry of its data header
    int scnDarID;   // archive entry of its sound-call list
};

struct EfctMagicListMagicData {
    u16 previousNo;       // the last rotating variation chosen
    u16 cameraTypeNums;
    EfctMagicListCameraVariation* cameraType;
};

// Bits 5 to 7 of a camera variation number are flags, not part of the index.
constexpr int EFCT_CAMERA_TYPE_MASK = 0x1F;
constexpr int EFCT_CAMERA_TYPE_ROTATED = 0x20;
constexpr int EFCT_CAMERA_TYPE_SHIP = 2;
constexpr int EFCT_CAMERA_TYPE_ROTATE_TOP = 3;

EfctMagicListMagicData* EfctGetEfctMagicListMagicData(int magicID);
EfctMagicListCameraVariation* EfctGetEfctMagicListCameraVariation(int magicID, int cameraType);
int EfctGetDataIDFromMagicID(int magicID, int cameraType);
int EfctGetHeaderDarIDFromMagicID(int magicID, int cameraType);
int EfctSECallNoDataFromMagicID(int magicID, int cameraType);
int EfctGetCameraTypeFromMagicID(int magicID);
// The camera choice over one magic's record (null: variation 3).
int EfctGetCameraTypeFromMagicData(EfctMagicListMagicData* md);
int EfctGetEnchantEfctIDFromMagicID(int magicID);
int EfctCheckLoadDemandFromMagicID(int magicID);
int EfctCheckSpecialTypeMagicFromEfctDataID(int magicID);
int EfctCameraMoveTypeFromEfctDataID(int magicID);
int EfctCheckLoadDemandFromEfctDataID(int efctDataID);
int EfctGetHeaderDarIDFromEfctDataID(int efctDataID);
int EfctGetDataIDFromEfctDataID(int efctDataID);

// The sync code of the queued load, 0xFFFF0000 when none is needed, -1 when
// there is nothing to load (magic) or the request is refused.
u32 EfctControlWorkLoadMagicEfctData(int magicID, int cameraType);
u32 EfctControlWorkLoadNoMagicEfctData(int efctDataID);
int EfctControlWorkFreeMagicEfctData(int magicID, int cameraType);
int EfctControlWorkFreeNoMagicEfctData(int efctDataID);
// 1 when every sound call of the magic is ready (or it has none).
int EfctControlWorkPrepareMagicSE(int magicID, int cameraType);
int EfctControlWorkCheckPrepareMagicSE(int magicID, int cameraType);
