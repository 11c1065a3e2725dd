/*
 * Chooses the light that casts the shadows of marked characters and hands it to
 * gSetShadowLightSCID when the effect renders. Starting copies the magic control's character
 * counts into the work, and until then no character can be attached. Attaching sets bits in a
 * source and a target mask; rendering walks those bits and sends either the light's own direction
 * or position or its parent parallel light's direction. Stopping gives the marked characters the
 * first parallel engine light and clears the masks, and destruction stops the light before freeing
 * it.
 */
#include "src/game/efct/efct_shadow_light.h"

#include <cstring>

#include "src/game/efct/efct_control.h"
#include "src/game/efct/efct_frame.h"
#include "src/game/efct/efct_inst_flow.h"
#include "src/game/efct/efct_key.h"
#include "src/game/efct/efct_light.h"
#include "src/game/efct/efct_light_epu.h"
#include "src/game/efct/efct_magic_control.h"
#include "src/game/efct/efct_script.h"
#include "src/game/efct/efct_shadow_light_epu.h"
#include "src/game/g_bezier.h"
#include "src/game/g_shadow.h"
#include "src/map3d/light.h"
#include "zu/sys/zu_memory.h"

namespace {

constexpr int EFCT_TYPE_INST_ONLY = 67;
constexpr int SHADOW_KIND_PARALLEL = 1, SHADOW_KIND_POINT = 2;
// A point light is stored as kind 2 but sent to gSetShadowLightSCID as 3, so the stored and the
// sent kinds are not interchangeable.
enum { SHADOW_LIGHT_PARALLEL = 1, SHADOW_LIGHT_POINT = 3 };
// The masks are 32 bits wide.
constexpr int CHARA_BITS = 32;

EfctShadowLightWork* shadow(EfctHeader* h) { return reinterpret_cast<EfctShadowLightWork*>(h); }
const EfctMagicControl* magic(const EfctHeader* h) {
    return reinterpret_cast<const EfctMagicControl*>(h->magicControl);
}

// The character of source i (side 0) or target i (side 1), or null.
SubCharacter* side_chara(const EfctMagicControl* mc, int side, int i) {
    // Sources come first in charaControl and targets follow, so with sourceMaxNums 3 target 1 is
    // entry 4.
    if (!mc->charaControl || i < 0) return nullptr;
    if (side == 0) return i < mc->sourceMaxNums ? mc->charaControl[i].subChara : nullptr;
    return i < mc->targetMaxNums ? mc->charaControl[mc->sourceMaxNums + i].subChara : nullptr;
}

// Every character of the work's copies whose bit is set.
template <typename F>
void each_marked(const EfctShadowLightWork* w, F f) {
    const EfctMagicControl* mc = magic(&w->header);
    if (!mc) return;
    // The counts are the copies made at start, while side_chara checks each number against the
    // control's present counts, so a number the control no longer has yields null and is skipped.
    const int nums[2] = {w->sourceMaxNums, w->targetMaxNums};
    const u32 mask[2] = {w->sourceCharaFlg, w->targetCharaFlg};
    for (int side = 0; side < 2; side++)
        for (int i = 0; i < nums[side] && i < CHARA_BITS; i++)
            if (mask[side] & (1u << i))
                if (SubCharacter* sc = side_chara(mc, side, i)) f(sc);
}

zuFVec frame_pos(EfctHeader* h) {
    const zuMat* m = EfctFrameGetLTM(h->frame);
    return m ? m->v[3] : zuFVec{};
}

// Sends the light's own parameters; a kind other than parallel or point sends nothing. A parallel
// light keeps its position up to date too, though just the direction is sent.
void EfctShadowLightUpdateParamMain(EfctShadowLightWork* w, SubCharacter* sc, float t) {
    if (w->kind == SHADOW_KIND_PARALLEL) {
        w->pos = frame_pos(&w->header);
        float v[4] = {};
        if (w->dirKeyWork) gKeyControlGetKeyValue(w->dirKeyWork, v, t);
        // The keyed vector is turned round before it is sent: keys giving (0, -1, 0) send (0, 1,
        // 0).
        w->dir = {-v[0], -v[1], -v[2], 0.0f};
        gSetShadowLightSCID(sc, 0, SHADOW_LIGHT_PARALLEL, &w->dir);
    } else if (w->kind == SHADOW_KIND_POINT) {
        w->pos = frame_pos(&w->header);
        w->pos.w = 0.0f;
        gSetShadowLightSCID(sc, 0, SHADOW_LIGHT_POINT, &w->pos);
    }
}

// Takes the direction of a parallel parent light whatever the work's own kind is. Under another
// kind of parent it falls back on the work's own parameters, and with no parent at all nothing is
// sent.
void EfctShadowLightUpdateParam_InheritanceParentParam(EfctShadowLightWork* w, SubCharacter* sc, float t) {
    EfctHeader* parent = w->header.parent;
    if (!parent) return;
    if (EfctLightCheckID(parent, false)) {
        const EfctLightWork* l = EfctLightPartsWork(parent);
        if (l->initData->kind == EFCT_LIGHT_KIND_PARALLEL) {
            w->pos = frame_pos(&w->header);
            w->dir = {-l->dir.x, -l->dir.y, -l->dir.z, 0.0f};
            gSetShadowLightSCID(sc, 0, SHADOW_LIGHT_PARALLEL, &w->dir);
            return;
        }
    }
    EfctShadowLightUpdateParamMain(w, sc, t);
}

// The first parallel engine light, or null.
const Light* sun() {
    for (int i = 0; i < LIGHT_MAX; i++)
        if (const Light* l = LightPointer(i); l && l->kind == LIGHT_PARALLEL) return l;
    return nullptr;
}

int set_or_reset(EfctHeader* header, int side, int charaNo, bool set) {
    if (!header || header->core.id != EFCT_TYPE_SHADOW_LIGHT || !header->magicControl) return 0;
    EfctShadowLightWork* w = shadow(header);
    u32* mask;
    if (side == 0) {
        if (charaNo >= w->sourceMaxNums) return 0;
        mask = &w->sourceCharaFlg;
    } else if (side == 1) {
        if (charaNo >= w->targetMaxNums) return 0;
        mask = &w->targetCharaFlg;
    } else {
        return 1;
    }
    // A bit past the mask names no character.
    if (charaNo < 0 || charaNo >= CHARA_BITS) return 0;
    if (set) {
        *mask |= 1u << charaNo;
    } else {
        *mask &= ~(1u << charaNo);
        // Rendering no longer reaches a cleared bit, so the default has to be sent here. It is
        // sent even if the bit was already clear.
        if (SubCharacter* sc = side_chara(magic(header), side, charaNo)) gSetShadowLightSCID(sc, 0, 0, nullptr);
    }
    return 1;
}

}  // namespace

