// Map effects: up to 64 placed effects of a map (smoke, fire, water details,
// footprints, glows), effect instances created from the map's own effect
// archive, placed at map event points or attached to characters, switched
// by game flags, map event groups and requests, and thinned out with the
// camera distance.
#pragma once
#include "zu/zu_types.h"

struct EfctHeader;
struct EfctInitData;
struct SubCharacter;

constexpr int MAP_EFCT_MAX = 64;
constexpr int MAP_EFCT_VERSION = 2;

// One entry of the map's effect list.
struct MapEfctElem {
    u16 efctno;        // slot 0 to 63
    s16 hitid;         // map event point, -1 none
    s32 edhid;         // effect data header in the effect archive
    s16 flag;          // kind
    s16 modelid;       // -1, or a model: character-attached
    s16 startflag;     // game flag that switches it on, -1 none
    s16 endflag;       // game flag that switches it off, -1 none
    s16 uniqueID;      // from 1
    s16 start_frame0;
    s32 tex_id0;       // texture of scroll 0, -1 none
    s16 end_frame0;
    s16 start_frame1;
    s32 tex_id1;
    s16 end_frame1;
    s16 pp_dist;       // camera distance from which emission drops, -1 never
    s16 pp_rate;       // distance per reduction step
    s16 se_radius;
    s32 se_no;
    s16 se_dist;
    s16 bg_group;      // map event group that shows it, -1 none
    float transparency_start;
    float transparency_end;
    u32 ipad2[10];
};
static_assert(sizeof(MapEfctElem) == 96);

// The map's effect list ("_effect.efb"); dataNum entries follow.
struct MapEfctInfo {
    u8 version;
    u8 pad;
    u16 dataNum;
    float seaHeight;
    s32 flag;
    u32 ipad[5];
};
static_assert(sizeof(MapEfctInfo) == 32);

struct _MapEfctAttachCharaList {
    s32 num;
    struct {
        u16 type;
        u16 sourceNums;
        SubCharacter* sourceChara;
    } list[MAP_EFCT_MAX];
};

struct _MapEfctOneWork {
    u8 be;         // created
    u8 disp;       // shown / started
    u8 setup;      // a character attached
    s8 footType;   // -1: not a footstep effect
    u16 stat;
    u16 dec_nums;  // current particle reduction
    s16 scr0_handle, scr1_handle;
    s16 scr0_offset, scr1_offset;
    EfctInitData* initdata;
    EfctHeader* header;
    MapEfctElem elem;
    float timer;
};

struct _MapEfctWork {
    u32 dataNum;
    u16 mode, map_flag;
    void* dar;
    _MapEfctAttachCharaList attachList;
    _MapEfctOneWork work[MAP_EFCT_MAX];
    MapEfctInfo* info;
    s32 material;
    float sea_height;
    struct {
        s32 onoff;
        SubCharacter* playerSCP;
    } Debug;
    u32 info_size;   // bytes of the loaded list, to check its entries against
};

// Map scene life cycle.
void gMapEffectInit();
// Loads the map's effect archive and list from the development host; the
// list, or null.
void* gMapEffectReadBinary(const char* prefix);
void gMapEffectSetUp(void* data);
void gMapEffectSetUpNoEfct();
void gMapEffectAllStart(int force);
void gMapEffectUpdate();
void gMapEffectRelease();
void gMapEffectResetCharaRender();
void gMapEffectDispChangeByMapEventGroup(int mapEventGroup, int onoff);

// One entry.
void gMapEffectCreate(const MapEfctElem* elem);
int gMapEffectCheckEventFlag(int no);
int gMapEffectCheckAttachMode(const MapEfctElem* elem);
// Foot type 0 to 19 of a footstep kind, -1 for other kinds.
int _footEffectGetType(int kind);
// Limits the particle emission of the instance's particle-parts children by
// nums particles (0: full emission).
void _gMapEfctDecEmitParticle(EfctHeader* header, int nums);

// Requests.
int gMapEffectGetEfctNoByUniqueID(int no);
void gMapEffectStart(int no);
void gMapEffectStop(int no, int fade_out);
void gMapEffectDispSwitch(int no, int onoff);
void gMapEffectAttachSubChara(int no, SubCharacter* sc, int type);
EfctHeader* gMapEffectGetEfctHeader(int no);
EfctInitData* gMapEffectGetEfctInitData(int no);
int gMapEffectGetEDHID(int no);
int gMapEffectGetHitID(int no);
int gMapEffectGetDataNum();
void gMapEffectSetAllAlpha(float alpha);

void gMapEffectAllStop();
void gMapEffectAllDispSwitch(int disp);
void gMapEffectDispChengeByEvent(int no, int onoff);
void gMapEffectAllDetach();
void gMapEffectPlayerEfctDetach();
int gMapEffectCheckHit(int index);
void gMapEffectSetFpsMode(int mode);
void gMapEffectSetGroundMaterial(int material);
int gMapEffectIsWaterIndex();
void gMapEffectSetDebugPlayerSCP(SubCharacter* scp);

const _MapEfctWork* gMapEffectGetWork();
