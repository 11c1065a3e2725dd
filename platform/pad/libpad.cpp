/*
 * Plays a timed input script into two emulated controllers and answers the pad calls from the
 * result, with all state in the global `w`. Nothing runs in the background: sync() catches the
 * ports up to the current vertical blank, applying due events in order and completing commands in
 * between. Report, info and command calls go through ready(), which syncs and then yields a port
 * only if it is open and its controller has been found. Command requests just record what is
 * wanted, and settle() carries it out at a later blank. Actuator output is recomputed and logged
 * in update_levels().
 */
#include "platform/pad/libpad.h"

#include <algorithm>
#include <cstring>

#include "platform/ee/ee_kernel.h"
#include "platform/ee/ee_log.h"

namespace {

constexpr uint8_t ID_DIGITAL = 0x41;
constexpr uint8_t ID_ANALOG = 0x73;
constexpr uint8_t ID_PRESSURE = 0x79;
constexpr int MODE_COUNT = 2;
constexpr int MODE_TABLE[MODE_COUNT] = {4, 7};
// Larger than any actuator count, so update_levels() skips a byte aligned to it.
constexpr uint8_t NO_ACTUATOR = 255;
constexpr int ALIGN_BYTES = 6;

enum Command { CMD_NONE, CMD_MAIN_MODE, CMD_ALIGN, CMD_PRESS_ON, CMD_PRESS_OFF };

// What the player does with one controller; kept across unplugging.
struct Input {
    uint16_t buttons = 0;
    uint8_t stick[4] = {128, 128, 128, 128};   // right x, right y, left x, left y
    uint8_t pressure[12] = {255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255};
};

// Script events drive the first group of fields and library calls the second, but plugging or
// unplugging also resets most of the second through fresh_controller().
struct Port {
    bool plugged = false;
    PadKind kind = PAD_KIND_DIGITAL;
    uint64_t plug_vblank = 0;
    Input input;

