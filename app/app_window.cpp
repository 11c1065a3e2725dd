#include "app/app_window.h"

#include <chrono>
#include <cstdio>
#include <thread>

#include "platform/ee/ee_kernel.h"
#include "platform/pad/libpad.h"

#if ENGINE_HAVE_SDL2
#include <SDL.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>
#endif

namespace {

struct ButtonName {
    const char* name;
    uint16_t bit;
};

// Read in both directions: button_list turns bits into names and button_bit turns a name into its
// bit. The order here is also the order of names in a written script.
constexpr ButtonName button_names[] = {
    {"l2", PAD_L2},       {"r2", PAD_R2},         {"l1", PAD_L1},     {"r1", PAD_R1},         {"triangle", PAD_TRIANGLE},
    {"circle", PAD_CIRCLE}, {"cross", PAD_CROSS}, {"square", PAD_SQUARE}, {"select", PAD_SELECT}, {"l3", PAD_L3},
    {"r3", PAD_R3},       {"start", PAD_START},   {"up", PAD_UP},     {"right", PAD_RIGHT},   {"down", PAD_DOWN},
    {"left", PAD_LEFT},
};

// Each name brings its own leading space, so the result can follow a word directly: L1 and cross
// give " l1 cross", and no bits give an empty string.
std::string button_list(uint16_t bits) {
    std::string s;
    for (const ButtonName& b : button_names)
        if (bits & b.bit) s += std::string(" ") + b.name;
    return s;
}

// Starts from a zeroed event, so the fields an operation does not use hold zero rather than
// leftovers.
PadScriptEvent event(uint32_t vblank, PadScriptOp op) {
    PadScriptEvent ev{};
    ev.vblank = vblank;
    ev.port = 0;
    ev.op = op;
    return ev;
}

}  // namespace

// Appends at most one event each for releases, presses, the left stick and the right stick, all
// with the same vblank; equal states add nothing. Going from cross held to circle held gives a
// release of cross, then a hold of circle.
void AppPadDiff(const AppPadState& from, const AppPadState& to, uint32_t vblank, std::vector<PadScriptEvent>& out) {
    uint16_t released = static_cast<uint16_t>(from.buttons & ~to.buttons);
    uint16_t pressed = static_cast<uint16_t>(to.buttons & ~from.buttons);
    if (released) {
        PadScriptEvent ev = event(vblank, PAD_OP_RELEASE);
        ev.buttons = released;
        out.push_back(ev);
    }
    if (pressed) {
        PadScriptEvent ev = event(vblank, PAD_OP_HOLD);
        ev.buttons = pressed;
        out.push_back(ev);
    }
    if (from.lx != to.lx || from.ly != to.ly) {
        PadScriptEvent ev = event(vblank, PAD_OP_LSTICK);
        // Stick events carry the new position of both axes, not the distance moved, even if only
        // one axis changed.
        ev.x = to.lx;
        ev.y = to.ly;
        out.push_back(ev);
    }
    if (from.rx != to.rx || from.ry != to.ry) {
        PadScriptEvent ev = event(vblank, PAD_OP_RSTICK);
        ev.x = to.rx;
        ev.y = to.ry;
        out.push_back(ev);
    }
}

// Writes one line an event, starting with its blank and port: cross pressed at blank 120 on port 0
// becomes "120 0 hold cross".
std::string AppPadScriptText(const PadScript& script) {
    std::string text = "# recorded by game --window --record-pad\n";
    static const char* const kinds[] = {"digital", "analog", "pressure"};
    char line[160];
    for (const PadScriptEvent& ev : script.events) {
        int n = std::snprintf(line, sizeof line, "%u %u ", ev.vblank, ev.port);
        std::string s(line, static_cast<size_t>(n));
        switch (ev.op) {
        case PAD_OP_PLUG:
            // A kind beyond the known ones falls back to the first name, which keeps the index
            // inside the table.
            s += std::string("plug ") + kinds[ev.kind <= PAD_KIND_PRESSURE ? ev.kind : 0];
            break;
        case PAD_OP_UNPLUG:
            s += "unplug";
            break;
        case PAD_OP_HOLD:
            s += "hold" + button_list(ev.buttons);
            break;
        case PAD_OP_RELEASE:
            s += "release" + button_list(ev.buttons);
            break;
        case PAD_OP_LSTICK:
        case PAD_OP_RSTICK:
            std::snprintf(line, sizeof line, "%s %u %u", ev.op == PAD_OP_LSTICK ? "lstick" : "rstick", ev.x, ev.y);
            s += line;
            break;
        case PAD_OP_PRESSURE:
            // All sixteen names with their spaces come to 79 characters, so the whole text fits in
            // line without being cut.
            std::snprintf(line, sizeof line, "pressure%s %u", button_list(ev.buttons).c_str(), ev.x);
            s += line;
            break;
        }
        text += s + "\n";
    }
    return text;
}

