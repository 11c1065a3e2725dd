/*
 * Runs a pool of slots, each tying one timed visual mode to one scene character. The holder is an
 * effect of its own: its update walks the busy slots and sends each to its mode's update function,
 * while drawing comes separately, through a hook on the character's pre or post render list. Entry
 * points find the holder and hand the request to the mode's own start or end function. The slot
 * services claim a slot, bind it with Init, fill its keys, hook it for drawing and finally Clear
 * it. The busy flag together with the character pointer identifies a slot in use.
 */
#include "src/game/efct/efct_chara_effect.h"

#include <cstring>

#include "src/game/efct/efct_chara_effect_blur.h"
#include "src/game/efct/efct_chara_state.h"
#include "src/game/efct/efct_control.h"
#include "src/game/efct/efct_emitter.h"
#include "src/game/efct/efct_global.h"
#include "src/game/efct/efct_loading_data.h"
#include "src/game/efct/efct_script.h"
#include "src/game/efct/efct_tree.h"
#include "src/game/g_bezier.h"
#include "zu/sys/zu_memory.h"

namespace {

// Capacity asked for in each controller; set_key ignores key numbers at or above the controller's
// limit.
constexpr int KEY_NUMS = 6;
constexpr u32 HOLDER_FLAG = 0x40000;
constexpr u16 INST_END = 0, INST_SET_FLAG = 3, INST_START = 5;

using SlotFunc = int (*)(EfctCharaEffect* slot, float realTime);
using SlotRender = int (*)(EfctCharaEffect* slot);

// Indexed by slot mode, so the order must match the mode values. Modes 0 and 1 have no update, and
// the two option blurs, 2 and 3, share one and differ only in how they are drawn.
const SlotFunc efctCharaEffectUpdateFuncTable[EFCT_CHARA_EFFECT_MODE_NUMS] = {
    nullptr,
    nullptr,
    EfctCharaEffectOptionBlurUpdate,
    EfctCharaEffectOptionBlurUpdate,
    EfctCharaEffectShiningUpdate,
    EfctCharaEffectWarpUpdate,
    EfctCharaEffectWarpBlurUpdate,
    EfctCharaEffectCharaFadeUpdate,
    EfctCharaEffectMonsterDeadUpdate,
    EfctCharaEffectCharaSwallowUpdate,
    EfctCharaEffectCharaSpitUpdate,
    EfctCharaEffectNinjaAvoidUpdate,
    EfctCharaEffectCharaRotateUpdate,
    EfctCharaEffectCharaAttachUpdate,
};
// Indexed like the update table. Only ten entries are written, so modes 10 to 13 are null by
// default initialisation; they and mode 7 draw nothing through this table.
const SlotRender efctCharaEffectRenderFuncTable[EFCT_CHARA_EFFECT_MODE_NUMS] = {
    nullptr,
    nullptr,
    EfctCharaEffectOptionBlurRender,
    EfctCharaEffectOptionBlur2Render,
    EfctCharaEffectShiningRender,
    EfctCharaEffectWarpRender,
    EfctCharaEffectWarpBlurRender,
    nullptr,
    EfctCharaEffectMonsterDeadRender,
    EfctCharaEffectCharaSwallowRender,
};

// May be null when no holder is present, which is why each entry point tests it.
EfctCharaEffectWork* holder_work() { return static_cast<EfctCharaEffectWork*>(EfctBasicControlWorkGetCharaEffectWork()); }

// The holder's script: Start, SetFlag(0x40000, 1), End.
const u32 charaEfctScript[] = {
    static_cast<u32>(INST_START) << 16,
    static_cast<u32>(INST_SET_FLAG) << 16 | 2, HOLDER_FLAG, 1,
    static_cast<u32>(INST_END) << 16,
};
// Static storage keeps the script table's address valid after the create call returns.
EePtr32<EfctTag> charaEfctScriptTable[2];
EfctInitData charaEfctInitData;

EfctHeader* efctCharaEffectWorkCreate(void*) {
    auto* w = static_cast<EfctCharaEffectWork*>(EfctControlWorkAlloc(sizeof(EfctCharaEffectWork), __func__));
    if (!w) return nullptr;
    // Zero makes each slot free and its controllers, hook, tree and work null. The make, release
    // and destroy helpers take a non-null pointer as something held, so they depend on this.
    std::memset(static_cast<void*>(w), 0, sizeof(*w));
    EfctHeaderInit(&w->header, nullptr, 0, 0, 0);
    return &w->header;
}

int efctCharaEffectWorkUpdate(EfctHeader* header, float time) {
    // The cast works because the header is the holder's first member; it must stay there.
    auto* w = reinterpret_cast<EfctCharaEffectWork*>(header);
    for (EfctCharaEffect& slot : w->charaEffect)
        if (slot.flg & EFCT_CHARA_EFFECT_BUSY) EfctCharaEffectUpdate(&slot, time);
    return 0;
}

int efctCharaEffectWorkDestroy(EfctHeader* header) {
    // Has to come before the free: busy slots own controllers and work, and their render hooks
    // carry pointers into this very block.
    EfctCharaEffectWorkReset(reinterpret_cast<EfctCharaEffectWork*>(header));
    EfctControlWorkFree(header);
    return 1;
}

// Only create, update and destroy are supplied; the slots draw through the character hooks
// instead.
const EfctBasicFunc charaEffectFuncTable = {
    efctCharaEffectWorkCreate, efctCharaEffectWorkUpdate, nullptr, nullptr, efctCharaEffectWorkDestroy,
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0,
};

// Makes a controller only when one is wanted and none is held. One already held stays, old keys
// included, even if the new mode does not ask for it; it goes only when the slot is cleared.
gKeyControl* make_key(gKeyControl* have, int want, int elements) {
    if (have || !want) return have;
    return gKeyControlCreate(KEY_NUMS, static_cast<s16>(elements));
}

void destroy_key(gKeyControl** key) {
    if (*key) gKeyControlDestroy(*key);
    *key = nullptr;
}

// A held tree goes, unless it ends by itself: then it is only forgotten.
void release_efct(EfctCharaEffect* slot, bool unbind) {
    EfctHeader* e = slot->efct;
    if (!e) return;
    if (e->core.statusFlg & EFCT_STATUS_AUTO_DESTROY) {
        // Only rebinding through Init asks for this; Clear leaves the tree's auto-destroy setting
        // as it is.
        if (unbind) EfctBasicSetAutoDestroy(e, nullptr);
    } else {
        EfctBasicDestroy(e, 1, 0);
    }
    slot->efct = nullptr;
}

void set_key(gKeyControl* key, int keyNo, const float* v, int n, int inTan, int outTan, float time) {
    if (!key) return;
    // The cast also catches negative numbers: -1 becomes 65535, which fails the limit test for a
    // controller of 6 keys.
    const int k = static_cast<u16>(keyNo);
    if (k >= key->maxKeyNum) return;
    gKeyControlSetKeyTime(key, k, time);
    gKeyControlSetKeyInTanType(key, k, static_cast<u8>(inTan));
    gKeyControlSetKeyOutTanType(key, k, static_cast<u8>(outTan));
    // n must match the element count the controller was created with: 4 for colour, 2 for scale, 1
    // for alpha, 3 for position.
    for (int e = 0; e < n; e++) gKeyControlSetKeyValue(key, k, e, v[e]);
}

void set_key_nums(gKeyControl* key, int n) {
    if (!key) return;
    gKeyControlSetKeyNum(key, n);
    // Follows the count change so that the table is worked out for the new number of keys.
    gKeyControlUpdateKeyTable(key);
}

// Without a controller out is left untouched, so the caller must give it a usable value
// beforehand.
void get_key(gKeyControl* key, float* out, float time) {
    if (key) gKeyControlGetKeyValue(key, out, time);
}

// 128 stands for 1.0; keys may overshoot either way.
int to_channel(float v) {
    // For example 0.5 gives 64 and 1.0 gives 128, while 2.0 gives 256 and is cut to 255, and -0.5
    // gives -64 and is raised to 0.
    const int c = EfctFloatToInt(v * 128.0f);
    return c < 0 ? 0 : c > 255 ? 255 : c;
}

// The hook's signature wants an EfctHeader, but the pointer registered by SetPreDraw and
// SetPostDraw is really a slot, so it is cast back here and must not be read as a header.
int hook_render(EfctHeader* slot) { return EfctCharaEffectRender(reinterpret_cast<EfctCharaEffect*>(slot)); }

}  // namespace

