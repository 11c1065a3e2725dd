/*
 * Applies one operation to an effect instance and its descendants, or answers a question about
 * them. Two kinds of descent are used. The callback walks go depth-first along the child links,
 * carry their arguments in a small struct behind a void pointer and stop at a null result. The
 * numbered descents fetch children through EfctBasicGetChildByNo and recurse themselves. The draw
 * hooks and the camera-quake claim each pair a stored handle or global flag with a bit in
 * core.flg, so the two must change together.
 */
#include "src/game/efct/efct_tree.h"

#include <cstring>

#include "src/game/efct/efct_basic.h"
#include "src/game/efct/efct_control.h"
#include "src/game/efct/efct_light.h"
#include "src/game/efct/efct_loading_data.h"
#include "src/game/efct/efct_particle_parts.h"
#include "src/map3d/m3_sc.h"
#include "zu/libc/zu_libc.h"

namespace {

// Trees are shallow; a deeper chain is a broken link.
constexpr int TREE_DEPTH_MAX = 64;
constexpr u32 EFCT_FLG_QUAKE = 0x200000;
constexpr u32 EFCT_CONTROL_QUAKE = 0x800000;
constexpr u16 INIT_FLG_RENDER_CHECK = 0x80;
constexpr u16 INST_BRANCH_TARGET = 219;

// Calls cb on h before its children and hands back the last result. After a null result nothing
// more of h or its siblings is read, so a callback that stops the walk may leave h unusable. One
// that goes on must keep h and its links intact, because child and next are read afterwards.
EfctHeader* exec_tree(EfctHeader* h, EfctBasicCBFunc cb, void* data, int depth) {
    // The top is depth 0, so depths 0 to 64 get the callback. Deeper down h comes back non-null,
    // which cuts this branch only and lets the siblings go on.
    if (depth > TREE_DEPTH_MAX) return h;
    EfctHeader* r = cb(h, data);
    if (!r || !h->child) return r;
    for (EfctHeader* c = h->child; c; c = c->next) {
        r = exec_tree(c, cb, data, depth + 1);
        if (!r) break;
    }
    return r;
}

// The same walk over init data, whose children sit in a pointer table closed by a null entry.
// Unlike the instance walk it reads d after the callback even when the result is null, so d must
// stay readable in either case.
EfctInitData* exec_init_data(EfctInitData* d, EfctInitDataCBFunc cb, void* data, int depth) {
    if (depth > TREE_DEPTH_MAX) return d;
    EfctInitData* r = cb(d, data);
    EePtr32<EfctInitData>* kids = d->childInitData.get();
    if (!r || !kids) return r;
    for (int i = 0; kids[i].get(); i++) {
        r = exec_init_data(kids[i].get(), cb, data, depth + 1);
        if (!r) break;
    }
    return r;
}

// Argument pack for the flag walks; it lives on the caller's stack, which is enough because the
// walk finishes before the caller returns.
struct Bits {
    u32 bits;
    int mode;
};

void set_bits(u32& field, const Bits& b) { field = b.mode ? (field | b.bits) : (field & ~b.bits); }

void set_tree_flg(EfctHeader* header, u32 flg, int mode) {
    Bits b = {flg, mode};
    EfctBasicExecAllChild(
        header,
        [](EfctHeader* h, void* d) {
            set_bits(h->core.flg, *static_cast<Bits*>(d));
            return h;
        },
        &b);
}

// Children by number, skipping the disabled.
template <typename F>
void each_child(EfctHeader* header, F f) {
    for (int i = 0; i < header->core.childNums; i++)
        if (EfctHeader* c = EfctBasicGetChildByNo(header, i)) f(c);
}

// Fading needs end below start: 10 and 5 are stored as given, while 5 and 5 store 0 for both.
// Without a fade the force flag is left as it was.
void leaf_transparency(EfctHeader* h, float start, float end, int force) {
    const bool fade = end < start;
    if (EfctCheckParticleParts(h)) {
        EfctParticleWork* w = EfctParticlePartsWork(h);
        if (!w) return;
        w->transparency_start = fade ? start : 0.0f;
        w->transparency_end = fade ? end : 0.0f;
        // Particles count only force 1 as forced, whereas lights below take any nonzero value.
        if (fade) EfctParticleWorkSetFlg(w, PARTICLE_WORK_TRANSPARENCY, force == 1);
    } else if (EfctCheckLightParts(h)) {
        EfctLightWork* w = EfctLightPartsWork(h);
        w->transparency_start = fade ? start : 0.0f;
        w->transparency_end = fade ? end : 0.0f;
        if (fade && force) w->flg |= EFCT_LIGHT_FLG_TRANSPARENCY_FORCE;
    }
}

}  // namespace

