// The unite-attack effect type: a magic control whose script plays a
// combination attack, with an event scene in the middle and a camera that
// frames the participants.
#pragma once

#include "src/game/efct/efct_magic_control.h"

struct EfctUniteAttackInitData;
struct EfctEventDriveData;

constexpr int EFCT_UNITE_TYPE_MIN = 1;
constexpr int EFCT_UNITE_TYPE_MAX = 40;
constexpr int EFCT_UNITE_CHARA_PARAM_NUMS = 16;
// The event scene of unite type t is the 532-byte record at archive entry
// EFCT_UNITE_EVENT_DRIVE_DAR_ID + t, loaded with the attack's effect data.
constexpr u32 EFCT_UNITE_EVENT_DRIVE_DAR_ID = 61960;

// Bits of unitAttackFlg.
enum : u32 {
    EFCT_UATTACK_FLG_EVENT_RUN = 0x1,     // the event system reports a running scene
    EFCT_UATTACK_FLG_EVENT_STATUS2 = 0x2,
    EFCT_UATTACK_FLG_START_REQ = 0x4,     // the script asks for the scene
    EFCT_UATTACK_FLG_EVENT_END = 0x8,     // the scene is over
};

// Own instructions, after the magic control's.
enum {
    EFCT_UATTACK_DUMMY1 = 0xC000,
    EFCT_UATTACK_START_EVENT,
    EFCT_UATTACK_WAIT_EVENT_END,
    EFCT_UATTACK_ADD_CHARA_2_CHILD,
    EFCT_UATTACK_DUMMY2,
    EFCT_UATTACK_INST_END,
};

struct EfctUniteAttackCharaParam {
    zuFVec pos;
    zuFVec rot;
};

struct EfctUniteAttackWork {
    EfctMagicControl magicControl;
    EfctUniteAttackInitData* initData;
    u32 unitAttackFlg;
    EfctUniteAttackCharaParam charaParam[EFCT_UNITE_CHARA_PARAM_NUMS];
    void* work;   // the per-type create hook's result
    float unite_time, unite_timer;
    // The scene the default handshake plays (a create hook may name it, else
    // the type's stored record at its request; none: the handshake only
    // releases the script) and whether it runs.
    const EfctEventDriveData* eventDrive;
    int eventStarted;
};

int EfctUniteAttackAttachECW();
const EfctFunc* EfctUniteAttackGetFuncTable();

EfctHeader* EfctUniteAttackCreate(void* initData);
int EfctUniteAttackUpdate(EfctHeader* header, float realTime);
int EfctUniteAttackRender(EfctHeader* header);
int EfctUniteAttackPreDestroy(EfctHeader* header, int atOnce);
int EfctUniteAttackDestroy(EfctHeader* header);
int EfctUniteAttackStart(EfctHeader* header);
int EfctUniteAttackStop(EfctHeader* header);
int EfctUniteAttackRestart(EfctHeader* header);
void* EfctUniteAttackUnserialize(void* in, int allocFlg);

// The unite attack's part of the second initialisation of its magic control.
void EfctUniteAttack2ndInit(EfctHeader* header);
// Children startNo..endNo of the family get source 0 as their source and
// source (i - startNo + 1) as their target.
void EfctUniteAttackAddBtlCharaIDToChildMC(EfctHeader* thisEfct, int startNo, int endNo);
// Places the effect camera behind the sources named by the table, facing the
// targets, at `height`, pulled back until every participant is in view.
void EfctUniteAttackTargetDamageCamera(EfctHeader* work, const int* sourceCharaNoTable, int sourceNums, float theata,
                                       float r, float height, const zuFVec* cam_offset, const zuFVec* at_offset);
// The hit radius of a character of side 0 (sources) or 1 (targets), added to
// the range of the magic control's hit test.
float EfctUniteGetAtariRadius(EfctHeader* work, int side, int unitNo);

// Per-type hooks, indexed by unite type; every entry may be null.
typedef void* (*EfctUniteCreateHook)(EfctUniteAttackWork* work, EfctUniteAttackInitData* initData);
typedef int (*EfctUniteUpdateHook)(EfctUniteAttackWork* work, float realTime);
typedef int (*EfctUniteWorkHook)(EfctUniteAttackWork* work);
