/*
 * Runs effect types 58 and 59: magic-control effects that own particle trees and swap texture 0 of
 * chosen parts while they are drawn, to show an attribute or its blend into the next. Registration
 * hands a function table to the effect control; unserializing makes the record and its
 * magic-control description usable, and creation then builds the trees and hooks the parts. On
 * each draw the pre-render hook sets the texture and the post-render hook takes it back. Type 58
 * reads its attributes from the enemy code's shared state, type 59 from a BitaWork inside its own
 * work. Destruction takes down instances before detaching their data, and frees the work last.
 */
#include "src/game/efct/efct_lsba.h"

#include "src/game/efct/efct_chara_render.h"
#include "src/game/efct/efct_control.h"
#include "src/game/efct/efct_loading_data.h"
#include "src/game/efct/efct_p_render.h"
#include "src/game/efct/efct_particle_parts.h"
#include "src/game/efct/efct_script.h"
#include "src/game/efct/efct_tree.h"
#include "src/game/g_lbsa.h"
#include "src/game/sys/g_graphics.h"
#include "zu/sys/zu_memory.h"

namespace {

constexpr int efctLsbaBallEffectDarID = 26795;
constexpr int efctLsbaLeafEffectDarID = 17737;
// Indexed by charge level. An entry of 0 means the level has no effect: nothing is attached for it
// and its data pointer stays null.
constexpr int efcLsbaChargeEffect[LSBA_BLASTER_CHARGE_LEVEL_MAX] = {0, 46352, 46340, 46334, 46332, 46315};
// Indexed by the type in the init data, as is the part table below, so both need an entry for each
// type.
constexpr int efctBitaBallEffectDarID[EFCT_BITA_TYPE_NUM] = {48839, 48831};
constexpr int LSBA_BALL_PART_TYPE = 20;
constexpr const char* LSBA_BALL_PART_NAMES[2] = {"00a0_msh0_00", "00a0_msh0_01"};

struct TexChangeData {
    int type;
    const char* name;
};
constexpr TexChangeData efctBitaChargeEffectTexChangeData[EFCT_BITA_TYPE_NUM] = {{23, "10a4_msh0_03"},
                                                                                  {23, "10a4_msh0_02"}};

// Indexed by attribute. The numbers do not rise with the index (attribute 3 gives 9024, attribute
// 6 gives 9023), so a texture must be looked up, not computed from a base.
constexpr u32 efctLsbaBallTexNo[LBSA_ATR_NUMS] = {9020, 9021, 9022, 9024, 9025, 9026, 9023};
constexpr u32 efctLsbaLeafTexNo[LBSA_ATR_NUMS] = {13410, 13405, 13406, 13407, 13408, 13409, 13411};
constexpr u32 efctBitaBallTexNo[BITA_ATR_MAX] = {9020, 9021, 9022, 9024, 9025, 9026};

// The entries are matched by position, so their order must follow the fields of EfctBasicFunc.
EfctBasicFunc lsbaFunc = {
    EfctLSBACreate, EfctLSBAUpdate,  EfctLSBARender,  EfctLSBAPreDestroy, EfctLSBADestroy, EfctLSBAStart,
    EfctLSBAStop,   EfctLSBARestart, EfctLSBAUnserialize, nullptr, nullptr, nullptr, nullptr, 0,
};
EfctBasicFunc bitaFunc = {
    EfctBITACreate, EfctBITAUpdate,  EfctBITARender,  EfctBITAPreDestroy, EfctBITADestroy, EfctBITAStart,
    EfctBITAStop,   EfctBITARestart, EfctBITAUnserialize, nullptr, nullptr, nullptr, nullptr, 0,
};

// Returns 1 when the table was registered, else 0; the prefix is set in either case.
int attach(int id, const EfctBasicFunc* table, const char* prefix) {
    const int ok = EfctControlWorkSetFuncTable(id, table) != nullptr;
    EfctControlWorkSetFilePrefix(id, prefix);
    return ok ? 1 : 0;
}

// The stored magic-control description at its offset, made usable.
template <class D>
D* unserialize_with_emc(D* d, void* stored, int allocFlg) {
    if (!d) return nullptr;
    // Read from the stored record before the set below, which would overwrite the offset if d is
    // that same record. The offset counts from the stored record even when d is a copy.
    const u32 offset = static_cast<D*>(stored)->emcInitData.addr;
    void* emc = offset ? EfctBasicUnserializeRecordAt(stored, offset, sizeof(EfctMagicControlInitData), "EfctMagicControlInitData")
                       : nullptr;
    // A zero offset or a refused record leaves a null description; the outer record is still
    // returned.
    d->emcInitData.set(emc ? static_cast<EfctMagicControlInitData*>(EfctMagicControlUnserialize(emc, allocFlg))
                           : nullptr);
    return d;
}

// Copies the bit both ways, so a tree hidden on its own is shown again at the next update of a
// visible owner.
void copy_hidden(EfctHeader* from, EfctHeader* to) {
    if (!to) return;
    if (from->core.statusFlg & EFCT_STATUS_HIDE)
        to->core.statusFlg |= EFCT_STATUS_HIDE;
    else
        to->core.statusFlg &= ~EFCT_STATUS_HIDE;
}

void set_hooks(EfctHeader* part, EfctPPreRenderFunc pre, EfctPPostRenderFunc post, void* data) {
    // A missing part, or one without particle work, is passed over. The data pointer is kept by
    // both hooks and must stay valid as long as the part can be drawn.
    EfctParticleWork* pw = part ? EfctParticlePartsWork(part) : nullptr;
    if (!pw) return;
    EfctParticleWorkSetPreRenderFunc(pw, pre, data);
    EfctParticleWorkSetPostRenderFunc(pw, post, data);
}

// An attribute outside the table falls back to entry 0: with the six type 59 textures, both -1 and
// 6 give 9020.
u32 attribute_tex(const u32* table, int nums, int a) { return table[a >= 0 && a < nums ? a : 0]; }

// The part's texture 0: the current attribute's, or its blend towards the next.
void fade_pre(EfctParticleRenderWork* work, const u32* table, int nums, int a, int b, float f) {
    u32 tex = 0;
    // With ball attributes 0 and 1 and f 0.25, this asks for a blend of 9020 and 9021; with f 0 no
    // blend is requested and 9020 is used directly.
    if (f > 0.0f) tex = gGraphicTextureBlend2Pre(attribute_tex(table, nums, a), attribute_tex(table, nums, b), f);
    // Without a blend the current attribute's texture stands in.
    if (!tex) tex = attribute_tex(table, nums, a);
    EfctParticleRenderWorkSetFakeTex(work, 0, tex);
}

void fade_post(EfctParticleRenderWork* work, const u32* table, int nums, int a, float f) {
    // Only a texture made by the blend is given back. If the blend failed, the pre hook set the
    // table's own texture, which the comparison recognises and leaves alone. The attribute and f
    // must be the same as in the pre hook, or the two cases are told apart wrongly.
    const u32 tex = EfctParticleRenderWorkResetFakeTex(work, 0);
    if (f > 0.0f && tex && tex != attribute_tex(table, nums, a)) gGraphicTextureBlendPost(tex);
}

// A tree that could not be created holds no attach: destroy_tree skips it.
EfctHeader* create_tree(int darID) {
    EfctInitData* d = darID ? EfctLoadingDataHeaderAttachAllData(darID) : nullptr;
    EfctHeader* effect = d ? EfctBasicCreate(d) : nullptr;
    // Undone here because the caller receives only null and could not tell that data was still
    // attached.
    if (d && !effect) EfctLoadingDataHeaderDetachAllData(darID);
    return effect;
}

// The tree goes before the data it was made from. darID must be the one used at creation; clearing
// the caller's pointer makes a second call do nothing.
void destroy_tree(EfctHeader*& effect, int darID) {
    if (!effect) return;
    EfctBasicDestroy(effect, 1, 0);
    EfctLoadingDataHeaderDetachAllData(darID);
    effect = nullptr;
}

}  // namespace

