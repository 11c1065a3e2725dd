// Controller vibration: patterns of timed parts for the controller's two
// motors, played on eight channels per port and blended into one request per
// motor each frame.
#pragma once
#include "zu/zu_types.h"

enum { G_PAD_ACT_PATTERN_SET = 0, G_PAD_ACT_PATTERN_FADE = 1 };

enum G_PAD_ACT_BLEND_MODE {
    G_PAD_ACT_BLEND_MAX = 0,
    G_PAD_ACT_BLEND_MIN = 1,
    G_PAD_ACT_BLEND_AVERAGE = 2,   // weighted by the channel number
    G_PAD_ACT_BLEND_ADD = 3,
};

enum { G_PAD_ACT_PORT_MAX = 2, G_PAD_ACT_CHANNEL_MAX = 8 };

typedef struct gPadActPatternParts_ {
    int mode;    // G_PAD_ACT_PATTERN_SET jumps to `to`, G_PAD_ACT_PATTERN_FADE fades to it
    int blend;   // G_PAD_ACT_BLEND_MODE
    float time;  // seconds
    float to;    // level 0 ... 1
} gPadActPatternParts;

// Parts of a side follow one another; the left side drives the level motor,
// the right side the on/off motor.
typedef struct gPadActPattern_ {
    int l_parts_num;
    int r_parts_num;
    gPadActPatternParts* p_l_parts;
    gPadActPatternParts* p_r_parts;
} gPadActPattern;

typedef void (*gPadActCallback)(void*);

void gPadActInit();
void gPadActUpdate();
int gPadActIsEnable(int port_);
int gPadActSetEnable(int port_, int is_enable_);
// Starting on a running channel replaces it (its callback is called first).
// The channel plays once; its callback is called once whenever it ends.
int gPadActSetPattern(int port_, gPadActPattern* p_pattern_, int channel_);
int gPadActSetPatternWithCallback(int port_, gPadActPattern* p_pattern_, int channel_, gPadActCallback p_callback_,
                                  void* p_data_);
// 1 plays once, n > 1 n times, 0 or less for ever.
int gPadActSetPlayCount(int port_, int channel_, int num_);
int gPadActGetActiveChannelNum(int port_);
int gPadActStopChannel(int port_, int channel_);
int gPadActClearAll();

// Patterns built on the engine heap and freed when they end.
int gPadActPresetTriangleWave(int port_, int channel_, int blend_, int is_enable_l_, int is_enable_r_,
                              float loop_time_, int loop_num_, float pow_);
int gPadActPresetRectangleWave(int port_, int channel_, int blend_, int is_enable_l_, int is_enable_r_,
                               float loop_time_, int loop_num_, float pow_);
int gPadActPresetSawToothWave(int port_, int channel_, int blend_, int is_enable_l_, int is_enable_r_,
                              float loop_time_, int loop_num_, float pow_, int is_reversed_);
