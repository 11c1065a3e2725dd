/*
 * Fires paired right and left effects at characters' footfalls from a fixed table of slots. Create
 * fills a slot, the display flag lets it fire, and stop or destroy takes it out of use. A footfall
 * goes to the slot of its ground type, to the walker slot nine higher and to two common slots;
 * each firing checks the map hit, moves that foot's effect to the foot and starts it.
 * Texture-scroll windows kept with a slot can hold back ground effects and make footprints fade
 * early.
 */
#include "src/game/efct/efct_foot.h"

#include "src/game/efct/efct_basic.h"
#include "src/game/efct/efct_chara_sub.h"
#include "src/game/efct/efct_footprint.h"
#include "src/game/efct/efct_map.h"
#include "src/game/efct/efct_script.h"
#include "src/game/g_map_effect.h"
#include "src/game/g_map_scene.h"
#include "src/game/g_tex_scroll.h"
#include "src/map3d/m3_sc.h"

namespace {

// The map whose ground type 3 also fires slot 7.
constexpr int FOOT_EXTRA_MAP = 71;
constexpr int FOOT_EXTRA_TYPE = 3;
constexpr int FOOT_EXTRA_SLOT = 7;
constexpr int FOOT_ALL_SLOT0 = 18;
constexpr int FOOT_ALL_SLOT1 = 19;

FootEfctWork footWork;

// Null outside 0 to 19, so computed numbers such as type + 9 need no range check before they come
// here.
FootEfctOneWork* slot(int type) {
    return type >= 0 && type < EFCT_FOOT_TYPE_MAX ? &footWork.foot_work[type] : nullptr;
}

// Needs a non-null record; any lr other than 0 picks the left foot.
EfctHeader* foot_header(FootEfctOneWork* w, int lr) { return lr == 0 ? w->header_r : w->header_l; }

void set_tex_info(FootEfctTexScrollInfo* info, int texID, int start, int end) {
    info->handle = texID == -1 ? -1 : gTexScrollGetHandleFromTexID(texID, 0);
    info->start_frame = start;
    info->end_frame = end;
    // A window whose end lies before its start wraps. With start 50, end 10 and a scroll of 60
    // frames the offset is 60: frame 5 counts as 65 and is inside 50 to 70, frame 20 counts as 80
    // and is outside.
    info->offset_frame = info->handle != -1 && end < start ? gTexScrollGetEndFrame(info->handle) : 0;
}

// -1 without windows; else 1 when either window holds the scroll's frame.
int _efctFootCheckTexScroll(const FootEfctOneWork* w) {
    if (w->texInfo[0].handle == -1 && w->texInfo[1].handle == -1) return -1;
    for (const FootEfctTexScrollInfo& info : w->texInfo) {
        if (info.handle == -1) return 1;
        // A frame before the start is taken as past the scroll's end: with a
        // wrapping window it then holds up to end_frame of the next turn.
        int f = gTexScrollGetFrame(info.handle);
        if (f < info.start_frame) f += info.offset_frame;
        if (f >= info.start_frame && f <= info.end_frame + info.offset_frame) return 1;
    }
    return 0;
}

// The replacement footstep sound; none is defined.
int _efctFootGetReplaceSeNo(int, int, int) { return 0; }

// Gives 0 only when the scroll check holds back a ground effect; every other outcome, fired or
// not, gives 1. EfctFootCallEfct uses the 0 to ask for a replacement sound.
int _efctFootCallEfctMain(SubCharacter* scp, int type, int move, int lr) {
    FootEfctOneWork* w = slot(type);
    if (!w || !w->be || !w->disp || !scp) return 1;
    EfctHeader* h = foot_header(w, lr);
    if (!h) return 1;
    const int hit = EfctMapCheckHitInfo(h);
    if (hit == 1) return 1;
    if (EfctFootGetEfctType(type) == EFCT_FOOT_KIND_GROUND) {
        // Tested before move, so a closed window is reported as 0 even for a move that would not
        // fire.
        if (_efctFootCheckTexScroll(w) == 0) return 0;
        // Ground effects fire for move 1 only, while walker slots skip this test.
        if (move != 1) return 1;
    }
    zuFVec pos{};
    if (!EfctFootGetFootPos(&pos, scp, 1, lr)) return 1;
    pos.w = 1.0f;
    EfctBasicSetLocalPos(h, &pos);
    // The heading: a short vector along the character's side axis, carried
    // through its matrix as a direction.
    const zuMat& m = scp->mat;
    const zuFVec rot{0.2f * m.v[0].x, 0.2f * m.v[0].y, 0.2f * m.v[0].z, 0.0f};
    EfctBasicRotateByTime(h, &rot, 0.0f);
    EfctBasicStart(h);
    EfctBasicStartInst(h);
    if (hit == 0)
        for (EfctHeader* c = h->child; c; c = c->next) EfctBasicSetInstByNo(c, 0);
    return 1;
}

// Sets the character for the hit check of one foot's effect. EfctFootCallEfctBySCP calls it before
// each firing, because the firing begins by asking for the hit result of the same header.
void aim(int type, SubCharacter* scp, int lr) {
    FootEfctOneWork* w = slot(type);
    if (w && w->be)
        if (EfctHeader* h = foot_header(w, lr)) EfctMapSetHitCheckSCP(h, scp);
}

bool extra_slot(int type) { return type == FOOT_EXTRA_TYPE && gMapSceneGetCurrentMapID() == FOOT_EXTRA_MAP; }

}  // namespace

