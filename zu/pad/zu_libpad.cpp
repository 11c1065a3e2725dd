/*
 * Moves each pad record one frame forward per zuPadRead through open, read and close, and hands
 * callers the results. Pad_Read picks the main step; while a port is open, step_read follows the
 * platform's state, and pad_stab_sub walks a second machine that queries the controller, switches
 * its mode, aligns its actuators and sets its pressure mode before it reads reports. Setters store
 * values and, where the controller must be told, raise request bits in ctrl that the frame code
 * acts on later. One static environment holds the records and the semaphore, so zuPadInit comes
 * first: until then n_pad is 0 and lookups give null.
 */
#include "zu/pad/zu_libpad.h"

#include <algorithm>
#include <cstring>

#include "platform/gs/gs_sync.h"
#include "platform/pad/libpad.h"
#include "zu/sys/zu_system.h"

namespace {

constexpr u8 ID_PRESSURE = 0x79;
constexpr int TYPE_DIGITAL = 4;
constexpr u_int ENABLE_ID_DEFAULT = 0x90;   // types 4 and 7
constexpr int LOCK_INSIST = 3;
constexpr int MODE_SWITCH_TRIES = 6;
constexpr u8 NOT_ALIGNED = 255;
constexpr int ALIGN_BYTES = 6;
// First total that no longer fits: offset + size may reach 6, the length of the alignment table,
// but not 7.
constexpr int ALIGN_LIMIT = 7;
constexpr int SLOT_MAX = 8;   // two ports of up to four slots
constexpr int RECEIVE_SIZE = 32;
constexpr int ACT_KIND_COUNT = 3;
// Any of these bits still set on a read frame sends the pad back to step 0.
constexpr u_int REQUESTS = ZU_PAD_MODE_REQUEST | ZU_PAD_ALIGN_REQUEST | ZU_PAD_PRESS_REQUEST;

struct zuPadEnv {
    zuPadWork* pad_work;
    int n_pad;
    int exclusive_sema_id;
    // Set when pad_init allocated the records, so that zuPadQuit frees those and leaves a caller's
    // own array alone.
    u_int work_allocated : 1;
};

zuPadEnv environment;

// The (function, sub-function) pair each actuator kind selects.
const u8 actuater_kind_table[ACT_KIND_COUNT][2] = {{0, 0}, {1, 2}, {1, 1}};
const u8 zero_press[ZU_PAD_PRESS_MAX] = {};

void lock() { zuWaitSema(environment.exclusive_sema_id); }
void unlock() { zuSignalSema(environment.exclusive_sema_id); }

// Runs `f` on the record of `number` under the lock; `none` for an unknown pad.
template <class T, class F>
T locked(int number, T none, F f) {
    // The number is checked before the semaphore is touched, so a call made while no pads exist
    // returns `none` without waiting.
    zuPadWork* p = zuPadAddress(number);
    if (!p) return none;
    lock();
    // `f` runs with the semaphore held, so it must not call a function that takes it again, such
    // as zuPadSetAlign.
    T v = f(p);
    unlock();
    return v;
}

template <class F>
void locked_set(int number, F f) {
    zuPadWork* p = zuPadAddress(number);
    if (!p) return;
    lock();
    f(p);
    unlock();
}

void clear_outputs(zuPadWork* p) {
    p->joy = p->trg = p->rpd = 0;
    p->ca.i = p->ch.i = 0;
    std::memcpy(p->press, zero_press, sizeof p->press);
}

void clear_alignment(zuPadWork* p) {
    for (zuPadActAlign& a : p->act_align) a = {NOT_ALIGNED, 0};
}

// Level 2: a state change; level 1: the controller is gone or in error.
void pad_reset(zuPadWork* p, int level) {
    clear_outputs(p);
    p->id = 0;
    p->error = 0;
    p->step = 0;
    // The kinds stay, so the caller's choice of actuators is still there for the next alignment;
    // only running levels end.
    for (zuPadAct& a : p->act) a.timer = a.level = 0;
    p->ctrl |= ZU_PAD_PRESS_REQUEST;
    // Another controller may appear next, so what was learned of this one is dropped. With
    // receive_id at 0, the next report of a nonzero type counts as a change and starts the
    // actuator queries again.
    if (level == 1) {
        clear_alignment(p);
        for (zuPadCI& a : p->info_act) a.i = 0;
        p->info_mode.i = 0;
        p->receive_id = 0;
        // The main mode has to be asked for again, because the controller that comes back need not
        // be in it.
        if (p->req_id) p->ctrl |= ZU_PAD_MODE_REQUEST;
    }
}

void reset_record(zuPadWork* p) {
    std::memset(static_cast<void*>(p), 0, sizeof *p);
    p->enable_id = ENABLE_ID_DEFAULT;
    // Port 0 and slot 0 are real, so after the zero fill both "closed" and "unassigned" must be
    // written as -1.
    p->port = p->slot = p->req_port = p->req_slot = -1;
    p->ctrl = ZU_PAD_ANALOG_ALLOWED;
    p->req_id = p->req_id_lock = 0;
    p->stat = -1;
    clear_alignment(p);
}

int find_mode(const zuPadWork* p, int id) {
    // Index -1 asks for the number of table entries; a zero or negative answer skips the loop and
    // the ID counts as absent.
    int count = scePadInfoMode(p->port, p->slot, PAD_MODE_IDTABLE, -1);
    for (int i = 0; i < count; i++)
        if (scePadInfoMode(p->port, p->slot, PAD_MODE_IDTABLE, i) == id) return i;
    return -1;
}

// 1 request issued, 0 nothing to do, negative: try again next frame.
int pad_SetMode(zuPadWork* p) {
    if (!(p->ctrl & ZU_PAD_MODE_REQUEST)) return 0;
    int id = p->req_id;
    int lock = p->req_id_lock;
    // With lock 0, asking for the mode already current, say 7 while info_mode.c[0] is 7, turns
    // into nothing to do. With a lock and no ID, the current mode is set again so that the lock
    // value reaches the controller.
    if (lock == 0 && id == p->info_mode.c[0]) id = 0;
    else if (lock != 0 && id == 0) id = p->info_mode.c[0];
    int result = 0;
    if (id > 0) {
        int index = find_mode(p, id);
        if (index >= 0) {
            if (scePadSetMainMode(p->port, p->slot, index, lock) == 1) {
                result = 1;
            } else {
                result = -1;
                // Each refusal keeps the request for the next frame; the sixth drops it and lets
                // the machine go on without the switch. LOCK_INSIST skips this count.
                if (lock != LOCK_INSIST && ++p->req_id_error >= MODE_SWITCH_TRIES) {
                    result = 0;
                    p->req_id_error = 0;
                }
            }
        }
    }
    // An insisted mode is asked for until the controller has taken it.
    if (lock == LOCK_INSIST && result == 0) result = -1;
    if (result >= 0) p->ctrl &= ~ZU_PAD_MODE_REQUEST;
    // pad_ActAlign runs as step 3, after the switch, so the table is laid out and sent again for
    // the new mode.
    if (result == 1) p->ctrl |= ZU_PAD_ALIGN_REQUEST;
    return result;
}

// Packs the wanted actuators into consecutive bytes of the actuator data. If act[0] has kind 1,
// act[1] has kind 2, and the controller lists (1, 2) with size 0 then (1, 1) with size 1, the
// table becomes {0, 1, 255, 255, 255, 255} and the offsets are 0 and 1. Returns follow
// pad_SetMode: 1 issued, 0 nothing sent, -1 try again.
int pad_ActAlign(zuPadWork* p) {
    if (!(p->ctrl & ZU_PAD_ALIGN_REQUEST)) return 0;
    u8 align[ALIGN_BYTES];
    std::fill(std::begin(align), std::end(align), NOT_ALIGNED);
    int offset = 0;
    bool full = false;
    for (int i = 0; i < ZU_PAD_ACT_MAX; i++) {
        p->act[i].timer = 0;
        p->act_align[i] = {NOT_ALIGNED, 0};
        int kind = p->act[i].kind;
        // Kind 0 must be skipped before the search: its pair (0, 0) would match the zeroed entries
        // of info_act that hold no actuator.
        if (full || kind == 0 || kind >= ACT_KIND_COUNT) continue;
        int n = 0;
        while (n < ZU_PAD_ACT_MAX && !(p->info_act[n].c[0] == actuater_kind_table[kind][0] &&
                                       p->info_act[n].c[1] == actuater_kind_table[kind][1]))
            n++;
        if (n == ZU_PAD_ACT_MAX) continue;
        // An actuator of size 0 is a plain on/off one, yet it still takes a byte of its own.
        int size = std::max<int>(p->info_act[n].c[2], 1);
        // The first actuator that does not fit ends the packing, even if a later, smaller one
        // would.
        if (offset + size >= ALIGN_LIMIT) {
            full = true;
            continue;
        }
        p->act_align[i] = {static_cast<u8>(n), static_cast<u8>(offset)};
        align[offset] = static_cast<u8>(n);
        offset += size;
    }
    if (p->ctrl & ZU_PAD_ACT_USABLE) {
        // On refusal the request bit stays, and the whole table is worked out again next frame.
        if (scePadSetActAlign(p->port, p->slot, align) != 1) return -1;
        const u8 zero[ALIGN_BYTES] = {};
        // The bytes may now belong to other actuators, so all are set to zero. The record of sent
        // bytes is cleared only when this is accepted, since pad_actu compares against it.
        if (scePadSetActDirect(p->port, p->slot, zero) == 1) p->actuate_data.l = 0;
        p->ctrl &= ~ZU_PAD_ALIGN_REQUEST;
        return 1;
    }
    p->ctrl &= ~ZU_PAD_ALIGN_REQUEST;
    return 0;
}

int pad_PressMode(zuPadWork* p) {
    bool supported = scePadInfoPressMode(p->port, p->slot) == 1;
    // Refreshed before the request is looked at, so zuPadGetPressInfo has a current answer even
    // when no change was asked for.
    if (supported) p->ctrl |= ZU_PAD_PRESS_SUPPORTED;
    else p->ctrl &= ~ZU_PAD_PRESS_SUPPORTED;
    if (!(p->ctrl & ZU_PAD_PRESS_REQUEST)) return 0;
    bool wanted = p->req_press_mode == 1 || p->req_press_mode == 2;
    // Judged by the ID byte of the last report, not by what was requested earlier.
    bool current = p->receive_id == ID_PRESSURE;
    int result = 0;
    if (wanted != current) {
        if (supported) {
            int ok = wanted ? scePadEnterPressMode(p->port, p->slot) : scePadExitPressMode(p->port, p->slot);
            result = ok == 1 ? 1 : -1;
        } else if (wanted && p->req_press_mode == 2) {
            // Mode 2 insists: the request stays and the machine waits at this step until support
            // is reported. Mode 1 lets the request go instead.
            result = -1;
        }
    }
    if (result >= 0) p->ctrl &= ~ZU_PAD_PRESS_REQUEST;
    return result;
}

// Needs joy and trg of this frame. A group shares one countdown, so a fresh press of one button
// restarts the delay for the others held with it, and only the fresh bits fire on that frame.
void pad_rapid(zuPadWork* p) {
    p->rpd = 0;
    if (!p->joy) return;
    for (zuPadRapidSet& g : p->rpd_set) {
        u16 held = p->joy & g.bit;
        if (!held) continue;
        u16 fresh = p->trg & g.bit;
        if (fresh) {
            p->rpd |= fresh;
            // A first delay of zero falls back to the repeat interval.
            g.cnt = (g.dly & 0xF0) ? (g.dly & 0xF0) : (g.dly & 0x0F);
        } else if (g.cnt == 0) {
            p->rpd |= held;
            g.cnt = g.dly & 0x0F;
        } else {
            g.cnt--;
        }
    }
}

// 1 when the record was updated from good data.
int pad_read(zuPadWork* p, int len) {
    const u8* r = p->receive;
    if (len <= 0 || r[0] != 0) {
        clear_outputs(p);
        p->id = 0;
        p->error++;
        // The outputs are now zero, so a button held throughout would look newly pressed on the
        // next good read; this flag makes that read drop trg.
        p->ctrl |= ZU_PAD_FIRST_READ;
        return 0;
    }
    int t = r[1] >> 4;
    // The upper half of the ID byte is the controller type. With the default mask 0x90, type 7
    // passes (0x90 >> 7 is 1) and type 5 does not (0x90 >> 5 is 4, low bit clear).
    if (!((p->enable_id >> t) & 1)) {
        clear_outputs(p);
        p->id = t;
        return 0;
    }
    // A pressed button arrives as a 0 bit, so the pair is inverted: bytes 0xFF, 0xBF give 0x0040.
    u16 joy = static_cast<u16>((r[2] << 8 | r[3]) ^ 0xFFFF);
    // Must come before joy is overwritten, as it needs the buttons of the previous read.
    p->trg = joy & static_cast<u16>(~p->joy);
    p->joy = joy;
    pad_rapid(p);
    if ((p->ctrl & ZU_PAD_ANALOG_ALLOWED) && t != TYPE_DIGITAL) {
        u_int raw = 0, cal = 0;
        for (int k = 0; k < 4; k++) {
            // Taken from r[7] down to r[4], so that r[7] ends in the top byte and r[4] in the
            // lowest. Channel k of ch_adj therefore belongs to r[7 - k].
            u8 s = r[7 - k];
            raw = raw << 8 | s;
            cal = cal << 8 | zuPadAnaAdjust(s, &p->ch_adj[k]);
        }
        p->ch.i = raw;
        p->ca.i = cal;
    } else {
        p->ch.i = p->ca.i = 0;
    }
    // Bytes from 8 on count as pressures only under this ID; otherwise old pressures are wiped.
    if (r[1] == ID_PRESSURE) std::memcpy(p->press, r + 8, sizeof p->press);
    else std::memcpy(p->press, zero_press, sizeof p->press);
    if (p->ctrl & ZU_PAD_FIRST_READ) {
        // The first good read after a loss reports no new presses.
        p->ctrl &= ~ZU_PAD_FIRST_READ;
        p->trg = 0;
    }
    p->error = 0;
    p->id = t;
    return 1;
}

// Runs after each read and turns timers and levels into the actuator bytes. A failed read or
// disabled actuators zero the timers, so an interrupted effect does not resume.
void pad_actu(zuPadWork* p, int read_ok) {
    bool enabled = read_ok && (p->ctrl & ZU_PAD_ACT_ENABLED);
    u8 out[8] = {};
    for (int i = 0; i < ZU_PAD_ACT_MAX; i++) {
        const zuPadActAlign& a = p->act_align[i];
        if (a.number >= ZU_PAD_ACT_MAX) continue;
        int t = enabled ? p->act[i].timer : 0;
        p->act[i].timer = static_cast<u8>(t > 0 ? t - 1 : 0);
        // Uses the timer as it stood before the decrement, so a timer of 3 gives three frames at
        // the level and zero on the fourth.
        int level = t ? p->act[i].level : 0;
        int size = p->info_act[a.number].c[2];
        if (size == 0) {
            if (a.offset < sizeof out) out[a.offset] = level != 0;
            continue;
        }
        // The level shifted into the top byte of `size` bytes, most significant first.
        for (int j = 0; j < size && a.offset + j < static_cast<int>(sizeof out); j++)
            out[a.offset + j] = static_cast<u8>(j == 0 ? level : 0);
    }
    // Sends only when the bytes differ from the last ones accepted, so a steady level costs no
    // call.
    if (std::memcmp(out, p->actuate_data.c, sizeof out) != 0 && (p->ctrl & ZU_PAD_ACT_USABLE)) {
        // Kept only once sent, so that a refused send is tried again.
        if (scePadSetActDirect(p->port, p->slot, out) == 1) std::memcpy(p->actuate_data.c, out, sizeof out);
    }
}

void query_actuators(zuPadWork* p) {
    for (zuPadCI& a : p->info_act) a.i = 0;
    // The platform's count is held to 0..6, which keeps a negative answer or a long list inside
    // info_act.
    int count = std::clamp(scePadInfoAct(p->port, p->slot, -1, 0), 0, static_cast<int>(ZU_PAD_ACT_MAX));
    for (int n = 0; n < count; n++)
        for (int term = 0; term < 4; term++)
            p->info_act[n].c[term] = static_cast<u8>(scePadInfoAct(p->port, p->slot, n, PAD_ACT_FUNC + term));
}

void pad_stab_sub(zuPadWork* p, int stable) {
    int len = scePadRead(p->port, p->slot, p->receive);
    // Bytes missing from a short report are set to 0xFF, which reads as released buttons, instead
    // of keeping values from an earlier report.
    if (len > 0 && len < RECEIVE_SIZE) std::memset(p->receive + len, 0xFF, static_cast<size_t>(RECEIVE_SIZE - len));
    p->receive_length = len;
    bool changed = false;
    if (len > 0) {
        // Only the type half is compared. Going from 0x73 to 0x79 stays type 7 and does not
        // restart the steps, while 0x41 to 0x73 does.
        if ((p->receive[1] >> 4) != (p->receive_id >> 4)) {
            p->step = 0;
            changed = true;
        }
        p->receive_id = p->receive[1];
    }
    // Runs in the same frame as step 1 below. Steps 1, 3 and 5 issue requests, 2, 4 and 6 wait for
    // the one before them, and from 7 on the pad is read.
    if (p->step == 0) {
        p->req_id_error = 0;
        p->error = 0;
        p->ctrl |= ZU_PAD_FIRST_READ;
        zuPadCI mode;
        for (int term = 0; term < 3; term++)
            mode.c[term] = static_cast<u8>(scePadInfoMode(p->port, p->slot, PAD_MODE_CURID + term, 0));
        // Depends on the index just stored in c[2], so it has to follow the loop. It also fills
        // the last byte before the four are compared as one integer.
        mode.c[3] = static_cast<u8>(scePadInfoMode(p->port, p->slot, PAD_MODE_IDTABLE, mode.c[2]));
        if (mode.i != p->info_mode.i) changed = true;
        p->info_mode = mode;
        if (changed) {
            query_actuators(p);
            p->ctrl |= ZU_PAD_ALIGN_REQUEST | ZU_PAD_ACT_USABLE;
            // Without the stable state the alignment is still worked out, but pad_ActAlign and
            // pad_actu send nothing.
            if (!stable) p->ctrl &= ~ZU_PAD_ACT_USABLE;
        }
        p->step = 1;
    }
    switch (p->step) {
        case 1:
        case 3:
        case 5: {
            int r = p->step == 1 ? pad_SetMode(p) : p->step == 3 ? pad_ActAlign(p) : pad_PressMode(p);
            // Zero means no request is outstanding, so the wait step is passed over: 1 goes
            // straight to 3. A negative result leaves step alone and the same call is made next
            // frame.
            if (r == 0) {
                p->step += 2;
            } else if (r > 0) {
                p->step += 1;
                p->wait_timer = 0;
            }
            break;
        }
        case 2:
        case 4:
        case 6:
            switch (scePadGetReqState(p->port, p->slot)) {
                case PAD_RSTAT_COMPLETE:
                    p->step++;
                    break;
                case PAD_RSTAT_BUSY:
                    p->wait_timer++;
                    break;
                default:
                    // Any other answer goes back to the issuing step, which looks at its request
                    // bit again.
                    p->step--;
                    break;
            }
            break;
        default:
            // The read is the inner call, so pad_actu sees the outcome of this frame.
            pad_actu(p, pad_read(p, len));
            // A request raised since the last walk restarts the steps. This clears the outputs
            // just read, and the frame is not marked stable.
            if (p->ctrl & REQUESTS) pad_reset(p, 2);
            else p->ctrl |= ZU_PAD_STABLE;
            break;
    }
}

bool port_taken(int port, int slot) {
    for (int i = 0; i < environment.n_pad; i++)
        if (environment.pad_work[i].port == port && environment.pad_work[i].slot == slot) return true;
    return false;
}

int step_open(zuPadWork* p) {
    // A port still open in another record cannot be opened here; when two pads trade ports, this
    // one waits until the other has closed.
    if (p->req_port == -1 || p->req_slot == -1 || port_taken(p->req_port, p->req_slot)) return 0;
    if (scePadPortOpen(p->req_port, p->req_slot, p->dma_buffer) != 1) return 0;
    p->port = p->req_port;
    p->slot = p->req_slot;
    return 1;
}

int step_read(zuPadWork* p) {
    // A new assignment is noticed here: returning 1 moves on to step_close, and step_open then
    // takes the requested port.
    if (p->port != p->req_port || p->slot != p->req_slot) {
        p->ctrl |= ZU_PAD_CLOSE_REQUEST;
        return 1;
    }
    p->stat = scePadGetState(p->port, p->slot);
    switch (p->stat) {
        case PAD_STATE_FINDPAD:
        case PAD_STATE_EXECCMD:
            pad_reset(p, 2);
            return 0;
        case PAD_STATE_FINDCTP1:
            pad_stab_sub(p, 0);
            return 0;
        case PAD_STATE_STABLE:
            pad_stab_sub(p, 1);
            return 0;
        case PAD_STATE_CLOSED:
            // Returning 1 leads through step_close, which makes no platform call for a closed
            // port, and back to step_open to try again.
            pad_reset(p, 1);
            return 1;
        default:
            pad_reset(p, 1);
            return 0;
    }
}

int step_close(zuPadWork* p) {
    // A port the platform already reports closed needs no closing.
    if (scePadGetState(p->port, p->slot) != PAD_STATE_CLOSED && scePadPortClose(p->port, p->slot) != 1) return 0;
    p->ctrl &= ~ZU_PAD_CLOSE_REQUEST;
    p->port = p->slot = -1;
    return 1;
}

void Pad_Read(zuPadWork* p) {
    // Stable holds for one frame at a time; only a pass that reaches the read with no request
    // pending sets it again.
    p->ctrl &= ~ZU_PAD_STABLE;
    int r = p->main_step == 0 ? step_open(p) : p->main_step == 1 ? step_read(p) : step_close(p);
    if (r) {
        p->main_step = (p->main_step + 1) % 3;
        // The state belonged to the step just left. Until step_read fetches a new one,
        // zuPadGetStatus reports an assigned pad as busy.
        p->stat = -1;
    }
}

int pad_init(int mode, int n_pad, zuPadWork* p, int assign_mode) {
    environment = zuPadEnv{};
    environment.exclusive_sema_id = zuCreateSema(1, 1, 0);
    while (scePadInit(mode) != 1) sceGsSyncV(0);
    scePadSetWarningLevel(0);
    if (n_pad < 0) n_pad = 0;
    if (!p && n_pad > 0) {
        p = new zuPadWork[static_cast<size_t>(n_pad)];
        environment.work_allocated = 1;
    }
    environment.pad_work = p;
    environment.n_pad = n_pad;
    // Must precede the assignment, because it sets the requested ports and slots to -1. It also
    // gives freshly allocated records their first contents.
    for (int i = 0; i < n_pad; i++) reset_record(&p[i]);
    return zuPadAssignSlot(p, n_pad, assign_mode);
}

}  // namespace

