/*
 * Carries out script instructions for map lights, background filter, screen flash, fades, music,
 * sounds and special render lists. Most handlers only unpack operands and pass them to the
 * subsystem that owns the effect, then end through EfctInstFinish. Child fades go through
 * EfctInstEachChild and can reach several children, while child sounds go through one_child and
 * reach one at most. The two render instructions share a helper that flags the instance and renews
 * its place in a list.
 */
#include "src/game/efct/efct_inst_screen.h"

#include "src/game/efct/efct_after_sea_render.h"
#include "src/game/efct/efct_ambient.h"
#include "src/game/efct/efct_basic.h"
#include "src/game/efct/efct_basic_sd.h"
#include "src/game/efct/efct_filter.h"
#include "src/game/efct/efct_inst_flow.h"
#include "src/game/efct/efct_magic_control.h"
#include "src/game/efct/efct_motion.h"
#include "src/game/efct/efct_pre_characters_render.h"
#include "src/game/efct/efct_tree.h"
#include "src/game/mc/g_setting.h"

namespace {

int finish(EfctHeader* h) { return EfctInstFinish(&h->core); }

// An event magic's trees leave the map lights alone.
bool lights_kept(const EfctHeader* h) {
    return h->magicControl && h->magicControl->core.id == EFCT_TYPE_EVENT_MAGIC;
}

// The sound instructions at a child name one child; a negative number or a
// missing child gives none.
EfctHeader* one_child(EfctHeader* h, int no) { return no < 0 ? nullptr : EfctBasicGetChildByNo(h, no); }

// Of the three calls from operand `a`: voice A, voice B, no player voice.
void voice_call(EfctHeader* at, const EfctHeader* h, int a) {
    // The player's voice setting decides which operand is played; a value outside 0 to 2 plays
    // nothing.
    const int type = GSettingGetSoundPlayerVoiceType();
    if (type < 0 || type > 2) return;
    // Maps the setting to an operand: type 0 takes the third call, the one without player voice,
    // type 1 the first and type 2 the second. With `a` at 1 those are operands 3, 1 and 2.
    static constexpr int slot[3] = {2, 0, 1};
    // The operands belong to the running instance h even when the sound is placed at a child.
    EfctBasicSetSDCall(at, EfctInstArg(h, a + slot[type]).i);
}

// The instance heads a chain drawn by the list's hook; a repeat replaces
// its node (the list keeps it in the header).
void render_list(EfctHeader* h, void* (*add)(EfctHeader*, int), void (*del)(EfctHeader*)) {
    h->core.flg |= EFCT_FLG_RENDER_HOOK;
    // Removal comes first so that the instance is not listed twice. It also runs the first time,
    // when nothing has been added yet.
    del(h);
    add(h, EfctInstArg(h, 1).i);
}

}  // namespace

// Operand 1 is the light level and 2 the time.
int EfctBasicInstChangeMapLight(EfctHeader* thisEfct) {
    if (!lights_kept(thisEfct)) EfctMapLightChangeSet(EfctInstArg(thisEfct, 1).f, EfctInstArg(thisEfct, 2).f);
    return finish(thisEfct);
}

int EfctBasicInstResetMapLight(EfctHeader* thisEfct) {
    if (!lights_kept(thisEfct)) EfctMapLightChangeReset(EfctInstArg(thisEfct, 1).f);
    return finish(thisEfct);
}

// Operands 1 to 3 fill x, y and z, operand 4 becomes w, and 5 is the time.
int EfctBasicInstSetBGFilter(EfctHeader* thisEfct) {
    const zuFVec c = EfctInstArgVec(thisEfct, 1, EfctInstArg(thisEfct, 4).f);
    EfctBGFilterSet(c.x, c.y, c.z, c.w, EfctInstArg(thisEfct, 5).f);
    return finish(thisEfct);
}

int EfctBasicInstResetBGFilter(EfctHeader* thisEfct) {
    EfctBGFilterReset(EfctInstArg(thisEfct, 1).f);
    return finish(thisEfct);
}

int EfctBasicInstScreenFlash(EfctHeader* thisEfct) {
    EfctFilterSetScreenFlash(EfctInstArg(thisEfct, 1).i, EfctInstArg(thisEfct, 2).i, EfctInstArg(thisEfct, 3).f);
    return finish(thisEfct);
}