int EfctShadowLightSetChara(EfctHeader* header, int side, int charaNo) {
    return set_or_reset(header, side, charaNo, true);
}

int EfctShadowLightResetChara(EfctHeader* header, int side, int charaNo) {
    return set_or_reset(header, side, charaNo, false);
}

void EfctShadowLightSetFollow(EfctHeader* header, bool on) {
    EfctShadowLightWork* w = shadow(header);
    if (on)
        w->flg |= EFCT_SHADOW_LIGHT_FOLLOW;
    else
        w->flg &= static_cast<u8>(~EFCT_SHADOW_LIGHT_FOLLOW);
}

EfctHeader* EfctShadowLightCreate(void* initData) {
    auto* d = static_cast<EfctShadowLightInitData*>(initData);
    if (!d) return nullptr;
    auto* w = static_cast<EfctShadowLightWork*>(EfctControlWorkAlloc(sizeof(EfctShadowLightWork), __func__));
    if (!w) return nullptr;
    std::memset(static_cast<void*>(w), 0, sizeof(*w));
    EfctHeaderInit(&w->header, nullptr, 0, 0, 0);
    w->initData = d;
    // 24 and 12 are the key sizes also given in the unserialize slots, and the four values match
    // the float[4] the direction is read into at render. The colour and density keys get no
    // control here.
    if (d->dirKey.get()) w->dirKeyWork = EfctBezierKeyControlCreate(d->dirKey.get(), d->dirKeyNums, 24, 4);
    if (d->heightKey.get())
        w->heightKeyWork = EfctBezierKeyControlCreate(d->heightKey.get(), d->heightKeyNums, 12, 1);
    w->kind = 255;
    w->no = -1;
    if (d->flg & EFCT_SHADOW_LIGHT_INIT_FOLLOW) w->flg |= EFCT_SHADOW_LIGHT_FOLLOW;
    return &w->header;
}

// Nothing is advanced here: rendering reads the keys at the header's own time.
int EfctShadowLightUpdate(EfctHeader*, float) { return 0; }

int EfctShadowLightRender(EfctHeader* header) {
    EfctShadowLightWork* w = shadow(header);
    if (!(header->core.flg & (0x1u | EFCT_FLG_START))) return 1;
    // The kind is read again at each render, so a change to the init data takes effect with the
    // next one.
    w->kind = static_cast<u8>(w->initData->kind);
    const float t = header->core.time;
    each_marked(w, [&](SubCharacter* sc) {
        if (w->flg & EFCT_SHADOW_LIGHT_FOLLOW)
            EfctShadowLightUpdateParam_InheritanceParentParam(w, sc, t);
        else
            EfctShadowLightUpdateParamMain(w, sc, t);
    });
    return 1;
}

int EfctShadowLightStart(EfctHeader* header) {
    EfctShadowLightWork* w = shadow(header);
    if (const EfctMagicControl* mc = magic(header)) {
        w->sourceMaxNums = mc->sourceMaxNums;
        w->targetMaxNums = mc->targetMaxNums;
        w->sourceNums = mc->sourceNums;
        w->targetNums = mc->targetNums;
    }
    return 1;
}