// The center kind returns a signed byte around 0. With center 128, min 16 and max 100, input 200
// gives d = 72 and 128 * 56 / 84 = 85; input 55 gives -85, stored as 171. The edge kind stretches
// min..max over 0..255: with 20 and 220, input 120 gives 128.
u8 zuPadAnaAdjust(u8 s, const zuPadAnaAdjustData* adj) {
    int c = adj->center, lo = adj->min, hi = adj->max;
    switch (adj->kind) {
        case ZU_PAD_ADJUST_CENTER: {
            // The shorter side of the center limits the range, so both directions share one scale.
            int h = c < 128 ? c : 256 - c;
            int m = hi < h ? hi : h - 1;
            // A record without a range leaves the byte as it came.
            if (m - lo <= 0) return s;
            // The extra 1 below the center makes the sides mirror each other: with center 128,
            // both 128 and 127 are at distance 0.
            int d = s >= c ? s - c : c - s - 1;
            int r = d < lo ? 0 : std::min(128 * (d - lo) / (m - lo), 127);
            return static_cast<u8>(s >= c ? r : -r);
        }
        case ZU_PAD_ADJUST_EDGE:
            if (hi - lo <= 0) return s;
            return static_cast<u8>(s < lo ? 0 : std::min(256 * (s - lo) / (hi - lo), 255));
        default:
            return s;
    }
}