// Gives type 50 its functions, so it belongs before EfctCharaEffectWorkCreate, which identifies
// the effect only by that id.
void EfctCharaEffectAttachECW() {
    EfctControlWorkSetFuncTable(EFCT_CHARA_EFFECT_TYPE, &charaEffectFuncTable);
    EfctControlWorkSetFilePrefix(EFCT_CHARA_EFFECT_TYPE, "chef");
}

EfctHeader* EfctCharaEffectWorkCreate() {
    EfctInitData& d = charaEfctInitData;
    // The init data is a shared static, so it is rebuilt from zero on each call.
    std::memset(static_cast<void*>(&d), 0, sizeof(d));
    d.id = EFCT_CHARA_EFFECT_TYPE;
    std::strcpy(d.name, "chara effect");
    d.version = 6;
    charaEfctScriptTable[0].set(reinterpret_cast<const EfctTag*>(charaEfctScript));
    charaEfctScriptTable[1].addr = 0;
    d.instTag.set(charaEfctScriptTable);
    EfctHeader* efct = EfctBasicCreate(&d);
    // Starts the holder on script 0, the only entry in the table; a failed creation is passed on
    // as null.
    if (efct) EfctBasicSetInstByNo(efct, 0);
    return efct;
}

void EfctCharaEffectWorkDestroy(EfctHeader* efct) {
    if (efct) EfctBasicDestroy(efct, 1, 0);
}

