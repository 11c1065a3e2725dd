/*
 * Starts the program, runs its frame loop and restarts it on a reset. sys::main sets up the
 * console once, then repeats Init, MainLoop and Tini without end; a reset is simply MainLoop
 * returning. The initialized flag keeps sound, disc, memory card and random seed from being set up
 * again on later rounds. Also here are the shared random generator and the power-of-two helpers
 * that the filters use for texture sizes.
 */
#include "src/sys/s_main.h"

#include <cstring>

#include "platform/cdvd/cd_clock.h"
#include "platform/ee/ee_kernel.h"
#include "platform/ee/ee_sif.h"
#include "platform/ipu/libmpeg.h"
#include "platform/sound/sd_remote.h"
#include "src/game/g_camera.h"
#include "src/game/g_draw.h"
#include "src/game/g_exec.h"
#include "src/game/g_font.h"
#include "src/game/g_sound.h"
#include "src/game/sys/g_dataload.h"
#include "src/game/sys/g_dt.h"
#include "src/game/sys/g_overlay.h"
#include "src/game/sys/g_pad.h"
#include "src/gl/gl4zu.h"
#include "src/sound/sound_main.h"
#include "src/sys/s_buf.h"
#include "src/sys/s_dar.h"
#include "src/sys/s_data.h"
#include "src/sys/s_graph_cfilter.h"
#include "src/sys/s_graph_evmask.h"
#include "src/sys/s_graph_fade.h"
#include "src/sys/s_graph_fakeblur.h"
#include "src/sys/s_graph_feather.h"
#include "src/sys/s_graph_focus.h"
#include "src/sys/s_graph_gsmono.h"
#include "src/sys/s_memory.h"
#include "src/sys/s_misc.h"
#include "src/sys/s_pad.h"
#include "src/sys/s_reset_func.h"
#include "src/sys/s_static.h"
#include "src/sys/s_step.h"
#include "src/sys/s_task.h"
#include "src/sys/s_tex.h"
#include "src/sys/s_vsync.h"
#include "zu/cd/zu_cd.h"
#include "zu/cd/zu_cdfile.h"
#include "zu/cd/zu_hd.h"
#include "zu/graph/zu_capture.h"
#include "zu/graph/zu_gif.h"
#include "zu/graph/zu_graphic.h"
#include "zu/mc/zu_mc.h"
#include "zu/sys/zu_memory.h"
#include "zu/sys/zu_system.h"

// Modules stand after those they build on: SIO2MAN ahead of MCMAN and PADMAN, MCMAN ahead of
// MCSERV, LIBSD ahead of SDRDRV.
char* iopconf[IOP_CONF_N] = {
    const_cast<char*>("cdrom0:\\IOP\\IOPRP300.IMG;1"), const_cast<char*>("cdrom0:\\IOP\\SIO2MAN.IRX;1"),
    const_cast<char*>("cdrom0:\\IOP\\MCMAN.IRX;1"),    const_cast<char*>("cdrom0:\\IOP\\MCSERV.IRX;1"),
    const_cast<char*>("cdrom0:\\IOP\\PADMAN.IRX;1"),   const_cast<char*>("cdrom0:\\IOP\\LIBSD.IRX;1"),
    const_cast<char*>("cdrom0:\\IOP\\SDRDRV.IRX;1"),   const_cast<char*>("cdrom0:\\IOP\\CDVDSTM.IRX;1"),
    const_cast<char*>("cdrom0:\\IOP\\SDSTR3.IRX;1"),   const_cast<char*>("cdrom0:\\IOP\\LIBSMF2.IRX;1"),
    const_cast<char*>("cdrom0:\\IOP\\IOPMAIN.IRX;1"),
};

