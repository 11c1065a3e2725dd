/*
 * Keeps a table of channels for each port, where a channel points at a caller's pattern and has
 * its own clock. gPadActUpdate is meant to run once a frame: it evaluates both sides of each
 * running pattern, mixes the results in channel order, moves the clocks on and sends two levels to
 * the pad. A channel that ends by time, by a stop or by replacement goes through end_channel, so
 * its callback is the place to release the pattern. gPadActInit comes first, because it clears the
 * table and enables the ports.
 */
#include "src/game/sys/g_pad_act.h"

#include <algorithm>
#include <cstring>

#include "src/game/g_event.h"
#include "src/game/sys/g_dt.h"
#include "src/sys/s_main.h"
#include "src/sys/s_pad.h"
#include "zu/sys/zu_memory.h"

namespace {

// The pattern is borrowed: it and its parts are read on each update, so they must stay in memory
// until the channel ends. total_time is worked out once at the start, so changing part times
// during play does not change the length.
struct PatternData_ {
    int is_active;
    int play_count;   // 1 once, n > 1 n times, 0 or less for ever
    float timer;      // seconds into the current play
    float total_time;
    gPadActPattern* p_ptn;
    gPadActCallback p_callback;
    void* p_callback_data;
};

struct GPadActDataType_ {
    int is_enable;
    PatternData_ ptn[G_PAD_ACT_CHANNEL_MAX];
};

GPadActDataType_ ActData_[G_PAD_ACT_PORT_MAX];

constexpr int LEVEL_MAX = 255;
constexpr int PRESET_PARTS = 4;

// Gives null for a port or channel out of range, which the public functions turn into a result of
// 0.
PatternData_* channel(int port, int ch) {
    if (port < 0 || port >= G_PAD_ACT_PORT_MAX || ch < 0 || ch >= G_PAD_ACT_CHANNEL_MAX) return nullptr;
    return &ActData_[port].ptn[ch];
}

// A null list or a negative count reads as no parts, so the loops over a side need no checks of
// their own.
int parts_count(int n, const gPadActPatternParts* parts) { return parts && n > 0 ? n : 0; }

float side_time(int n, const gPadActPatternParts* parts) {
    float sum = 0.0f;
    for (int i = 0; i < parts_count(n, parts); i++) sum += parts[i].time;
    return sum;
}

// The longer side sets the length of a play. With sides of 0.5 s and 1.0 s a play lasts 1.0 s, and
// the shorter side adds nothing to the mix in its second half.
float pattern_time(const gPadActPattern* p) {
    return std::max(side_time(p->l_parts_num, p->p_l_parts), side_time(p->r_parts_num, p->p_r_parts));
}

// The value of a side at `timer`, with the blend of the part it falls in;
// false once the side has run out of parts.
bool side_value(int n, const gPadActPatternParts* parts, float timer, float& value, int& blend) {
    float begin = 0.0f;
    for (int i = 0; i < parts_count(n, parts); i++) {
        const gPadActPatternParts& part = parts[i];
        float end = begin + part.time;
        // The strict comparison skips parts of zero length, which also keeps the division below
        // away from zero. A skipped part still counts as the starting level of a fade that follows
        // it.
        if (end > timer) {
            if (part.mode == G_PAD_ACT_PATTERN_FADE) {
                // A fade starts from the previous part's target, or from 0 for the first part.
                // With fades to 1 and then to 0 of 0.5 s each, timer 0.75 falls in the second: t
                // is 0.5 and the value 0.5.
                float from = i > 0 ? parts[i - 1].to : 0.0f;
                float t = std::clamp((timer - begin) / part.time, 0.0f, 1.0f);
                value = from + (part.to - from) * t;
            } else {
                value = part.to;
            }
            blend = part.blend;
            return true;
        }
        begin = end;
    }
    return false;
}

int level_of(float value) {
    float v = value * static_cast<float>(LEVEL_MAX);
    // Written as a negated test so that NaN also gives 0. A value of 0.5 becomes 127.5 and is cut
    // to 127.
    if (!(v > 0.0f)) return 0;
    return v < static_cast<float>(LEVEL_MAX) ? static_cast<int>(v) : LEVEL_MAX;
}

// Ends a running channel; its callback runs once it is free again.
void end_channel(PatternData_& c) {
    // The flag is cleared before the call, so the callback already sees the channel as stopped.
    c.is_active = 0;
    if (c.p_callback) c.p_callback(c.p_callback_data);
}

void update_port(int port) {
    GPadActDataType_& a = ActData_[port];
    const float dt = gGetDT();
    int l = 0;
    float r = 0.0f;
    int count = 0;
    // Channels mix in ascending order onto a level that starts at 0, so the result depends on
    // channel numbers. With level 100 so far, an averaged 200 on channel 2 gives (100 * 2 + 200) /
    // 3 = 133.
    for (int k = 0; k < G_PAD_ACT_CHANNEL_MAX; k++) {
        PatternData_& c = a.ptn[k];
        if (!c.is_active) continue;
        count++;
        const gPadActPattern* p = c.p_ptn;
        float value;
        int blend;
        if (side_value(p->l_parts_num, p->p_l_parts, c.timer, value, blend)) {
            int v = level_of(value);
            switch (blend) {
                case G_PAD_ACT_BLEND_MAX:
                    l = std::max(l, v);
                    break;
                case G_PAD_ACT_BLEND_MIN:
                    l = std::min(l, v);
                    break;
                case G_PAD_ACT_BLEND_AVERAGE:
                    l = (l * k + v) / (k + 1);
                    break;
                case G_PAD_ACT_BLEND_ADD:
                    l = l + v;
                    break;
            }
            // Clamping after each channel means later ones work from a level in range: adding 100
            // to 200 leaves 255, not 300.
            l = std::clamp(l, 0, LEVEL_MAX);
        }
        if (side_value(p->r_parts_num, p->p_r_parts, c.timer, value, blend)) {
            switch (blend) {
                case G_PAD_ACT_BLEND_MAX:
                    r = std::max(r, value);
                    break;
                case G_PAD_ACT_BLEND_MIN:
                    r = std::min(r, value);
                    break;
                case G_PAD_ACT_BLEND_AVERAGE:
                    r = (r * static_cast<float>(k) + value) / static_cast<float>(k + 1);
                    break;
                case G_PAD_ACT_BLEND_ADD:
                    r = r + value;
                    break;
            }
            r = r >= 0.0f ? std::min(r, 1.0f) : 0.0f;
        }
        c.timer += dt;
        // The time beyond the end carries over into the next play, so loops do not drift: with a
        // total of 1.0 s, a timer of 1.02 restarts at 0.02.
        if (c.timer > c.total_time) {
            if (c.play_count == 1) {
                end_channel(c);
            } else {
                // A count of 3 goes to 2, then 1, and the third end stops the channel. Zero and
                // negative counts are left alone and so loop on.
                if (c.play_count > 0) c.play_count--;
                c.timer -= c.total_time;
            }
        }
    }
    // Clocks and callbacks have already run by here, so a disabled port plays its patterns through
    // silently. With no running channel no request is made.
    if (a.is_enable && count > 0) {
        zuPadSetActuater(port, 0, l, 1);
        // The on/off motor runs for a share of the frames given by its level.
        zuPadSetActuater(port, 1, RandF(1.0f) < r ? 1 : 0, 1);
    }
}

// The parts of both sides share one block that starts at p_l_parts, so a single free covers them.
void preset_free(void* data) {
    gPadActPattern* pattern = static_cast<gPadActPattern*>(data);
    zuFree(pattern->p_l_parts);
    zuFree(pattern);
}

// Starts a two-part pattern on the enabled sides; `shape` gives the parts.
int preset(int port_, int channel_, int blend_, int is_enable_l_, int is_enable_r_, int loop_num_,
           const gPadActPatternParts (&shape)[2]) {
    gPadActPattern* pattern = static_cast<gPadActPattern*>(zuMalloc(sizeof(gPadActPattern)));
    gPadActPatternParts* parts =
        static_cast<gPadActPatternParts*>(zuMalloc(PRESET_PARTS * static_cast<int>(sizeof(gPadActPatternParts))));
    // Either allocation may have failed alone, so each block is released only if it exists. A
    // preset with both sides off is refused as well.
    if (!pattern || !parts || (!is_enable_l_ && !is_enable_r_)) {
        if (parts) zuFree(parts);
        if (pattern) zuFree(pattern);
        return 0;
    }
    for (int side = 0; side < 2; side++)
        for (int j = 0; j < 2; j++) {
            parts[side * 2 + j] = shape[j];
            parts[side * 2 + j].blend = blend_;
        }
    // A disabled side gets a count of 0 but keeps its pointer, since preset_free relies on
    // p_l_parts even when the left side is off.
    pattern->l_parts_num = is_enable_l_ ? 2 : 0;
    pattern->r_parts_num = is_enable_r_ ? 2 : 0;
    pattern->p_l_parts = parts;
    pattern->p_r_parts = parts + 2;
    // On success the channel's callback owns the pattern. A refused start never calls it, so the
    // pattern is freed here.
    if (!gPadActSetPatternWithCallback(port_, pattern, channel_, preset_free, pattern)) {
        preset_free(pattern);
        return 0;
    }
    // Starting a pattern sets one play, so the loop count can only be applied afterwards.
    return gPadActSetPlayCount(port_, channel_, loop_num_);
}

}  // namespace