int zuPadInit(int mode, int n_pad, zuPadWork* p) { return pad_init(mode, n_pad, p, 0); }

int zuPadQuit() {
    bool failed = false;
    for (int i = 0; i < environment.n_pad; i++) {
        zuPadWork* p = &environment.pad_work[i];
        if (p->port == -1) continue;
        if (p->ctrl & ZU_PAD_ACT_USABLE) {
            const u8 zero[ALIGN_BYTES] = {};
            scePadSetActDirect(p->port, p->slot, zero);
        }
        if (scePadPortClose(p->port, p->slot) == 1) p->port = p->slot = -1;
        else failed = true;
    }
    // On failure the environment stays, so the call can be repeated; ports already closed hold -1
    // and are skipped then.
    if (failed || scePadEnd() != 1) return 0;
    if (environment.work_allocated) delete[] environment.pad_work;
    if (environment.exclusive_sema_id > 0) zuDeleteSema(environment.exclusive_sema_id);
    environment = zuPadEnv{};
    return 1;
}

void zuPadRead() {
    if (environment.n_pad <= 0) return;
    lock();
    for (int i = 0; i < environment.n_pad; i++) Pad_Read(&environment.pad_work[i]);
    unlock();
}

zuPadWork* zuPadAddress(int number) {
    // The unsigned comparison rejects negative numbers too, since they turn into very large ones.
    return static_cast<u_int>(number) < static_cast<u_int>(environment.n_pad) ? &environment.pad_work[number]
                                                                                : nullptr;
}

