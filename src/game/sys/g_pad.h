// Game pad layer: what the game asks of the controllers. Only pad 0 answers;
// buttons can also be asked by game function through a key configuration.
// A mix mode decides whether button queries see the left stick as direction
// buttons (bit 0) and whether stick queries fall back to the direction pad
// (bit 1).
#pragma once
#include "zu/zu_types.h"

enum { G_PAD_KEY_CONFIG_MAX = 17 };

void gPadInit();
void gPadCheck();
void gPadDirMixMode(int pad_no, int mode);
void gPadRepeatDelay(int delay_1st, int delay_2nd);

u16 gPadPush(int pad_no);
u16 gPadPress(int pad_no);
u16 gPadRelease(int pad_no);
u16 gPadRepeat(int pad_no);
u16 gPadPurePush(int pad_no);
u16 gPadPurePress(int pad_no);
u16 gPadPureRepeat(int pad_no);
// The longest time, in vertical blanks, that any button of `button` has been held.
float gPadPower(int pad_no, u16 button);

float gPadLStickX(int pad_no);
float gPadLStickY(int pad_no);
float gPadLStickPower(int pad_no);
float gPadLStickDir(int pad_no);
float gPadRStickX(int pad_no);
float gPadRStickY(int pad_no);
float gPadRStickPower(int pad_no);
float gPadRStickDir(int pad_no);
int gPadIsAnalog(int pad_no);

void gPadInitKeyConfig();
u16 gPadGetKeyConfig(int func_no);
void gPadSetKeyConfig(int func_no, u16 button);
int gPadPushF(int pad_no, int func_no);
int gPadPressF(int pad_no, int func_no);
int gPadReleaseF(int pad_no, int func_no);
int gPadRepeatF(int pad_no, int func_no);
float gPadPowerF(int pad_no, int func_no);

void gPadSetDebugPad(int dpad);
int gPadGetDebugPad();