// ---- type 58 ----

int EfctLSBAAttachECW() { return attach(EFCT_LSBA, &lsbaFunc, "lbsa"); }
int EfctLSBAEEditParamAttachECW() { return 1; }

EfctHeader* EfctLSBACreate(void* initData) {
    // The zeroed work matters: destruction and update tell by null pointers which trees exist. The
    // later casts from header back to the work need magicControl.header to lie at its very start.
    auto* w = static_cast<EfctLSBA*>(EfctControlWorkCalloc(1, sizeof(EfctLSBA), __func__));
    if (!w || !initData) return w ? &w->magicControl.header : nullptr;
    auto* d = static_cast<EfctLSBAInitData*>(initData);
    EfctMagicControlInit(&w->magicControl, d->emcInitData.get());
    w->initData = d;
    if ((w->ballEffect = create_tree(efctLsbaBallEffectDarID))) {
        // Either part may be absent from the tree; its pointer is then null and it draws with its
        // normal texture.
        EfctHeader** parts[2] = {&w->colorChangeBallEffect, &w->colorChangeBallEffect2};
        for (int i = 0; i < 2; i++) {
            *parts[i] = EfctBasicSearchChildByName(w->ballEffect, LSBA_BALL_PART_TYPE, LSBA_BALL_PART_NAMES[i]);
            if (*parts[i]) EfctLSBABallChangeSet(*parts[i]);
        }
    }
    if ((w->leafEffect = create_tree(efctLsbaLeafEffectDarID))) EfctLSBALeafChangeSet(w->leafEffect);
    // Data for the charge levels is attached up front, but no charge instance is made here.
    for (int level = 0; level < LSBA_BLASTER_CHARGE_LEVEL_MAX; level++)
        w->blastChargeEffectInitData[level] =
            efcLsbaChargeEffect[level] ? EfctLoadingDataHeaderAttachAllData(efcLsbaChargeEffect[level]) : nullptr;
    return &w->magicControl.header;
}