int zuPadGetMaxNumber() { return environment.n_pad; }

u16 zuPadGetJoy(int number) {
    return locked<u16>(number, 0, [](zuPadWork* p) { return p->joy; });
}
u16 zuPadGetTrg(int number) {
    return locked<u16>(number, 0, [](zuPadWork* p) { return p->trg; });
}
u16 zuPadGetRpd(int number) {
    return locked<u16>(number, 0, [](zuPadWork* p) { return p->rpd; });
}
u_int zuPadGetAna(int number) {
    return locked<u_int>(number, 0, [](zuPadWork* p) { return p->ca.i; });
}
u_int zuPadGetAn0(int number) {
    return locked<u_int>(number, 0, [](zuPadWork* p) { return p->ch.i; });
}

u_int zuPadGet(int number, int kind) {
    return locked<u_int>(number, 0, [kind](zuPadWork* p) -> u_int {
        switch (kind) {
            case 1:
                return p->trg;
            case 2:
                return p->rpd;
            case 3:
                return p->ca.i;
            case 4:
                return p->ch.i;
            default:
                return p->joy;
        }
    });
}

u_int zuPadGetStable(int number) {
    return locked<u_int>(number, 0, [](zuPadWork* p) { return p->ctrl & ZU_PAD_STABLE; });
}