// Frees what the slots hold but not the holder itself, which can take new effects right
// afterwards.
void EfctCharaEffectWorkReset(EfctCharaEffectWork* work) {
    if (!work) return;
    for (EfctCharaEffect& slot : work->charaEffect)
        if (slot.flg & EFCT_CHARA_EFFECT_BUSY) EfctCharaEffectClear(&slot);
}

EfctCharaEffect* EfctCharaEffectWorkGetCharaEffect(EfctCharaEffectWork* work, int no) {
    // Valid numbers run from 0 to 11; -1 and 12 both give null.
    if (!work || no < 0 || no >= EFCT_CHARA_EFFECT_NUMS) return nullptr;
    return &work->charaEffect[no];
}

int EfctCharaEffectCheckFree(const EfctCharaEffect* slot) { return (slot->flg & EFCT_CHARA_EFFECT_BUSY) ? 0 : 1; }

// Takes the lowest free slot. The work must not be null here; Claim tests it before calling.
EfctCharaEffect* EfctCharaEffectWorkGetFreeCharaEffect(EfctCharaEffectWork* work) {
    for (EfctCharaEffect& slot : work->charaEffect)
        if (EfctCharaEffectCheckFree(&slot)) return &slot;
    return nullptr;
}

// The busy test is essential: Clear leaves the old character pointer in the slot, so a match on
// the pointer alone could return a slot no longer in use.
EfctCharaEffect* EfctCharaEffectWorkSearchCharaEffectByScp(EfctCharaEffectWork* work, const SubCharacter* scp) {
    for (EfctCharaEffect& slot : work->charaEffect)
        if ((slot.flg & EFCT_CHARA_EFFECT_BUSY) && slot.scp == scp) return &slot;
    return nullptr;
}

// Looks for the character's own slot first, so that a character keeps one slot and a new mode
// replaces the old one. A free slot is not marked busy here; until Init does so, another claim
// would return the same slot.
EfctCharaEffect* EfctCharaEffectWorkClaim(EfctCharaEffectWork* work, SubCharacter* scp, int* isNew) {
    *isNew = 0;
    if (!work || !scp) return nullptr;
    if (EfctCharaEffect* slot = EfctCharaEffectWorkSearchCharaEffectByScp(work, scp)) return slot;
    EfctCharaEffect* slot = EfctCharaEffectWorkGetFreeCharaEffect(work);
    if (slot) *isNew = 1;
    return slot;
}

