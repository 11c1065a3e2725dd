// Host entry point: checks the command line and the disc, brings up the
// console stand-in and hands the console arguments to the system's main.
#include <sys/stat.h>

#include <csignal>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <utility>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "app/app_frames.h"
#include "app/app_options.h"
#include "app/app_text_log.h"
#include "app/app_window.h"
#include "platform/cdvd/cd_clock.h"
#include "platform/cdvd/cd_host_dirs.h"
#include "platform/cdvd/cd_packfile.h"
#include "platform/ee/ee_addr.h"
#include "platform/ee/ee_kernel.h"
#include "platform/gs/gs_draw.h"
#include "platform/gs/gs_lib.h"
#include "platform/gs/gs_present.h"
#include "platform/gs/gs_regs.h"
#include "platform/mc/mc_host_dirs.h"
#include "platform/pad/libpad.h"
#include "platform/scf/libscf.h"
#include "src/sys/s_main.h"
#include "zu/graph/zu_graphic.h"

namespace {

// Display type 1 (PAL) x 3 + the depth variant of the system's start mode 1.
constexpr int PAL_START_MODE = 4;

long frame_limit = -1;
AppFrameDump frame_dump;
AppWindow* window = nullptr;

// Every displayed picture goes to the frame files and the window.
void show_frame(const GsPicture& picture, uint32_t count, void*) {
    if (!frame_dump.dir.empty() && !AppFrameDumpWrite(frame_dump, picture, count)) EeRequestExit(1);
    if (window) AppWindowFrame(window, picture);
}

struct SystemRun {
    std::vector<std::string>* args;
    bool pal;
    uint32_t frames;
    double virtual_seconds;
};

// Brings the console stand-in up on the calling thread, runs the system and
// takes it down again.
int run_system(void* data) {
    auto* run = static_cast<SystemRun*>(data);
    // The console arguments become the system's argv.
    std::vector<char*> console_argv;
    for (std::string& a : *run->args) console_argv.push_back(a.data());
    console_argv.push_back(nullptr);

    EeMemoryInit();
    EeKernelInit();
    // A PAL console starts the display in PAL output: the PAL counterpart
    // (display type 1) of the system's own start mode. The graphics reset of
    // that mode sets the 50 Hz clock.
    if (run->pal) zuGraphicSetStartMode(PAL_START_MODE);
    int status = 0;
    try {
        if (frame_limit != 0) sys::main(static_cast<int>(run->args->size()), console_argv.data());
    } catch (const EeExitRequest& request) {
        status = request.status;
    }
    run->virtual_seconds = static_cast<double>(EeClockNow()) / 1e9;
    run->frames = GsDisplaySwitchCount();
    EeKernelShutdown();
    return status;
}

// Ctrl-C (or a termination request) ends the run at the next frame, so the
// summary is still printed; a second one ends the program at once.
volatile std::sig_atomic_t stop_signal = 0;

void on_stop_signal(int sig) { stop_signal = sig; }

void count_frame(uint32_t count) {
    AppTextLogFrame(count);
    if (stop_signal) EeRequestExit(128 + stop_signal);
    if (frame_limit >= 0 && static_cast<long>(count) >= frame_limit) EeRequestExit(0);
}

// An existing directory, or a message naming the option and what the path is.
bool check_dir(const char* option, const std::string& path) {
    struct stat st;
    if (stat(path.c_str(), &st) != 0) {
        std::fprintf(stderr, "game: %s: directory '%s': %s\n", option, path.c_str(), std::strerror(errno));
        return false;
    }
    if (!S_ISDIR(st.st_mode)) {
        std::fprintf(stderr, "game: %s: '%s' is not a directory\n", option, path.c_str());
        return false;
    }
    return true;
}

// The command line checked, the disc's table loaded and the console
// stand-in's directories, language, clock and pad script set: -1 to go on,
// else the status to exit with.
int configure(int argc, char** argv, AppOptions& options) {
    std::string error;
    if (!AppParseOptions(argc, argv, options, error)) {
        std::fprintf(stderr, "game: %s\n%s", error.c_str(), AppUsage());
        return 2;
    }
    if (options.help) {
        std::fputs(AppUsage(), stdout);
        return 0;
    }
    if (options.disc_dir.empty()) {
        std::fprintf(stderr, "game: no disc directory given (--disc DIR)\n%s", AppUsage());
        return 2;
    }
    // The console carried the packed files' table compiled in; here it lies
    // beside the packed data file and must describe exactly that file. Both
    // are looked up on the disc as the system will see it.
    if (!CdPackLoadTable(options.disc_dir, error)) {
        std::fprintf(stderr, "game: --disc: %s\n", error.c_str());
        return 2;
    }
    const std::pair<const char*, const std::string*> dirs[] = {
        {"--host", &options.host_dir}, {"--card0", &options.card_dir[0]}, {"--card1", &options.card_dir[1]}};
    for (const auto& [option, dir] : dirs) {
        if (!dir->empty() && !check_dir(option, *dir)) return 2;
    }

    CdHostSetDiscDir(options.disc_dir);
    CdHostSetHostDir(options.host_dir);
    McHostSetSlotDir(0, options.card_dir[0]);
    McHostSetSlotDir(1, options.card_dir[1]);
    ScfHostSetLanguage(static_cast<int>(options.language));
    // The virtual clock starts with the run; the console's clock starts where
    // the options put it (the card stamps its saves from it).
    EeCdSetClock(AppStartClock(options, std::time(nullptr)));
    if (!options.pad_script.empty()) {
        // The script's vertical blank 0 is the first of the run.
        PadScript script;
        if (!PadScriptLoadFile(options.pad_script, script, error)) {
            std::fprintf(stderr, "game: %s\n", error.c_str());
            return 2;
        }
        PadHostSetScript(script, 0);
    }
    return -1;
}

// The frame files, the pad recording and the window, opened before play so
// that a path that cannot be written is found before the session rather than
// after it. False (with the message printed) when one cannot be opened.
bool open_outputs(const AppOptions& options, std::FILE*& record) {
    std::string error;
    if (!options.dump_dir.empty() && !check_dir("--dump-frames", options.dump_dir)) return false;
    if (!AppTextLogOpen(options.text_log, options.state_log, error)) {
        std::fprintf(stderr, "game: %s: %s\n", error.c_str(), std::strerror(errno));
        return false;
    }
    frame_dump.dir = options.dump_dir;
    frame_dump.every = options.dump_every;
    if (!options.record_pad.empty()) {
        record = std::fopen(options.record_pad.c_str(), "w");
        if (!record) {
            std::fprintf(stderr, "game: --record-pad: cannot write '%s': %s\n", options.record_pad.c_str(),
                         std::strerror(errno));
            return false;
        }
    }
    if (options.window) {
        window = AppWindowOpen("game", options.pad_script.empty(), error);
        if (!window) {
            std::fprintf(stderr, "game: --window: %s\n", error.c_str());
            if (record) {
                std::fclose(record);
                std::remove(options.record_pad.c_str());
            }
            return false;
        }
        // Live play: an analog controller in port 0 from the first blank.
        if (options.pad_script.empty()) PadHostSetScript(AppLivePadScript(), 0);
    }
    if (!frame_dump.dir.empty() || window) GsPresentSetSink(show_frame, nullptr);
    return true;
}

// Runs the system until it ends, the frame limit or a stop signal, in the
// window's loop when there is one; returns the system's exit status.
int run(const AppOptions& options, SystemRun& run, double& host_seconds) {
    // Nothing in a run reads the GS's frame record.
    GsRecordSetEnabled(false);
    if (options.no_drawing) GsDrawSetEnabled(false);
    frame_limit = options.frames;
    GsSetDisplayObserver(count_frame);
    struct sigaction stop{};
    stop.sa_handler = on_stop_signal;
    stop.sa_flags = SA_RESETHAND;
    sigemptyset(&stop.sa_mask);
    sigaction(SIGINT, &stop, nullptr);
    sigaction(SIGTERM, &stop, nullptr);
    // The workers start once the stop handler is in place.
    unsigned cores = std::thread::hardware_concurrency();
    GsDrawSetThreads(options.gs_threads ? static_cast<int>(options.gs_threads)
                                        : static_cast<int>(std::min(cores ? cores : 1u, 64u)));

    auto host_start = std::chrono::steady_clock::now();
    int status = window ? AppWindowRun(window, run_system, &run) : run_system(&run);
    host_seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - host_start).count();
    GsPresentSetSink(nullptr, nullptr);
    GsDrawSetThreads(1);
    return status;
}

