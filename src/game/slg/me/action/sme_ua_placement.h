// The unit actions that set a unit's state at once or steer its head: its
// grid cell, its direction, its characters' world position, display and
// rotation, the unit its head follows, and how its head moves.
#pragma once
#include "src/game/slg/me/action/sme_ua_move.h"
#include "src/game/slg/me/sme_action.h"
#include "src/game/slg/slg_grid.h"

namespace SME {

// Set in Init (UASetWorldPosXZ in its first Run) and over in that frame.
template <int Type>
class UASetAction : public UnitActionData {
public:
    static constexpr int TYPE = Type;
    using UnitActionData::UnitActionData;
    bool Run(float, float) override { return false; }
    bool Quit(float, float) override { return true; }
    bool IsEnd() const override { return is_started != 0; }
    int GetType() const override { return TYPE; }

    int is_started = 0;
};

// The default is the grid's centre cell.
class UASetGridPos : public UASetAction<5> {
public:
    explicit UASetGridPos(UnitActionContainer& c);
    UASetGridPos(UnitActionContainer& c, const ActionArgData* argv_)
        : UASetAction(c), gpos{static_cast<s8>(argv_[0].d.i), static_cast<s8>(argv_[1].d.i)} {}
    bool Init(float, float) override;
    const ActionArgData* Arg(int i) const override;

    SLGGRID_POS gpos{0, 0};
};

class UASetUnitDir : public UASetAction<6> {
public:
    explicit UASetUnitDir(UnitActionContainer& c) : UASetAction(c) {}
    UASetUnitDir(UnitActionContainer& c, const ActionArgData* argv_) : UASetAction(c), dir(argv_[0].d.i) {}
    bool Init(float, float) override;
    const ActionArgData* Arg(int i) const override;

    int dir = 0;
};

// The default is the world centre of the grid's centre cell.
class UASetWorldPosXZ : public UASetAction<15> {
public:
    explicit UASetWorldPosXZ(UnitActionContainer& c);
    UASetWorldPosXZ(UnitActionContainer& c, const ActionArgData* argv_)
        : UASetAction(c), x(argv_[0].d.r), z(argv_[1].d.r), has_bchara(argv_[2].d.i != 0), has_schara(argv_[3].d.i != 0) {}
    bool Init(float, float) override;
    bool Run(float, float) override;
    const ActionArgData* Arg(int i) const override;

    float x = 0.0f;
    float z = 0.0f;
    int has_bchara = 1;
    int has_schara = 1;
};

class UASetDisp : public UASetAction<32> {
public:
    explicit UASetDisp(UnitActionContainer& c) : UASetAction(c) {}
    UASetDisp(UnitActionContainer& c, const ActionArgData* argv_)
        : UASetAction(c), is_disp(argv_[0].d.i != 0), has_bchara(argv_[1].d.i != 0), has_schara(argv_[2].d.i != 0) {}
    bool Init(float, float) override;
    const ActionArgData* Arg(int i) const override;

    int is_disp = 1;
    int has_bchara = 1;
    int has_schara = 1;
};

// Angles in degrees, each brought into -180 to 180 by the factory.
class UASetRot : public UASetAction<33> {
public:
    explicit UASetRot(UnitActionContainer& c) : UASetAction(c) {}
    UASetRot(UnitActionContainer& c, const ActionArgData* argv_);
    bool Init(float, float) override;
    const ActionArgData* Arg(int i) const override;

    int x = 0;
    int y = 0;
    int z = 0;
    int has_bchara = 1;
    int has_schara = 1;
};

class UALookUnit : public UAInstantAction<20> {
public:
    explicit UALookUnit(UnitActionContainer& c) : UAInstantAction(c) {}
    UALookUnit(UnitActionContainer& c, const ActionArgData* argv_) : UAInstantAction(c), unit_id(argv_[0].d.i) {}
    bool Init(float, float) override;
    const ActionArgData* Arg(int i) const override;

    int unit_id = 0;
};

// Waiting, it lasts until the head system has moved on from the type set.
class UAMoveHead : public UnitActionData {
public:
    static constexpr int TYPE = 21;
    explicit UAMoveHead(UnitActionContainer& c) : UnitActionData(c) {}
    UAMoveHead(UnitActionContainer& c, const ActionArgData* argv_)
        : UnitActionData(c), move_type(argv_[0].d.i), is_wait_next(argv_[1].d.i != 0) {}
    bool Init(float, float) override;
    bool Run(float, float) override;
    bool Quit(float, float) override { return true; }
    bool IsEnd() const override { return is_end != 0; }
    bool IsNeedWait() const override { return is_wait_next != 0; }
    int GetType() const override { return TYPE; }
    const ActionArgData* Arg(int i) const override;

    int move_type = 0;
    int is_wait_next = 0;
    int is_end = 0;
};

}  // namespace SME
