/*
 * Steps event scripts held in a fixed pool of function objects. gFuncObjectExec calls an object's
 * func repeatedly, normally gFuncObjectExecScript, which reads one command word and dispatches it
 * through gEventFuncCall; the called function takes its operands from the readers at the end.
 * Those readers return no error: they set fault, which turns the whole command into G_FAIL. The
 * code pointer moves up to data only once a command has finished, so a waiting command is read
 * again from its first byte.
 */
#include "src/game/g_func_object.h"

#include <cstring>

#include "platform/ee/ee_printf.h"
#include "src/game/g_event_func.h"

namespace {

GFuncObjectWork gfunc_object_work;
// The places refused last: a script that is started again by every walk of
// its list is reported once, not at every step.
constexpr int REPORTED_N = 8;
const void* reported[REPORTED_N];
int reported_next;

}  // namespace

bool gFuncObjectFirstReport(const void* place) {
    for (const void* r : reported)
        if (r == place) return false;
    reported[reported_next] = place;
    // Ring index: after slot 7 comes (7 + 1) % 8 = 0, so a ninth distinct place overwrites the
    // oldest.
    reported_next = (reported_next + 1) % REPORTED_N;
    return true;
}

namespace {

constexpr u32 ADDR_ABSOLUTE_MASK = 0x0FF00000u;
// Commands one pass may run: a script that jumps back without ever waiting
// would otherwise hold the frame for ever. Such a pass ends as if it waited.
constexpr int COMMANDS_PER_PASS = 4096;

// Ends the running command as failed; the reason is printed once per command.
void Refuse(GFuncObject* obj, const char* what, u32 value) {
    // Testing fault first keeps a second bad operand of the same command from printing again or
    // using up a slot.
    if (!obj->fault && gFuncObjectFirstReport(obj->code))
        scePrintf("event script %d: %s 0x%x outside its data (command at +%ld)\n", gFuncObjectGetNumber(obj), what,
                  value, obj->code && obj->top_addr ? static_cast<long>(obj->code - obj->top_addr) : -1L);
    obj->fault = 1;
}

// Whether `size` bytes at p lie inside the running script's area.
bool Inside(const GFuncObject* obj, const u8* p, u32 size) {
    // The order check comes before the subtraction, since a negative difference cast to size_t
    // would pass as huge. p equal to area_end passes only for size 0.
    return obj->top_addr && p && p >= obj->top_addr && p <= obj->area_end &&
           static_cast<size_t>(obj->area_end - p) >= size;
}

}  // namespace

void gFuncObjectInit() {
    std::memset(&gfunc_object_work, 0, sizeof gfunc_object_work);
    std::memset(reported, 0, sizeof reported);
    reported_next = 0;
}
void gFuncObjectQuit() { std::memset(&gfunc_object_work, 0, sizeof gfunc_object_work); }

void gFuncObjectInitWork(int who) {
    if (GFuncObject* obj = gFuncObjectGetPointer(who)) std::memset(obj, 0, sizeof *obj);
}

GFuncObject* gFuncObjectGetPointer(int who) {
    // The unsigned cast lets one comparison reject negative numbers too: -1 becomes 0xFFFFFFFF.
    return static_cast<u_int>(who) < GFUNC_OBJECT_N ? &gfunc_object_work.obj[who] : nullptr;
}

int gFuncObjectGetNumber(const GFuncObject* obj) {
    for (int i = 0; i < GFUNC_OBJECT_N; i++)
        if (obj == &gfunc_object_work.obj[i]) return i;
    return -1;
}

void gFuncObjectSetFunc(GFuncObject* obj, GFuncObjectFunc func) {
    obj->func = func;
    obj->is_done = 0;
    obj->step = 0;
    obj->timer = 0;
}

void gFuncObjectSetScript(GFuncObject* obj, const u8* script, const u8* area_end) {
    if (!obj) obj = &gfunc_object_work.obj[0];
    obj->top_addr = obj->code = obj->data = script;
    obj->area_end = script ? area_end : nullptr;
    obj->fault = 0;
    // func is set even for a null script, so the object counts as busy while gFuncObjectExecScript
    // just returns G_WAIT.
    gFuncObjectSetFunc(obj, gFuncObjectExecScript);
}