    bool open = false;
    int mode = 0;              // index in MODE_TABLE
    bool press_mode = false;
    int lock = 0;
    Command command = CMD_NONE;
    int command_offs = 0;
    uint8_t command_align[ALIGN_BYTES] = {};
    // The blank of the request, not of completion: settle() waits until the clock has passed it.
    uint64_t command_vblank = 0;
    int req_state = PAD_RSTAT_COMPLETE;
    // Copied from `configured` when a controller is plugged in; empty for a digital one or none,
    // which makes the actuator calls refuse.
    std::vector<PadHostActuator> actuators;
    uint8_t align[ALIGN_BYTES] = {NO_ACTUATOR, NO_ACTUATOR, NO_ACTUATOR, NO_ACTUATOR, NO_ACTUATOR, NO_ACTUATOR};
    uint8_t direct[ALIGN_BYTES] = {};
    // Levels as last logged, by actuator number; update_levels() compares against them to detect a
    // change.
    uint32_t level[PAD_ACTUATOR_MAX] = {};
};

std::vector<PadHostActuator> default_actuators() { return {{1, 1, 1}, {1, 2, 0}}; }

struct Work {
    bool initialized = false;
    int warning_level = 0;
    PadScript script;
    uint64_t origin = 0;
    // The next event to apply; everything before it has already taken effect.
    size_t cursor = 0;
    // Clock value at the last sync(); a smaller one now means the clock has restarted.
    uint64_t synced = 0;
    Port port[PAD_PORT_MAX];
    std::vector<PadHostActuator> configured[PAD_PORT_MAX] = {default_actuators(), default_actuators()};
    std::vector<PadHostActuatorLog> log;
};

Work w;

bool valid(int port, int slot) { return port >= 0 && port < PAD_PORT_MAX && slot == 0; }

// Rebuilds the levels from alignment and direct bytes. With two actuators, align {0, 0, 1, 255,
// 255, 255} and direct {1, 2, 3, 0, 0, 0}, actuator 0 gets 0x0102 = 258 and actuator 1 gets 3. An
// unplugged or closed port comes out as all zeros.
void update_levels(int n, uint64_t vblank) {
    Port& p = w.port[n];
    uint32_t level[PAD_ACTUATOR_MAX] = {};
    if (p.plugged && p.open)
        for (int k = 0; k < ALIGN_BYTES; k++)
            if (p.align[k] < p.actuators.size()) level[p.align[k]] = (level[p.align[k]] << 8) | p.direct[k];
    // Callers need not know whether anything changed: equal levels add no log entry.
    if (std::equal(std::begin(level), std::end(level), std::begin(p.level))) return;
    std::copy(std::begin(level), std::end(level), std::begin(p.level));
    PadHostActuatorLog entry{static_cast<uint32_t>(vblank), n, {}};
    std::copy(std::begin(level), std::end(level), std::begin(entry.level));
    EeLogAppend(w.log, entry);
}

void end_command(Port& p, int state) {
    p.command = CMD_NONE;
    p.req_state = state;
}

// Completes a command whose vertical blank has come by `vblank`.
void settle(int n, uint64_t vblank) {
    Port& p = w.port[n];
    // The comparison is strict: a command requested at blank 10 is still pending during blank 10
    // and completes from blank 11 on.
    if (p.command == CMD_NONE || vblank <= p.command_vblank) return;
    switch (p.command) {
        case CMD_MAIN_MODE:
            p.mode = p.command_offs;
            // A main mode change drops pressure mode, even when the same mode is chosen again, so
            // it has to be entered anew.
            p.press_mode = false;
            break;
        case CMD_ALIGN:
            std::memcpy(p.align, p.command_align, ALIGN_BYTES);
            break;
        case CMD_PRESS_ON:
            p.press_mode = true;
            break;
        case CMD_PRESS_OFF:
            p.press_mode = false;
            break;
        case CMD_NONE:
            break;
    }
    end_command(p, PAD_RSTAT_COMPLETE);
    // Logged at the blank where the command took effect, not when it was noticed: requested at 10
    // and first synced at 50, the change is entered as 11.
    update_levels(n, p.command_vblank + 1);
}

// The controller itself is new or gone: modes, commands and actuator data
// start over.
void fresh_controller(int n, uint64_t vblank) {
    Port& p = w.port[n];
    // A command cut off by the swap is reported as failed; otherwise the request state would stay
    // busy.
    if (p.command != CMD_NONE) end_command(p, PAD_RSTAT_FAILED);
    p.mode = 0;
    p.press_mode = false;
    p.lock = 0;
    // Reads `plugged` and `kind`, so the caller must set both first. The configured list is taken
    // now, which is why later changes to it wait for the next plug.
    p.actuators = p.plugged && p.kind != PAD_KIND_DIGITAL ? w.configured[n] : std::vector<PadHostActuator>{};
    std::fill(std::begin(p.align), std::end(p.align), NO_ACTUATOR);
    std::fill(std::begin(p.direct), std::end(p.direct), 0);
    // Comes after the resets, so a motor that was running is logged as dropping to zero.
    update_levels(n, vblank);
}

void apply(const PadScriptEvent& ev, uint64_t vblank) {
    Port& p = w.port[ev.port];
    switch (ev.op) {
        case PAD_OP_PLUG:
            p.plugged = true;
            p.kind = ev.kind;
            p.plug_vblank = vblank;
            fresh_controller(ev.port, vblank);
            break;
        case PAD_OP_UNPLUG:
            p.plugged = false;
            fresh_controller(ev.port, vblank);
            break;
        case PAD_OP_HOLD:
            // Buttons add up: holding cross and later circle leaves both down until each is
            // released.
            p.input.buttons = static_cast<uint16_t>(p.input.buttons | ev.buttons);
            break;
        case PAD_OP_RELEASE:
            p.input.buttons = static_cast<uint16_t>(p.input.buttons & ~ev.buttons);
            break;
        case PAD_OP_LSTICK:
            p.input.stick[2] = ev.x;
            p.input.stick[3] = ev.y;
            break;
        case PAD_OP_RSTICK:
            p.input.stick[0] = ev.x;
            p.input.stick[1] = ev.y;
            break;
        case PAD_OP_PRESSURE: {
            int i = PadPressureIndex(ev.buttons);
            if (i >= 0) p.input.pressure[i] = ev.x;
            break;
        }
    }
}

// Brings the controllers up to the current vertical blank: script events in
// order, with commands completing in between.
uint64_t sync() {
    uint64_t now = EeVblankCount();
    if (now < w.synced) {
        // The clock started again (a new kernel): replay from the start.
        for (int n = 0; n < PAD_PORT_MAX; n++) {
            // Cleared before fresh_controller() so that it leaves the port without actuators. The
            // open flag and the log survive the restart.
            w.port[n].plugged = false;
            w.port[n].input = Input{};
            fresh_controller(n, now);
        }
        w.cursor = 0;
    }
    w.synced = now;
    while (w.cursor < w.script.events.size()) {
        const PadScriptEvent& ev = w.script.events[w.cursor];
        // The sum is 64 bits wide, so a late origin plus a large event time does not wrap.
        uint64_t at = w.origin + ev.vblank;
        if (at > now) break;
        // Lets an older command finish before the event acts. A command from blank 10 completes
        // ahead of an unplug at 11, while an unplug at 10 still finds it pending and fails it.
        settle(ev.port, at);
        apply(ev, at);
        w.cursor++;
    }
    // Commands whose port has no further due event are completed here.
    for (int n = 0; n < PAD_PORT_MAX; n++) settle(n, now);
    return now;
}

// Plugged in at blank 10, a controller is found from blank 12 on.
bool found(const Port& p, uint64_t now) { return p.plugged && now >= p.plug_vblank + PAD_FIND_VBLANKS; }

// The port is open and a found controller answers; syncs first.
Port* ready(int port, int slot) {
    if (!valid(port, slot) || !w.initialized) return nullptr;
    uint64_t now = sync();
    Port& p = w.port[port];
    return p.open && found(p, now) ? &p : nullptr;
}

bool analog_kind(const Port& p) { return p.kind != PAD_KIND_DIGITAL; }

// Mode 4 reports the digital ID even on an analog controller, and pressure mode shows only while
// mode 7 is in force.
uint8_t id_byte(const Port& p) {
    if (!analog_kind(p) || MODE_TABLE[p.mode] != 7) return ID_DIGITAL;
    return p.press_mode ? ID_PRESSURE : ID_ANALOG;
}

// Callers have already synced through ready() and checked that no command is pending, since there
// is room for just one per port.
int start_command(Port& p, Command c) {
    p.command = c;
    p.command_vblank = EeVblankCount();
    p.req_state = PAD_RSTAT_BUSY;
    return 1;
}

}  // namespace

