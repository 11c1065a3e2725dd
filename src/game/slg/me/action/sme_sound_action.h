// The sound and music actions: start, stop and reserve the music; call,
// stop, fade out, change the volume of and reserve sound effects; start or
// fade the map's ambient sound. A unit form plays the same sound as its map
// form; it only sits in a unit's list.
#pragma once
#include "src/game/slg/me/sme_action.h"

namespace SME {

// Over in the frame it starts, after one call with its id.
#define SME_SOUND_INSTANT_ACTION(Name, Type, Field)                                                   \
    class Name : public MapActionData {                                                               \
    public:                                                                                           \
        static constexpr int TYPE = Type;                                                             \
        Name() = default;                                                                             \
        explicit Name(const ActionArgData* argv_) : Field(argv_[0].d.i) {}                            \
        bool Init(float, float) override;                                                             \
        bool Run(float, float) override { return false; }                                             \
        bool Quit(float, float) override { return true; }                                             \
        bool IsEnd() const override { return true; }                                                  \
        bool IsNeedWait() const override { return false; }                                            \
        int GetType() const override { return TYPE; }                                                 \
        const ActionArgData* Arg(int i) const override;                                               \
        int Field = 0;                                                                                \
    };
// The unit form of the macro above. The base needs its container, so there is no default
// constructor, and the field name is fixed as se_id. Init and Arg are only declared; each class
// listed below also needs its SME_SOUND_INSTANT_BODY line in the source file, or it will not link.
#define SME_SOUND_INSTANT_UNIT_ACTION(Name, Type)                                                     \
    class Name : public UnitActionData {                                                              \
    public:                                                                                           \
        static constexpr int TYPE = Type;                                                             \
        explicit Name(UnitActionContainer& c) : UnitActionData(c) {}                                  \
        Name(UnitActionContainer& c, const ActionArgData* argv_) : UnitActionData(c), se_id(argv_[0].d.i) {} \
        bool Init(float, float) override;                                                             \
        bool Run(float, float) override { return false; }                                             \
        bool Quit(float, float) override { return true; }                                             \
        bool IsEnd() const override { return true; }                                                  \
        bool IsNeedWait() const override { return false; }                                            \
        int GetType() const override { return TYPE; }                                                 \
        const ActionArgData* Arg(int i) const override;                                               \
        int se_id = 0;                                                                                \
    };

// The number becomes TYPE, and the last name becomes the field that the constructor fills from
// entry 0. The body line in the source file must use the same field name.
SME_SOUND_INSTANT_ACTION(MABgmStart, 47, bgm_id)
SME_SOUND_INSTANT_UNIT_ACTION(UASoundCall, 49)
SME_SOUND_INSTANT_UNIT_ACTION(UASoundStop, 50)
SME_SOUND_INSTANT_UNIT_ACTION(UASoundCallSP, 51)
SME_SOUND_INSTANT_UNIT_ACTION(UASoundStopSP, 52)
SME_SOUND_INSTANT_ACTION(MASoundCall, 53, se_id)
SME_SOUND_INSTANT_ACTION(MASoundStop, 54, se_id)
SME_SOUND_INSTANT_ACTION(MASoundCallSP, 55, se_id)
SME_SOUND_INSTANT_ACTION(MASoundStopSP, 56, se_id)
SME_SOUND_INSTANT_ACTION(MABgmReserve, 61, bgm_id)
SME_SOUND_INSTANT_ACTION(MASoundReserve, 62, se_id)
SME_SOUND_INSTANT_ACTION(MASoundReserveSP, 63, se_id)
#undef SME_SOUND_INSTANT_ACTION
#undef SME_SOUND_INSTANT_UNIT_ACTION

// A sound action that lasts sec seconds from its start; while it waits its
// container starts nothing further.
template <class Base>
class TimedSoundAction : public Base {
public:
    using Base::Base;
    // Depends on Begin having set the start time. If Begin has already ended the action, this
    // returns false whatever the clock says.
    bool Run(float local_time_, float) override {
        // With sec 1.5 and a start at 20.0, a Run at 21.0 has 1.0 elapsed and goes on; at 21.5 it
        // has 1.5 and ends. Reaching sec exactly is enough.
        if (sec <= local_time_ - start_local_time) is_end = 1;
        return !IsEnd();
    }
    bool Quit(float, float) override { return true; }
    // Reads the flag and not the clock, so an action whose time is up still counts as going on
    // until the next Run.
    bool IsEnd() const override { return is_end != 0; }
    // Separate from IsEnd: a volume change without the wait flag is still going on, yet answers
    // false here.
    bool IsNeedWait() const override { return is_wait_next != 0; }