// The plug event has to come first: AppWindowOpen starts the recording with it, and the holds and
// stick moves of live play are appended behind it.
PadScript AppLivePadScript() {
    PadScript script;
    PadScriptEvent plug = event(0, PAD_OP_PLUG);
    plug.kind = PAD_KIND_ANALOG;
    script.events.push_back(plug);
    return script;
}

// The left text is a key name as SDL_GetScancodeFromName takes it. The right one is either a name
// from button_names or a stick, a space and a direction; AppPadFromKeys relies on exactly that
// form.
const std::vector<AppKeyBinding>& AppDefaultKeyMap() {
    static const std::vector<AppKeyBinding> map = {
        {"Up", "up"},          {"Down", "down"},         {"Left", "left"},         {"Right", "right"},
        {"Z", "cross"},        {"X", "circle"},          {"A", "square"},          {"S", "triangle"},
        {"Q", "l1"},           {"W", "r1"},              {"1", "l2"},              {"2", "r2"},
        {"C", "l3"},           {"V", "r3"},              {"Return", "start"},      {"Backspace", "select"},
        {"I", "lstick up"},    {"K", "lstick down"},     {"J", "lstick left"},     {"L", "lstick right"},
        {"T", "rstick up"},    {"G", "rstick down"},     {"F", "rstick left"},     {"H", "rstick right"},
    };
    return map;
}

namespace {

// An unknown name gives 0, which adds no button when it is combined into the state.
uint16_t button_bit(const char* name) {
    for (const ButtonName& b : button_names)
        if (std::string(name) == b.name) return b.bit;
    return 0;
}

// Maps a direction to the ends or the middle of the pad's range. Up and left are 0, down and right
// are 255, and 128 is centred.
uint8_t stick_byte(int d) { return d < 0 ? 0 : d > 0 ? 255 : 128; }

}  // namespace

// Asks about keys only through the callback and hands data to it unread, so the mapping itself
// does not depend on SDL.
AppPadState AppPadFromKeys(bool (*held)(const char* key, void* data), void* data) {
    AppPadState s;
    // Directions are summed, so opposite keys cancel: up and down together give -1 + 1 = 0, which
    // stick_byte turns into 128.
    int ldx = 0, ldy = 0, rdx = 0, rdy = 0;
    for (const AppKeyBinding& k : AppDefaultKeyMap()) {
        if (!held(k.key, data)) continue;
        std::string action = k.action;
        // rfind with position 0 is a test for the prefix; the direction then starts at character
        // 7, just behind "lstick ".
        if (action.rfind("lstick ", 0) == 0 || action.rfind("rstick ", 0) == 0) {
            bool left = action[0] == 'l';
            std::string dir = action.substr(7);
            int& dx = left ? ldx : rdx;
            int& dy = left ? ldy : rdy;
            if (dir == "up") dy -= 1;
            if (dir == "down") dy += 1;
            if (dir == "left") dx -= 1;
            if (dir == "right") dx += 1;
        } else {
            s.buttons = static_cast<uint16_t>(s.buttons | button_bit(k.action));
        }
    }
    s.lx = stick_byte(ldx);
    s.ly = stick_byte(ldy);
    s.rx = stick_byte(rdx);
    s.ry = stick_byte(rdy);
    return s;
}

