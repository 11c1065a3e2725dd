// The effect actions: start event effects at a point of the map or on event
// units' characters, registered under a script-chosen id, and stop or clear
// what was started under an id.
#pragma once
#include <type_traits>
#include "src/game/slg/me/action/sme_action_factory.h"

namespace SME {

// A start function of the battle effects: effect number -> event-effect
// index, negative when nothing started.
typedef int (*EffectStartFunc)(int);
typedef void (*EffectStopFunc)(int);

// Whether the event-effect slot of index is free (its effect has ended).
bool EffectSlotFree(int index);
// Stops every effect registered under id with stop (the map form traces each
// call); false when no engine with event effects plays.
bool EffectStopAll(int id, EffectStopFunc stop, bool trace);

class MAEffectBase : public MapActionData {
public:
    MAEffectBase() = default;
    explicit MAEffectBase(const ActionArgData* argv_);
    bool Quit(float, float) override { return true; }
    int GetEffectType() const { return effect_type; }
    int GetID() const { return id; }
    float GetX() const { return x; }
    float GetZ() const { return z; }
    int GetYDiff() const { return y_diff; }
    int GetRX() const { return rx; }
    int GetRY() const { return ry; }
    int GetRZ() const { return rz; }
    int GetEffectID() const { return effect_id; }

    int effect_type = 0;
    int id = 0;
    float x = 0.0f, z = 0.0f;
    int y_diff = 0;
    int rx = 0, ry = 0, rz = 0;
    int effect_id = -1;

protected:
    bool DoInit(EffectStartFunc start);
    // The arguments before is_wait_next.
    const ActionArgData* StartArg(int i) const;
};

class UAEffectBase : public UnitActionData {
public:
    explicit UAEffectBase(UnitActionContainer& c) : UnitActionData(c) {}
    UAEffectBase(UnitActionContainer& c, const ActionArgData* argv_);
    bool Quit(float, float) override { return true; }
    int GetEffectType() const { return effect_type; }
    int GetID() const { return id; }
    int GetCharaType() const { return chara_type; }
    int GetTarget() const { return target; }
    int GetTargetCharaType() const { return target_chara_type; }
    int GetEffectID() const { return effect_id; }

    int effect_type = 0;
    int id = 0;
    int chara_type = 0;
    int target = 0;
    int target_chara_type = 0;
    int effect_id = -1;

protected:
    bool DoInit(EffectStartFunc start);
    const ActionArgData* StartArg(int i) const;
};

// A start over either base: is_started marks a start that succeeded.
template <class Base>
class EffectStarter : public Base {
public:
    using Base::Base;
    void SetStarted(int v) { is_started = v; }
    int is_started = 0;

protected:
    bool Start(EffectStartFunc start) {
        is_started = 0;
        const bool ok = this->DoInit(start);
        if (ok) is_started = 1;
        return ok;
    }
};

// Plays until the effect has ended; holds its container's next action while
// it waits.
template <class Base>
class EffectPlay : public EffectStarter<Base> {
public:
    using EffectStarter<Base>::EffectStarter;
    bool Run(float, float) override { return !IsEnd(); }
    bool IsEnd() const override { return EffectSlotFree(this->effect_id); }
    bool IsNeedWait() const override { return is_wait_next != 0; }
    const ActionArgData* Arg(int i) const override {
        constexpr int last = std::is_base_of_v<MAEffectBase, Base> ? 8 : 5;
        if (i == last) return ActionArgAt(0, {ArgI(is_wait_next)});
        return i < last ? this->StartArg(i) : nullptr;
    }

    int is_wait_next = 1;
};

// Over in its first frame; the effect plays on by itself.
template <class Base>
class EffectStartOnce : public EffectStarter<Base> {
public:
    using EffectStarter<Base>::EffectStarter;
    bool Run(float, float) override { return false; }
    bool IsEnd() const override { return this->is_started != 0; }
    const ActionArgData* Arg(int i) const override { return this->StartArg(i); }
};

// Stops or clears every effect started under id; over in its first frame.
template <class Base>
class EffectStopper : public Base {
public:
    using Base::Base;
    bool Run(float, float) override { return false; }
    bool Quit(float, float) override { return true; }
    bool IsEnd() const override { return is_started != 0; }
    const ActionArgData* Arg(int i) const override { return ActionArgAt(i, {ArgI(id)}); }

