/*
 * Plays one stream movie at a time through the Pss player, using choices gathered beforehand in
 * the shared record d. The movie must be selected before its overlay, because selecting resets the
 * overlay; the play mode can be set at any point before gMovieMain. gMovieMain borrows memory,
 * hands the display, sound and pad settings to the player, blocks in PssMain, then gives the
 * memory back. During play the player calls default_movie_callback_func, which wraps the raw
 * packet in a builder for the chosen overlay.
 */
#include "src/game/g_movie.h"

#include "platform/ee/ee_addr.h"
#include "platform/pkt/libpkt.h"
#include "src/game/g_sound.h"
#include "src/game/slg/slg_setting.h"
#include "src/game/sys/g_pad.h"
#include "src/pss/pss.h"
#include "src/sys/s_buf.h"
#include "src/sys/s_task.h"
#include "zu/graph/zu_graphic.h"
#include "zu/sys/zu_memory.h"

namespace {

constexpr int PACKET_SIZE = 0x10000;
constexpr u_int TEXTURE_BASE_DOUBLE_BUFFER = 0xA0000;
constexpr u16 SKIP_DEMO = 0x08F0;   // the four face buttons and START

struct MovieData {
    s8 sound_stream0;
    s8 sound_stream1;
    const char* cd_file;
};

// Indexed by the MOVIE_ ids, so an entry must keep the same position here as in the enum.
const MovieData movie_list[MOVIE_MAX] = {
    {PSS_AUDIO_TYPE_NONE, PSS_AUDIO_TYPE_NONE, "cdrom0:/MOVIE/DUMMY.PSS;1"},
    {PSS_AUDIO_TYPE_PCM, PSS_AUDIO_TYPE_NONE, "cdrom0:/MOVIE/M007_005.PSS;1"},
    {PSS_AUDIO_TYPE_PCM, PSS_AUDIO_TYPE_NONE, "cdrom0:/MOVIE/M014_005.PSS;1"},
    {PSS_AUDIO_TYPE_PCM, PSS_AUDIO_TYPE_NONE, "cdrom0:/MOVIE/M023_005.PSS;1"},
    {PSS_AUDIO_TYPE_PCM, PSS_AUDIO_TYPE_NONE, "cdrom0:/MOVIE/M023_014.PSS;1"},
    {PSS_AUDIO_TYPE_PCM, PSS_AUDIO_TYPE_NONE, "cdrom0:/MOVIE/OP001.PSS;1"},
    {PSS_AUDIO_TYPE_PCM, PSS_AUDIO_TYPE_NONE, "cdrom0:/MOVIE/OP001E.PSS;1"},
    {PSS_AUDIO_TYPE_PCM, PSS_AUDIO_TYPE_NONE, "cdrom0:/MOVIE/PV_CORE.PSS;1"},
    {PSS_AUDIO_TYPE_PCM, PSS_AUDIO_TYPE_NONE, "cdrom0:/MOVIE/PV_LIGHT.PSS;1"},
};

struct MovieWork {
    GMovieFunc func;
    void* packet;
    int movie_id;
    s16 play_mode;
};
MovieWork d;

void empty_movie_func(sceVif1Packet*, int) {}

// Called by the player for every shown frame.
void default_movie_callback_func(void* packet, int value) {
    sceVif1Packet pk;
    sceVif1PkInit(&pk, EeUncached(static_cast<u_long128*>(packet)));
    if (value > 0 && d.func) d.func(&pk, value);
    // The closing ret tag is added even when the overlay was skipped, so the chain is terminated
    // on each call.
    sceVif1PkRet(&pk, 0);
    sceVif1PkTerminate(&pk);
}

}  // namespace

void gMovieSetID(int num) {
    // Negative ids fall back to the dummy too, which lets the getters index movie_list without a
    // check of their own.
    d.movie_id = num >= 0 && num < MOVIE_MAX ? num : MOVIE_DUMMY;
    d.func = empty_movie_func;
}

void gMovieSetPlayMode(int mode) { d.play_mode = static_cast<s16>(mode); }
void gMovieSetCallbackFunc(GMovieFunc func) { d.func = func; }
const char* gMovieGetFileName() { return movie_list[d.movie_id].cd_file; }

int gMovieGetAudioType(int stream_no) {
    return stream_no == 0 ? movie_list[d.movie_id].sound_stream0 : movie_list[d.movie_id].sound_stream1;
}

int gMovieMain() {
    if (d.movie_id == MOVIE_DUMMY) return 0;
    int task_running = TaskIsRunning();
    // Tasks are paused only if they were running, and the same flag decides the restart at the
    // end. A caller that had already paused them finds them still paused.
    if (task_running) TaskPause();
    void* work = zuMalloc(PssWorkSize());
    d.packet = BufAlloc(PACKET_SIZE);

    PssSetWorkAddress(work);
    PssSetOMode(zuGraphicOMode());
    PssSetDoubleBufferMode(zuGraphicIsDoubleBufferMode());
    PssSetDispPageAddress(zuGraphicDispPageAddress());
    PssSetDispPsm(zuGraphicDispBufferPsm());
    PssSetTextureBaseAddress(zuGraphicIsDoubleBufferMode() ? TEXTURE_BASE_DOUBLE_BUFFER
                                                            : zuGraphicDrawPageAddress());
    // The empty overlay installed by gMovieSetID still counts as one; a null set afterwards is
    // what leaves the player without a callback.
    if (d.func)
        PssSetOverlay(default_movie_callback_func, d.packet);
    else
        PssSetOverlay(nullptr, nullptr);
    PssSetPauseOverlay(nullptr, nullptr);
    PssSetFile(gMovieGetFileName());
    PssSetIopBuff(gSoundGetStreamBufferAddress());
    PssInit();
    PssSetVolume(0x3FFF);
    PssSetAudioType(0, gMovieGetAudioType(0));
    PssSetAudioType(1, gMovieGetAudioType(1));
    PssSetChVolume(0, gSoundGetBGMVolumeSetting() * 256);
    PssSetChVolume(1, gSoundGetVoiceVolumeSetting() * 256);
    if (SlgSettingGetSoundType() == 0) PssSetMonaural(1);

    switch (d.play_mode) {
        case MOVIE_MODE_EVENT:
            PssSetPadAssign(0, 0, 0);
            break;
        case MOVIE_MODE_EVENT2:
            PssSetPadAssign(0, gPadGetKeyConfig(2), 0);
            break;
        case MOVIE_MODE_TEST:
            PssSetPadAssign(0, gPadGetKeyConfig(1), gPadGetKeyConfig(2));
            break;
        // Catches MOVIE_MODE_DEMO and also values outside the enum, so an unknown mode stays
        // skippable.
        default:
            PssSetPadAssign(0, SKIP_DEMO, 0);
            break;
    }
    PssMain(0);

    // The player lets go of the work block before it is freed below.
    PssSetWorkAddress(nullptr);
    BufFree(d.packet);
    d.packet = nullptr;
    zuFree(work);
    if (task_running) TaskStart();
    return 1;
}
