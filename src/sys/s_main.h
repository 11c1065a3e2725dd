// The program's entry and its endless life cycle: Init, MainLoop and Tini
// over and over, so that a soft reset restarts the system in place. Also the
// command-line store, the shared random generator and two bit utilities.
#pragma once
#include "zu/zu_types.h"

constexpr int ARGUMENT_MAX = 32;
constexpr int IOP_CONF_N = 11;
// Below the task thread's, so that transfer ends are handled while the main
// thread works.
constexpr int MAIN_THREAD_PRIORITY = 41;

namespace sys {
// The system's main; never returns. Named apart from the host's main.
[[noreturn]] void main(int argc, char** argv);
}  // namespace sys

void Init();
void MainLoop();
// One frame of the loop in its two halves, around the reset check: the
// random stream, frame time, sound and pads; then the tasks, draw, game step
// and the buffer swap.
void MainFrameInput();
void MainFrameRun();
void Tini();
int CheckReset();

int GetArgumentNum();
char* GetArgument(int n);
char* GetIPAddress();
int get_host_ip_address(char* buffer, const char* argument);
void StoreArguments(int argc, char** argv);

void InitRand(u32 seed);
int Rand(int max);
float RandF(float max);

int Exponent(u_int x);
// Hands the graphics library the system functions it uses (zuGraphicInit
// needs them); the boot cycle does it in Init, tests once at start.
void SysGraphicConnect();
u_int Power(u_int x);

void StackCheckerInit();
int StackCheckerGetUsedSize();

// Calls, in list order, every word of [list, end) that lies in the code range
// [text_begin, text_end) as a function without arguments; returns how many.
int CallGlobalCDtors(const uintptr_t* list, const uintptr_t* end, uintptr_t text_begin, uintptr_t text_end);

void FullAllocAndFree();
extern char* iopconf[IOP_CONF_N];