int scePadInit(int) {
    w.initialized = true;
    return 1;
}

int scePadEnd() {
    for (int n = 0; n < PAD_PORT_MAX; n++) scePadPortClose(n, 0);
    w.initialized = false;
    return 1;
}

int scePadSetWarningLevel(int level) {
    w.warning_level = level;
    return 1;
}

int scePadGetSlotMax(int port) { return port >= 0 && port < PAD_PORT_MAX ? 1 : 0; }

int scePadPortOpen(int port, int slot, void*) {
    if (!valid(port, slot) || !w.initialized || w.port[port].open) return 0;
    // Events due by now are applied while the port still counts as closed.
    uint64_t now = sync();
    w.port[port].open = true;
    update_levels(port, now);
    return 1;
}

int scePadPortClose(int port, int slot) {
    if (!valid(port, slot) || !w.port[port].open) return 0;
    // Syncing first lets a command that is already due complete; only one still pending is failed
    // below.
    uint64_t now = sync();
    Port& p = w.port[port];
    if (p.command != CMD_NONE) end_command(p, PAD_RSTAT_FAILED);
    p.open = false;
    // The alignment stays, but with the direct bytes cleared a reopened port starts with its
    // motors off.
    std::fill(std::begin(p.direct), std::end(p.direct), 0);
    update_levels(port, now);
    return 1;
}

int scePadGetState(int port, int slot) {
    if (!valid(port, slot) || !w.initialized || !w.port[port].open) return PAD_STATE_CLOSED;
    uint64_t now = sync();
    const Port& p = w.port[port];
    if (!p.plugged) return PAD_STATE_DISCONNECTED;
    if (!found(p, now)) return PAD_STATE_FINDPAD;
    if (p.command != CMD_NONE) return PAD_STATE_EXECCMD;
    return analog_kind(p) ? PAD_STATE_STABLE : PAD_STATE_FINDCTP1;
}

// Does not go through ready(), so a failure caused by unplugging can still be read once the
// controller is gone.
int scePadGetReqState(int port, int slot) {
    if (!valid(port, slot) || !w.port[port].open) return PAD_RSTAT_FAILED;
    sync();
    return w.port[port].req_state;
}

int scePadRead(int port, int slot, unsigned char* data) {
    Port* p = ready(port, slot);
    if (!p) return 0;
    uint8_t id = id_byte(*p);
    // Cross held alone is 0x0040, inverted 0xFFBF, so byte 2 is 0xFF and byte 3 is 0xBF.
    uint16_t active_low = static_cast<uint16_t>(~p->input.buttons);
    data[0] = 0;
    data[1] = id;
    data[2] = static_cast<unsigned char>(active_low >> 8);
    data[3] = static_cast<unsigned char>(active_low);
    if (id == ID_DIGITAL) return 4;
    std::memcpy(data + 4, p->input.stick, 4);
    if (id == ID_ANALOG) return 8;
    // A stored pressure counts only while its button is held, and it is full (255) unless the
    // script has set another.
    for (int i = 0; i < 12; i++) data[8 + i] = p->input.buttons & PadPressureButton(i) ? p->input.pressure[i] : 0;
    return 20;
}