int zuPadGetID(int number) {
    // The type from the last report, such as 7, not the whole ID byte.
    return locked<int>(number, 0, [](zuPadWork* p) { return p->ctrl & ZU_PAD_STABLE ? p->id : 0; });
}

int zuPadDetectID(int number, int id) {
    return locked<int>(number, -2, [id](zuPadWork* p) { return p->ctrl & ZU_PAD_STABLE ? find_mode(p, id) : -2; });
}

int zuPadGetPressMode(int number) {
    return locked<int>(number, -1, [](zuPadWork* p) {
        return p->ctrl & ZU_PAD_STABLE ? (p->receive_id == ID_PRESSURE ? 1 : 0) : -1;
    });
}

int zuPadGetPressInfo(int number) {
    return locked<int>(number, -1, [](zuPadWork* p) {
        return p->ctrl & ZU_PAD_STABLE ? (p->ctrl & ZU_PAD_PRESS_SUPPORTED ? 1 : 0) : -1;
    });
}

u8 zuPadGetPress(int number, int offset) {
    if (offset < 0 || offset >= ZU_PAD_PRESS_MAX) return 0;
    return locked<u8>(number, 0, [offset](zuPadWork* p) { return p->press[offset]; });
}

u8* zuPadGetPressAddress(int number) {
    zuPadWork* p = zuPadAddress(number);
    // Gives the live array, not a copy, so its contents follow later zuPadRead calls.
    return p ? p->press : nullptr;
}

