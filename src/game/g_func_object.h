// Event-script interpreter: ten function objects, each running one script.
// A script is a byte stream of commands: a 16-bit command word (bits 0-9 the
// index of a script function, bits 10-15 an extra datum) followed by the
// function's operands. A function returns G_WAIT (try the same command again
// at the next event step), G_NEXT (go on at once), G_FAIL (the script ends)
// or G_QUIT.
//
// Every script runs inside an area: the archive entry (or built-in array) it
// came from. Operands, jumps and fetches outside that area are refused: the
// script ends and the refusal is printed once.
#pragma once
#include "zu/zu_types.h"

enum {
    G_WAIT = 0,
    G_NEXT = 1,
    G_FAIL = 2,
    G_QUIT = 3,
};

constexpr int GFUNC_OBJECT_N = 10;

struct GFuncObject;
typedef int (*GFuncObjectFunc)(GFuncObject* obj);

struct GFuncObject {
    GFuncObjectFunc func;   // current step function; null: the object is free
    u8 status;
    u32 flag;
    u16 step;               // sub-step of the current command
    u16 timer;              // event steps spent on the current command
    u8 is_done;             // run in the current pass
    u8 x_data;              // upper 6 bits of the current command word
    const u8* code;         // command word of the current command
    const u8* data;         // operand read cursor
    const u8* top_addr;     // base of relative addresses
    const u8* area_end;     // end of the area the script may read
    u8 fault;               // a read or jump left the area during this command
};

struct GFuncObjectWork {
    GFuncObject obj[GFUNC_OBJECT_N];
};

void gFuncObjectInit();
void gFuncObjectQuit();
void gFuncObjectInitWork(int who);
GFuncObject* gFuncObjectGetPointer(int who);
// The number of the object (0 to 9), -1 for anything else.
int gFuncObjectGetNumber(const GFuncObject* obj);
void gFuncObjectSetFunc(GFuncObject* obj, GFuncObjectFunc func);
// Starts `script` in obj (null: object 0); the script may read up to
// `area_end`. A null script leaves the object busy and idle.
void gFuncObjectSetScript(GFuncObject* obj, const u8* script, const u8* area_end);
int gFuncObjectExecScript(GFuncObject* obj);
void gFuncObjectDie(GFuncObject* obj);
int gFuncObjectIsBusy(const GFuncObject* obj);
void gFuncObjectSetStep(GFuncObject* obj, int value);
void gFuncObjectClearStep(GFuncObject* obj);
void gFuncObjectExecPre(GFuncObject* obj);
// Runs commands until one waits; `budget`, when given, is shared by every
// pass of the same step and counted down by each command run.
int gFuncObjectExec(GFuncObject* obj, int* budget = nullptr);

// Whether a refusal at this place (a command, a list entry) is new among the
// last few reported: a script started again by every walk of its list is
// reported once.
bool gFuncObjectFirstReport(const void* place);

// Operand readers: each reads at `data` and moves past what it read. A read
// beyond the script's area reads 0 and ends the script after the command.
const u8* gFuncObjectGetDataSub(GFuncObject* obj, int size);
u32 gFuncObjectGetUData(GFuncObject* obj, int size);
float gFuncObjectGetFData(GFuncObject* obj);
// An address operand: an offset from top_addr, or (with a bit of 0x0FF00000
// set) an absolute address; either must lie inside the script's area, else
// null and the script ends.
const u8* gFuncObjectGetAData(GFuncObject* obj);