int scePadInfoMode(int port, int slot, int term, int offs) {
    Port* p = ready(port, slot);
    if (!p || !analog_kind(*p)) return 0;
    switch (term) {
        case PAD_MODE_CURID:
            // The mode in force: until a pending switch completes, this is still the old one.
            return MODE_TABLE[p->mode];
        case PAD_MODE_CUREXID:
            return 0;
        case PAD_MODE_CUROFFS:
            return p->mode;
        case PAD_MODE_IDTABLE:
            if (offs == -1) return MODE_COUNT;
            return offs >= 0 && offs < MODE_COUNT ? MODE_TABLE[offs] : 0;
        default:
            return 0;
    }
}

int scePadInfoAct(int port, int slot, int actuator, int term) {
    Port* p = ready(port, slot);
    if (!p) return 0;
    int count = static_cast<int>(p->actuators.size());
    if (actuator == -1) return count;
    if (actuator < 0 || actuator >= count) return 0;
    const PadHostActuator& a = p->actuators[static_cast<size_t>(actuator)];
    switch (term) {
        case PAD_ACT_FUNC:
            return a.function;
        case PAD_ACT_SUB:
            return a.sub_function;
        case PAD_ACT_SIZE:
            return a.size;
        case PAD_ACT_CURR:
            // The combined level from update_levels(), which can exceed 255 when several direct
            // bytes are aligned to one actuator.
            return static_cast<int>(p->level[actuator]);
        default:
            return 0;
    }
}

int scePadInfoPressMode(int port, int slot) {
    Port* p = ready(port, slot);
    return p && p->kind == PAD_KIND_PRESSURE ? 1 : 0;
}

int scePadSetMainMode(int port, int slot, int offs, int lock) {
    Port* p = ready(port, slot);
    if (!p || !analog_kind(*p) || offs < 0 || offs >= MODE_COUNT || p->command != CMD_NONE) return 0;
    // Kept aside until settle() applies it, so reads keep the old format until the next blank.
    p->command_offs = offs;
    p->lock = lock;
    return start_command(*p, CMD_MAIN_MODE);
}

int scePadSetActAlign(int port, int slot, const unsigned char* data) {
    Port* p = ready(port, slot);
    if (!p || p->actuators.empty() || p->command != CMD_NONE) return 0;
    // Direct bytes sent before this command completes still go through the old alignment.
    std::memcpy(p->command_align, data, ALIGN_BYTES);
    return start_command(*p, CMD_ALIGN);
}

int scePadEnterPressMode(int port, int slot) {
    Port* p = ready(port, slot);
    if (!p || p->kind != PAD_KIND_PRESSURE || p->command != CMD_NONE) return 0;
    return start_command(*p, CMD_PRESS_ON);
}

int scePadExitPressMode(int port, int slot) {
    Port* p = ready(port, slot);
    if (!p || p->kind != PAD_KIND_PRESSURE || p->command != CMD_NONE) return 0;
    return start_command(*p, CMD_PRESS_OFF);
}

// Unlike the commands, this is accepted while one is running and takes effect within the call.
int scePadSetActDirect(int port, int slot, const unsigned char* data) {
    Port* p = ready(port, slot);
    if (!p || p->actuators.empty()) return 0;
    std::memcpy(p->direct, data, ALIGN_BYTES);
    update_levels(port, EeVblankCount());
    return 1;
}

void PadHostSetScript(const PadScript& script, uint32_t origin) {
    w.script = script;
    w.origin = origin;
    // Only the position is rewound: ports keep their present state, and the new events start to
    // act at the next sync().
    w.cursor = 0;
}

bool PadHostAppendEvent(const PadScriptEvent& event) {
    if (event.port >= PAD_PORT_MAX) return false;
    // sync() stops at the first event not yet due, so the list must stay sorted. Equal blanks are
    // allowed and apply in the order added.
    if (!w.script.events.empty() && event.vblank < w.script.events.back().vblank) return false;
    w.script.events.push_back(event);
    return true;
}

void PadHostReset() { w = Work{}; }

void PadHostSetActuators(int port, const std::vector<PadHostActuator>& actuators) {
    if (port < 0 || port >= PAD_PORT_MAX) return;
    w.configured[port] = actuators;
    // Actuator numbers index the fixed `level` arrays, so a longer list would make update_levels()
    // write past their end.
    if (w.configured[port].size() > PAD_ACTUATOR_MAX) w.configured[port].resize(PAD_ACTUATOR_MAX);
}

// Does not sync, so changes that have come due since the last syncing call are not in the log yet.
const std::vector<PadHostActuatorLog>& PadHostActuatorLogEntries() { return w.log; }
void PadHostClearActuatorLog() { w.log.clear(); }

uint32_t PadHostActuatorLevel(int port, int actuator) {
    if (port < 0 || port >= PAD_PORT_MAX || actuator < 0 || actuator >= PAD_ACTUATOR_MAX) return 0;
    sync();
    return w.port[port].level[actuator];
}