namespace {

constexpr int HOST_ADDRESS_MAX = 63;
constexpr u_int INIT_SYSTEM_FLAGS = 0x1ff;
constexpr int SOUND_QUIET_PASSES = 5;
// This is 20 seconds at 60 vertical blanks a second.
constexpr u_int DISC_DRAIN_VSYNCS = 1200;
constexpr u16 RESET_HOLD = 61;
constexpr int PAD_L1 = 2, PAD_R1 = 3, PAD_SELECT = 8, PAD_START = 11;

int s_numArgument;
char* s_pstrtblArgument[ARGUMENT_MAX];
char s_strIpAddress[HOST_ADDRESS_MAX + 1];

int initialized;
int stop_workaround_flag;
u32 seed = 1;

zuInitSystemData init_system_data = {iopconf, IOP_CONF_N, INIT_SYSTEM_FLAGS};

// Packet buffers of the direct GIF and VIF0 paths: two halves each, in
// static memory so that DMA can reach them.
alignas(128) u_long128 gif_packet_buffer[2][4096];
alignas(128) u_long128 vif0_packet_buffer[2][256];

uintptr_t text_begin() { return EeImageBegin(); }
uintptr_t text_end() { return EeTextEnd(); }

void InitializePS2() { zuInitSystem(&init_system_data); }

void graphic_filters_init() {
    zuGraphicFocusInit();
    zuGraphicColorFilterInit();
    zuGraphicFeatherFilterInit();
    zuGraphicGsMonoFilterInit();
    zuGraphicFakeBlurInit();
    zuGraphicFadeInit();
    zuGraphicEventMaskInit();
}

// Filled by position, so the entries have to follow the field order of zuGraphicSystemFuncs.
const zuGraphicSystemFuncs graphic_system_funcs = {
    BufAlloc,     Exponent,           NoWaitEnabled,   TaskAddDmaSend,        TaskAddSync,
    TaskAddVSync, VSyncCallbackReset, VSyncGetCount,   zuGraphicFakeBlurRate, graphic_filters_init,
};

u32 rand_step() {
    // The product wraps at 32 bits and the halves are then exchanged, which brings the
    // better-mixed high bits down. The added 1 keeps a seed of 0 from sticking.
    u32 s = seed * 1566083941u + 1u;
    seed = (s << 16) | (s >> 16);
    return seed;
}

float rand_fraction() { return static_cast<float>(rand_step()) * 0x1p-32f; }

void wait_vsync_change() {
    // Waits for the next change of the count, which may come almost at once, not for a full
    // period.
    u_int count = VSyncGetCount();
    while (VSyncGetCount() == count) EeSpin();
}

u32 bcd_clock_seed() {
    sceCdCLOCK clock;
    std::memset(&clock, 0, sizeof clock);
    sceCdReadClock(&clock);
    // Clock bytes are wider than the five-bit steps, so neighbouring fields can overlap; the value
    // just has to vary and is not decoded again.
    return (u32{clock.year} << 25) | (u32{clock.month} << 20) | (u32{clock.day} << 15) | (u32{clock.hour} << 10) |
           (u32{clock.minute} << 5) | u32{clock.second};
}

}  // namespace

void sys::main(int argc, char** argv) {
    FullAllocAndFree();
    CallGlobalCDtors(g_ctor_list, g_ctor_end, text_begin(), text_end());
    StoreArguments(argc, argv);
    get_host_ip_address(s_strIpAddress, s_pstrtblArgument[0]);
    InitializePS2();
    for (;;) {
        Init();
        MainLoop();
        Tini();
    }
}

// The host's engine heap is its own reserved region; there is no C library
// heap to grow first.
void FullAllocAndFree() {}

void SysGraphicConnect() { zuGraphicSetSystemFuncs(&graphic_system_funcs); }

void StoreArguments(int argc, char** argv) {
    s_numArgument = argc;
    // Slots past argc are set to null, so GetArgument gives null for an argument that was not
    // passed.
    for (int i = 0; i < ARGUMENT_MAX; i++) s_pstrtblArgument[i] = i < argc && argv ? argv[i] : nullptr;
}

