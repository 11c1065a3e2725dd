// The camera map actions: set the event camera's destination, view and
// duration (MACameraSet and its six forms), or its curve (MACameraMode).
#pragma once
#include "src/game/slg/me/sme_action.h"

namespace SME {

class CameraController;

// Timing shared by the moving camera forms; the derived Init adds the aim. is_wait_next chooses
// the mode: 1 runs for sec, 2 does so too and also reports that the next action must wait, and any
// other value ends at once.
class MACameraSet : public MapActionData {
public:
    bool Init(float local_time_, float total_time_) override;
    bool Run(float local_time_, float total_time_) override;
    bool Quit(float, float) override { return true; }
    bool IsCancelable() const override { return true; }
    bool Cancel() override;
    bool IsEnd() const override { return is_end != 0; }
    bool IsNeedWait() const override { return is_wait_next == 2; }

    // Set by Init, as Run gets a running local time and needs the difference.
    float start_local_time = 0.0f;
    // Serves both as the duration handed to the camera and as the time until Run ends the action.
    float sec = 0.0f;
    int is_wait_next = 0;
    // Written by Init, Run and Cancel; Init must run again before the action can be reused.
    int is_end = 0;
};

// Its Init also serves the grid and Change forms, which steer it through the two virtual functions
// below.
class MACameraPos : public MACameraSet {
public:
    static constexpr int TYPE = 23;
    MACameraPos() = default;
    explicit MACameraPos(const ActionArgData* argv_);
    bool Init(float local_time_, float total_time_) override;
    int GetType() const override { return TYPE; }
    const ActionArgData* Arg(int i) const override;

    // These defaults are what default creation gives; the camera distance starts at 1000, not at
    // 0.
    float x = 0.0f, z = 0.0f, pitch = 0.0f, yaw = 0.0f, distance = 1000.0f, y_offset = 0.0f;

protected:
    // x, z and the view from argv_[0] on.
    void ReadPlace(const ActionArgData* argv_);
    // The grid forms aim at the centre of the cell, the others at the point.
    virtual bool AtCellCentre() const { return false; }
    // The view parameters to set (all of them but for the Change forms).
    virtual int ChangeFlag() const;
};

// Takes the same arguments as the point form, but x and z only select the cell: two points in one
// cell give the same destination.
class MACameraGrid : public MACameraPos {
public:
    static constexpr int TYPE = 24;
    using MACameraPos::MACameraPos;
    // Needed although TYPE is redeclared: a static constant is not virtual, so without this the
    // object would report type 23.
    int GetType() const override { return TYPE; }

protected:
    bool AtCellCentre() const override { return true; }
};

class MACameraUnit : public MACameraSet {
public:
    static constexpr int TYPE = 25;
    MACameraUnit() = default;
    explicit MACameraUnit(const ActionArgData* argv_);
    bool Init(float local_time_, float total_time_) override;
    int GetType() const override { return TYPE; }
    const ActionArgData* Arg(int i) const override;

    // The script's unit number; it is turned into the game's unit number at each use, not when the
    // action is created.
    int unit_id = 0;
    // Stored as 0 or 1, whatever non-zero value the script gave.
    int pursuit_mode = 0;
    float pitch = 0.0f, yaw = 0.0f, distance = 1000.0f, y_offset = 0.0f;

protected:
    // Unit, pursuit and the view from argv_[0] on (x and z unused).
    void ReadUnit(const ActionArgData* argv_);
    virtual int ChangeFlag() const;
};

// Always sets the destination, but only the view values flagged in change_flag. With the default
// flag of 0 the camera moves and its view values are not set.
class MACameraChangePos : public MACameraPos {
public:
    static constexpr int TYPE = 26;
    MACameraChangePos() = default;
    explicit MACameraChangePos(const ActionArgData* argv_);
    int GetType() const override { return TYPE; }
    // Overridden because the extra flag record shifts those after it.
    const ActionArgData* Arg(int i) const override;

    int change_flag = 0;

protected:
    int ChangeFlag() const override { return change_flag; }
};

// Joins both variations: the flag comes from the base and the cell centre from here.
class MACameraChangeGrid : public MACameraChangePos {
public:
    static constexpr int TYPE = 27;
    using MACameraChangePos::MACameraChangePos;
    int GetType() const override { return TYPE; }

protected:
    bool AtCellCentre() const override { return true; }
};

// Uses the unit form's Init, pursuit included, and limits only which view values are set.
class MACameraChangeUnit : public MACameraUnit {
public:
    static constexpr int TYPE = 28;
    MACameraChangeUnit() = default;
    explicit MACameraChangeUnit(const ActionArgData* argv_);
    int GetType() const override { return TYPE; }
    const ActionArgData* Arg(int i) const override;

    int change_flag = 0;

protected:
    int ChangeFlag() const override { return change_flag; }
};

// Has no duration: Init does the work, IsEnd is true from the beginning and the next action is
// never held.
class MACameraMode : public MapActionData {
public:
    static constexpr int TYPE = 22;
    MACameraMode() = default;
    explicit MACameraMode(const ActionArgData* argv_);
    bool Init(float local_time_, float total_time_) override;
    bool Run(float, float) override { return false; }
    bool Quit(float, float) override { return true; }
    bool IsEnd() const override { return true; }
    bool IsNeedWait() const override { return false; }
    int GetType() const override { return TYPE; }
    const ActionArgData* Arg(int i) const override;

    int interpolation_type = 1;
    int smooth_flag = 0;
};

}  // namespace SME