void EfctCharaEffectInit(EfctCharaEffect* slot, SubCharacter* scp, int mode, int colorKey, int scaleKey,
                         int charaAlphaKey, int posKey) {
    if (!slot || !scp) return;
    slot->scp = scp;
    slot->timer = 0.0f;
    // Added to the flags already there, so a reused slot keeps bits such as POST_DRAW or ENDING
    // from its previous mode unless they are cleared separately. The render hook is likewise left
    // alone.
    slot->flg |= EFCT_CHARA_EFFECT_BUSY;
    slot->colorKeyControl = make_key(slot->colorKeyControl, colorKey, 4);
    slot->scaleKeyControl = make_key(slot->scaleKeyControl, scaleKey, 2);
    slot->charaAlphaKeyControl = make_key(slot->charaAlphaKeyControl, charaAlphaKey, 1);
    slot->posKeyControl = make_key(slot->posKeyControl, posKey, 3);
    release_efct(slot, true);
    // The old work is released before the new mode attaches its own, because SetWork overwrites
    // the pointer without freeing.
    EfctCharaEffectDestroyWork(slot);
    slot->mode = static_cast<u8>(mode);
}

// Gives back everything the slot holds and marks it free. Each helper nulls what it releases, so
// clearing a slot twice does no harm.
void EfctCharaEffectClear(EfctCharaEffect* slot) {
    if (!slot) return;
    slot->mode = EFCT_CHARA_EFFECT_MODE_FREE;
    slot->dt = slot->updateDT = 0.0f;
    EfctCharaEffectDestroyWork(slot);
    destroy_key(&slot->colorKeyControl);
    destroy_key(&slot->scaleKeyControl);
    destroy_key(&slot->charaAlphaKeyControl);
    destroy_key(&slot->posKeyControl);
    if (slot->renderList) {
        // The flag tells which list the hook was put on, so it must still be intact here; the
        // flags are zeroed only after the hook is gone.
        if (slot->flg & EFCT_CHARA_EFFECT_POST_DRAW)
            EfctCharaEffectClearPostDraw(slot);
        else
            EfctCharaEffectClearPreDraw(slot);
    }
    release_efct(slot, false);
    // From here on the slot counts as free and the next claim may take it.
    slot->flg = 0;
    slot->mode = EFCT_CHARA_EFFECT_MODE_FREE;
}

void EfctCharaEffectDestroyWork(EfctCharaEffect* slot) {
    if (!slot->work) return;
    // A mode whose work holds further resources supplies its own destroy function, which then also
    // has to free the block; plain blocks go back to the control work.
    if (slot->workDestroy)
        slot->workDestroy(slot->work);
    else
        EfctControlWorkFree(slot->work);
    slot->work = nullptr;
    slot->workDestroy = nullptr;
}

// The slot takes ownership of work. Anything attached earlier is not released here, so
// EfctCharaEffectDestroyWork, which Init calls, must come first.
void EfctCharaEffectSetWork(EfctCharaEffect* slot, void* work, void (*workDestroy)(void*)) {
    if (!slot) return;
    slot->work = work;
    slot->workDestroy = workDestroy;
}

void EfctCharaEffectSetColorKey(EfctCharaEffect* slot, int keyNo, const zuFVec* color, int inTan, int outTan,
                                float time) {
    const float v[4] = {color->x, color->y, color->z, color->w};
    set_key(slot->colorKeyControl, keyNo, v, 4, inTan, outTan, time);
}

void EfctCharaEffectSetScaleKey(EfctCharaEffect* slot, int keyNo, float x, float y, int inTan, int outTan,
                                float time) {
    const float v[2] = {x, y};
    set_key(slot->scaleKeyControl, keyNo, v, 2, inTan, outTan, time);
}

void EfctCharaEffectSetCharaAlphaKey(EfctCharaEffect* slot, int keyNo, float charaAlpha, int inTan, int outTan,
                                     float time) {
    set_key(slot->charaAlphaKeyControl, keyNo, &charaAlpha, 1, inTan, outTan, time);
}

void EfctCharaEffectSetPosKey(EfctCharaEffect* slot, int keyNo, const zuFVec* pos, int inTan, int outTan,
                              float time) {
    // Only three elements are keyed; the position's w is ignored.
    const float v[3] = {pos->x, pos->y, pos->z};
    set_key(slot->posKeyControl, keyNo, v, 3, inTan, outTan, time);
}