// Wipes the channels without calling their callbacks; gPadActClearAll is the call that ends
// running patterns properly.
void gPadActInit() {
    std::memset(ActData_, 0, sizeof ActData_);
    for (int port = 0; port < G_PAD_ACT_PORT_MAX; port++) gPadActSetEnable(port, 1);
}

void gPadActUpdate() {
    // While events are paused nothing advances and nothing is requested, so
    // the motors stop after one frame.
    if (gEventIsPause()) return;
    for (int port = 0; port < G_PAD_ACT_PORT_MAX; port++) update_port(port);
}

int gPadActIsEnable(int port_) {
    return port_ >= 0 && port_ < G_PAD_ACT_PORT_MAX ? ActData_[port_].is_enable : 0;
}

// Only values above 0 enable the port. The result is the new state, so 0 means either disabled or
// a bad port number.
int gPadActSetEnable(int port_, int is_enable_) {
    if (port_ < 0 || port_ >= G_PAD_ACT_PORT_MAX) return 0;
    ActData_[port_].is_enable = is_enable_ > 0;
    if (ActData_[port_].is_enable) zuPadEnableActuater(port_);
    else zuPadDisableActuater(port_);
    return ActData_[port_].is_enable;
}

int gPadActSetPattern(int port_, gPadActPattern* p_pattern_, int channel_) {
    return gPadActSetPatternWithCallback(port_, p_pattern_, channel_, nullptr, nullptr);
}