// Takes four integers and then a float, where the plain flash takes two integers and a float.
int EfctBasicInstScreenFlashDirect(EfctHeader* thisEfct) {
    EfctFilterSetScreenFlashDirect(EfctInstArg(thisEfct, 1).i, EfctInstArg(thisEfct, 2).i, EfctInstArg(thisEfct, 3).i,
                                   EfctInstArg(thisEfct, 4).i, EfctInstArg(thisEfct, 5).f);
    return finish(thisEfct);
}

int EfctBasicInstSetFadeAlpha(EfctHeader* thisEfct) {
    EfctBasicSetFadeAlpha(thisEfct, EfctInstArg(thisEfct, 1).f);
    return finish(thisEfct);
}

// The rate is read once before the loop, so the chosen children get the same value.
int EfctBasicInstSetChildFadeAlpha(EfctHeader* thisEfct) {
    const float rate = EfctInstArg(thisEfct, 2).f;
    EfctInstEachChild(thisEfct, EfctInstArg(thisEfct, 1).i, [&](EfctHeader* c) { EfctBasicSetFadeAlpha(c, rate); });
    return finish(thisEfct);
}

int EfctBasicInstSetFadeAlphaAnime(EfctHeader* thisEfct) {
    EfctBasicSetFadeAlphaAnime(thisEfct, EfctInstArg(thisEfct, 1).f, EfctInstArg(thisEfct, 2).f);
    return finish(thisEfct);
}

int EfctBasicInstSetChildFadeAlphaAnime(EfctHeader* thisEfct) {
    const float rate = EfctInstArg(thisEfct, 2).f;
    const float time = EfctInstArg(thisEfct, 3).f;
    EfctInstEachChild(thisEfct, EfctInstArg(thisEfct, 1).i,
                      [&](EfctHeader* c) { EfctBasicSetFadeAlphaAnime(c, rate, time); });
    return finish(thisEfct);
}

// Starts a fade out on the music control and finishes at once; ResetBGMVolume is the counterpart
// that starts the fade in.
int EfctBasicInstSetBGMVolume(EfctHeader* thisEfct) {
    EfctBasicSDBgmControlStartFadeOut(EfctInstArg(thisEfct, 1).i, EfctInstArg(thisEfct, 2).f);
    return finish(thisEfct);
}

int EfctBasicInstResetBGMVolume(EfctHeader* thisEfct) {
    EfctBasicSDBgmControlStartFadeIn(EfctInstArg(thisEfct, 1).f);
    return finish(thisEfct);
}

int EfctBasicInstCallSEAtCurrentPosForPlayerVoice(EfctHeader* thisEfct) {
    voice_call(thisEfct, thisEfct, 1);
    return finish(thisEfct);
}

// The child is operand 1, which puts the three candidate calls in operands 2 to 4. A negative or
// missing child plays nothing.
int EfctBasicInstCallSEAtChildPosForPlayerVoice(EfctHeader* thisEfct) {
    if (EfctHeader* c = one_child(thisEfct, EfctInstArg(thisEfct, 1).i)) voice_call(c, thisEfct, 2);
    return finish(thisEfct);
}

int EfctBasicInstFadeoutSEAtCurrentPos(EfctHeader* thisEfct) {
    EfctBasicFadeoutSDCall(thisEfct, EfctInstArg(thisEfct, 1).i, EfctInstArg(thisEfct, 2).f);
    return finish(thisEfct);
}

// Sound and fade operands sit one place later than in the own-position form, because the child
// comes first.
int EfctBasicInstFadeoutSEAtChildPos(EfctHeader* thisEfct) {
    if (EfctHeader* c = one_child(thisEfct, EfctInstArg(thisEfct, 1).i))
        EfctBasicFadeoutSDCall(c, EfctInstArg(thisEfct, 2).i, EfctInstArg(thisEfct, 3).f);
    return finish(thisEfct);
}

// Operand 1 goes to the list as its integer argument. The same header flag is set for this list
// and for the one below.
int EfctBasicInstAfterSeaRender(EfctHeader* thisEfct) {
    render_list(thisEfct, EfctAfterSeaRenderAdd, EfctAfterSeaRenderDel);
    return finish(thisEfct);
}

// Goes through the pre-characters list, which has its own add and remove calls.
int EfctBasicInstSetAfterGroundRender(EfctHeader* thisEfct) {
    render_list(thisEfct, EfctPreCharactersRenderAdd, EfctPreCharactersRenderDel);
    return finish(thisEfct);
}

int EfctBasicInstDebugRender(EfctHeader* thisEfct) { return finish(thisEfct); }