    int id = 0;
    int is_started = 0;

protected:
    bool DoInit(EffectStopFunc stop) {
        is_started = 0;
        if (!EffectStopAll(id, stop, std::is_base_of_v<MapActionData, Base>)) return false;
        is_started = 1;
        return true;
    }
};

class MAEffect : public EffectPlay<MAEffectBase> {
public:
    static constexpr int TYPE = 40;
    MAEffect() = default;
    explicit MAEffect(const ActionArgData* argv_);
    bool Init(float, float) override;
    int GetType() const override { return TYPE; }
};

class MAEffectSP : public MAEffect {
public:
    static constexpr int TYPE = 41;
    using MAEffect::MAEffect;
    bool Init(float, float) override;
    int GetType() const override { return TYPE; }
};

class MAEffectStart : public EffectStartOnce<MAEffectBase> {
public:
    static constexpr int TYPE = 42;
    using EffectStartOnce::EffectStartOnce;
    bool Init(float, float) override;
    int GetType() const override { return TYPE; }
};

class MAEffectStartSP : public MAEffectStart {
public:
    static constexpr int TYPE = 43;
    using MAEffectStart::MAEffectStart;
    bool Init(float, float) override;
    int GetType() const override { return TYPE; }
};

class MAEffectStop : public EffectStopper<MapActionData> {
public:
    static constexpr int TYPE = 44;
    MAEffectStop() = default;
    explicit MAEffectStop(const ActionArgData* argv_) { id = argv_[0].d.i; }
    bool Init(float, float) override;
    int GetType() const override { return TYPE; }
};

class MAEffectClear : public MAEffectStop {
public:
    static constexpr int TYPE = 45;
    using MAEffectStop::MAEffectStop;
    bool Init(float, float) override;
    int GetType() const override { return TYPE; }
};

class UAEffect : public EffectPlay<UAEffectBase> {
public:
    static constexpr int TYPE = 34;
    explicit UAEffect(UnitActionContainer& c) : EffectPlay(c) {}
    UAEffect(UnitActionContainer& c, const ActionArgData* argv_);
    bool Init(float, float) override;
    int GetType() const override { return TYPE; }
};

class UAEffectSP : public UAEffect {
public:
    static constexpr int TYPE = 35;
    using UAEffect::UAEffect;
    bool Init(float, float) override;
    int GetType() const override { return TYPE; }
};

class UAEffectStart : public EffectStartOnce<UAEffectBase> {
public:
    static constexpr int TYPE = 36;
    using EffectStartOnce::EffectStartOnce;
    bool Init(float, float) override;
    int GetType() const override { return TYPE; }
};

class UAEffectStartSP : public UAEffectStart {
public:
    static constexpr int TYPE = 37;
    using UAEffectStart::UAEffectStart;
    bool Init(float, float) override;
    int GetType() const override { return TYPE; }
};

class UAEffectStop : public EffectStopper<UnitActionData> {
public:
    static constexpr int TYPE = 38;
    explicit UAEffectStop(UnitActionContainer& c) : EffectStopper(c) {}
    UAEffectStop(UnitActionContainer& c, const ActionArgData* argv_) : EffectStopper(c) { id = argv_[0].d.i; }
    bool Init(float, float) override;
    int GetType() const override { return TYPE; }
};

class UAEffectClear : public UAEffectStop {
public:
    static constexpr int TYPE = 39;
    using UAEffectStop::UAEffectStop;
    bool Init(float, float) override;
    int GetType() const override { return TYPE; }
};

// An angle in degrees brought into -180 to 180.
int EffectWrapAngle(int deg);

}  // namespace SME