// ---- walks ----

EfctHeader* EfctBasicExecAllChild(EfctHeader* header, EfctBasicCBFunc cbFunc, void* data) {
    return header && cbFunc ? exec_tree(header, cbFunc, data, 0) : nullptr;
}

EfctInitData* EfctInitDataExecAllChild(EfctInitData* initData, EfctInitDataCBFunc cbFunc, void* data) {
    return initData && cbFunc ? exec_init_data(initData, cbFunc, data, 0) : nullptr;
}

// ---- operations on a tree ----

void EfctBasicSetAllChildFlg(EfctHeader* header, u32 flg, int mode) { set_tree_flg(header, flg, mode); }

void EfctBasicSetAllChildStatusFlg(EfctHeader* header, u32 flg, int mode) {
    Bits b = {flg, mode};
    EfctBasicExecAllChild(
        header,
        [](EfctHeader* h, void* d) {
            set_bits(h->core.statusFlg, *static_cast<Bits*>(d));
            return h;
        },
        &b);
}

void EfctBasicSetAllChildTestFlg(EfctHeader* header, u8 testFlg, int mode) {
    Bits b = {testFlg, mode};
    EfctBasicExecAllChild(
        header,
        [](EfctHeader* h, void* d) {
            // set_bits needs a u32 reference, so the byte is widened, changed and narrowed again:
            // 0x05 with 0x04 cleared gives 0x01.
            u32 f = h->core.testFlg;
            set_bits(f, *static_cast<Bits*>(d));
            h->core.testFlg = static_cast<u8>(f);
            return h;
        },
        &b);
}

void EfctBasicSetRenderCheckSC2AllChild(EfctHeader* header, SubCharacter* sc, int force) {
    struct Check {
        SubCharacter* sc;
        int force;
    } c = {sc, force};
    EfctBasicExecAllChild(
        header,
        [](EfctHeader* h, void* d) {
            const Check* c = static_cast<const Check*>(d);
            // Without force, instances whose init data lacks the bit keep the checkSC they had. A
            // null sc is stored like any other.
            if (c->force || (h->initData && (h->initData->flg & INIT_FLG_RENDER_CHECK))) h->checkSC = c->sc;
            return h;
        },
        &c);
}

void EfctBasicSetBoneEmitter2AllPP(EfctHeader* topEfct, SubCharacter* sbp) {
    // The callback reads chara_id from sbp, so a null character has to end the call here.
    if (!sbp) return;
    EfctBasicExecAllChild(
        topEfct,
        [](EfctHeader* h, void* d) {
            auto* sc = static_cast<SubCharacter*>(d);
            if (EfctCheckParticleParts(h)) EfctParticlePartsSetSubChara(h, static_cast<int>(sc->chara_id), sc);
            return h;
        },
        sbp);
}

void EfctBasicSetFadeAlpha(EfctHeader* topEfct, float alphaRate) {
    EfctBasicExecAllChild(
        topEfct,
        [](EfctHeader* h, void* d) {
            EfctParticlePartsSetFadeAlpha(h, *static_cast<float*>(d));
            return h;
        },
        &alphaRate);
}