FootEfctOneWork* EfctFootGetWork(int type) { return slot(type); }

// Only clears the records. Effects still held would lose their last reference here, so destroy the
// slots first.
void EfctFootInit() { footWork = FootEfctWork{}; }

// Makes the same effect twice. The foot setting is switched between the two creates because a new
// footprint work copies it once: 0 for the right effect, 1 for the left. A slot already holding
// effects is refused.
int EfctFootCreate(EfctInitData* initData, int type, const MapEfctElem* elem) {
    FootEfctOneWork* w = slot(type);
    if (!w || w->be || !initData) return 0;
    EfctFootPrintSetLR(0);
    EfctHeader* r = EfctBasicCreate(initData);
    if (!r) return 0;
    EfctMapSetWorkFlag(r, EFCT_MAP_FLAG_NO_SWITCH, 1);
    EfctFootPrintSetLR(1);
    EfctHeader* l = EfctBasicCreate(initData);
    if (!l) {
        // The slot is written only after both creates succeed, so a failure here leaves it empty.
        EfctBasicDestroyRecursive(r, 1, 0);
        return 0;
    }
    EfctMapSetWorkFlag(l, EFCT_MAP_FLAG_NO_SWITCH, 1);
    w->header_r = r;
    w->header_l = l;
    w->be = 1;
    if (elem) {
        set_tex_info(&w->texInfo[0], elem->tex_id0, elem->start_frame0, elem->end_frame0);
        set_tex_info(&w->texInfo[1], elem->tex_id1, elem->start_frame1, elem->end_frame1);
    } else {
        w->texInfo[0].handle = w->texInfo[1].handle = -1;
    }
    return 1;
}

int EfctFootSetUp(int type) {
    if (FootEfctOneWork* w = slot(type)) w->scp = nullptr;
    return 0;
}

void EfctFootSetDispFlag(int type, int onoff) {
    if (FootEfctOneWork* w = slot(type)) w->disp = onoff ? 1 : 0;
}

int EfctFootCheckDispFlag(int type) {
    const FootEfctOneWork* w = slot(type);
    return w ? w->disp : 0;
}

// Stops both effects but keeps them and be, so the slot can fire again once its display flag is
// set.
void EfctFootStop(int type) {
    FootEfctOneWork* w = slot(type);
    if (!w || !w->be) return;
    if (w->header_r && w->header_l) {
        // The source has to go before scp is cleared below, as the removal needs the character.
        // Clearing addSource lets the next footfall add a source again.
        if (EfctFootGetEfctType(type) == EFCT_FOOT_KIND_WALKER && w->addSource && w->scp) {
            EMCDelSourceChara(w->header_r, w->scp);
            EMCDelSourceChara(w->header_l, w->scp);
        }
        w->addSource = 0;
        EfctMapSetHitCheckSCP(w->header_r, nullptr);
        EfctMapSetHitCheckSCP(w->header_l, nullptr);
        EfctBasicStop(w->header_r);
        EfctBasicStop(w->header_l);
    }
    w->disp = 0;
    w->scp = nullptr;
}

int EfctFootDestroy(int type) {
    FootEfctOneWork* w = slot(type);
    if (!w) return 1;
    if (w->be) {
        if (w->header_r) EfctBasicDestroyRecursive(w->header_r, 1, 0);
        if (w->header_l) EfctBasicDestroyRecursive(w->header_l, 1, 0);
        w->header_r = w->header_l = nullptr;
        w->addSource = 0;
    }
    w->be = 0;
    w->disp = 0;
    w->scp = nullptr;
    return 1;
}

