// Battle event scripts from text for the event engine's tests.
#pragma once
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "src/game/slg/me/sme_word_code.h"
#include "tools/lib/sme_builder.h"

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

}  // namespace smetest