int zuPadGetStatus(int number) {
    return locked<int>(number, ZU_PAD_STATUS_CLOSED, [](zuPadWork* p) {
        // Looks at the assignment first: a pad with no port counts as closed whatever stat holds.
        if (p->req_port == -1 || p->req_slot == -1) return static_cast<int>(ZU_PAD_STATUS_CLOSED);
        switch (p->stat) {
            case PAD_STATE_CLOSED:
                return static_cast<int>(ZU_PAD_STATUS_CLOSED);
            case PAD_STATE_DISCONNECTED:
                return static_cast<int>(ZU_PAD_STATUS_DISCONNECTED);
            case PAD_STATE_FINDPAD:
            case PAD_STATE_FINDCTP1:
            case PAD_STATE_STABLE:
                return static_cast<int>(p->ctrl & ZU_PAD_STABLE ? ZU_PAD_STATUS_STABLE : ZU_PAD_STATUS_CONNECTED);
            default:   // no state taken, a command running, an error
                return static_cast<int>(ZU_PAD_STATUS_BUSY);
        }
    });
}

int zuPadGetNumberOfSlot(int port) { return scePadGetSlotMax(port); }

void zuPadSetID(int number, int id, int lock) {
    locked_set(number, [id, lock](zuPadWork* p) {
        p->req_id = id;
        p->req_id_lock = lock;
        // Nothing is sent here. The next read frame finds the bit, restarts the steps, and
        // pad_SetMode makes the call.
        p->ctrl |= ZU_PAD_MODE_REQUEST;
    });
}