// The ball and leaf trees only receive the hidden state here, while the charge effects are also
// advanced by this function.
int EfctLSBAUpdate(EfctHeader* header, float realTime) {
    auto* w = reinterpret_cast<EfctLSBA*>(header);
    copy_hidden(header, w->ballEffect);
    copy_hidden(header, w->leafEffect);
    if (w->blastChargeEffect) {
        EfctBasicUpdate(w->blastChargeEffect, realTime);
        copy_hidden(header, w->blastChargeEffect);
    }
    if (w->blastChargeEffect2) {
        EfctBasicUpdate(w->blastChargeEffect2, realTime);
        copy_hidden(header, w->blastChargeEffect2);
        // Once its EFCT_FLG_INST flag is clear, the second charge effect is destroyed and its
        // pointer cleared, so later updates and the final destruction skip it. The first one stays
        // until the owner is destroyed.
        if (!(w->blastChargeEffect2->core.flg & EFCT_FLG_INST)) {
            EfctBasicDestroy(w->blastChargeEffect2, 1, 0);
            w->blastChargeEffect2 = nullptr;
        }
    }
    return 0;
}

int EfctLSBARender(EfctHeader*) { return 0; }

// Uses only the magic-control part of the work, which is why type 59 can share it.
int EfctLSBAPreDestroy(EfctHeader* header, int atOnce) {
    return EfctMagicControlPreClear(reinterpret_cast<EfctMagicControl*>(header), atOnce) ? 1 : 0;
}

