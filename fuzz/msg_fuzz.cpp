// Message binaries: the first byte picks how the rest, an archive entry, is
// bound to a type slot (bit 0: by its entry number, or by its address as the
// title and the event map names bind theirs, an empty entry included), the
// language (bits 1-2) and the message (bits 3-4) played page by page through
// a message work and measured, beside the first number past the last.
#include "fuzz/fuzz_support.h"
#include "src/game/g_message.h"
#include "src/game/g_option.h"
#include "src/game/sys/g_dt.h"
#include "src/sys/s_dar.h"
#include "zu/sys/zu_memory.h"

namespace {

constexpr uint32_t ENTRY = 51000;
GMessageData work;
GFontWork gfw;
u16 line[MSG_PAGE_MAX];
constexpr int kTypedFrames = 6;

void play(int id) {
    gMessageInitData(&work, 0, 0, 1.0f, 1.0f, 1, id % 5);
    if (gMessageSetData(&work, gMessageGetDataAddress(0), id)) return;
    work.status = MSG_STATUS_TYPING;
    work.speed = work.speed_def = static_cast<u8>(id % 4);
    // Every frame lays the page out again, and typing shows one glyph a frame
    // at most, alike for every glyph: after a few frames of a page the rest
    // is shown at once, as a subtitle skips its typing, so later pages and
    // the message's end come within the frames played.
    u16 page = work.page_cnt;
    int typed = 0;
    for (int f = 0; f < 40; f++) {
        if (work.page_cnt != page) {
            page = work.page_cnt;
            typed = 0;
        }
        if (work.status == MSG_STATUS_TYPING && ++typed > kTypedFrames && !work.wait_draw) work.speed = 0;
        int st = gMessageDrawData(&work);
        gMessageDrawDataSub(&work);
        if (st == MSG_STATUS_NONE) break;
        if (st == MSG_STATUS_WAIT_KEY || st == MSG_STATUS_SELECT) {
            work.is_select = 1;
            work.status = MSG_STATUS_NEXT;
        }
    }
    if (gMessageSetData(&work, gMessageGetDataAddress(0), id) == 0) {
        gMessageSetPage(&work, 1);
        gMessageDrawData(&work);
        gMessageGetPage(&work);
    }
}

void measure(int id) {
    zuIVec pos;
    for (int l = 0; l < 3; l++) {
        gMessageGetWidth(0, l * 3, id, l);
        gMessageGetCharaNumInLine(0, id, l);
        gMessageGetCodeLine(&gfw, 0, 0, id, l, &pos, line);
    }
    gMessageGetCharaNum(0, id);
    gMessageGetLineNum(0, id);
    gMessageGetCode(&gfw, 0, 0, id, 3, &pos);
    gMessageGetCharaID(id);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzStartData();
    gMessageInit();
    msg_buffer_type = 0;
    gSetDT(1.0f / 60.0f);
    for (int s = 0; s < MSG_NAME_SLOT_MAX; s++) {
        for (int k = 0; k < MSG_NAME_LEN - 1; k++) msg_value[s][k] = static_cast<u16>(0x8A21 + s + k);
        msg_value[s][MSG_NAME_LEN - 1] = 0xFFFF;
    }
    GFontWorkInit(&gfw, 0, 0);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    // The page machine lays a page out again every frame: playing every
    // message in every language would cost a dozen plays per input, so the
    // first byte picks one, and the fuzzer varies it as it varies the rest.
    const bool by_address = data[0] & 1;
    static constexpr int langs[3] = {LANG_JAPANESE, LANG_FRENCH, LANG_SPANISH};
    const int lang = langs[(data[0] >> 1) % 3];
    const int id = (data[0] >> 3) & 3;
    if (void* entry = FuzzDarWrap(data + 1, size - 1, ENTRY, 0)) {
        if (by_address)
            gMessageSetDataAddress(0, entry);
        else
            gMessageSetDarAddress(0, ENTRY);
        const int n = gMessageGetDataNum(0);
        gOptionSetLanguage(lang);
        play(id);
        measure(id);
        play(n);
        measure(n);
        gOptionSetLanguage(LANG_ENGLISH);
        gMessageDeleteDarAddress(0);
    }
    FuzzDarRelease();
    return 0;
}