void EfctCharaEffectSetColorKeyNums(EfctCharaEffect* slot, int n) { set_key_nums(slot->colorKeyControl, n); }
void EfctCharaEffectSetScaleKeyNums(EfctCharaEffect* slot, int n) { set_key_nums(slot->scaleKeyControl, n); }
void EfctCharaEffectSetCharaAlphaKeyNums(EfctCharaEffect* slot, int n) { set_key_nums(slot->charaAlphaKeyControl, n); }
void EfctCharaEffectSetPosKeyNums(EfctCharaEffect* slot, int n) { set_key_nums(slot->posKeyControl, n); }

void EfctCharaEffectGetColorKey(EfctCharaEffect* slot, zuFVec* out, float time) {
    // The controller's four values are written as consecutive floats from x on, so the vector's
    // members must stay in r, g, b, a order.
    get_key(slot->colorKeyControl, &out->x, time);
}
void EfctCharaEffectGetScaleKey(EfctCharaEffect* slot, float* out, float time) {
    get_key(slot->scaleKeyControl, out, time);
}
void EfctCharaEffectGetCharaAlphaKey(EfctCharaEffect* slot, float* out, float time) {
    get_key(slot->charaAlphaKeyControl, out, time);
}
void EfctCharaEffectGetPosKey(EfctCharaEffect* slot, zuFVec* out, float time) {
    // The position controller has three elements, so w is not among the keyed values.
    get_key(slot->posKeyControl, &out->x, time);
}

void EfctCharaEffectUpdateColor(EfctCharaEffect* slot, float time) {
    // Without colour keys the slot keeps the colour it has, which lets a mode set a fixed one.
    if (!slot->colorKeyControl) return;
    zuFVec c{};
    EfctCharaEffectGetColorKey(slot, &c, time);
    slot->color = zuIVec{to_channel(c.x), to_channel(c.y), to_channel(c.z), to_channel(c.w)};
}

// Registers the slot on the character's pre-render list, so scp must already be set by Init. A
// handle already held would be overwritten, so an earlier hook has to be cleared first.
void EfctCharaEffectSetPreDraw(EfctCharaEffect* slot) {
    slot->flg &= static_cast<u16>(~EFCT_CHARA_EFFECT_POST_DRAW);
    slot->renderList = EfctSetCharaPreRender(slot->scp, hook_render, reinterpret_cast<EfctHeader*>(slot), 1);
}

void EfctCharaEffectSetPostDraw(EfctCharaEffect* slot) {
    // Records the list in use, because Clear later picks the matching removal by this flag.
    slot->flg |= EFCT_CHARA_EFFECT_POST_DRAW;
    slot->renderList = EfctSetCharaPostRender(slot->scp, hook_render, reinterpret_cast<EfctHeader*>(slot), 1);
}

void EfctCharaEffectClearPreDraw(EfctCharaEffect* slot) {
    if (slot->renderList) EfctClearCharaPreRender(slot->renderList);
    slot->renderList = nullptr;
}

void EfctCharaEffectClearPostDraw(EfctCharaEffect* slot) {
    // Dropped even when no hook is held, so the flag does not outlast the hook it describes.
    slot->flg &= static_cast<u16>(~EFCT_CHARA_EFFECT_POST_DRAW);
    if (slot->renderList) EfctClearCharaPostRender(slot->renderList);
    slot->renderList = nullptr;
}

int EfctCharaEffectUpdate(EfctCharaEffect* slot, float realTime) {
    // Guards the table: a mode of 14 or more returns 0, as does a mode with a null entry.
    if (slot->mode >= EFCT_CHARA_EFFECT_MODE_NUMS) return 0;
    SlotFunc f = efctCharaEffectUpdateFuncTable[slot->mode];
    return f ? f(slot, realTime) : 0;
}

// Reached from the render hook rather than from the holder's update; modes without a drawing
// function return 0.
int EfctCharaEffectRender(EfctCharaEffect* slot) {
    if (slot->mode >= EFCT_CHARA_EFFECT_MODE_NUMS) return 0;
    SlotRender f = efctCharaEffectRenderFuncTable[slot->mode];
    return f ? f(slot) : 0;
}

// ---- Entry points ----

void EfctCharaEffectStartShining(SubCharacter* scp, int shiningType, float time) {
    EfctCharaEffectWork* w = holder_work();
    if (w && scp) EfctCharaEffectShiningInit(w, scp, shiningType, time);
}

