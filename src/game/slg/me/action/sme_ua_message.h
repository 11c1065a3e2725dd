// The unit actions for a line of event dialogue (a subtitle with its voice,
// from the first page or a given one), a wait within a unit's list, and the
// placeholder of type 0 that carries arguments and does nothing.
#pragma once
#include "src/game/slg/me/action/sme_ma_map.h"
#include "src/game/slg/me/sme_action.h"

namespace SME {

// Opens the one event subtitle, steps it each frame and always closes it.
// Even a message that does not wait holds its container until its voice
// stream is ready.
class UAMessage : public UnitActionData {
public:
    static constexpr int TYPE = 4;
    explicit UAMessage(UnitActionContainer& c) : UnitActionData(c) {}
    UAMessage(UnitActionContainer& c, const ActionArgData* argv_)
        : UnitActionData(c),
          window_pos(argv_[0].d.i),
          chara_id(argv_[1].d.i),
          msg_id(argv_[2].d.i),
          is_wait_next(argv_[3].d.i != 0) {}
    bool Init(float, float) override;
    bool Run(float, float) override;
    bool Quit(float, float) override;
    bool IsEnd() const override { return is_started && is_end; }
    bool IsNeedWait() const override;
    int GetType() const override { return TYPE; }
    const ActionArgData* Arg(int i) const override;

    int window_pos = 0;
    int chara_id = 0;
    int msg_id = 0;
    int is_wait_next = 1;
    int is_started = 0;
    int is_end = 0;

protected:
    UAMessage(UnitActionContainer& c, const ActionArgData* argv_, int wait_index)
        : UnitActionData(c),
          window_pos(argv_[0].d.i),
          chara_id(argv_[1].d.i),
          msg_id(argv_[2].d.i),
          is_wait_next(argv_[wait_index].d.i != 0) {}
    // Whether the subtitle opened.
    virtual bool Open();
};

class UAMessageWithPage : public UAMessage {
public:
    static constexpr int TYPE = 17;
    explicit UAMessageWithPage(UnitActionContainer& c) : UAMessage(c) {}
    UAMessageWithPage(UnitActionContainer& c, const ActionArgData* argv_) : UAMessage(c, argv_, 4), page_no(argv_[3].d.i) {}
    int GetType() const override { return TYPE; }
    const ActionArgData* Arg(int i) const override;

    int page_no = 0;

protected:
    bool Open() override;
};

class UAWait : public WaitActionOf<UnitActionData> {
public:
    static constexpr int TYPE = 11;
    explicit UAWait(UnitActionContainer& c) : WaitActionOf(c) {}
    UAWait(UnitActionContainer& c, const ActionArgData* argv_) : WaitActionOf(c) { sec = argv_[0].d.r; }
    int GetType() const override { return TYPE; }
};

class UAZZZDummy : public UnitActionData {
public:
    static constexpr int TYPE = 0;
    explicit UAZZZDummy(UnitActionContainer& c) : UnitActionData(c) {}
    UAZZZDummy(UnitActionContainer& c, const ActionArgData* argv_)
        : UnitActionData(c),
          d{argv_[0].d.r, argv_[1].d.r, argv_[2].d.r, argv_[3].d.r, argv_[4].d.r},
          is_wait_next(argv_[5].d.i != 0) {}
    bool Init(float, float) override { return true; }
    bool Run(float, float) override { return false; }
    bool Quit(float, float) override { return true; }
    bool IsEnd() const override { return true; }
    bool IsNeedWait() const override { return is_wait_next != 0; }
    int GetType() const override { return TYPE; }
    const ActionArgData* Arg(int k) const override;

    float d[5] = {0.0f, 0.0f, -0.6283184f, 0.0f, 500.0f};
    int i = 0;
    int is_wait_next = 1;
};

}  // namespace SME
