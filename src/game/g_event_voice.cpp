/*
 * Matches event subtitles with their voice streams. gEventSetVoiceData reads an event's voice
 * table into speaker records, each with a list of stream numbers and a counter of lines used. One
 * of the two init calls opens the subtitle window, and gEventSubtitleDraw, called each frame,
 * takes the speaker's next line, waits for its stream, starts it and handles page turns. All state
 * lives in the event local work, so one subtitle is handled at a time.
 */
#include "src/game/g_event_voice.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "platform/ee/ee_printf.h"
#include "src/game/g_event.h"
#include "src/game/g_event_data.h"
#include "src/game/g_message.h"
#include "src/game/g_message_subtitle.h"
#include "src/game/g_sound.h"
#include "src/game/slg/slg_camera.h"
#include "src/sys/s_dar.h"

namespace {

constexpr int SUBTITLE_MSG_TYPE = 2;
constexpr int TYPE_EVENT = 1;
constexpr int TYPE_EVENT_CHARA = 0x81;   // name_id is a character whose name is shown
constexpr int VOICE_CH = 0;
constexpr float VOICE_FADE = 0.5f;
constexpr int WINDOW_BUSY = 3;
constexpr int PAGE_NEXT = 4;

GEventLocalWork& L() { return *gEventGetLocalWork(); }

// Copies the bytes, so the table needs no particular alignment.
s32 word(const u8* table, u32 at) {
    s32 v;
    std::memcpy(&v, table + at, 4);
    return v;
}

// The speaker's record, the first with that id; null when none.
GEventVoiceCharaData* find(int chara_id) {
    GEventLocalWork& l = L();
    for (int i = 0; i < l.total_voice_chara_num; i++)
        if (l.voice_chara[i].chara_id == chara_id) return &l.voice_chara[i];
    return nullptr;
}

// Reads a voice table of `size` bytes; speakers beyond the 16 records and
// lists outside the table are refused with a console line.
void AnalyzeVoiceData(int entry, const u8* table, u32 size) {
    GEventLocalWork& l = L();
    if (size < 8) {
        scePrintf("voice table %d: %u bytes refused\n", entry, size);
        l.voice_str_list = nullptr;
        return;
    }
    l.total_voice_num = word(table, 0);
    int n = word(table, 4);
    // The table is an 8-byte head and 12 bytes per speaker, so 2 speakers need 32 bytes. The range
    // tests come first, which keeps the multiplication from seeing a negative or huge count.
    if (n < 0 || n > GEVENT_VOICE_CHARA_N || 8 + 12 * static_cast<u32>(n) > size) {
        scePrintf("voice table %d: %d speakers refused\n", entry, n);
        n = 0;
    }
    l.total_voice_chara_num = n;
    for (int i = 0; i < n; i++) {
        GEventVoiceCharaData& c = l.voice_chara[i];
        const u32 at = 8 + 12 * static_cast<u32>(i);
        c.chara_id = word(table, at);
        const s32 offset = word(table, at + 4);
        const s32 num = word(table, at + 8);
        // The table stores byte offsets, but the record keeps an index of 4-byte words: offset 40
        // becomes 10.
        c.data_offset = offset / 4;
        c.voice_num = num;
        // Summed in 64 bits so a large count cannot wrap around. Offset 40 with 5 lines needs a
        // table of at least 60 bytes.
        const bool inside = offset >= 0 && offset % 4 == 0 && num >= 0 &&
                            static_cast<u64>(offset) + 4 * static_cast<u64>(num) <= size;
        if (!inside) {
            scePrintf("voice table %d: lines of speaker %d outside the table\n", entry, c.chara_id);
            // The speaker stays on record with no lines, so GetVoiceStreamID answers -1 for it.
            c.data_offset = 0;
            c.voice_num = 0;
        }
    }
}

// Leaves the page selection alone, because the two init calls set it differently around this call.
void clear_subtitle_fields() {
    GEventLocalWork& l = L();
    l.subtitle_step = 0;
    l.subtitle_chara_id = 0;
    l.voice_flag = 0;
    l.stream_ready = 0;
}

// Subtitle n is the message pair 2n (its speaker's name) and 2n + 1 (its
// text). A script's number too large for the pair names the last message
// number instead, which no message binary holds.
int pair_message(int n, int k) { return static_cast<int>(std::clamp<long long>(2LL * n + k, INT_MIN, INT_MAX)); }

// Closes window 0 and opens subtitle n in it.
int open(int n, int name_id) {
    GEventLocalWork& l = L();
    gMessageSubtitleQuit(0);
    gMessageSubtitleSetDataType(SUBTITLE_MSG_TYPE);
    const int text = pair_message(n, 1);
    int r;
    // Without a given name the speaker is taken from the text message. With one, subtitle_chara_id
    // stays 0 from the clearing before, and the draw call then treats the page as unvoiced.
    if (name_id == 0) {
        r = gMessageSubtitleInit(0, pair_message(n, 0), text, TYPE_EVENT);
        l.subtitle_chara_id = gMessageGetCharaID(text);
        if (l.subtitle_chara_id < 0) l.subtitle_chara_id = 0;
    } else {
        r = gMessageSubtitleInit(0, name_id, text, TYPE_EVENT_CHARA);
    }
    return r;
}

}  // namespace