int EfctLSBADestroy(EfctHeader* efct) {
    auto* w = reinterpret_cast<EfctLSBA*>(efct);
    if (!w) return 0;
    destroy_tree(w->ballEffect, efctLsbaBallEffectDarID);
    destroy_tree(w->leafEffect, efctLsbaLeafEffectDarID);
    // Charge instances must go before the loop below detaches the data they were created from.
    EfctHeader** charges[2] = {&w->blastChargeEffect, &w->blastChargeEffect2};
    for (EfctHeader** c : charges) {
        if (*c) EfctBasicDestroy(*c, 1, 0);
        *c = nullptr;
    }
    // Tests the attached pointer, not the table entry, since a failed attach left null and has
    // nothing to release.
    for (int level = 0; level < LSBA_BLASTER_CHARGE_LEVEL_MAX; level++)
        if (w->blastChargeEffectInitData[level]) EfctLoadingDataHeaderDetachAllData(efcLsbaChargeEffect[level]);
    EfctMagicControlClear(&w->magicControl);
    EfctControlWorkFree(w);
    // Keeps the enemy code from holding on to the work just freed.
    gEnemyLbsaSetEfctLbsaWork(nullptr);
    return 1;
}

int EfctLSBAStart(EfctHeader* efct) {
    auto* w = reinterpret_cast<EfctLSBA*>(efct);
    if (w->ballEffect) EfctBasicStartInst(w->ballEffect);
    if (w->leafEffect) EfctBasicStartInst(w->leafEffect);
    return 1;
}

int EfctLSBAStop(EfctHeader* efct) {
    auto* w = reinterpret_cast<EfctLSBA*>(efct);
    if (w->ballEffect) EfctBasicStop(w->ballEffect);
    if (w->leafEffect) EfctBasicStop(w->leafEffect);
    return 1;
}

// Does not start the ball or leaf tree itself, unlike the start function.
int EfctLSBARestart(EfctHeader* efct) {
    EfctMagicControlStart(efct);
    return 1;
}

void* EfctLSBAUnserialize(void* initData, int allocFlg) {
    if (!initData) return nullptr;
    return unserialize_with_emc(EfctLSBAInitDataUnserializeMain(initData, allocFlg), initData, allocFlg);
}

// No hook data is needed, as these hooks read the attributes from the enemy code's shared state.
void EfctLSBABallChangeSet(EfctHeader* part) { set_hooks(part, EfctLSBABallPreRender, EfctLSBABallPostRender, nullptr); }
void EfctLSBALeafChangeSet(EfctHeader* part) { set_hooks(part, EfctLSBALeafPreRender, EfctLSBALeafPostRender, nullptr); }

void EfctLSBABallPreRender(EfctParticleRenderWork* work) {
    fade_pre(work, efctLsbaBallTexNo, LBSA_ATR_NUMS, gEnemyLbsaGetCurrentAtr(), gEnemyLbsaGetNextAtr(),
             gEnemyLbsaGetBlend());
}
void EfctLSBABallPostRender(EfctParticleRenderWork* work) {
    fade_post(work, efctLsbaBallTexNo, LBSA_ATR_NUMS, gEnemyLbsaGetCurrentAtr(), gEnemyLbsaGetBlend());
}
void EfctLSBALeafPreRender(EfctParticleRenderWork* work) {
    fade_pre(work, efctLsbaLeafTexNo, LBSA_ATR_NUMS, gEnemyLbsaGetCurrentAtr(), gEnemyLbsaGetNextAtr(),
             gEnemyLbsaGetBlend());
}
void EfctLSBALeafPostRender(EfctParticleRenderWork* work) {
    fade_post(work, efctLsbaLeafTexNo, LBSA_ATR_NUMS, gEnemyLbsaGetCurrentAtr(), gEnemyLbsaGetBlend());
}

// ---- type 59 ----

int EfctBITAAttachECW() { return attach(EFCT_BITA, &bitaFunc, "bita"); }
int EfctBITAEEditParamAttachECW() { return 1; }

