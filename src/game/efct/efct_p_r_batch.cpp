#include "src/game/efct/efct_p_r_batch.h"

#include "src/game/efct/efct_emitter.h"

int EfctPIntKeyAt(const EfctIntKey* keys, int nums, u8* cursor, float t) {
    const int k0 = *cursor < nums ? *cursor : nums - 1;
    const int n = nums - k0;
    const int j = EfctPKeySegment(keys, k0, n, t);
    *cursor = static_cast<u8>(k0 + j);
    const EfctIntKey& a = keys[k0 + j];
    if (a.interType == 0 || j == n - 1) return a.i;
    const EfctIntKey& b = keys[k0 + j + 1];
    const float span = b.time - a.time;
    // A zero span holds the key.
    if (!(span > 0.0f)) return a.i;
    return EfctFloatToInt(static_cast<float>(a.i) + static_cast<float>(b.i - a.i) * (t - a.time) / span);
}

const EfctAnimKey* EfctPAnimKeyAdvance(const EfctAnimKey* keys, int nums, EfctParticle* p, float t) {
    if (p->dispNo >= nums) p->dispNo = static_cast<u8>(nums - 1);
    if (t <= keys[nums - 1].time) {
        const int k0 = p->dispNo;
        p->dispNo = static_cast<u8>(k0 + EfctPKeySegment(keys, k0, nums - k0, t));
    }
    return &keys[p->dispNo];
}

zuFVec EfctPLocalToWorld(const zuFVec& s, const zuMat& m) {
    return zuFVec{s.x * m.m[0][0] + s.y * m.m[1][0] + s.z * m.m[2][0] + m.m[3][0],
                  s.x * m.m[0][1] + s.y * m.m[1][1] + s.z * m.m[2][1] + m.m[3][1],
                  s.x * m.m[0][2] + s.y * m.m[1][2] + s.z * m.m[2][2] + m.m[3][2],
                  s.x * m.m[0][3] + s.y * m.m[1][3] + s.z * m.m[2][3] + m.m[3][3]};
}