int GetArgumentNum() { return s_numArgument; }
char* GetArgument(int n) { return n >= 0 && n < ARGUMENT_MAX ? s_pstrtblArgument[n] : nullptr; }
char* GetIPAddress() { return s_strIpAddress; }

// The buffer has to hold HOST_ADDRESS_MAX + 1 characters. An argument of atfile:name,rest yields
// name; without the prefix the buffer is left empty and the result is 0.
int get_host_ip_address(char* buffer, const char* argument) {
    static const char prefix[] = "atfile:";
    buffer[0] = '\0';
    if (!argument || std::strncmp(argument, prefix, sizeof prefix - 1) != 0) return 0;
    const char* p = argument + sizeof prefix - 1;
    int n = 0;
    while (p[n] && p[n] != ',' && n < HOST_ADDRESS_MAX) {
        buffer[n] = p[n];
        n++;
    }
    buffer[n] = '\0';
    return 1;
}

void Init() {
    // Seeded on the first round alone, so after a reset the random sequence goes on from where it
    // was.
    if (!initialized) InitRand(bcd_clock_seed());
    zuInitHeap();
    VSyncCallbackInit();
    MiscInit();
    ResetFuncInit();
    gInitCameraContext();

    // The callbacks are handed over before zuGraphicInit, so they are in place while the graphics
    // layer starts.
    SysGraphicConnect();
    zuGraphicInit();
    zuSetCapturePrefix(GetArgument(1));
    zuGraphicSetSyncMode(2);

    zuGifInit();
    // Sizes are in bytes and for one half: 4096 quadwords make 65536 bytes here, and 256 make 4096
    // for VIF0.
    zuGifPkBufInit(gif_packet_buffer[0], gif_packet_buffer[1], sizeof gif_packet_buffer[0]);
    zuVif0PkBufInit(vif0_packet_buffer[0], vif0_packet_buffer[1], sizeof vif0_packet_buffer[0]);
    zuVif0Init();

    if (!initialized) {
        sceSdRemoteInit();
        sceSifInitIopHeap();
        Sd_Init_EESound();
        zuChangeThreadPriority(MAIN_THREAD_PRIORITY);
        zuCdInit2(0, 2);
        zuCdSetAccessDevice(0);
        zuCdSetAccessMode(1);
        // Repeats without a limit until the file is registered, so start-up stays here for as long
        // as that fails.
        while (!zuCdRegisterFileDirect("\\filedata.bin", -1)) {
        }
        zuHdInit();
        zuMcInit(2, 0);
        initialized = 1;
        stop_workaround_flag = 1;
    }

    gPadInit();
    MemoryInit();
    DataInit();
    TexInit();
    DarInit();
    DarAddKindFunc(2, TexAdd, TexDel);

    BufInit();
    TaskInit();
    StepInit();
    gInitRefreshRate();
    gSetIPF(1);
    gDataLoadInit();

    gExecInit();
    gDrawInit();
    _gl4zu_init();
    GFontDataLoad();
}

void MainFrameInput() {
    // The result is dropped: the call moves the seed on once per frame, so later values also
    // depend on how many frames have passed.
    RandF(1.0f);
    gSetDF();
    Sd_MainFunc();
    gPadCheck();
}

void MainFrameRun() {
    TaskStart();
    gDrawAll();
    zuMcServer();
    gDataLoadExec();
    StepDo();
    gExecAll();
    // Data is freed between this pause and the next TaskStart, after the frame's drawing and game
    // steps have run.
    TaskPause();
    gDataFreeExec();
    TaskStart();
    zuGraphicSwapDoubleBuffer();
    zuGraphicWaitVSync();
    TaskPause();
}

void MainLoop() {
    zuGraphicWaitOddField();
    TaskSetAcceptFlag(1);
    for (;;) {
        MainFrameInput();
        // Checked once the pads are read and outside the TaskStart and TaskPause pairs, so a reset
        // does not cut a frame in two.
        if (CheckReset()) break;
        MainFrameRun();
    }
    TaskSetAcceptFlag(0);
    SetResetDisableBy(0, 1);
}