void zuPadSetPressMode(int number, int mode) {
    locked_set(number, [mode](zuPadWork* p) {
        p->req_press_mode = mode;
        p->ctrl |= ZU_PAD_PRESS_REQUEST;
    });
}

void zuPadSetEnableID(int number, u_int id) {
    locked_set(number, [id](zuPadWork* p) { p->enable_id |= id; });
}

void zuPadSetDisableID(int number, u_int id) {
    locked_set(number, [id](zuPadWork* p) { p->enable_id &= ~id; });
}

void zuPadSetAnaAdjust(int number, int channel, const zuPadAnaAdjustData* d) {
    if (channel < 0 || channel >= 4 || !d) return;
    // The calibration is copied under the lock, so the caller's data need not outlive the call.
    locked_set(number, [channel, d](zuPadWork* p) { p->ch_adj[channel] = *d; });
}

void zuPadSetRapid(int number, const zuPadRapidSet* d, int n_rpd) {
    if (!d) return;
    locked_set(number, [d, n_rpd](zuPadWork* p) {
        for (int i = 0; i < n_rpd && i < ZU_PAD_RAPID_MAX; i++) {
            p->rpd_set[i].bit = d[i].bit;
            p->rpd_set[i].cnt = 0;
            // The first delay is kept in sixteens, rounded up; the longest is 240.
            int first = std::min(d[i].cnt + 15, 0xFF) & 0xF0;
            // A first delay of 20 becomes (20 + 15) & 0xF0 = 32; with interval 5 the byte is 0x25.
            // pad_rapid then fires on the press, on the 33rd frame after it, and every sixth frame
            // from there.
            p->rpd_set[i].dly = static_cast<u8>(first | (d[i].dly & 0x0F));
        }
    });
}