// Fires in a fixed order: type 2 reaches slots 2, 11, 18 and 19; type 3 on map 71 reaches 7, 3,
// 12, 18 and 19.
void EfctFootCallEfctBySCP(SubCharacter* scp, int type, int move, int lr) {
    if (!scp || !slot(type)) return;
    if (extra_slot(type)) {
        aim(FOOT_EXTRA_SLOT, scp, lr);
        _efctFootCallEfctMain(scp, FOOT_EXTRA_SLOT, move, lr);
    }
    aim(type, scp, lr);
    _efctFootCallEfctMain(scp, type, move, lr);
    const int t = type + EFCT_FOOT_WALKER_OFFSET;
    FootEfctOneWork* tw = slot(t);
    // Done before the walker slot fires, because a footprint start lays nothing without a source.
    // The first character stays the source until the slot is stopped or destroyed; later footfalls
    // by others do not replace it.
    if (tw && EfctFootGetEfctType(t) == EFCT_FOOT_KIND_WALKER && !tw->addSource && tw->header_r && tw->header_l) {
        // A source added after the reaction tables were sized is bounded by
        // the magic control itself.
        tw->scp = scp;
        EMCAddSourceChara(tw->header_r, scp);
        EMCAddSourceChara(tw->header_l, scp);
        tw->addSource = 1;
    }
    aim(t, scp, lr);
    _efctFootCallEfctMain(scp, t, move, lr);
    aim(FOOT_ALL_SLOT0, scp, lr);
    aim(FOOT_ALL_SLOT1, scp, lr);
    _efctFootCallEfctMain(scp, FOOT_ALL_SLOT0, move, lr);
    _efctFootCallEfctMain(scp, FOOT_ALL_SLOT1, move, lr);
}

int EfctFootCallEfct(int type, int move, int lr) {
    if (!slot(type)) return 0;
    auto fire = [&](int n) {
        FootEfctOneWork* w = slot(n);
        // A slot with no remembered character counts as 1, the same as a firing that the scroll
        // did not hold back, so it asks for no replacement sound.
        return w && w->scp ? _efctFootCallEfctMain(w->scp, n, move, lr) : 1;
    };
    if (extra_slot(type)) fire(FOOT_EXTRA_SLOT);
    const int own = fire(type);
    fire(type + EFCT_FOOT_WALKER_OFFSET);
    fire(FOOT_ALL_SLOT0);
    fire(FOOT_ALL_SLOT1);
    return own == 0 && _efctFootGetReplaceSeNo(type, move, lr) != 0 ? 1 : 0;
}

int EfctFootCheckFootSound(int se, int type, int move, int lr) {
    FootEfctOneWork* w = slot(type);
    if (!w || !w->be || !w->disp) return se;
    EfctHeader* h = foot_header(w, lr);
    if (!h || EfctMapCheckHitInfo(h) == 1 || _efctFootCheckTexScroll(w) != 0) return se;
    const int replace = _efctFootGetReplaceSeNo(type, move, lr);
    return replace ? replace : se;
}

// Both nulls are read into temporaries for the midpoint, so dest stays unchanged there when either
// one is missing.
int EfctFootGetFootPos(zuFVec* dest, SubCharacter* scp, int type, int lr) {
    if (!dest || !scp || lr < 0 || lr > 1) return 0;
    switch (type) {
    case 0: return EfctSCGetNullPos(dest, scp, EFCT_FOOT_TOE_NULL[lr]) ? 1 : 0;
    case 2: return EfctSCGetNullPos(dest, scp, EFCT_FOOT_HEEL_NULL[lr]) ? 1 : 0;
    case 1: {
        zuFVec t{}, h{};
        if (!EfctSCGetNullPos(&t, scp, EFCT_FOOT_TOE_NULL[lr]) || !EfctSCGetNullPos(&h, scp, EFCT_FOOT_HEEL_NULL[lr])) return 0;
        *dest = zuFVec{(t.x + h.x) * 0.5f, (t.y + h.y) * 0.5f, (t.z + h.z) * 0.5f, 1.0f};
        return 1;
    }
    default: return 0;
    }
}

// Hurries the prints away only on a scroll result of 1; a slot without windows gives -1 and keeps
// its prints for their full time.
void EfctFootUpdate(int type) {
    FootEfctOneWork* w = slot(type);
    if (!w || !w->be || !w->disp || EfctFootGetEfctType(type) != EFCT_FOOT_KIND_WALKER) return;
    if (_efctFootCheckTexScroll(w) != 1) return;
    for (EfctHeader* h : {w->header_r, w->header_l}) {
        EfctHeader* c = h ? h->child : nullptr;
        if (c && c->core.id == EFCT_TYPE_FOOT_PRINT) EfctFootPrintSetForceFadeOut(c);
    }
}

// Walker numbers 9 to 17 are ground types 0 to 8 plus the offset of 9. Numbers 20 to 41 still
// answer as ground, although the table has no slot for them.
int EfctFootGetEfctType(int type) {
    if (type < 0 || type >= 42) return -1;
    return type >= 9 && type <= 17 ? EFCT_FOOT_KIND_WALKER : EFCT_FOOT_KIND_GROUND;
}