void gEventSetVoiceData(int event_id) {
    const int entry = gEventInfoGetVoiceTableDarID(event_id);
    if (entry <= 0) return;
    const u8* table = static_cast<const u8*>(DarDataAddress(static_cast<u_int>(entry)));
    if (!table) return;
    GEventLocalWork& l = L();
    l.voice_str_list = table;
    l.voice_str_size = DarDataSize(static_cast<u_int>(entry));
    AnalyzeVoiceData(entry, table, l.voice_str_size);
}

// Returns the speaker's next stream number and moves the counter on. With data_offset 10 and
// page_cnt 2 it reads the word at byte 48. An unknown speaker or a used-up list gives -1 and moves
// nothing.
int GetVoiceStreamID(int chara_id) {
    GEventLocalWork& l = L();
    GEventVoiceCharaData* c = find(chara_id);
    if (!c || !l.voice_str_list) return -1;
    // Lines past the speaker's list answer none.
    if (c->page_cnt < 0 || c->page_cnt >= c->voice_num) return -1;
    const s32 s = word(l.voice_str_list, 4 * static_cast<u32>(c->data_offset + c->page_cnt));
    c->page_cnt++;
    c->next_page_cnt = c->page_cnt;
    return s;
}

void PushVoiceStreamID(int chara_id) {
    GEventLocalWork& l = L();
    for (int i = 0; i < l.total_voice_chara_num; i++)
        if (l.voice_chara[i].chara_id == chara_id) l.voice_chara[i].page_cnt_tmp = l.voice_chara[i].page_cnt;
}

// Decides where a reopened subtitle continues. If the saved counter is 4 and three lines were
// taken, the same subtitle goes back to 4, while a different one goes on from 7.
void PopVoiceStreamID(int chara_id) {
    GEventLocalWork& l = L();
    for (int i = 0; i < l.total_voice_chara_num; i++) {
        GEventVoiceCharaData& c = l.voice_chara[i];
        if (c.chara_id == chara_id) c.page_cnt = l.is_subtitle_id_change ? c.next_page_cnt : c.page_cnt_tmp;
    }
}

int gEventSubtitleInit(int n, int name_id) {
    GEventLocalWork& l = L();
    clear_subtitle_fields();
    l.select_page = 0;
    l.is_select_page = 0;
    l.subtitle_id = static_cast<u8>(n);
    const int r = open(n, name_id);
    gSoundStreamStop(VOICE_CH);
    return r;
}