int CheckReset() {
    // The disable comes first and blocks both the soft reset flag and the four-button hold.
    if (ResetDisabled()) return 0;
    if (SoftResetFlag()) return 1;
    const u16* power = zuPadPower(0);
    return power[PAD_L1] >= RESET_HOLD && power[PAD_R1] >= RESET_HOLD && power[PAD_SELECT] >= RESET_HOLD &&
           power[PAD_START] >= RESET_HOLD;
}

void Tini() {
    VSyncGetCount();
    gSoundStopAll();

    // Let the sound driver settle: stop after it has reported no work for
    // five vertical-blank passes in a row.
    int quiet = 0;
    while (quiet < SOUND_QUIET_PASSES) {
        wait_vsync_change();
        Sd_MainFunc();
        VSyncGetCount();
        if (Sd_CheckResetPermit()) quiet = 0;
        quiet += 1;
    }

    // Let queued disc jobs finish, but not for ever.
    u_int start = VSyncGetCount();
    while (zuCdCheckBusy() && VSyncGetCount() - start <= DISC_DRAIN_VSYNCS) EeSpin();

    ResetFuncTini();
    GFontDataFree();
    gDrawQuit();
    gExecQuit();
    gDataLoadQuit();
    gOverlayUnloadAll();
    TaskQuit();
    BufQuit();
    DataTini();
    DarQuit();
    TexQuit();
    MemoryTini();
    MiscTini();
    VSyncCallbackQuit();

    CallGlobalCDtors(g_dtor_list, g_dtor_end, text_begin(), text_end());
    // Movie decoders left in engine-heap objects: their state is the host's.
    IpuDeleteAllDecoders();
    zuFreeAll();
    // Global objects are constructed again here because sys::main goes straight on to the next
    // Init without another constructor pass.
    CallGlobalCDtors(g_ctor_list, g_ctor_end, text_begin(), text_end());
}

void InitRand(u32 s) { seed = s; }

int Rand(int max) {
    // Drawn before the range check, so even Rand(0) moves the sequence on by one.
    float f = rand_fraction();
    // Rand(0) would give -1; a range of nothing yields 0.
    if (max <= 0) return 0;
    // f reaches 1.0, and a range past 2^24 rounds up as a float: the product
    // may be 2^31, past every int.
    const float v = static_cast<float>(max) * f;
    const int r = v < 2147483648.0f ? static_cast<int>(v) : max;
    // An f of 1.0 would give max itself; it is brought back to max - 1, the top of the range.
    return r < max ? r : max - 1;
}

float RandF(float max) {
    float v = max * rand_fraction();
    return v > max ? max : v;
}

// Finds the smallest e with 2^e at least x: 512 gives 9, 640 gives 10, 0 and 1 give 0. The 64-bit
// shift lets values above 2^31 end at 32.
int Exponent(u_int x) {
    int e = 0;
    while (e < 32 && (u_long{1} << e) < x) e++;
    return e;
}

u_int Power(u_int x) {
    if (x < 2) return 1;
    int e = Exponent(x);
    // 2^32 does not fit the result, so anything above 2^31 gives 0; 640 gives 1024.
    return e >= 32 ? 0 : 1u << e;
}

void StackCheckerInit() {}
int StackCheckerGetUsedSize() { return 1; }

int CallGlobalCDtors(const uintptr_t* list, const uintptr_t* end, uintptr_t text_begin, uintptr_t text_end) {
    int called = 0;
    for (const uintptr_t* p = list; p < end; p++) {
        // Entries outside the text range, such as a 0, are passed over instead of being called as
        // functions.
        if (*p < text_begin || *p >= text_end) continue;
        reinterpret_cast<void (*)()>(*p)();
        called++;
    }
    return called;
}
