// The unit actions that animate a unit's characters: a motion once or in a
// loop, from the character's own model data or a special motion from an
// archive entry, and the equipment model and shield shown.
#pragma once
#include "src/game/slg/me/action/sme_ua_move.h"
#include "src/game/slg/me/sme_action.h"

namespace SME {

// What a motion of the character's model data plays: kind, blend frames,
// speed, and the slots.
class UAMotionArgs : public UnitActionData {
public:
    explicit UAMotionArgs(UnitActionContainer& c) : UnitActionData(c) {}
    UAMotionArgs(UnitActionContainer& c, const ActionArgData* argv_)
        : UnitActionData(c),
          motion_type(argv_[0].d.i),
          inter_frame(argv_[1].d.i),
          spd_ratio(argv_[2].d.r),
          has_bchara(argv_[3].d.i != 0),
          has_schara(argv_[4].d.i != 0) {}

    int motion_type = 5;
    int inter_frame = 4;
    float spd_ratio = 1.0f;
    int has_bchara = 1;
    int has_schara = 1;
};

// What a special motion plays: the archive entry, blend frames, speed, slot.
class UAMotionSPArgs : public UnitActionData {
public:
    explicit UAMotionSPArgs(UnitActionContainer& c) : UnitActionData(c) {}
    UAMotionSPArgs(UnitActionContainer& c, const ActionArgData* argv_)
        : UnitActionData(c),
          model_id(argv_[0].d.i),
          motion_name_id(argv_[1].d.i),
          inter_frame(argv_[2].d.i),
          spd_ratio(argv_[3].d.r),
          chara_type(argv_[4].d.i) {}

    int model_id = 169;
    int motion_name_id = 0;
    int inter_frame = 4;
    float spd_ratio = 1.0f;
    int chara_type = 0;
};

// A one-shot motion: over when the animations it started have stopped.
template <class Args, int Type>
class UAMotionOnce : public Args {
public:
    static constexpr int TYPE = Type;
    explicit UAMotionOnce(UnitActionContainer& c) : Args(c) {}
    UAMotionOnce(UnitActionContainer& c, const ActionArgData* argv_) : Args(c, argv_), is_wait_next(argv_[5].d.i != 0) {}
    bool Run(float, float) override { return !this->IsEnd(); }
    bool Quit(float, float) override { return true; }
    bool IsNeedWait() const override { return is_wait_next != 0; }
    bool IsCancelable() const override { return is_started != 0; }
    int GetType() const override { return TYPE; }

    int is_wait_next = 1;
    int game_unit_no = -1;
    int is_started = 0;
};

// A loop: over once started, and it keeps playing after that.
template <class Args, int Type>
class UAMotionLooping : public Args {
public:
    static constexpr int TYPE = Type;
    using Args::Args;
    bool Run(float, float) override { return false; }
    bool Quit(float, float) override { return true; }
    bool IsEnd() const override { return is_started != 0; }
    bool IsNeedWait() const override { return false; }
    int GetType() const override { return TYPE; }

    int game_unit_no = -1;
    int is_started = 0;
};

class UAMotion : public UAMotionOnce<UAMotionArgs, 13> {
public:
    using UAMotionOnce::UAMotionOnce;
    bool Init(float, float) override;
    bool IsEnd() const override;
    bool Cancel() override;
    const ActionArgData* Arg(int i) const override;

    int is_started_bchara = 0;
    int is_started_schara = 0;
};

class UAMotionLoop : public UAMotionLooping<UAMotionArgs, 14> {
public:
    using UAMotionLooping::UAMotionLooping;
    bool Init(float, float) override;
    const ActionArgData* Arg(int i) const override;
};

class UAMotionSP : public UAMotionOnce<UAMotionSPArgs, 30> {
public:
    using UAMotionOnce::UAMotionOnce;
    bool Init(float, float) override;
    bool IsEnd() const override;
    bool Cancel() override;
    const ActionArgData* Arg(int i) const override;
};

class UAMotionLoopSP : public UAMotionLooping<UAMotionSPArgs, 31> {
public:
    using UAMotionLooping::UAMotionLooping;
    bool Init(float, float) override;
    const ActionArgData* Arg(int i) const override;
};

class UAEquipment : public UAInstantAction<18> {
public:
    explicit UAEquipment(UnitActionContainer& c) : UAInstantAction(c) {}
    UAEquipment(UnitActionContainer& c, const ActionArgData* argv_)
        : UAInstantAction(c), equipment(argv_[0].d.i), force_flag(argv_[1].d.i != 0) {}
    bool Init(float, float) override;
    const ActionArgData* Arg(int i) const override;

    int equipment = 2;
    int force_flag = 0;
};

class UASetShield : public UAInstantAction<19> {
public:
    explicit UASetShield(UnitActionContainer& c) : UAInstantAction(c) {}
    UASetShield(UnitActionContainer& c, const ActionArgData* argv_) : UAInstantAction(c), shield(argv_[0].d.i) {}
    bool Init(float, float) override;
    const ActionArgData* Arg(int i) const override;

    int shield = 1;
};

}  // namespace SME