void EfctBasicSetFadeAlphaAnime(EfctHeader* topEfct, float alphaRate, float time) {
    // No time to animate over means the alpha is set at once.
    if (time <= 0.0f) return EfctBasicSetFadeAlpha(topEfct, alphaRate);
    float args[2] = {alphaRate, time};
    EfctBasicExecAllChild(
        topEfct,
        [](EfctHeader* h, void* d) {
            const float* a = static_cast<float*>(d);
            EfctParticlePartsSetFadeAlphaAnime(h, a[0], a[1]);
            return h;
        },
        args);
}

// The hit travels in the Search struct, because the walk's own result is null both when a match
// stopped it and when an argument was null. The type id is compared first, and the name over at
// most sizeof(h->name) characters.
EfctHeader* EfctBasicSearchChildByName(EfctHeader* header, int efctID, const char* name) {
    if (!header || !name) return nullptr;
    struct Search {
        int id;
        const char* name;
        EfctHeader* found;
    } s = {efctID, name, nullptr};
    EfctBasicExecAllChild(
        header,
        [](EfctHeader* h, void* d) -> EfctHeader* {
            auto* s = static_cast<Search*>(d);
            if (h->core.id != s->id || std::strncmp(h->name, s->name, sizeof(h->name)) != 0) return h;
            s->found = h;
            return nullptr;
        },
        &s);
    return s.found;
}

// ---- by child number ----

void EfctKillAllParticle(EfctHeader* phead) {
    // phead's own particles go first. A child with children is handed to this function whole, so
    // its own particles are covered by the same line.
    if (!phead) return;
    if (EfctCheckParticleParts(phead)) EfctParticleWorkKillAll(EfctParticlePartsWork(phead));
    each_child(phead, [](EfctHeader* c) {
        if (c->core.childNums)
            EfctKillAllParticle(c);
        else if (EfctCheckParticleParts(c))
            EfctParticleWorkKillAll(EfctParticlePartsWork(c));
    });
}

void EfctBasicSetTransparency(EfctHeader* header, float start, float end, int force) {
    if (!header) return;
    // Only leaves receive the values. A child with a nonzero childNums is descended into but not
    // changed itself, and neither is header.
    each_child(header, [=](EfctHeader* c) {
        if (c->core.childNums)
            EfctBasicSetTransparency(c, start, end, force);
        else
            leaf_transparency(c, start, end, force);
    });
}

// header's own script is not looked at, only those below it; a null header counts as ended.
int EfctBasicCheckAllChildInstEnd(EfctHeader* header) {
    if (!header) return 1;
    int end = 1;
    each_child(header, [&end](EfctHeader* c) {
        // each_child cannot be left early, so testing end first makes the remaining children cost
        // nothing once a running script is found.
        if (end && ((c->core.flg & EFCT_FLG_INST) || !EfctBasicCheckAllChildInstEnd(c))) end = 0;
    });
    return end;
}

// ---- single instance ----

int EfctCheckParticleParts(const EfctHeader* header) {
    if (!header) return 0;
    switch (header->core.id) {
    case 2:
    case 20:
    case 21:
    case 22:
    case 23: return 1;
    default: return 0;
    }
}

int EfctCheckLightParts(const EfctHeader* header) {
    if (!header) return 0;
    switch (header->core.id) {
    case 16:
    case 31:
    case 32:
    case 33:
    case 34: return 1;
    default: return 0;
    }
}

void EfctBasicSetAutoDestroy(EfctHeader* header, EfctHeader** headerP) {
    if (!header) return;
    // The address of the caller's pointer is kept, so that variable has to outlive the mark.
    header->headerP = headerP;
    header->core.statusFlg |= EFCT_STATUS_AUTO_DESTROY;
}

int EfctBasicSetInitDataByNo(EfctHeader* header, int initDataNo) {
    if (!header) return 0;
    const EfctBasicFunc* f = EfctControlWorkGetFuncTable(header->core.id);
    if (!f || !f->initDataSetFunc) return 0;
    // The heap opened under the instance's name must be closed on success and failure alike, so
    // the result is tested only after the close. The current number changes only on success.
    EfctControlWorkHeapOpen(header->name);
    const int set = f->initDataSetFunc(header, initDataNo);
    EfctControlWorkHeapClose();
    if (!set) return 0;
    header->currentInitDataNo = static_cast<u8>(initDataNo);
    return 1;
}