int gEventSubtitleInitSetPage(int n, int name_id, int page) {
    GEventLocalWork& l = L();
    l.is_select_page = 1;
    clear_subtitle_fields();
    l.select_page = static_cast<u16>(page);
    l.is_subtitle_id_change = 0;
    const int r = open(n, name_id);
    gMessageSubtitleSetPage(0, page);
    // Both sides are cut to 8 bits, so a number above 255 still matches itself. The change flag
    // must be settled before PopVoiceStreamID reads it, and open must already have set the
    // speaker.
    if (l.subtitle_id != static_cast<u8>(n)) {
        l.subtitle_id = static_cast<u8>(n);
        l.is_subtitle_id_change = 1;
    }
    PopVoiceStreamID(l.subtitle_chara_id);
    gSoundStreamStop(VOICE_CH);
    return r;
}

// Runs the page through four steps: 0 picks the line, 1 waits for the stream, 2 starts it, 3 takes
// the controller. The tests follow one another, so a ready page can pass several steps in one
// call. Returns the window's state, 0 once it has closed.
int gEventSubtitleDraw() {
    GEventLocalWork& l = L();
    // A page that prepares no line (window not typing, page ended, unvoiced,
    // skipping) only draws in its first call: the controller and the
    // stream-ready flag are taken from the next call on.
    bool to_drawing = false;
    if (l.subtitle_step == 0) {
        if (l.is_camera_set) SlgCamera_SetMessageCamera(l.subtitle_chara_id);
        if (gMessageSubtitleGetStatus(0) != WINDOW_BUSY || gMessageSubtitlePageEnd(0) || l.subtitle_chara_id == 0) {
            l.subtitle_step = 3;
            to_drawing = true;
        } else {
            if (l.is_select_page == 1) PushVoiceStreamID(l.subtitle_chara_id);
            int s = -1;
            // Lines are taken one by one up to the chosen page and the last is kept: page 2 takes
            // three lines and plays the third.
            for (int i = 0; i <= l.select_page; i++) s = GetVoiceStreamID(l.subtitle_chara_id);
            // Checked after the lines are taken, so the speaker's counter keeps pace with the
            // pages even when the voice is skipped.
            if (gMessageIsAutoSkip()) {
                l.subtitle_step = 3;
                to_drawing = true;
            } else {
                if (s != -1) {
                    gSoundStreamStandby(VOICE_CH, s);
                    l.voice_flag = 1;
                }
                l.subtitle_step = 1;
            }
        }
    }
    if (l.subtitle_step == 1) {
        // A page without a stream has nothing to wait for and passes at once.
        if (!l.voice_flag || gSoundStreamIsReady(VOICE_CH)) {
            l.subtitle_step = 2;
            l.stream_ready = 1;
        }
    }
    if (l.subtitle_step == 2) {
        if (l.voice_flag) gSoundStreamStart(VOICE_CH);
        l.subtitle_step = 3;
    }
    if (l.subtitle_step == 3 && !to_drawing) {
        l.stream_ready = 1;
        if (gMessageSubtitlePageControl() == PAGE_NEXT) {
            gSoundStreamFadeoutTime(VOICE_CH, VOICE_FADE);
            // Back to step 0, so the next call picks the line for the new page.
            l.subtitle_step = 0;
            l.stream_ready = 0;
            l.voice_flag = 0;
        }
    }
    const int state = gMessageSubtitleDraw(0);
    if (state) return state;
    l.subtitle_step = 1;
    l.stream_ready = 0;
    l.subtitle_chara_id = 0;
    l.voice_flag = 0;
    gMessageSubtitleQuit(0);
    gSoundStreamFadeoutTime(VOICE_CH, VOICE_FADE);
    return 0;
}

void gEventSubtitleQuit() {
    GEventLocalWork& l = L();
    l.is_subtitle_id_change = 0;
    clear_subtitle_fields();
    l.select_page = 0;
    l.is_select_page = 0;
    gSoundStreamStop(VOICE_CH);
    gMessageSubtitleQuit(0);
}

int gEventSubtitleStreamIsReady() { return L().stream_ready; }
int gEventSubtitleGetDrawPageNumber() { return gMessageSubtitleGetDrawPageNumber(0); }
