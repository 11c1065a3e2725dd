// The map actions on the whole picture: screen fades (the engine's and the
// game's 3D fade), showing or hiding a map group set up for events, and a wait.
#pragma once
#include "src/game/slg/me/action/sme_action_factory.h"
#include "src/game/slg/me/sme_action.h"

namespace SME {

// Run does no work of its own: it returns the opposite of IsEnd. Since IsEnd is virtual, a derived
// fade that overrides it can keep this Run.
class MAFadeIn : public MapActionData {
public:
    static constexpr int TYPE = 7;
    MAFadeIn() = default;
    // Needs at least two entries, the seconds in d.r and then the wait flag in d.i. MAFade3dIn
    // takes this constructor over, so the order binds both classes.
    explicit MAFadeIn(const ActionArgData* argv_) : sec(argv_[0].d.r), is_wait_next(argv_[1].d.i) {}
    bool Init(float, float) override;
    bool Run(float, float) override { return !IsEnd(); }
    bool Quit(float, float) override { return true; }
    bool IsEnd() const override;
    bool IsNeedWait() const override { return is_wait_next != 0; }
    int GetType() const override { return TYPE; }
    const ActionArgData* Arg(int i) const override;
    float GetSec() const { return sec; }

    float sec = 1.0f;
    // Kept as the script gave it and tested against 0, so 2 waits just as 1 does.
    int is_wait_next = 1;
};

class MAFadeOut : public MapActionData {
public:
    static constexpr int TYPE = 8;
    MAFadeOut() = default;
    // Reads five entries, so the wait flag sits at index 4 here but at index 1 in MAFadeIn.
    explicit MAFadeOut(const ActionArgData* argv_)
        : sec(argv_[0].d.r),
          r(static_cast<unsigned int>(argv_[1].d.i)),
          g(static_cast<unsigned int>(argv_[2].d.i)),
          b(static_cast<unsigned int>(argv_[3].d.i)),
          is_wait_next(argv_[4].d.i) {}
    bool Init(float, float) override;
    bool Run(float, float) override { return !IsEnd(); }
    bool Quit(float, float) override { return true; }
    bool IsEnd() const override;
    bool IsNeedWait() const override { return is_wait_next != 0; }
    int GetType() const override { return TYPE; }
    const ActionArgData* Arg(int i) const override;
    float GetSec() const { return sec; }
    unsigned int GetR() const { return r; }
    unsigned int GetG() const { return g; }
    unsigned int GetB() const { return b; }

    float sec = 1.0f;
    unsigned int r = 0, g = 0, b = 0;
    int is_wait_next = 1;
};

class MAFade3dIn : public MAFadeIn {
public:
    // Hides the 7 of MAFadeIn. The base GetType would still return 7, because TYPE in its body
    // means its own class's constant, so GetType has to be overridden along with this.
    static constexpr int TYPE = 9;
    using MAFadeIn::MAFadeIn;
    bool Init(float, float) override;
    bool IsEnd() const override;
    int GetType() const override { return TYPE; }
};

// Only the start, the end test and the type differ from MAFadeOut; the five arguments, their
// defaults and Arg come from there.
class MAFade3dOut : public MAFadeOut {
public:
    static constexpr int TYPE = 10;
    using MAFadeOut::MAFadeOut;
    bool Init(float, float) override;
    bool IsEnd() const override;
    int GetType() const override { return TYPE; }
};

class MAGroupDisp : public MapActionData {
public:
    static constexpr int TYPE = 29;
    MAGroupDisp() = default;
    // Any nonzero second entry is stored as 1, so 5 becomes 1.
    explicit MAGroupDisp(const ActionArgData* argv_) : no(argv_[0].d.i), is_disp(argv_[1].d.i != 0) {}
    bool Init(float, float) override;
    bool Run(float, float) override { return false; }
    bool Quit(float, float) override { return true; }
    bool IsEnd() const override { return true; }
    int GetType() const override { return TYPE; }
    const ActionArgData* Arg(int i) const override;

    int no = 0;
    int is_disp = 0;
};

// A wait of sec seconds from its start, in a map or a unit's list. Not
// cancelable by the engine, yet a direct cancel ends it.
template <class Base>
class WaitActionOf : public Base {
public:
    using Base::Base;
    bool Init(float local_time_, float) override {
        // Run measures from this moment, and clearing is_end with it lets the same object be
        // played again.
        start_local_time = local_time_;
        is_end = 0;
        return true;
    }
    bool Run(float local_time_, float) override {
        // With sec 1.5 and a start at 10.0, a Run at 11.0 has 1.0 elapsed and goes on; at 11.5 it
        // has 1.5 and ends.
        if (sec <= local_time_ - start_local_time) {
            is_end = 1;
            return false;
        }
        return true;
    }
    bool Quit(float, float) override { return true; }
    bool Cancel() override {
        is_end = 1;
        return true;
    }
    bool IsEnd() const override { return is_end != 0; }
    const ActionArgData* Arg(int i) const override { return ActionArgAt(i, {ArgR(sec)}); }

    float start_local_time = 0.0f;
    float sec = 1.0f;
    int is_end = 0;
};

class MAWait : public WaitActionOf<MapActionData> {
public:
    static constexpr int TYPE = 12;
    // Plays only in a map container.
    static constexpr int CONTAINER = MAP_ACTION_CONTAINER;
    MAWait() = default;
    // sec belongs to the base template, so it cannot go in this class's initializer list and is
    // assigned in the body.
    explicit MAWait(const ActionArgData* argv_) { sec = argv_[0].d.r; }
    int GetType() const override { return TYPE; }
};

}  // namespace SME
