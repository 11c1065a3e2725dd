// Shared helpers of the collision tests.
#pragma once
#include <gtest/gtest.h>

#include <cmath>

#include "platform/ee/ee_addr.h"
#include "src/maplibs/collision/primitive_group.h"

namespace coltest {

using collision::Vector3;

inline ::testing::AssertionResult Near3(const Vector3& got, const Vector3& want, float tol = 1e-4f) {
    for (int i = 0; i < 3; i++)
        if (!(std::fabs(got[i] - want[i]) <= tol))
            return ::testing::AssertionFailure() << "got (" << got[0] << ", " << got[1] << ", " << got[2]
                                                 << ") want (" << want[0] << ", " << want[1] << ", " << want[2]
                                                 << ")";
    return ::testing::AssertionSuccess();
}

// Engine heap in use must come back to where a test started: groups, trees
// and primitives own their blocks.
struct HeapCheck {
    size_t before = EeMemInUse();
    ~HeapCheck() { EXPECT_EQ(EeMemInUse(), before) << "engine heap blocks left behind"; }
};

inline collision::CIdentity Id(int a, int b = 0, int c = 0, int d = 0) {
    collision::CIdentity id;
    id.m_IdentityData[0] = a, id.m_IdentityData[1] = b, id.m_IdentityData[2] = c, id.m_IdentityData[3] = d;
    return id;
}

}  // namespace coltest