    // The default of 0 suits MABgmStop and MAEnvironmentSound; the classes that want one second
    // set it in their own default constructors.
    float sec = 0.0f;
    int is_wait_next = 0;
    // On the same clock as the local_time_ given to Run, since the two are subtracted.
    float start_local_time = 0.0f;
    int is_end = 0;

protected:
    // The start: over at once unless it waits, or always kept for sec.
    void Begin(float local_time_, bool keep) {
        start_local_time = local_time_;
        // Reads as (keep || is_wait_next) ? 0 : 1. Only keep false together with a wait flag of 0
        // gives 1; the other cases leave the end to Run. Because the flag is written on each
        // start, an action can be played again.
        is_end = keep || is_wait_next ? 0 : 1;
    }
};

class MABgmStop : public TimedSoundAction<MapActionData> {
public:
    static constexpr int TYPE = 48;
    // Leaves sec and the wait flag at 0, so such a stop is over as soon as Init returns.
    MABgmStop() = default;
    explicit MABgmStop(const ActionArgData* argv_);
    bool Init(float local_time_, float) override;
    int GetType() const override { return TYPE; }
    const ActionArgData* Arg(int i) const override;
};

// A sound-effect fade-out over either base.
template <class Base>
class SoundFadeOut : public TimedSoundAction<Base> {
public:
    using TimedSoundAction<Base>::TimedSoundAction;
    // Defined in the source file, which instantiates it for the map base and the unit base.
    bool Init(float local_time_, float) override;
    const ActionArgData* Arg(int i) const override;

    int se_id = 0;

protected:
    // Fills the fields from three entries: id, seconds, wait flag. It is a function and not a
    // constructor because the map form is built without a container and the unit form with one,
    // and both share this layout.
    void Read(const ActionArgData* argv_);
};

class MASoundFadeOut : public SoundFadeOut<MapActionData> {
public:
    static constexpr int TYPE = 58;
    MASoundFadeOut() { sec = 1.0f; }
    // Read sets all three fields, so the one-second default is not needed on this path.
    explicit MASoundFadeOut(const ActionArgData* argv_) { Read(argv_); }
    int GetType() const override { return TYPE; }
};

// Behaves as MASoundFadeOut and takes over its constructors and the default of one second. GetType
// is repeated because the base version returns the base's own 58.
class MASoundFadeOutSP : public MASoundFadeOut {
public:
    static constexpr int TYPE = 57;
    using MASoundFadeOut::MASoundFadeOut;
    int GetType() const override { return TYPE; }
};

class UASoundFadeOut : public SoundFadeOut<UnitActionData> {
public:
    static constexpr int TYPE = 65;
    // The container is passed up through the inherited constructors to UnitActionData. sec is set
    // afterwards, since it belongs to a base class.
    explicit UASoundFadeOut(UnitActionContainer& c) : SoundFadeOut(c) { sec = 1.0f; }
    UASoundFadeOut(UnitActionContainer& c, const ActionArgData* argv_) : SoundFadeOut(c) { Read(argv_); }
    int GetType() const override { return TYPE; }
};

class MASoundChangeVolume : public TimedSoundAction<MapActionData> {
public:
    static constexpr int TYPE = 59;
    MASoundChangeVolume();
    // Needs four entries: id, percent, seconds, wait flag.
    explicit MASoundChangeVolume(const ActionArgData* argv_);
    bool Init(float local_time_, float) override;
    int GetType() const override { return TYPE; }
    const ActionArgData* Arg(int i) const override;

    int se_id = 0;
    int volume = 100;   // percent
};

// Shares Init and Arg with MASoundChangeVolume, so a change to the volume handling there reaches
// both types.
class MASoundChangeVolumeSP : public MASoundChangeVolume {
public:
    static constexpr int TYPE = 60;
    using MASoundChangeVolume::MASoundChangeVolume;
    int GetType() const override { return TYPE; }
};

class MAEnvironmentSound : public TimedSoundAction<MapActionData> {
public:
    static constexpr int TYPE = 64;
    // With every field at 0 this asks for a fade-out of 0 seconds and is over within Init.
    MAEnvironmentSound() = default;
    explicit MAEnvironmentSound(const ActionArgData* argv_);
    bool Init(float local_time_, float) override;
    int GetType() const override { return TYPE; }
    const ActionArgData* Arg(int i) const override;

    int state = 0;   // nonzero starts the ambient sound, 0 fades it out
};

// A volume in percent as the sound layer takes it (0 to 127 for 0 to 100).
int SoundVolumeScale(int volume);

}  // namespace SME