void EfctCharaEffectEndShining(SubCharacter* scp, float time) {
    EfctCharaEffectWork* w = holder_work();
    if (w && scp) EfctCharaEffectShiningReset(w, scp, time);
}

void EfctCharaEffectStartBlur1(SubCharacter* scp, int blendType, float time) {
    EfctCharaEffectWork* w = holder_work();
    if (w && scp) EfctCharaEffectOptionBlurInit(w, scp, 0, blendType, time);
}

void EfctCharaEffectEndBlur1(SubCharacter* scp, float time) {
    EfctCharaEffectWork* w = holder_work();
    // Ending reuses the start function: the third argument is 1 instead of 0, and blend -1 lies
    // outside the blend types 0 to 3.
    if (w && scp) EfctCharaEffectOptionBlurInit(w, scp, 1, -1, time);
}

void EfctCharaEffectStartBlur2(SubCharacter* scp, int blendType, float time) {
    EfctCharaEffectWork* w = holder_work();
    if (w && scp) EfctCharaEffectOptionBlur2Init(w, scp, 0, blendType, time);
}

void EfctCharaEffectEndBlur2(SubCharacter* scp, float time) {
    EfctCharaEffectWork* w = holder_work();
    if (w && scp) EfctCharaEffectOptionBlur2Init(w, scp, 1, -1, time);
}

void EfctCharaEffectStartProtect(SubCharacter* scp, const zuFVec* startPos, const zuFVec* endPos, float time) {
    EfctCharaEffectWork* w = holder_work();
    // The protect leap is the warp blur mode under another name.
    if (w && scp) EfctCharaEffectWarpBlurInit(w, scp, 0, startPos, endPos, time);
}

void EfctCharaEffectStartWarp1(SubCharacter* scp, const zuFVec* startPos, float time) {
    EfctCharaEffectWork* w = holder_work();
    // The third argument selects the variant and does not follow the function names: Warp1, Warp2
    // and Warp3 pass 1, 0 and 4, while ReturnWarp1 and ReturnWarp2 pass 3 and 2.
    if (w && scp) EfctCharaEffectWarpInit(w, scp, 1, startPos, time);
}

void EfctCharaEffectStartWarp2(SubCharacter* scp, const zuFVec* startPos, float time) {
    EfctCharaEffectWork* w = holder_work();
    if (w && scp) EfctCharaEffectWarpInit(w, scp, 0, startPos, time);
}

void EfctCharaEffectStartWarp3(SubCharacter* scp, const zuFVec* startPos, float time) {
    EfctCharaEffectWork* w = holder_work();
    if (w && scp) EfctCharaEffectWarpInit(w, scp, 4, startPos, time);
}

void EfctCharaEffectReturnWarp1(SubCharacter* scp, const zuFVec* startPos, float time) {
    EfctCharaEffectWork* w = holder_work();
    if (w && scp) EfctCharaEffectWarpReturnInit(w, scp, 3, startPos, time);
}

void EfctCharaEffectReturnWarp2(SubCharacter* scp, const zuFVec* startPos, float time) {
    EfctCharaEffectWork* w = holder_work();
    if (w && scp) EfctCharaEffectWarpReturnInit(w, scp, 2, startPos, time);
}

// Clears the character's slot whatever its mode, not only an attachment.
void EfctCharaEffectCharaAttachCharaEnd(SubCharacter* scp) {
    EfctCharaEffectWork* w = holder_work();
    if (!w || !scp) return;
    if (EfctCharaEffect* slot = EfctCharaEffectWorkSearchCharaEffectByScp(w, scp)) EfctCharaEffectClear(slot);
}

// Changes only the named bits: flg 0x10 with mode 0 masks with 0xFFEF and leaves the rest. BUSY
// should be left to Init and Clear, since dropping it here would make the slot look free while it
// still holds its controllers and hook.
void EfctCharaEffectSetCharaEffectFlg(SubCharacter* scp, int flg, int mode) {
    EfctCharaEffectWork* w = holder_work();
    if (!w || !scp) return;
    EfctCharaEffect* slot = EfctCharaEffectWorkSearchCharaEffectByScp(w, scp);
    if (!slot) return;
    if (mode)
        slot->flg |= static_cast<u16>(flg);
    else
        slot->flg &= static_cast<u16>(~flg);
}
