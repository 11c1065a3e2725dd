/*
 * Implements the map effect type on top of the magic control, and starts or stops the map scene's
 * effects by unique id. EfctMapAttachECW registers the type; a work is then created, started and
 * given its hit areas, in that order, because a start empties the area list. Each update tests one
 * character against the areas and switches the children when the result differs from beHit.
 * EfctMapStart and EfctMapStop do not touch this work: they turn a unique id into an effect number
 * and pass it to the map scene.
 */
#include "src/game/efct/efct_map.h"

#include <cmath>
#include <cstring>

#include "src/game/efct/efct_basic.h"
#include "src/game/efct/efct_control.h"
#include "src/game/efct/efct_mc_inst.h"
#include "src/game/g_map_effect.h"
#include "src/game/g_map_scene.h"
#include "src/map3d/m3_sc.h"
#include "zu/sys/zu_memory.h"

namespace {

// On this map the effects with unique ids 2 to 9 jump when started.
constexpr int JUMP_MAP_ID = 6;
constexpr int JUMP_UNIQUE_FIRST = 2;
constexpr int JUMP_UNIQUE_LAST = 9;

EfctBasicFunc mapFunc;
EfctMapCloneWork clone_work[EFCT_MAP_CLONE_MAX];

using HitCheck = int (*)(const zuFVec*, const void*);
// Indexed by EfctMapHitWork::type, so the order must follow the EFCT_MAPHIT_TYPE values.
// EfctMapSetMapHit keeps other types out.
constexpr HitCheck efct_hitcheck_functable[EFCT_MAPHIT_TYPE_NUMS] = {efct_hitcheck_cylinder, efct_hitcheck_square};

// The cast relies on the effect header being the first thing in EfctMapControl; the id check keeps
// other effect types from being read as map works.
EfctMapControl* map_of(EfctHeader* header) {
    return header && header->core.id == EFCT_TYPE_MAP ? reinterpret_cast<EfctMapControl*>(header) : nullptr;
}

// The area test of the work's character: false without areas or character.
bool area_test(EfctMapControl* w, int* hit) {
    SubCharacter* sc = w->scp;
    if (!sc) {
        EMCCharaControl* c = w->magicControl.charaControl;
        sc = c && w->magicControl.sourceNums > 0 ? c[0].subChara : nullptr;
    }
    // *hit is left untouched on this path. EfctMapCheckHitInfo depends on that to keep its last
    // result, and EfctMapPartsUpdate returns without reading it.
    if (w->hitNums < 1 || !sc) return false;
    *hit = 0;
    // The areas act as a union: the first one containing the character decides.
    for (int i = 0; i < w->hitNums && i < EFCT_MAPHIT_MAX; i++) {
        const EfctMapHitWork& a = w->hitWork[i];
        if (efct_hitcheck_functable[a.type](&sc->pos, &a.prim)) {
            *hit = 1;
            break;
        }
    }
    return true;
}

}  // namespace

int EfctMapAttachECW() {
    // Copy first, then override: entries not assigned below keep the magic control's functions.
    mapFunc = *EfctMagicControlGetBasicFunc();
    mapFunc.createFunc = EfctMapPartsCreate;
    mapFunc.updateFunc = EfctMapPartsUpdate;
    mapFunc.destroyFunc = EfctMapPartsDestroy;
    mapFunc.startFunc = EfctMapPartsStart;
    mapFunc.funcTable = EfctMapGetFuncTable();
    mapFunc.funcTableNums = EFCT_MAGIC_CONTROL_INST_NUMS;
    EfctControlWorkSetFuncTable(EFCT_TYPE_MAP, &mapFunc);
    EfctControlWorkSetFilePrefix(EFCT_TYPE_MAP, "mpefct");
    return 1;
}

const EfctFunc* EfctMapGetFuncTable() { return EfctMagicControlGetEMCFuncTable(); }

