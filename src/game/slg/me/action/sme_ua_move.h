// The unit actions that move a unit: a walk to a grid cell by the battle's
// move logic (at a speed or over a time), a turn to a grid direction, a
// straight slide to a point on the map plane, and a smooth turn of its
// characters to an angle.
#pragma once
#include "src/game/slg/me/sme_action.h"
#include "src/game/slg/slg_grid.h"

struct SubCharacter;

namespace SME {

// A walk handed to the unit's move task; over when the task is.
class UAMoveGridBase : public UnitActionData {
public:
    explicit UAMoveGridBase(UnitActionContainer& c) : UnitActionData(c) {}
    UAMoveGridBase(UnitActionContainer& c, const ActionArgData* argv_)
        : UnitActionData(c),
          to{static_cast<s8>(argv_[0].d.i), static_cast<s8>(argv_[1].d.i)},
          move_type(argv_[2].d.i),
          is_wait_next(argv_[4].d.i != 0) {}
    bool Init(float, float) override;
    bool Run(float, float) override { return !IsEnd(); }
    bool Quit(float, float) override { return true; }
    bool IsEnd() const override;
    bool IsNeedWait() const override { return is_wait_next != 0; }

    SLGGRID_POS to{0, 0};
    int game_unit_no = -1;
    int move_type = 0;
    int is_started = 0;
    int is_wait_next = 1;

protected:
    // The move task's start; negative when the unit cannot move.
    virtual int StartMove() = 0;
};

class UAMoveGrid : public UAMoveGridBase {
public:
    static constexpr int TYPE = 1;
    explicit UAMoveGrid(UnitActionContainer& c) : UAMoveGridBase(c) {}
    UAMoveGrid(UnitActionContainer& c, const ActionArgData* argv_) : UAMoveGridBase(c, argv_), move_speed(argv_[3].d.i) {}
    int GetType() const override { return TYPE; }
    const ActionArgData* Arg(int i) const override;

    int move_speed = 2;

protected:
    int StartMove() override;
};

class UAMoveGrid2 : public UAMoveGridBase {
public:
    static constexpr int TYPE = 2;
    explicit UAMoveGrid2(UnitActionContainer& c) : UAMoveGridBase(c) {}
    UAMoveGrid2(UnitActionContainer& c, const ActionArgData* argv_) : UAMoveGridBase(c, argv_), move_time(argv_[3].d.r) {}
    int GetType() const override { return TYPE; }
    const ActionArgData* Arg(int i) const override;

    float move_time = 1.0f;

protected:
    int StartMove() override;
};

class UAChangeDir : public UnitActionData {
public:
    static constexpr int TYPE = 3;
    explicit UAChangeDir(UnitActionContainer& c) : UnitActionData(c) {}
    UAChangeDir(UnitActionContainer& c, const ActionArgData* argv_)
        : UnitActionData(c), dir(argv_[0].d.i), time(argv_[1].d.r), is_wait_next(argv_[2].d.i != 0) {}
    bool Init(float, float) override;
    bool Run(float, float) override { return !IsEnd(); }
    bool Quit(float, float) override { return true; }
    bool IsEnd() const override;
    bool IsNeedWait() const override { return is_wait_next != 0; }
    bool IsCancelable() const override { return is_started != 0; }
    bool Cancel() override;
    int GetType() const override { return TYPE; }
    const ActionArgData* Arg(int i) const override;

    int dir = 0;
    float time = 1.0f;
    int is_wait_next = 1;
    int is_started = 0;
    int game_unit_no = -1;
};

class UAMoveWorldXZ : public UnitActionData {
public:
    static constexpr int TYPE = 16;
    explicit UAMoveWorldXZ(UnitActionContainer& c) : UnitActionData(c) {}
    UAMoveWorldXZ(UnitActionContainer& c, const ActionArgData* argv_)
        : UnitActionData(c),
          x(argv_[0].d.r),
          z(argv_[1].d.r),
          move_type(argv_[2].d.i),
          move_time(argv_[3].d.r),
          is_wait_next(argv_[4].d.i != 0) {}
    bool Init(float local_time_, float) override;
    bool Run(float local_time_, float) override;
    bool Quit(float, float) override;
    bool IsEnd() const override { return is_end != 0; }
    bool IsNeedWait() const override { return is_wait_next != 0; }
    int GetType() const override { return TYPE; }
    const ActionArgData* Arg(int i) const override;

    float x = 0.0f;
    float z = 0.0f;
    int move_type = 0;
    float move_time = 1.0f;
    int is_wait_next = 1;
    int is_started = 0;
    int is_end = 0;
    int game_unit_no = -1;
    float start_x = 0.0f;
    float start_z = 0.0f;
    float start_time = 0.0f;
};

class UAChangeRot : public UnitActionData {
public:
    static constexpr int TYPE = 46;
    explicit UAChangeRot(UnitActionContainer& c) : UnitActionData(c) {}
    UAChangeRot(UnitActionContainer& c, const ActionArgData* argv_)
        : UnitActionData(c),
          rot(argv_[0].d.i),
          time(argv_[1].d.r),
          has_bchara(argv_[2].d.i != 0),
          has_schara(argv_[3].d.i != 0),
          is_wait_next(argv_[4].d.i != 0) {}
    bool Init(float local_time_, float) override;
    bool Run(float local_time_, float) override;
    bool Quit(float, float) override;
    bool IsEnd() const override { return is_end != 0; }
    bool IsNeedWait() const override { return is_wait_next != 0; }
    bool IsCancelable() const override { return is_started != 0; }
    bool Cancel() override;
    int GetType() const override { return TYPE; }
    const ActionArgData* Arg(int i) const override;

    int rot = 0;
    float time = 1.0f;
    int has_bchara = 1;
    int has_schara = 1;
    int is_wait_next = 1;
    int is_started = 0;
    int is_end = 0;
    float start_time = 0.0f;
    float rad_rot = 0.0f;
    float start_rot = 0.0f;
    SubCharacter* p_sc_bchara = nullptr;
    SubCharacter* p_sc_schara = nullptr;
};

// Whether a cell lies on the battle grid: the unit services take no cell
// from a script that is off it.
bool UAGridPosOnGrid(const SLGGRID_POS& pos);
// A unit action that acts in Init and is over in that frame without holding
// its container.
template <int Type>
class UAInstantAction : public UnitActionData {
public:
    static constexpr int TYPE = Type;
    using UnitActionData::UnitActionData;
    bool Run(float, float) override { return false; }
    bool Quit(float, float) override { return true; }
    bool IsEnd() const override { return true; }
    bool IsNeedWait() const override { return false; }
    int GetType() const override { return TYPE; }
};

// The character in a slot of a battle unit; none for an unbound unit (-1).
SubCharacter* UAChara(int game_unit_no_, int slot_);
// Whether a direction is one of the grid's four.
inline bool UADirValid(int dir) { return dir >= 0 && dir <= 3; }

}  // namespace SME