namespace {

// Returns the marked characters to the engine's first parallel light. If there is none,
// clearWithoutSun decides whether the masks and the follow bit are still cleared: a stop keeps
// them, a restart drops them.
int stop_main(EfctHeader* header, bool clearWithoutSun) {
    EfctShadowLightWork* w = shadow(header);
    const Light* s = sun();
    if (s) {
        zuFVec dir = {s->dir.x, s->dir.y, s->dir.z, s->dir.w};
        each_marked(w, [&](SubCharacter* sc) { gSetShadowLightSCID(sc, 0, SHADOW_LIGHT_PARALLEL, &dir); });
    }
    if (s || clearWithoutSun) {
        // This drops the follow bit as well. Creation alone reads it from the init data, so a
        // light started again follows its parent only after EfctShadowLightSetFollow.
        w->flg = 0;
        w->sourceCharaFlg = w->targetCharaFlg = 0;
    }
    return 1;
}

}  // namespace

int EfctShadowLightStop(EfctHeader* header) { return stop_main(header, false); }

int EfctShadowLightRestart(EfctHeader* header) {
    stop_main(header, true);
    return 0;
}

int EfctShadowLightDestroy(EfctHeader* header) {
    EfctShadowLightWork* w = shadow(header);
    // Stopping reads the masks and the magic control through the work, so it has to come before
    // the work is freed.
    EfctShadowLightStop(header);
    gKeyControlDestroy(w->dirKeyWork);
    gKeyControlDestroy(w->heightKeyWork);
    EfctControlWorkFree(w);
    return 1;
}

void* EfctShadowLightUnserialize(void* initData, int allocFlg) {
    return initData ? EfctShadowLightInitDataUnserializeMain(initData, allocFlg) : nullptr;
}

// ---- Instructions -------------------------------------------------------------------

namespace {

// Shared body of attach and detach: operand 1 is the side, operand 2 the character number, and a
// negative number means the whole side. With operands 1 and -1 and targetMaxNums 3, op runs for
// targets 0, 1 and 2. Whatever is skipped, the script moves on in the same frame.
int chara_inst(EfctHeader* header, int (*op)(EfctHeader*, int, int)) {
    if (header->core.id != EFCT_TYPE_INST_ONLY && EfctInstHasArgs(header, 2)) {
        const int side = EfctInstArg(header, 1).i, number = EfctInstArg(header, 2).i;
        if (const EfctMagicControl* mc = magic(header)) {
            if (number >= 0) {
                op(header, side, number);
            } else if (side == 0 || side == 1) {
                const int n = side == 0 ? mc->sourceMaxNums : mc->targetMaxNums;
                for (int i = 0; i < n; i++) op(header, side, i);
            }
        }
    }
    return EfctInstFinish(&header->core);
}

// Both attach and detach need a parent that passes EfctLightCheckID; otherwise the follow bit
// stays as it is.
int light_inst(EfctHeader* header, bool on) {
    if (header->core.id != EFCT_TYPE_INST_ONLY && EfctLightCheckID(header->parent, false))
        EfctShadowLightSetFollow(header, on);
    return EfctInstFinish(&header->core);
}

}  // namespace

int EfctInstShadowLightAttachChara(EfctHeader* header) { return chara_inst(header, EfctShadowLightSetChara); }
int EfctInstShadowLightDetachChara(EfctHeader* header) { return chara_inst(header, EfctShadowLightResetChara); }
int EfctInstShadowLightAttachLight(EfctHeader* header) { return light_inst(header, true); }
int EfctInstShadowLightDetachLight(EfctHeader* header) { return light_inst(header, false); }

namespace {

// Scripts reach these handlers by position, so the order is part of the script format, and
// funcTableNums below must equal the number of entries.
const EfctFunc shadowLightFuncTable[] = {EfctInstShadowLightAttachChara, EfctInstShadowLightDetachChara,
                                         EfctInstShadowLightAttachLight, EfctInstShadowLightDetachLight};

const EfctBasicFunc shadowLightFunc = [] {
    EfctBasicFunc f{};
    f.createFunc = EfctShadowLightCreate;
    f.updateFunc = EfctShadowLightUpdate;
    f.renderFunc = EfctShadowLightRender;
    f.destroyFunc = EfctShadowLightDestroy;
    f.startFunc = EfctShadowLightStart;
    f.stopFunc = EfctShadowLightStop;
    f.restartFunc = EfctShadowLightRestart;
    f.initDataUnserializeFunc = EfctShadowLightUnserialize;
    f.funcTable = shadowLightFuncTable;
    f.funcTableNums = 4;
    return f;
}();

}  // namespace

int EfctShadowLightAttachECW() {
    const EfctBasicFunc* t = EfctControlWorkSetFuncTable(EFCT_TYPE_SHADOW_LIGHT, &shadowLightFunc);
    EfctControlWorkSetFilePrefix(EFCT_TYPE_SHADOW_LIGHT, "sl00");
    return t != nullptr;
}

int EfctShadowLightEEditParamAttachECW() { return 1; }