#if ENGINE_HAVE_SDL2

struct AppWindow {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    int tex_w = 0, tex_h = 0;
    SDL_GameController* controller = nullptr;
    bool live_input = true;

    // Shared between the window's thread and the system's.
    std::mutex lock;
    // Room for one picture only. If the system finishes another before the window has fetched this
    // one, the newer replaces it and the older is not shown.
    GsPicture mailbox;
    bool fresh = false;
    AppPadState input;
    // Set when the user closes the window and not cleared again; the system's side reads it once a
    // frame.
    std::atomic<bool> closed{false};
    std::atomic<bool> done{false};

    // The system's side only.
    AppPadState applied;
    // Opens with the plug event and then grows by the events that were accepted for the running
    // system.
    PadScript recording;
    bool paced = false;
    // The host time that stands for virtual time zero; it is moved forward when the host falls too
    // far behind.
    std::chrono::steady_clock::time_point base;
    std::vector<PadScriptEvent> pending;
};

namespace {

uint8_t axis_byte(Sint16 v) {
    // A dead zone keeps a resting stick from sending a stream of tiny moves.
    if (v > -8000 && v < 8000) return 128;
    // Shifts -32768..32767 up to 0..65535 and keeps the high byte. At the edge of the dead zone,
    // 8000 gives 159 and -8000 gives 96, so the value jumps there from 128.
    return static_cast<uint8_t>((static_cast<int>(v) + 32768) >> 8);
}

struct Keys {
    const Uint8* state;
    int count;
};

bool key_held(const char* name, void* data) {
    const Keys* k = static_cast<const Keys*>(data);
    SDL_Scancode sc = SDL_GetScancodeFromName(name);
    // A name SDL does not know counts as not held, and the comparison with count keeps the index
    // inside SDL's key array.
    return sc != SDL_SCANCODE_UNKNOWN && sc < k->count && k->state[sc];
}

// The state the keyboard and controller give now.
AppPadState read_input(AppWindow* w) {
    Keys keys{nullptr, 0};
    keys.state = SDL_GetKeyboardState(&keys.count);
    AppPadState s;
    AppPadState k = AppPadFromKeys(key_held, &keys);
    if (w->controller) {
        SDL_GameController* c = w->controller;
        static const struct {
            SDL_GameControllerButton b;
            uint16_t bit;
        } pad_map[] = {
            {SDL_CONTROLLER_BUTTON_A, PAD_CROSS},          {SDL_CONTROLLER_BUTTON_B, PAD_CIRCLE},
            {SDL_CONTROLLER_BUTTON_X, PAD_SQUARE},         {SDL_CONTROLLER_BUTTON_Y, PAD_TRIANGLE},
            {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, PAD_L1},  {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, PAD_R1},
            {SDL_CONTROLLER_BUTTON_LEFTSTICK, PAD_L3},     {SDL_CONTROLLER_BUTTON_RIGHTSTICK, PAD_R3},
            {SDL_CONTROLLER_BUTTON_BACK, PAD_SELECT},      {SDL_CONTROLLER_BUTTON_START, PAD_START},
            {SDL_CONTROLLER_BUTTON_DPAD_UP, PAD_UP},       {SDL_CONTROLLER_BUTTON_DPAD_DOWN, PAD_DOWN},
            {SDL_CONTROLLER_BUTTON_DPAD_LEFT, PAD_LEFT},   {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, PAD_RIGHT},
        };
        for (const auto& m : pad_map)
            if (SDL_GameControllerGetButton(c, m.b)) s.buttons = static_cast<uint16_t>(s.buttons | m.bit);
        // SDL reports the triggers as axes from 0 to 32767, while the pad's L2 and R2 are handled
        // here as plain buttons: about half way down counts as pressed.
        if (SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_TRIGGERLEFT) > 16384)
            s.buttons = static_cast<uint16_t>(s.buttons | PAD_L2);
        if (SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_TRIGGERRIGHT) > 16384)
            s.buttons = static_cast<uint16_t>(s.buttons | PAD_R2);
        s.lx = axis_byte(SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_LEFTX));
        s.ly = axis_byte(SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_LEFTY));
        s.rx = axis_byte(SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_RIGHTX));
        s.ry = axis_byte(SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_RIGHTY));
    }
    // Keys win over the controller's stick.
    s.buttons = static_cast<uint16_t>(s.buttons | k.buttons);
    // Decided for each axis alone: with only a left key held, the controller still controls the
    // vertical axis.
    if (k.lx != 128) s.lx = k.lx;
    if (k.ly != 128) s.ly = k.ly;
    if (k.rx != 128) s.rx = k.rx;
    if (k.ry != 128) s.ry = k.ry;
    return s;
}

