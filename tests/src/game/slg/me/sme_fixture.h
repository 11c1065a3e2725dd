// Battle event scripts from text for the event engine's tests.
#pragma once
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "src/game/slg/me/sme_action.h"
#include "src/game/slg/me/sme_engine.h"
#include "src/game/sys/g_dt.h"
#include "src/game/slg/me/sme_word_code.h"
#include "tests/support/wrap_real.h"
#include "tools/lib/sme_builder.h"
#include "zu/sys/zu_memory.h"

// Intercepts a function named in wrap.txt; __real_<name> reaches the original.
#define WRAP(ret, name, params, ...)     \
    extern "C" ret __real_##name params; \
    TEST_WRAP_REAL(__real_##name);       \
    extern "C" ret __wrap_##name params __VA_ARGS__

namespace smetest {

// Stages the tests treat as valid (stage id = stage * 1000).
inline bool StageValid(int stage_id) { return stage_id == 0 || stage_id == 5000 || stage_id == 1000 || stage_id == 3000; }

inline std::vector<uint32_t> Words(const std::string& text) {
    std::vector<uint32_t> w;
    std::string err;
    EXPECT_TRUE(mk::BuildSme(text, w, err)) << err;
    return w;
}

// The event of a script, null when the reader refuses it.
inline SME::ExecData* Load(const std::string& text) {
    std::vector<uint32_t> w = Words(text);
    SME::WordCodeData wc;
    EXPECT_TRUE(SME::WordCodeData::Create(wc, w.data(), static_cast<unsigned int>(w.size())));
    SME::ExecData* ed = reinterpret_cast<SME::ExecData*>(1);
    SME::ExecData* r = wc.ToExecData(ed);
    EXPECT_EQ(r, ed);
    return r;
}

inline void Free(SME::ExecData* ed) {
    if (!ed) return;
    ed->~ExecData();
    zuFree(ed);
}

// A lasting cancelable action put into timeline 0 whenever an engine starts
// (the event process tests wrap SME::Engine::Create).
inline bool g_inject = false;

// Actions of the tests log their calls here.
inline std::vector<std::string> g_log;

// An action scripted by the test: Init's answer, how many frames Run keeps
// going, whether it waits and whether it may be cut short.
struct Plan {
    const char* name;
    bool init = true;
    int frames = 1;
    bool wait = true;
    bool cancelable = false;
};

template <class Base>
class TestAction : public Base {
public:
    template <class... C>
    explicit TestAction(const Plan& p, C&... c) : Base(c...), plan(p) {}
    bool Init(float, float) override {
        g_log.push_back(std::string(plan.name) + ".Init");
        left = plan.frames;
        return plan.init;
    }
    bool Run(float, float) override {
        g_log.push_back(std::string(plan.name) + ".Run");
        return --left > 0;
    }
    bool Quit(float, float) override {
        g_log.push_back(std::string(plan.name) + ".Quit");
        return true;
    }
    bool IsEnd() const override { return left <= 0; }
    bool IsNeedWait() const override { return plan.wait; }
    bool IsCancelable() const override { return plan.cancelable; }
    bool Cancel() override {
        left = 0;
        return true;
    }
    int GetType() const override { return 0; }
    const SME::ActionArgData* Arg(int) const override { return nullptr; }
    Plan plan;
    int left = 0;
};

// Calls of the services the actions use, as the tests' wrappers log them.
inline std::vector<std::string> g_calls;
// What the screen fades answer when asked whether they have ended.
inline int g_fade_end = 1;

// An engine playing a script with frames of DT seconds; event unit k is bound
// to battle unit 10 + k.
class Play : public ::testing::Test {
protected:
    static constexpr float DT = 0.25f;
    void SetUp() override {
        blocks_ = zuMemBlockCount();
        dt_ = gGetDT();
        gSetDT(DT);
        g_calls.clear();
    }
    void TearDown() override {
        if (SME::Engine::GetInstance()) SME::Engine::GetInstance()->Destroy();
        Free(ed_);
        gSetDT(dt_);
        EXPECT_EQ(zuMemBlockCount(), blocks_);
    }
    void Start(const std::string& text) {
        ed_ = Load(text);
        ASSERT_NE(ed_, nullptr);
        for (size_t k = 0; k < ed_->unit_init_data.size(); ++k) ed_->unit_init_data[k].game_unit_no = 10 + static_cast<int>(k);
        ASSERT_TRUE(SME::Engine::Create(ed_));
    }
    // One engine frame: true while the event plays on.
    bool Frame() { return SME::Engine::GetInstance()->Exec(); }
    SME::ExecData* ed_ = nullptr;
    int blocks_ = 0;
    float dt_ = 0.0f;
};

}  // namespace smetest
