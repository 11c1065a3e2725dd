#include "src/game/efct/efct_noise.h"

#include "src/game/efct/efct_emitter.h"
#include "src/sys/s_main.h"
#include "zu/misc/zu_imath.h"
#include "zu/zu_types.h"

namespace {

constexpr int NOISE_SIZE = 128;

struct NoiseWork {
    u8 noise_index[NOISE_SIZE];
    float noise[NOISE_SIZE];
    float value[NOISE_SIZE];   // noise through noise_index, kept with them
};
NoiseWork noiseWork;

// The lattice value at integer k, wrapping with period 128.
inline float lattice(int k) { return noiseWork.value[k & (NOISE_SIZE - 1)]; }

// Truncation toward zero, saturating as the vector unit's.
inline int trunc_int(float x) {
    return (x > -2147483648.0f && x < 2147483648.0f) ? static_cast<int>(x) : EfctFloatToInt(x);
}

}  // namespace

void EfctNoiseInit(int) {
    for (int i = NOISE_SIZE - 1; i >= 0; i--) noiseWork.noise_index[i] = static_cast<u8>(i);
    // Copies, not swaps: some indices end up twice and others not at all.
    for (int i = 0; i < NOISE_SIZE; i++) {
        const int a = Rand(NOISE_SIZE);
        const int b = Rand(NOISE_SIZE);
        noiseWork.noise_index[a & (NOISE_SIZE - 1)] = noiseWork.noise_index[b & (NOISE_SIZE - 1)];
    }
    for (int i = 0; i < NOISE_SIZE; i++) noiseWork.noise[i] = 1.0f - RandF(2.0f);
    for (int i = 0; i < NOISE_SIZE; i++) noiseWork.value[i] = noiseWork.noise[noiseWork.noise_index[i] & (NOISE_SIZE - 1)];
}

namespace {

// The blend weight of EfctCosInter at each of the 4096 steps of a turn.
struct WeightTable {
    float w[4096];
    WeightTable() {
        for (int k = 0; k < 4096; k++) w[k] = (1.0f - static_cast<float>(zuCosTab(k)) / 16384.0f) * 0.5f;
    }
};
const WeightTable weights;

// The blend weight of EfctCosInter for t: one unit of t is a whole turn of
// the integer cosine.
inline float cos_weight(float t) {
    const int k = trunc_int(t * 4096.0f);
    return weights.w[static_cast<u_int>(k) & 0xFFFu];
}

inline float blend(float a, float b, float f) { return a * (1.0f - f) + b * f; }

}  // namespace

float EfctCosInter(float a, float b, float t) { return blend(a, b, cos_weight(t)); }

float EfctNoise(float a, float b) {
    const int ia = trunc_int(a);
    const float fa = a - static_cast<float>(ia);
    const int ib = trunc_int(b);
    const float fb = b - static_cast<float>(ib);
    // Wrapping sums: lattice indices only use their low 7 bits.
    const int ia1 = static_cast<int>(static_cast<unsigned>(ia) + 1u);
    const int ib1 = static_cast<int>(static_cast<unsigned>(ib) + 1u);
    // Both lattice pairs blend by the fraction of a: its weight is taken once.
    const float wa = cos_weight(fa);
    const float i1 = blend(lattice(ia), lattice(ia1), wa);
    const float i2 = blend(lattice(ib), lattice(ib1), wa);
    return blend(i1, i2, cos_weight(fb));
}

float EfctFBM(float x, float y, int octaves, float amplitude, float frequency, float h) {
    float ret = 0.0f;
    float f = frequency;
    float amp = amplitude;
    // octaves - 1 sums; counted from 1 so that a stored count of INT_MIN
    // does not overflow.
    for (int i = 1; i < octaves; i++) {
        ret += EfctNoise(x * f, y * f) * amp;
        f *= 2.0f;
        amp *= h;
    }
    return ret;
}

void EfctCulcTurbulence(zuFVec* ans, zuFVec* pos, float time, int octaves, float frequency, float amp) {
    if (!ans || !pos) return;
    ans->z = EfctFBM(pos->x, pos->y, octaves, amp, frequency, time);
    ans->y = EfctFBM(pos->x, pos->z, octaves, amp, frequency, time);
    ans->x = EfctFBM(pos->z, pos->y, octaves, amp, frequency, time);
}

void EfctCulcTurbulence_plane(zuFVec* ans, zuFVec* pos, float time, int octaves, float frequency, float amp) {
    if (!ans || !pos) return;
    ans->z = EfctFBM(pos->x, pos->y, octaves, amp, frequency, time);
    ans->y = 0.0f;
    ans->x = EfctFBM(pos->z, pos->y, octaves, amp, frequency, time);
}