int gFuncObjectExecScript(GFuncObject* obj) {
    if (!obj->code) return G_WAIT;
    obj->fault = 0;
    obj->data = obj->code;
    // Checked before the read because a refused read yields 0, which would be dispatched as
    // function 0.
    if (!Inside(obj, obj->code, 2)) {
        Refuse(obj, "command", static_cast<u32>(obj->code - obj->top_addr));
        return G_FAIL;
    }
    const u32 word = gFuncObjectGetUData(obj, 2);
    // Word 0x0C05 splits into x_data 3 and function index 5.
    obj->x_data = static_cast<u8>(word >> 10);
    const int r = gEventFuncCall(word & 0x3FF, obj);
    // Overrides whatever the function returned, even G_WAIT, because it may have worked with zeros
    // from refused reads.
    if (obj->fault) return G_FAIL;
    if (r == G_WAIT) return G_WAIT;
    // A function that cleared its own object leaves nothing to continue.
    if (obj->func) {
        // Commits the command: wherever the cursor stands now is the next command word.
        obj->code = obj->data;
        obj->step = 0;
        obj->timer = 0;
    }
    return r;
}

void gFuncObjectDie(GFuncObject* obj) {
    if (obj) std::memset(obj, 0, sizeof *obj);
}

int gFuncObjectIsBusy(const GFuncObject* obj) { return obj && obj->func ? 1 : 0; }

void gFuncObjectSetStep(GFuncObject* obj, int value) {
    obj->step = static_cast<u16>(value);
    obj->timer = 0;
}

void gFuncObjectClearStep(GFuncObject* obj) { gFuncObjectSetStep(obj, 0); }

void gFuncObjectExecPre(GFuncObject* obj) {
    obj->is_done = 0;
    if (obj->func) obj->timer++;
}

int gFuncObjectExec(GFuncObject* obj, int* budget) {
    if (!obj->func) return 0;
    int local = COMMANDS_PER_PASS;
    int& left = budget ? *budget : local;
    for (int n = 1;; n++) {
        // Counted before the call, so one command still runs when a shared budget is already used
        // up.
        left--;
        const int r = obj->func(obj);
        if (r == G_FAIL) {
            gFuncObjectDie(obj);
            // Set after gFuncObjectDie, which clears the whole object including this flag.
            obj->is_done = 1;
            return 0;
        }
        if (r == G_QUIT) {
            gFuncObjectDie(obj);
            return 1;
        }
        // A function may clear its own object and still return G_NEXT; func is then null and must
        // not be called.
        if (r == G_NEXT && obj->func) {
            if (left > 0) continue;
            if (gFuncObjectFirstReport(obj->code))
                scePrintf("event script %d: %d commands without a wait, pass ended\n", gFuncObjectGetNumber(obj), n);
        }
        obj->is_done = 1;
        return 0;
    }
}

const u8* gFuncObjectGetDataSub(GFuncObject* obj, int size) {
    obj->data += size;
    return obj->data;
}

u32 gFuncObjectGetUData(GFuncObject* obj, int size) {
    if (size < 1 || size > 4 || !Inside(obj, obj->data, static_cast<u32>(size))) {
        Refuse(obj, "operand", obj->data && obj->top_addr ? static_cast<u32>(obj->data - obj->top_addr) : 0);
        // The cursor moves on even after a refusal, so later operands keep their relative
        // positions.
        if (size > 0 && size <= 4) obj->data += size;
        return 0;
    }
    u32 v = 0;
    // Low byte first and bytewise, so operands need no alignment: 34 12 gives 0x1234.
    for (int i = 0; i < size; i++) v |= static_cast<u32>(obj->data[i]) << (8 * i);
    gFuncObjectGetDataSub(obj, size);
    return v;
}

float gFuncObjectGetFData(GFuncObject* obj) {
    const u32 bits = gFuncObjectGetUData(obj, 4);
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

const u8* gFuncObjectGetAData(GFuncObject* obj) {
    const u32 v = gFuncObjectGetUData(obj, 4);
    // Without this, the 0 from a refused read would pass as offset 0, the start of the script.
    if (obj->fault) return nullptr;
    const u8* p = nullptr;
    if ((v & ADDR_ABSOLUTE_MASK) == 0) {
        // The end itself is accepted: in an area of 0x40 bytes, offset 0x40 gives area_end and
        // 0x41 is refused. Reading at the end is still refused by Inside.
        if (v <= static_cast<size_t>(obj->area_end - obj->top_addr)) p = obj->top_addr + v;
    } else if (EeAddrValid(obj->top_addr)) {
        // Absolute addresses are accepted only where they name a byte of the
        // script's own area.
        const u32 lo = EeAddr(obj->top_addr);
        const u32 hi = lo + static_cast<u32>(obj->area_end - obj->top_addr);
        const u32 phys = v & EE_PHYS_MASK;
        if (phys >= lo && phys <= hi && (v & ~EE_PHYS_MASK) == 0) p = obj->top_addr + (phys - lo);
    }
    if (!p) Refuse(obj, "address", v);
    return p;
}