int gPadActSetPatternWithCallback(int port_, gPadActPattern* p_pattern_, int channel_, gPadActCallback p_callback_,
                                  void* p_data_) {
    PatternData_* c = channel(port_, channel_);
    if (!c || !p_pattern_) return 0;
    // The old pattern ends before its entry is overwritten, as its callback and data would be lost
    // otherwise.
    if (c->is_active) end_channel(*c);
    *c = PatternData_{1, 1, 0.0f, pattern_time(p_pattern_), p_pattern_, p_callback_, p_data_};
    return 1;
}

// Works only on a running channel, so it has to follow the start of the pattern.
int gPadActSetPlayCount(int port_, int channel_, int num_) {
    PatternData_* c = channel(port_, channel_);
    if (!c || !c->is_active) return 0;
    c->play_count = num_;
    return 1;
}

int gPadActGetActiveChannelNum(int port_) {
    if (port_ < 0 || port_ >= G_PAD_ACT_PORT_MAX) return 0;
    int n = 0;
    for (const PatternData_& c : ActData_[port_].ptn) n += c.is_active ? 1 : 0;
    return n;
}

int gPadActStopChannel(int port_, int channel_) {
    PatternData_* c = channel(port_, channel_);
    if (!c || !c->is_active) return 0;
    end_channel(*c);
    return 1;
}

int gPadActClearAll() {
    for (GPadActDataType_& a : ActData_)
        for (PatternData_& c : a.ptn)
            if (c.is_active) end_channel(c);
    return 1;
}

int gPadActPresetTriangleWave(int port_, int channel_, int blend_, int is_enable_l_, int is_enable_r_,
                              float loop_time_, int loop_num_, float pow_) {
    // With loop_time_ 1.0 and pow_ 0.8 the level is 0.4 at 0.25 s, 0.8 at 0.5 s and 0.4 again at
    // 0.75 s. The blend of 0 is a filler that preset overwrites.
    const gPadActPatternParts shape[2] = {{G_PAD_ACT_PATTERN_FADE, 0, loop_time_ / 2, pow_},
                                          {G_PAD_ACT_PATTERN_FADE, 0, loop_time_ / 2, 0.0f}};
    return preset(port_, channel_, blend_, is_enable_l_, is_enable_r_, loop_num_, shape);
}

int gPadActPresetRectangleWave(int port_, int channel_, int blend_, int is_enable_l_, int is_enable_r_,
                               float loop_time_, int loop_num_, float pow_) {
    const gPadActPatternParts shape[2] = {{G_PAD_ACT_PATTERN_SET, 0, loop_time_ / 2, pow_},
                                          {G_PAD_ACT_PATTERN_SET, 0, loop_time_ / 2, 0.0f}};
    return preset(port_, channel_, blend_, is_enable_l_, is_enable_r_, loop_num_, shape);
}

int gPadActPresetSawToothWave(int port_, int channel_, int blend_, int is_enable_l_, int is_enable_r_,
                              float loop_time_, int loop_num_, float pow_, int is_reversed_) {
    const gPadActPatternParts rising[2] = {{G_PAD_ACT_PATTERN_FADE, 0, loop_time_, pow_},
                                           {G_PAD_ACT_PATTERN_SET, 0, 0.0f, 0.0f}};
    // The first part takes no time and is not played itself; it gives the fade its starting level
    // of pow_.
    const gPadActPatternParts falling[2] = {{G_PAD_ACT_PATTERN_SET, 0, 0.0f, pow_},
                                            {G_PAD_ACT_PATTERN_FADE, 0, loop_time_, 0.0f}};
    return preset(port_, channel_, blend_, is_enable_l_, is_enable_r_, loop_num_, is_reversed_ ? falling : rising);
}
