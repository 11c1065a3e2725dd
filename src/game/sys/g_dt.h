// Frame timing: vertical blanks per frame, clamped, and the frame time in
// seconds, with conversions between seconds and frames.
#pragma once
#include "zu/zu_types.h"

void gInitRefreshRate();
void gSetIPF(int n);
void gSetMaxIPF(int n);
void gSetDT(float t);
void gSetDF();
float gGetRefreshRate();
int gGetIPF();
int gGetMaxIPF();
float gGetRealDT();
float gGetDT();
int gGetDF();
float gGetFPS();
float gGetTR();
int gGetTtoF(float timer);
float gGetFtoT(int frame);
void gSetDTZero();
void gResetDTZero();
