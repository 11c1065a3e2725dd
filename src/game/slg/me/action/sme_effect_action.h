// The effect actions: start event effects at a point of the map or on event
// units' characters, registered under a script-chosen id, and stop or clear
// what was started under an id.
#pragma once
#include "src/game/slg/me/sme_action.h"

namespace SME {

// A start function of the battle effects: effect number -> event-effect
// index, negative when nothing started.
typedef int (*EffectStartFunc)(int);
typedef void (*EffectStopFunc)(int);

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
};

class MAEffect : public MAEffectBase {
public:
    static constexpr int TYPE = 40;
    MAEffect() = default;
    explicit MAEffect(const ActionArgData* argv_);
    bool Init(float, float) override;
    bool Run(float, float) override { return !IsEnd(); }
    bool IsEnd() const override;
    bool IsNeedWait() const override { return is_wait_next != 0; }
    int GetType() const override { return TYPE; }
    const ActionArgData* Arg(int i) const override;
    void SetStarted(int v) { is_started = v; }

    int is_wait_next = 1;
    int is_started = 0;

protected:
    bool Start(EffectStartFunc start);
};

class MAEffectSP : public MAEffect {
public:
    static constexpr int TYPE = 41;
    using MAEffect::MAEffect;
    bool Init(float, float) override;
    int GetType() const override { return TYPE; }
};

class MAEffectStart : public MAEffectBase {
public:
    static constexpr int TYPE = 42;
    using MAEffectBase::MAEffectBase;
    bool Init(float, float) override;
    bool Run(float, float) override { return false; }
    bool IsEnd() const override { return is_started != 0; }
    int GetType() const override { return TYPE; }
    const ActionArgData* Arg(int i) const override;
    void SetStarted(int v) { is_started = v; }

    int is_started = 0;

protected:
    bool Start(EffectStartFunc start);
};

class MAEffectStartSP : public MAEffectStart {
public:
    static constexpr int TYPE = 43;
    using MAEffectStart::MAEffectStart;
    bool Init(float, float) override;
    int GetType() const override { return TYPE; }
};

class MAEffectStop : public MapActionData {
public:
    static constexpr int TYPE = 44;
    MAEffectStop() = default;
    explicit MAEffectStop(const ActionArgData* argv_) : id(argv_[0].d.i) {}
    bool Init(float, float) override;
    bool Run(float, float) override { return false; }
    bool Quit(float, float) override { return true; }
    bool IsEnd() const override { return is_started != 0; }
    int GetType() const override { return TYPE; }
    const ActionArgData* Arg(int i) const override;

    int id = 0;
    int is_started = 0;

protected:
    bool DoInit(EffectStopFunc stop);
};

class MAEffectClear : public MAEffectStop {
public:
    static constexpr int TYPE = 45;
    using MAEffectStop::MAEffectStop;
    bool Init(float, float) override;
    int GetType() const override { return TYPE; }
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
};

class UAEffect : public UAEffectBase {
public:
    static constexpr int TYPE = 34;
    explicit UAEffect(UnitActionContainer& c) : UAEffectBase(c) {}
    UAEffect(UnitActionContainer& c, const ActionArgData* argv_);
    bool Init(float, float) override;
    bool Run(float, float) override { return !IsEnd(); }
    bool IsEnd() const override;
    bool IsNeedWait() const override { return is_wait_next != 0; }
    int GetType() const override { return TYPE; }
    const ActionArgData* Arg(int i) const override;
    void SetStarted(int v) { is_started = v; }

    int is_wait_next = 1;
    int is_started = 0;

protected:
    bool Start(EffectStartFunc start);
};

class UAEffectSP : public UAEffect {
public:
    static constexpr int TYPE = 35;
    using UAEffect::UAEffect;
    bool Init(float, float) override;
    int GetType() const override { return TYPE; }
};

class UAEffectStart : public UAEffectBase {
public:
    static constexpr int TYPE = 36;
    using UAEffectBase::UAEffectBase;
    bool Init(float, float) override;
    bool Run(float, float) override { return false; }
    bool IsEnd() const override { return is_started != 0; }
    int GetType() const override { return TYPE; }
    const ActionArgData* Arg(int i) const override;
    void SetStarted(int v) { is_started = v; }

    int is_started = 0;

protected:
    bool Start(EffectStartFunc start);
};

class UAEffectStartSP : public UAEffectStart {
public:
    static constexpr int TYPE = 37;
    using UAEffectStart::UAEffectStart;
    bool Init(float, float) override;
    int GetType() const override { return TYPE; }
};

class UAEffectStop : public UnitActionData {
public:
    static constexpr int TYPE = 38;
    explicit UAEffectStop(UnitActionContainer& c) : UnitActionData(c) {}
    UAEffectStop(UnitActionContainer& c, const ActionArgData* argv_) : UnitActionData(c), id(argv_[0].d.i) {}
    bool Init(float, float) override;
    bool Run(float, float) override { return false; }
    bool Quit(float, float) override { return true; }
    bool IsEnd() const override { return is_started != 0; }
    int GetType() const override { return TYPE; }
    const ActionArgData* Arg(int i) const override;

    int id = 0;
    int is_started = 0;

protected:
    bool DoInit(EffectStopFunc stop);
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