void zuPadSetActKind(int number, const u8* d) {
    if (!d) return;
    locked_set(number, [d](zuPadWork* p) {
        // Unknown kinds become 0, so the index into actuater_kind_table stays in range.
        for (int i = 0; i < ZU_PAD_ACT_MAX; i++) p->act[i].kind = d[i] < ACT_KIND_COUNT ? d[i] : 0;
    });
    // Called after the lambda has ended, because it takes the lock itself.
    zuPadSetAlign(number);
}

void zuPadSetAlign(int number) {
    locked_set(number, [](zuPadWork* p) { p->ctrl |= ZU_PAD_ALIGN_REQUEST; });
}

void zuPadEnableActuater(int number) {
    locked_set(number, [](zuPadWork* p) { p->ctrl |= ZU_PAD_ACT_ENABLED; });
}

void zuPadDisableActuater(int number) {
    locked_set(number, [](zuPadWork* p) { p->ctrl &= ~ZU_PAD_ACT_ENABLED; });
}

void zuPadSetActuater(int number, int act_number, int level, int timer) {
    if (act_number < 0 || act_number >= ZU_PAD_ACT_MAX) return;
    locked_set(number, [act_number, level, timer](zuPadWork* p) {
        // Only stored here; pad_actu sends it after the next read, and drops the timer if the
        // actuators are not enabled.
        p->act[act_number].level = static_cast<u8>(std::clamp(level, 0, 255));
        p->act[act_number].timer = static_cast<u8>(std::clamp(timer, 0, 255));
    });
}

void zuPadStopActuater(int number, int act_number) {
    if (act_number < -1 || act_number >= ZU_PAD_ACT_MAX) return;
    locked_set(number, [act_number](zuPadWork* p) {
        for (int i = 0; i < ZU_PAD_ACT_MAX; i++)
            if (act_number == -1 || act_number == i) p->act[i].timer = 0;
    });
}

// Changes only the requested ports and slots; each record moves over by itself in later frames.
int zuPadAssignSlot(zuPadWork* p, int n_pad, int assign_mode) {
    if (!p || n_pad <= 0) return 0;
    int slot_data[2] = {scePadGetSlotMax(0), scePadGetSlotMax(1)};
    zuPadSlot slots[SLOT_MAX];
    int n = std::min(n_pad, SLOT_MAX);
    int filled = zuPadAssignSlotSub(slots, n, 2, assign_mode, slot_data);
    for (int i = 0; i < n_pad; i++) {
        // Records beyond the eighth get no port, as the platform offers at most eight places.
        p[i].req_port = i < n ? slots[i].port : -1;
        p[i].req_slot = i < n ? slots[i].slot : -1;
    }
    return filled;
}
