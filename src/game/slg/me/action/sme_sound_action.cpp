/*
 * Turns the arguments of each sound action into one call on the game's sound functions, made in
 * Init. The instant actions are finished with that call, while the timed ones go on to Begin,
 * which sets the start time and end flag that the shared Run and IsEnd work from. Arg hands the
 * fields back in the order in which the constructors read them, so a change to one order must be
 * made in the other too.
 */
#include "src/game/slg/me/action/sme_sound_action.h"

#include <algorithm>
#include <climits>

#include "src/game/g_sound.h"
#include "src/game/slg/me/action/sme_action_factory.h"
#include "src/game/slg/me/action/sme_action_list.h"
#include "src/game/slg/slg_event.h"
#include "src/game/slg/slg_sound_data.h"

namespace SME {

namespace {
// The music changes with a short cross-fade.
constexpr float BGM_CHANGE_TIME = 0.5f;
// The ambient sound of the battle map.
constexpr int MAP_SE_MODE = 1;
}  // namespace

// The volume is a script word: scaled in 64 bits and held to an int, so a
// damaged one cannot overflow.
int SoundVolumeScale(int volume) {
    // The division drops the fraction: 50 gives 6350 / 100 = 63, and 100 gives 127. The limits are
    // those of an int and not of the 0 to 127 scale, so 200 gives 254. The explicit long long is
    // needed because the limits are ints and the template could not settle on one type by itself.
    return static_cast<int>(std::clamp<long long>(volume * 127LL / 100, INT_MIN, INT_MAX));
}

// Call is pasted into a member function, so the bgm_id or se_id written in it is the object's own
// field. The commas inside its parentheses do not split the macro argument.
#define SME_SOUND_INSTANT_BODY(Name, Field, Call)                                            \
    bool Name::Init(float, float) {                                                          \
        Call;                                                                                \
        return true;                                                                         \
    }                                                                                        \
    const ActionArgData* Name::Arg(int i) const { return ActionArgAt(i, {ArgI(Field)}); }
// The SP forms make the same calls as the plain ones and differ from them only in their type
// number.
SME_SOUND_INSTANT_BODY(MABgmStart, bgm_id, SlgEvent_ChangeBGM(bgm_id, BGM_CHANGE_TIME))
SME_SOUND_INSTANT_BODY(UASoundCall, se_id, SlgEvent_CallSE(se_id))
SME_SOUND_INSTANT_BODY(UASoundStop, se_id, SlgEvent_StopSE(se_id))
SME_SOUND_INSTANT_BODY(UASoundCallSP, se_id, SlgEvent_CallSE(se_id))
SME_SOUND_INSTANT_BODY(UASoundStopSP, se_id, SlgEvent_StopSE(se_id))
SME_SOUND_INSTANT_BODY(MASoundCall, se_id, SlgEvent_CallSE(se_id))
SME_SOUND_INSTANT_BODY(MASoundStop, se_id, SlgEvent_StopSE(se_id))
SME_SOUND_INSTANT_BODY(MASoundCallSP, se_id, SlgEvent_CallSE(se_id))
SME_SOUND_INSTANT_BODY(MASoundStopSP, se_id, SlgEvent_StopSE(se_id))
SME_SOUND_INSTANT_BODY(MABgmReserve, bgm_id, SlgEvent_ReserveBGM(bgm_id))
SME_SOUND_INSTANT_BODY(MASoundReserve, se_id, SlgEvent_ReserveSE(se_id))
SME_SOUND_INSTANT_BODY(MASoundReserveSP, se_id, SlgEvent_ReserveSE(se_id))
#undef SME_SOUND_INSTANT_BODY

MABgmStop::MABgmStop(const ActionArgData* a) {
    sec = a[0].d.r;
    // Kept unchanged, so Arg gives back a 2 as 2; SoundFadeOut and MASoundChangeVolume store 0 or
    // 1 instead.
    is_wait_next = a[1].d.i;
}
bool MABgmStop::Init(float local_time_, float) {
    SlgEvent_StopBGM(sec);
    // Without the wait flag the action is over here, although the stop has been handed its full
    // sec.
    Begin(local_time_, false);
    return true;
}
const ActionArgData* MABgmStop::Arg(int i) const { return ActionArgAt(i, {ArgR(sec), ArgI(is_wait_next)}); }

template <class Base>
void SoundFadeOut<Base>::Read(const ActionArgData* a) {
    se_id = a[0].d.i;
    // The base depends on the template parameter, so its fields are found only through this->.
    this->sec = a[1].d.r;
    this->is_wait_next = a[2].d.i != 0;
}
template <class Base>
bool SoundFadeOut<Base>::Init(float local_time_, float) {
    SlgEvent_FadeOutSE(se_id, this->sec);
    this->Begin(local_time_, false);
    return true;
}
template <class Base>
const ActionArgData* SoundFadeOut<Base>::Arg(int i) const {
    return ActionArgAt(i, {ArgI(se_id), ArgR(this->sec), ArgI(this->is_wait_next)});
}
// The member bodies stand in this source file, where other sources cannot instantiate them. A
// fade-out over a further base would need its own line here to link.
template class SoundFadeOut<MapActionData>;
template class SoundFadeOut<UnitActionData>;

MASoundChangeVolume::MASoundChangeVolume() { sec = 1.0f; }
MASoundChangeVolume::MASoundChangeVolume(const ActionArgData* a) : se_id(a[0].d.i), volume(a[1].d.i) {
    sec = a[2].d.r;
    is_wait_next = a[3].d.i != 0;
}
// The volume changes at once; the action lasts sec all the same.
bool MASoundChangeVolume::Init(float local_time_, float) {
    // Only the value passed on is scaled; the field stays in percent, which is what Arg returns.
    gSoundSEChangeVolume(se_id, SoundVolumeScale(volume));
    Begin(local_time_, true);
    return true;
}
const ActionArgData* MASoundChangeVolume::Arg(int i) const {
    return ActionArgAt(i, {ArgI(se_id), ArgI(volume), ArgR(sec), ArgI(is_wait_next)});
}

MAEnvironmentSound::MAEnvironmentSound(const ActionArgData* a) : state(a[0].d.i) {
    sec = a[1].d.r;
    is_wait_next = a[2].d.i;
}
bool MAEnvironmentSound::Init(float local_time_, float) {
    // Any nonzero state starts the sound, and sec then serves only as the length of a waiting
    // action. With 0, sec is also the fade time.
    if (state != 0)
        SlgSound_CallMapSE(MAP_SE_MODE);
    else
        SlgSound_FadeOutMapSETime(MAP_SE_MODE, sec);
    Begin(local_time_, false);
    return true;
}
const ActionArgData* MAEnvironmentSound::Arg(int i) const {
    return ActionArgAt(i, {ArgI(state), ArgR(sec), ArgI(is_wait_next)});
}

}  // namespace SME

SME_ACTION_FACTORY(MABgmStart)
SME_ACTION_FACTORY(MABgmStop)
SME_ACTION_FACTORY(UASoundCall)
SME_ACTION_FACTORY(UASoundStop)
SME_ACTION_FACTORY(UASoundCallSP)
SME_ACTION_FACTORY(UASoundStopSP)
SME_ACTION_FACTORY(MASoundCall)
SME_ACTION_FACTORY(MASoundStop)
SME_ACTION_FACTORY(MASoundCallSP)
SME_ACTION_FACTORY(MASoundStopSP)
SME_ACTION_FACTORY(MASoundFadeOutSP)
SME_ACTION_FACTORY(MASoundFadeOut)
SME_ACTION_FACTORY(MASoundChangeVolume)
SME_ACTION_FACTORY(MASoundChangeVolumeSP)
SME_ACTION_FACTORY(MABgmReserve)
SME_ACTION_FACTORY(MASoundReserve)
SME_ACTION_FACTORY(MASoundReserveSP)
SME_ACTION_FACTORY(MAEnvironmentSound)
SME_ACTION_FACTORY(UASoundFadeOut)
