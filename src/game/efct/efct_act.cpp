#include "src/game/efct/efct_act.h"

#include <cmath>
#include <cstring>
#include <initializer_list>

#include "src/game/efct/efct_control.h"

namespace {

constexpr int PORT = 0;
constexpr int QUAKE_CHANNEL = 0;
constexpr int FADE_CHANNEL = 1;

constexpr int SET = G_PAD_ACT_PATTERN_SET;
constexpr int FADE = G_PAD_ACT_PATTERN_FADE;
constexpr int ADD = G_PAD_ACT_BLEND_ADD;
constexpr int MIN = G_PAD_ACT_BLEND_MIN;

float float_bits(u32 bits) {
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

// 3.0 effect units are the full level; 1/3 and the silence limit as the
// program rounds them.
constexpr float AMP_FULL = 3.0f;
const float AMP_TO_LEVEL = float_bits(0x3EAAAAAAu);
const float SILENCE = float_bits(0x36A7C5ACu);
// A timed quake is never weaker than this.
constexpr float LEVEL_MIN = 0.05f;
constexpr float FREQ_MAX = 30.0f;

constexpr int QUAKE_PARTS = 3;
constexpr int FADE_PARTS = 2;

// One period drops from the level to 0 over half of it and holds the level
// for the other half.
const gPadActPatternParts quakePatternSrc[QUAKE_PARTS] = {
    {SET, ADD, 0.0f, 1.0f}, {FADE, ADD, 0.5f, 0.0f}, {SET, ADD, 0.5f, 1.0f}};
const gPadActPatternParts fadePatternSrc[FADE_PARTS] = {{SET, MIN, 0.0f, 1.0f}, {FADE, MIN, 1.0f, 0.0f}};
const gPadActPatternParts fadePat1s[4] = {
    {SET, MIN, 0.0f, 0.0f}, {SET, MIN, 0.1f, 1.0f}, {SET, MIN, 0.4f, 0.3f}, {FADE, MIN, 1.0f, 0.0f}};
const gPadActPatternParts fadePat2s[3] = {{SET, MIN, 0.0f, 0.0f}, {SET, MIN, 0.1f, 0.8f}, {FADE, MIN, 1.0f, 0.8f}};
const gPadActPatternParts fadePat3s[2] = {{SET, MIN, 0.0f, 0.4f}, {SET, MIN, 1.0f, 0.0f}};
const gPadActPatternParts* const slgFadeSrc[EFCT_PAD_ACT_SLG_TYPE_NUMS] = {fadePat1s, fadePat2s, fadePat3s};
const float slgPadActFreq[EFCT_PAD_ACT_SLG_TYPE_NUMS] = {4.0f, 2.0f, 2.0f};
const int slgFadeOutFlg[EFCT_PAD_ACT_SLG_TYPE_NUMS] = {1, 0, 1};

// The vibration layer plays these in place, so they live here and each
// request rewrites them.
gPadActPatternParts lQuake[QUAKE_PARTS], rQuake[QUAKE_PARTS];
gPadActPattern quakePattern = {QUAKE_PARTS, QUAKE_PARTS, lQuake, rQuake};
gPadActPatternParts lFade[FADE_PARTS], rFade[FADE_PARTS];
gPadActPattern fadePattern = {FADE_PARTS, FADE_PARTS, lFade, rFade};
gPadActPatternParts fadePat1[4], fadePat2[3], fadePat3[2];
gPadActPattern slgFadePatterns[EFCT_PAD_ACT_SLG_TYPE_NUMS] = {
    {4, 4, fadePat1, fadePat1}, {3, 3, fadePat2, fadePat2}, {2, 2, fadePat3, fadePat3}};

EfctPadActWork actWork;

bool suppressed() { return EfctControlWorkCheckFlg(EFCT_CONTROL_NO_VIBRATION) != 0; }

float level_of(float amp) {
    const float a = std::fabs(amp);
    return a > AMP_FULL ? 1.0f : a * AMP_TO_LEVEL;
}

float quake_level(float level, float time) { return level > 0.0f && level < LEVEL_MIN && time != 0.0f ? LEVEL_MIN : level; }

bool builds_quake(float level, float time) { return level > 0.0f || time == 0.0f; }

void build_quake(float level, float freq) {
    const bool periodic = freq > 0.0f && freq < FREQ_MAX;
    for (gPadActPatternParts* side : {lQuake, rQuake})
        for (int i = 0; i < QUAKE_PARTS; i++) {
            side[i] = quakePatternSrc[i];
            if (periodic) {
                side[i].time = quakePatternSrc[i].time / freq;
                side[i].to = quakePatternSrc[i].to * level;
            } else {
                side[i].to = level;
            }
        }
}

void build_fade(float to, float time) {
    for (gPadActPatternParts* side : {lFade, rFade})
        for (int i = 0; i < FADE_PARTS; i++) {
            side[i] = fadePatternSrc[i];
            side[i].time = fadePatternSrc[i].time * time;
        }
    lFade[0].to = rFade[0].to = actWork.currentAmp;
    lFade[1].to = rFade[1].to = to;
}

void start_quake() {
    gPadActSetPattern(PORT, &quakePattern, QUAKE_CHANNEL);
    gPadActSetPlayCount(PORT, QUAKE_CHANNEL, -1);
}

// Channel 1: the envelope (time > 0), or nothing. The flag is cleared first:
// the end callback of an envelope being replaced or stopped then leaves the
// quake just started alone.
void start_envelope(gPadActPattern* envelope, float level, float time, bool stopAtEnd) {
    actWork.mainChanelOffFlg = 0;
    if (time <= 0.0f) {
        gPadActStopChannel(PORT, FADE_CHANNEL);
        return;
    }
    if (level <= SILENCE || stopAtEnd) {
        gPadActSetPatternWithCallback(PORT, envelope, FADE_CHANNEL, fadeOutEnd, &actWork);
        actWork.mainChanelOffFlg = 1;
    } else {
        gPadActSetPattern(PORT, envelope, FADE_CHANNEL);
    }
}

}  // namespace

void EfctPadActInit() { actWork = EfctPadActWork{}; }

void EfctPadActQuit() {
    actWork.mainChanelOffFlg = 0;
    gPadActStopChannel(PORT, FADE_CHANNEL);
    gPadActStopChannel(PORT, QUAKE_CHANNEL);
}

void fadeOutEnd(void* data) {
    const auto* w = static_cast<const EfctPadActWork*>(data);
    if (w && w->mainChanelOffFlg) gPadActStopChannel(PORT, QUAKE_CHANNEL);
}

void EfctPadActuatorSet(float amp, float freq, float time) {
    if (suppressed()) return;
    const float level = level_of(amp);
    if (builds_quake(level, time)) build_quake(quake_level(level, time), freq);
    start_quake();
    if (time > 0.0f) build_fade(level, time);
    start_envelope(&fadePattern, level, time, false);
    actWork.currentFreq = freq;
    actWork.currentAmp = level;
}

void EfctPadActuatorSetAmp(float amp, float time) {
    if (suppressed()) return;
    const float level = level_of(amp);
    if (builds_quake(level, time)) {
        const float q = quake_level(level, time);
        for (gPadActPatternParts* side : {lQuake, rQuake})
            for (int i = 0; i < QUAKE_PARTS; i++) side[i].to = quakePatternSrc[i].to * q;
    }
    if (level == 0.0f && time == 0.0f) gPadActStopChannel(PORT, QUAKE_CHANNEL);
    if (time > 0.0f) build_fade(level, time);
    start_envelope(&fadePattern, level, time, false);
    actWork.currentAmp = level;
}

void EfctPadActuatorSetKey(gPadActPattern* outFadePattern, gPadActPatternParts* l_fade, gPadActPatternParts* r_fade,
                           float amp, float time, float freq) {
    if (suppressed()) return;
    const float level = level_of(amp);
    if (builds_quake(level, time)) build_quake(quake_level(level, time), freq);
    start_quake();
    // Without an envelope of its own the quake runs without one.
    gPadActPattern* envelope = outFadePattern && l_fade && r_fade ? outFadePattern : nullptr;
    if (time > 0.0f && envelope) {
        l_fade[0].to = r_fade[0].to = actWork.currentAmp;
        for (int i = 0; i < outFadePattern->l_parts_num; i++) l_fade[i].time *= time;
        for (int i = 0; i < outFadePattern->r_parts_num; i++) r_fade[i].time *= time;
    }
    start_envelope(envelope, level, envelope ? time : 0.0f, false);
    actWork.currentFreq = freq;
    actWork.currentAmp = level;
}

void EfctPadActuaterSetSlgType(int type, float amp, float time) {
    // The type comes from an effect script.
    if (suppressed() || type < 0 || type >= EFCT_PAD_ACT_SLG_TYPE_NUMS) return;
    const float level = level_of(amp);
    const float freq = slgPadActFreq[type];
    if (builds_quake(level, time)) build_quake(quake_level(level, time), freq);
    start_quake();
    gPadActPattern* envelope = &slgFadePatterns[type];
    if (time > 0.0f) {
        const gPadActPatternParts* src = slgFadeSrc[type];
        for (int i = 0; i < envelope->l_parts_num; i++) {
            envelope->p_l_parts[i] = src[i];
            envelope->p_l_parts[i].to = src[i].to * level;
            envelope->p_l_parts[i].time = src[i].time * time;
        }
    }
    start_envelope(envelope, level, time, slgFadeOutFlg[type] != 0);
    actWork.currentFreq = freq;
    actWork.currentAmp = level;
}