// ---- character draw hooks ----

namespace {

typedef void* (*SetHookFunc)(SubCharacter*, int (*)(EfctHeader*), EfctHeader*, int);

// A hook already set stays; the flag is set even when no hook could be made.
void set_hook(EfctHeader* header, void* EfctHeader::*hook, SetHookFunc set, SubCharacter* scp) {
    // A hook that could not be made leaves the field null, so a later call tries again.
    if (!header || header->*hook) return;
    header->*hook = set(scp, EfctBasicRenderByPriorityFromTop, header, 1);
    header->core.flg |= EFCT_FLG_RENDER_HOOK;
}

// The flag stays while the other hook is set.
void clear_hook(EfctHeader* header, void* EfctHeader::*hook, void* EfctHeader::*other, void (*clear)(void*)) {
    if (!header || !(header->*hook)) return;
    clear(header->*hook);
    header->*hook = nullptr;
    if (!(header->*other)) header->core.flg &= ~EFCT_FLG_RENDER_HOOK;
}

}  // namespace

void EfctBasicSetSelfToCharaPreRender(EfctHeader* header, SubCharacter* scp) {
    set_hook(header, &EfctHeader::charaPreRender, EfctSetCharaPreRender, scp);
}

void EfctBasicClearCharaPreRender(EfctHeader* header) {
    clear_hook(header, &EfctHeader::charaPreRender, &EfctHeader::charaPostRender, EfctClearCharaPreRender);
}

void EfctBasicSetSelfToCharaPostRender(EfctHeader* header, SubCharacter* scp) {
    set_hook(header, &EfctHeader::charaPostRender, EfctSetCharaPostRender, scp);
}

void EfctBasicClearCharaPostRender(EfctHeader* header) {
    clear_hook(header, &EfctHeader::charaPostRender, &EfctHeader::charaPreRender, EfctClearCharaPostRender);
}

// ---- camera quake ----

void EfctBasicSetCameraQuakeOccupation(EfctHeader* header, int mode) {
    // Release drops the global claim whichever tree holds it. With a null header only the global
    // flag is cleared, and no tree loses its mark.
    if (!mode) {
        EfctControlWorkSetFlg(EFCT_CONTROL_QUAKE, 0);
        if (header) set_tree_flg(header, EFCT_FLG_QUAKE, 0);
        return;
    }
    // The first claim wins: while one stands, a further request changes nothing, even from the
    // tree that holds it.
    if (!header || EfctControlWorkCheckFlg(EFCT_CONTROL_QUAKE)) return;
    EfctControlWorkSetFlg(EFCT_CONTROL_QUAKE, 1);
    set_tree_flg(header, EFCT_FLG_QUAKE, 1);
}

int EfctBasicCheckCameraQuakeOccupation(EfctHeader* header) {
    // Permission is also given when nobody holds the claim, so a tree need not claim before it
    // shakes the camera.
    if (!header || !EfctControlWorkCheckFlg(EFCT_CONTROL_QUAKE) || (header->core.flg & EFCT_FLG_QUAKE)) return 1;
    zulibc::printf("%s\t%s camera quake occupied\n", "EfctBasicCheckCameraQuakeOccupation", header->name);
    return 0;
}

// ---- branch targets ----

int EfctBasicJumpBrunchTarget(EfctHeader* header, int no) {
    if (!header || !header->core.currentTag) return 0;
    for (;;) {
        // The current instruction is left before the first test, so a marker the script already
        // stands on is not counted. With no = 1 the first marker found lowers it to 0 and the
        // second returns 1, with the script standing on that marker. A failed search leaves the
        // script at the End or Loop it met.
        EfctInstFinish(&header->core);
        const u16 id = header->core.currentTag->inst.instID;
        if (id == INST_BRANCH_TARGET) {
            if (no == 0) return 1;
            no--;
        } else if (id == EFCT_INST_END || id == EFCT_INST_LOOP) {
            return 0;
        }
    }
}