EfctHeader* EfctBITACreate(void* initData) {
    auto* w = static_cast<EfctBITA*>(EfctControlWorkCalloc(1, sizeof(EfctBITA), __func__));
    if (!w || !initData) return w ? &w->magicControl.header : nullptr;
    auto* d = static_cast<EfctBITAInitData*>(initData);
    EfctMagicControlInit(&w->magicControl, d->emcInitData.get());
    w->initData = d;
    // Filled in before the hooks are installed, because they read now, next and blend from it at
    // drawing time.
    w->bitaCharaRender.bitaWork = BitaWork{0, 0.0f, 0, 0, 0.0f, -0.001f, 0.05f};
    // An unknown type still yields a valid effect, only without a ball. Destruction repeats this
    // test, so neither reads past the tables.
    if (d->type >= EFCT_BITA_TYPE_NUM) return &w->magicControl.header;
    if ((w->ballEffect = create_tree(efctBitaBallEffectDarID[d->type]))) {
        const TexChangeData& c = efctBitaChargeEffectTexChangeData[d->type];
        w->colorChangeBallEffect = EfctBasicSearchChildByName(w->ballEffect, c.type, c.name);
        if (w->colorChangeBallEffect) EfctBITABallChangeSet(w, w->colorChangeBallEffect);
    }
    return &w->magicControl.header;
}

int EfctBITAUpdate(EfctHeader* header, float) {
    copy_hidden(header, reinterpret_cast<EfctBITA*>(header)->ballEffect);
    return 0;
}

int EfctBITARender(EfctHeader*) { return 0; }

int EfctBITAPreDestroy(EfctHeader* header, int atOnce) { return EfctLSBAPreDestroy(header, atOnce); }

int EfctBITADestroy(EfctHeader* efct) {
    auto* w = reinterpret_cast<EfctBITA*>(efct);
    if (!w) return 0;
    // The init data is null if creation got none. Its type must not change during the effect's
    // life, as it selects the entry to detach.
    if (w->initData && w->initData->type < EFCT_BITA_TYPE_NUM)
        destroy_tree(w->ballEffect, efctBitaBallEffectDarID[w->initData->type]);
    if (w->preRenderList) EfctClearCharaPreRender(w->preRenderList);
    if (w->postRenderList) EfctClearCharaPostRender(w->postRenderList);
    EfctMagicControlClear(&w->magicControl);
    EfctControlWorkFree(w);
    return 1;
}

int EfctBITAStart(EfctHeader* efct) {
    auto* w = reinterpret_cast<EfctBITA*>(efct);
    if (w->ballEffect) EfctBasicStartInst(w->ballEffect);
    return 1;
}

int EfctBITAStop(EfctHeader* efct) {
    auto* w = reinterpret_cast<EfctBITA*>(efct);
    if (w->ballEffect) EfctBasicStop(w->ballEffect);
    return 1;
}

int EfctBITARestart(EfctHeader* efct) { return EfctLSBARestart(efct); }

void* EfctBITAUnserialize(void* initData, int allocFlg) {
    if (!initData) return nullptr;
    return unserialize_with_emc(EfctBITAInitDataUnserializeMain(initData, allocFlg), initData, allocFlg);
}

// The hooks keep a pointer into the effect's own work, so the ball tree has to be destroyed before
// that work is freed.
void EfctBITABallChangeSet(EfctBITA* efct, EfctHeader* part) {
    set_hooks(part, EfctBITABallPreRender, EfctBITABallPostRender, &efct->bitaCharaRender.bitaWork);
}

void EfctBITABallPreRender(EfctParticleRenderWork* work) {
    const auto* b = static_cast<const BitaWork*>(work->preRenderFuncData);
    if (b) fade_pre(work, efctBitaBallTexNo, BITA_ATR_MAX, b->now, b->next, b->blend);
}

// Reads the same BitaWork as the pre hook; now and blend must not change between the two calls.
void EfctBITABallPostRender(EfctParticleRenderWork* work) {
    const auto* b = static_cast<const BitaWork*>(work->postRenderFuncData);
    if (b) fade_post(work, efctBitaBallTexNo, BITA_ATR_MAX, b->now, b->blend);
}