EfctHeader* EfctMapPartsCreate(void* initData) {
    auto* w = static_cast<EfctMapControl*>(EfctControlWorkCalloc(1, sizeof(EfctMapControl), __func__));
    if (!w) return nullptr;
    EfctMagicControlInit(&w->magicControl, static_cast<EfctMagicControlInitData*>(initData));
    // map_of accepts only this id, so the functions that go through it would ignore the work
    // without it.
    w->magicControl.header.core.id = EFCT_TYPE_MAP;
    w->beHit = -1;
    return &w->magicControl.header;
}

// The map work is one block headed by its magic control.
int EfctMapPartsDestroy(EfctHeader* header) { return EfctMagicControlDestroy(header); }

int EfctMapPartsStart(EfctHeader* header) {
    EfctMapControl* w = map_of(header);
    if (!w) return 0;
    EfctMagicControlStart(header);
    // Areas added before a start are lost here, while flag and scp are kept.
    std::memset(static_cast<void*>(w->hitWork), 0, sizeof(w->hitWork));
    w->hitNums = 0;
    // -1 equals neither test result, so the first update that can test the areas switches the
    // children even if the character has not moved.
    w->beHit = -1;
    return 1;
}

int EfctMapPartsUpdate(EfctHeader* header, float) {
    EfctMapControl* w = map_of(header);
    int h;
    if (!w || !area_test(w, &h)) return 0;
    const int on = (w->flag & EFCT_MAP_FLAG_INSIDE_ON) ? 1 : 0;
    // Children are switched only on a change. With INSIDE_ON set, on is 1, so entering (h 1)
    // starts them and leaving (h 0) stops them; with it clear the roles swap.
    if (!(w->flag & EFCT_MAP_FLAG_NO_SWITCH) && h != w->beHit) {
        EfctHeader* c = header->child;
        for (int i = 0; c && i < header->core.childNums; i++, c = c->next) {
            if (h == on) {
                EfctBasicStart(c);
                EfctBasicSetInstByNo(c, 0);
            } else {
                EfctBasicStop(c);
            }
        }
    }
    // Recorded even under NO_SWITCH, so clearing that flag later switches nothing until the next
    // crossing.
    w->beHit = h;
    return 0;
}

void EfctMapSetMapHit(EfctHeader* header, int type, const void* data) {
    EfctMapControl* w = map_of(header);
    if (!w || !data || w->hitNums >= EFCT_MAPHIT_MAX || type < 0 || type >= EFCT_MAPHIT_TYPE_NUMS) return;
    EfctMapHitWork& a = w->hitWork[w->hitNums++];
    a.type = type;
    int onoff;
    // Only the struct of the given type is copied; copying the whole union would read past the end
    // of a caller's cylinder.
    if (type == EFCT_MAPHIT_TYPE_CYLINDER) {
        std::memcpy(&a.prim.cylinder, data, sizeof(a.prim.cylinder));
        onoff = a.prim.cylinder.onoff;
    } else {
        std::memcpy(&a.prim.square, data, sizeof(a.prim.square));
        onoff = a.prim.square.onoff;
    }
    // The flag belongs to the whole work: one area with onoff set turns it on for all areas, and a
    // later area with onoff 0 does not clear it.
    if (onoff) w->flag |= EFCT_MAP_FLAG_INSIDE_ON;
}

void EfctMapSetWorkFlag(EfctHeader* header, int flag, int onoff) {
    EfctMapControl* w = map_of(header);
    if (!w) return;
    if (onoff)
        w->flag |= flag;
    else
        w->flag &= ~flag;
}

int EfctMapCheckWorkFlag(EfctHeader* header, int flag) {
    EfctMapControl* w = map_of(header);
    return w ? w->flag & flag : 0;
}

void EfctMapSetHitCheckSCP(EfctHeader* header, SubCharacter* scp) {
    if (EfctMapControl* w = map_of(header)) w->scp = scp;
}