// Closes the outputs and prints the summary; a recording or frame file that
// could not be written turns a clean exit into status 1.
int report(const AppOptions& options, std::FILE* record, int status, const SystemRun& run,
           double host_seconds) {
    if (window) {
        if (record) {
            std::string text = AppPadScriptText(AppWindowRecording(window));
            bool written = std::fwrite(text.data(), 1, text.size(), record) == text.size();
            if (std::fclose(record) != 0 || !written) {
                std::fprintf(stderr, "game: cannot write the pad recording '%s'\n", options.record_pad.c_str());
                if (status == 0) status = 1;
            }
        }
        AppWindowClose(window);
        window = nullptr;
    }
    if (std::string error; !AppTextLogClose(error)) {
        std::fprintf(stderr, "game: %s\n", error.c_str());
        if (status == 0) status = 1;
    }
    if (!frame_dump.error.empty()) {
        std::fprintf(stderr, "game: --dump-frames: %s\n", frame_dump.error.c_str());
        if (status == 0) status = 1;
    }
    std::printf("frames: %u, virtual seconds: %.3f, host seconds: %.3f\n", run.frames, run.virtual_seconds,
                host_seconds);
    if (!frame_dump.dir.empty()) std::printf("frame files: %ld\n", frame_dump.written);
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    AppOptions options;
    if (int exit_status = configure(argc, argv, options); exit_status >= 0) return exit_status;
    std::FILE* record = nullptr;
    if (!open_outputs(options, record)) return 2;
    SystemRun system{&options.console_args, options.pal, 0, 0.0};
    double host_seconds = 0.0;
    int status = run(options, system, host_seconds);
    return report(options, record, status, system, host_seconds);
}