// Does nothing while a controller is open, so it can be called on every device event. One that
// fails to open is passed over for the next.
void open_first_controller(AppWindow* w) {
    if (w->controller) return;
    for (int i = 0; i < SDL_NumJoysticks(); i++)
        if (SDL_IsGameController(i)) {
            w->controller = SDL_GameControllerOpen(i);
            if (w->controller) return;
        }
}

}  // namespace

// Returns null with error set on failure. Otherwise the caller owns the window and must hand it to
// AppWindowClose.
AppWindow* AppWindowOpen(const char* title, bool live_input, std::string& error) {
    // Without a display SDL falls back to drawing off screen, which would
    // leave a player looking at nothing: only a driver asked for by name may
    // run without DISPLAY or WAYLAND_DISPLAY.
    // An empty SDL_VIDEODRIVER asks for nothing: SDL then picks as if unset.
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    if (asked && !*asked) asked = nullptr;
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if (x11 && !*x11) x11 = nullptr;
    if (wayland && !*wayland) wayland = nullptr;
    if (!asked && !x11 && !wayland) {
        error = "no display to open a window on (neither DISPLAY nor WAYLAND_DISPLAY is set)";
        return nullptr;
    }
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER) != 0) {
        error = std::string("no display to open a window on (") + SDL_GetError() + ")";
        SDL_Quit();
        return nullptr;
    }
    const char* driver = SDL_GetCurrentVideoDriver();
    // SDL_Init can succeed with a driver that shows nothing, so its success alone does not prove
    // there is a display. These two drivers are accepted only if SDL_VIDEODRIVER was set.
    if (!asked && driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0)) {
        // Name the display that was tried: it is set but did not answer.
        std::string tried = x11 ? std::string("DISPLAY=") + x11 : "";
        if (wayland) tried += std::string(tried.empty() ? "" : ", ") + "WAYLAND_DISPLAY=" + wayland;
        error = "no display to open a window on: " + tried + " could not be reached (only the '" + driver +
                "' video driver answered)";
        SDL_Quit();
        return nullptr;
    }
    auto* w = new AppWindow;
    w->live_input = live_input;
    w->window = SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 960, 720,
                                 SDL_WINDOW_RESIZABLE);
    if (w->window) w->renderer = SDL_CreateRenderer(w->window, -1, 0);
    // One test covers both failures, since the renderer stays null when the window could not be
    // made.
    if (!w->renderer) {
        error = std::string("cannot open a window (") + SDL_GetError() + ")";
        // The message is copied before this call because closing shuts SDL down. AppWindowClose
        // skips whatever was not created yet.
        AppWindowClose(w);
        return nullptr;
    }
    w->recording = AppLivePadScript();
    open_first_controller(w);
    // Paints the window black until the first picture arrives.
    SDL_SetRenderDrawColor(w->renderer, 0, 0, 0, 255);
    SDL_RenderClear(w->renderer);
    SDL_RenderPresent(w->renderer);
    return w;
}

// Releases things in the reverse order of their making, the texture before its renderer and the
// renderer before its window, with SDL_Quit last. Null is accepted.
void AppWindowClose(AppWindow* w) {
    if (!w) return;
    if (w->controller) SDL_GameControllerClose(w->controller);
    if (w->texture) SDL_DestroyTexture(w->texture);
    if (w->renderer) SDL_DestroyRenderer(w->renderer);
    if (w->window) SDL_DestroyWindow(w->window);
    delete w;
    SDL_Quit();
}