int EfctMapCheckHitInfo(EfctHeader* header) {
    EfctMapControl* w = map_of(header);
    if (!w) return 0;
    int h = w->beHit;
    // While EFCT_FLG_START is clear the areas are tested on demand; otherwise the last update's
    // result is used.
    if (!(header->core.flg & EFCT_FLG_START)) area_test(w, &h);
    // INSIDE_ON inverts the result: 1 becomes 0, 0 becomes 1, and an untested -1 becomes 0.
    // Without the flag, -1 is returned as it is.
    return (w->flag & EFCT_MAP_FLAG_INSIDE_ON) ? (h + 1) % 2 : h;
}

int efct_hitcheck_cylinder(const zuFVec* pos, const void* data) {
    const auto* c = static_cast<const EfctMapHitCylinder*>(data);
    const float dx = pos->x - c->pos.x, dy = pos->y - c->pos.y, dz = pos->z - c->pos.z;
    // Height is inclusive and radius exclusive: a height of 4 centred on y 10 covers 8 to 12, but
    // a point exactly at the radius is outside.
    return std::fabs(dy) <= c->height * 0.5f && std::sqrt(dx * dx + dz * dz) < c->radius;
}

int efct_hitcheck_square(const zuFVec* pos, const void* data) {
    const auto* s = static_cast<const EfctMapHitSquare*>(data);
    const float dx = pos->x - s->pos.x, dy = pos->y - s->pos.y, dz = pos->z - s->pos.z;
    if (std::fabs(dy) > s->height * 0.5f) return 0;
    const auto& m = s->rotMat.m;
    // Rotates the offset from the centre into the box's axes as a row vector. Only x and z are
    // needed, since height was already tested along world y.
    const float lx = dx * m[0][0] + dy * m[1][0] + dz * m[2][0] + m[3][0];
    const float lz = dx * m[0][2] + dy * m[1][2] + dz * m[2][2] + m[3][2];
    return -s->width < lx && lx < s->width && -s->depth < lz && lz < s->depth;
}

void EfctMapStart(int unique_id) {
    if (unique_id >= EFCT_MAP_UNIQUE_ID_CLONE) return;
    const int no = gMapEffectGetEfctNoByUniqueID(unique_id);
    if (no < 0) return;
    if (gMapSceneGetCurrentMapID() == JUMP_MAP_ID && unique_id >= JUMP_UNIQUE_FIRST && unique_id <= JUMP_UNIQUE_LAST) {
        // Set before gMapEffectStart so that the flag is already in place when the effect starts.
        if (EfctMagicControl* mc = EfctMagicControlOf(gMapEffectGetEfctHeader(no))) mc->header.core.flg |= EMC_FLG_JUMP;
    }
    gMapEffectStart(no);
}

void EfctMapStop(int unique_id) {
    if (unique_id >= EFCT_MAP_UNIQUE_ID_CLONE) return;
    const int no = gMapEffectGetEfctNoByUniqueID(unique_id);
    if (no >= 0) gMapEffectStop(no, 1);
}

void EfctEventChildFlagSwitch(EfctHeader* header, u32 flag, int onoff) {
    // Carries both values through the single data pointer, since a lambda with captures could not
    // be passed as a plain function pointer.
    struct Bits {
        u32 flag;
        int onoff;
    } bits = {flag, onoff};
    EfctBasicExecAllChild(
        header,
        [](EfctHeader* h, void* d) {
            const Bits* b = static_cast<const Bits*>(d);
            if (b->onoff)
                h->core.flg |= b->flag;
            else
                h->core.flg &= ~b->flag;
            return h;
        },
        &bits);
}

// No clone is ever made, so the slots only need clearing.
void EfctMapCloneWorkInit() { std::memset(static_cast<void*>(clone_work), 0, sizeof(clone_work)); }

// Destroys the headers of slots in use, then clears every slot, so a second call finds no old
// pointer to destroy.
void EfctMapCloneWorkDestroy() {
    for (EfctMapCloneWork& c : clone_work)
        if (c.be && c.header) EfctBasicDestroy(c.header, 1, 0);
    EfctMapCloneWorkInit();
}
