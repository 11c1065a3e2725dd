// Host entry point: checks the command line and the disc, brings up the
// console stand-in and hands the console arguments to the system's main.
#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "app/app_frames.h"
#include "app/app_options.h"
#include "app/app_window.h"
#include "platform/cdvd/cd_host_dirs.h"
#include "platform/cdvd/cd_packfile.h"
#include "platform/ee/ee_addr.h"
#include "platform/ee/ee_kernel.h"
#include "platform/gs/gs_lib.h"
#include "platform/gs/gs_present.h"
#include "platform/gs/gs_regs.h"
#include "platform/mc/mc_host_dirs.h"
#include "platform/pad/libpad.h"
#include "platform/scf/libscf.h"
#include "src/sys/s_main.h"

namespace {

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
    if (run->pal) EeClockSetPal(true);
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

void count_frame(uint32_t count) {
    if (frame_limit >= 0 && static_cast<long>(count) >= frame_limit) EeRequestExit(0);
}

bool is_dir(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool is_file(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

int main(int argc, char** argv) {
    AppOptions options;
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
    if (!is_dir(options.disc_dir)) {
        std::fprintf(stderr, "game: disc directory '%s' does not exist\n", options.disc_dir.c_str());
        return 2;
    }
    std::string packed = options.disc_dir + "/filedata.bin";
    if (!is_file(packed)) {
        std::fprintf(stderr, "game: packed data file '%s' is missing\n", packed.c_str());
        return 2;
    }
    // The console carried the packed files' table compiled in; here it lies
    // beside the packed data file and must describe exactly that file.
    if (!CdPackLoadTable(options.disc_dir, error)) {
        std::fprintf(stderr, "game: %s\n", error.c_str());
        return 2;
    }
    for (const std::string* dir : {&options.host_dir, &options.card_dir[0], &options.card_dir[1]}) {
        if (!dir->empty() && !is_dir(*dir)) {
            std::fprintf(stderr, "game: directory '%s' does not exist\n", dir->c_str());
            return 2;
        }
    }

    CdHostSetDiscDir(options.disc_dir);
    CdHostSetHostDir(options.host_dir);
    McHostSetSlotDir(0, options.card_dir[0]);
    McHostSetSlotDir(1, options.card_dir[1]);
    ScfHostSetLanguage(static_cast<int>(options.language));
    if (!options.pad_script.empty()) {
        // The script's vertical blank 0 is the first of the run.
        PadScript script;
        if (!PadScriptLoadFile(options.pad_script, script, error)) {
            std::fprintf(stderr, "game: %s\n", error.c_str());
            return 2;
        }
        PadHostSetScript(script, 0);
    }

    if (!options.dump_dir.empty() && !is_dir(options.dump_dir)) {
        std::fprintf(stderr, "game: frame directory '%s' does not exist\n", options.dump_dir.c_str());
        return 2;
    }
    frame_dump.dir = options.dump_dir;
    frame_dump.every = options.dump_every;
    if (options.window) {
        window = AppWindowOpen("game", options.pad_script.empty(), error);
        if (!window) {
            std::fprintf(stderr, "game: --window: %s\n", error.c_str());
            return 2;
        }
        // Live play: an analog controller in port 0 from the first blank.
        if (options.pad_script.empty()) PadHostSetScript(AppLivePadScript(), 0);
    }
    if (!frame_dump.dir.empty() || window) GsPresentSetSink(show_frame, nullptr);

    // Nothing in a run reads the GS's frame record.
    GsRecordSetEnabled(false);
    frame_limit = options.frames;
    GsSetDisplayObserver(count_frame);

    SystemRun run{&options.console_args, options.pal, 0, 0.0};
    auto host_start = std::chrono::steady_clock::now();
    int status = window ? AppWindowRun(window, run_system, &run) : run_system(&run);
    double host_seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - host_start).count();
    GsPresentSetSink(nullptr, nullptr);
    if (window) {
        if (!options.record_pad.empty()) {
            std::FILE* f = std::fopen(options.record_pad.c_str(), "w");
            std::string text = AppPadScriptText(AppWindowRecording(window));
            if (!f || std::fwrite(text.data(), 1, text.size(), f) != text.size() || std::fclose(f) != 0) {
                std::fprintf(stderr, "game: cannot write the pad recording '%s'\n", options.record_pad.c_str());
                if (status == 0) status = 1;
            }
        }
        AppWindowClose(window);
        window = nullptr;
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