// Handles waiting events, publishes the current input and returns false once the window has been
// closed. Polling comes before read_input because it is what brings SDL's keyboard and controller
// state up to date.
bool AppWindowPump(AppWindow* w) {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        if (e.type == SDL_QUIT || (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_CLOSE))
            w->closed = true;
        if (e.type == SDL_CONTROLLERDEVICEADDED) open_first_controller(w);
        // The event may concern another device, so the open controller is dropped only if it is
        // the one detached; after that any other connected one takes over.
        if (e.type == SDL_CONTROLLERDEVICEREMOVED && w->controller &&
            !SDL_GameControllerGetAttached(w->controller)) {
            SDL_GameControllerClose(w->controller);
            w->controller = nullptr;
            open_first_controller(w);
        }
    }
    AppPadState s = read_input(w);
    {
        // The devices are read before the lock is taken, so the system's thread waits only for a
        // small copy.
        std::lock_guard<std::mutex> g(w->lock);
        w->input = s;
    }
    return !w->closed;
}

AppPadState AppWindowInput(AppWindow* w) {
    std::lock_guard<std::mutex> g(w->lock);
    return w->input;
}

void AppWindowShow(AppWindow* w, const GsPicture& p) {
    // An empty picture leaves the last one on screen.
    if (!p.width || !p.height) return;
    // The texture is kept from frame to frame and made again only when the picture's size changes.
    // If that fails it stays null, and the next picture tries again.
    if (!w->texture || w->tex_w != static_cast<int>(p.width) || w->tex_h != static_cast<int>(p.height)) {
        if (w->texture) SDL_DestroyTexture(w->texture);
        w->texture = SDL_CreateTexture(w->renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STREAMING,
                                       static_cast<int>(p.width), static_cast<int>(p.height));
        if (!w->texture) return;
        // The display has no transparency: the alpha bytes are not a mask.
        SDL_SetTextureBlendMode(w->texture, SDL_BLENDMODE_NONE);
        w->tex_w = static_cast<int>(p.width);
        w->tex_h = static_cast<int>(p.height);
    }
    // Rows are packed at four bytes a pixel, so rgba must hold width * height * 4 bytes.
    SDL_UpdateTexture(w->texture, nullptr, p.rgba.data(), static_cast<int>(p.width * 4));
    int ww = 0, wh = 0;
    SDL_GetRendererOutputSize(w->renderer, &ww, &wh);
    // The largest 4:3 rectangle that fits, centred.
    SDL_Rect dst;
    dst.w = ww;
    // Tries the full width first and falls back to the full height if that is too tall. A 1920 x
    // 1080 output would need 1440 rows, so it becomes 1440 x 1080 with 240 columns free on either
    // side.
    dst.h = static_cast<int>(ww / GS_DISPLAY_ASPECT + 0.5);
    if (dst.h > wh) {
        dst.h = wh;
        dst.w = static_cast<int>(wh * GS_DISPLAY_ASPECT + 0.5);
    }
    dst.x = (ww - dst.w) / 2;
    dst.y = (wh - dst.h) / 2;
    SDL_RenderClear(w->renderer);
    SDL_RenderCopy(w->renderer, w->texture, nullptr, &dst);
    SDL_RenderPresent(w->renderer);
}

// Returns the colour as 0xRRGGBB, so red 255, green 128, blue 0 gives 0xFF8000. A failed read
// gives -1, which no colour can equal.
long AppWindowReadPixel(AppWindow* w, int x, int y) {
    SDL_Rect r{x, y, 1, 1};
    uint8_t px[4];
    if (SDL_RenderReadPixels(w->renderer, &r, SDL_PIXELFORMAT_RGBA32, px, 4) != 0) return -1;
    return (long{px[0]} << 16) | (long{px[1]} << 8) | px[2];
}

// Called by the system for each displayed frame. The picture is handed over before the sleep at
// the end, so the window can draw it while this thread waits.
void AppWindowFrame(AppWindow* w, const GsPicture& picture) {
    {
        std::lock_guard<std::mutex> g(w->lock);
        w->mailbox.width = picture.width;
        w->mailbox.height = picture.height;
        w->mailbox.rgba = picture.rgba;
        w->fresh = true;
    }
    // Closing the window only sets a flag; here it becomes a request to exit, made on the system's
    // own thread.
    if (w->closed) EeRequestExit(0);
    if (w->live_input) {
        // Applied from the next vertical blank: whatever in this one has
        // already read the controller, a replay reads the same.
        AppPadState now = AppWindowInput(w);
        w->pending.clear();
        AppPadDiff(w->applied, now, EeVblankCount() + 1, w->pending);
        // Only events that PadHostAppendEvent accepts are recorded, so the script does not list
        // input that was turned away.
        for (const PadScriptEvent& ev : w->pending)
            if (PadHostAppendEvent(ev)) w->recording.events.push_back(ev);
        w->applied = now;
    }
    // Pace to the virtual clock; a host that falls behind does not try to
    // catch up in a rush.
    auto now = std::chrono::steady_clock::now();
    auto virtual_time = std::chrono::nanoseconds(EeClockNow());
    // At 300 ms late, base moves so that this frame is due right now and the delay is forgotten.
    // At 100 ms late, base stays and the next frames skip their sleep until the time is made up.
    if (!w->paced || now - (w->base + virtual_time) > std::chrono::milliseconds(250)) {
        w->base = now - std::chrono::duration_cast<std::chrono::steady_clock::duration>(virtual_time);
        w->paced = true;
    }
    auto due = w->base + std::chrono::duration_cast<std::chrono::steady_clock::duration>(virtual_time);
    if (due > now) std::this_thread::sleep_until(due);
}

const PadScript& AppWindowRecording(const AppWindow* w) { return w->recording; }

// Blocks until run returns and passes on its result. The window stays on the calling thread
// because SDL expects events and drawing on the thread that set up its video.
int AppWindowRun(AppWindow* w, int (*run)(void*), void* data) {
    int status = 0;
    w->done = false;
    std::thread system([&] {
        // status needs no lock: it is written before done is set and read only after the join.
        status = run(data);
        w->done = true;
    });
    GsPicture shown;
    while (!w->done) {
        // The result is not used: closing does not end this loop, which goes on until the system
        // has stopped by itself.
        AppWindowPump(w);
        bool fresh = false;
        {
            std::lock_guard<std::mutex> g(w->lock);
            if (w->fresh) {
                // Swapping takes the picture without copying pixels under the lock and gives the
                // old buffer back to the mailbox for reuse.
                std::swap(shown, w->mailbox);
                w->fresh = false;
                fresh = true;
            }
        }
        // Drawn outside the lock so that AppWindowFrame does not have to wait for the renderer.
        if (fresh) AppWindowShow(w, shown);
        // A short rest keeps the loop from using a whole core, while input is still read many
        // times a frame.
        SDL_Delay(2);
    }
    system.join();
    return status;
}

#else

struct AppWindow {
    PadScript recording;
};

// Fails every time, so a caller that checks for null gets the reason in error and goes no further.
AppWindow* AppWindowOpen(const char*, bool, std::string& error) {
    error = "this build has no window support (SDL2 was not found when it was configured; install libsdl2-dev "
            "and configure again)";
    return nullptr;
}
void AppWindowClose(AppWindow* w) { delete w; }
// Runs the system directly on the calling thread and does not touch the window, so null is fine
// here.
int AppWindowRun(AppWindow*, int (*run)(void*), void* data) { return run(data); }
void AppWindowFrame(AppWindow*, const GsPicture&) {}
const PadScript& AppWindowRecording(const AppWindow* w) { return w->recording; }
// False is the same answer a closed window gives.
bool AppWindowPump(AppWindow*) { return false; }
void AppWindowShow(AppWindow*, const GsPicture&) {}
AppPadState AppWindowInput(AppWindow*) { return {}; }
long AppWindowReadPixel(AppWindow*, int, int) { return -1; }

#endif
