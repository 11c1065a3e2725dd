/*
 * Finds messages in binaries bound to message types, lays them out page by page and reveals them
 * at a typing speed, and measures their lines and glyphs. A slot in MsgW is bound first;
 * gMessageInitData then prepares a message, gMessageSetData points it at its codes, and each frame
 * gMessageDrawData moves the state on while gMessageDrawDataSub passes the page to the font and
 * advances the timers. The one-shot draw functions run that chain in a single call. Lookups share
 * find_message, and code reads are limited by the size of the binary, or by one page when that is
 * unknown.
 */
#include "src/game/g_message.h"

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "src/game/g_message_subtitle.h"
#include "src/game/g_option.h"
#include "src/game/sys/g_dt.h"
#include "src/game/sys/g_graphics.h"
#include "src/game/sys/g_task.h"
#include "src/map3d/debug/io.h"
#include "src/sys/s_dar.h"
#include "zu/libc/zu_missing.h"
#include "zu/sys/zu_memory.h"

// Buffer, CurrentBuffer, size, sized and owned run in parallel, one element for each message type,
// and have to change together. free_owned resets them as a group before a slot is bound again.
GMessageWork MsgW;
// Time between two codes, indexed by the message speed; index 0 shows a whole page at once. At
// speed 3 with movie frames of about 0.0334 the timer reads 0.0334, 0.0667, 0.1001, so a code
// appears on the third frame.
const float msg_speed_table[6] = {0.0f, 0.01f, 0.03f, 0.07f, 0.10f, 0.15f};
// Name slots nothing has written read as empty names.
u16 msg_value[MSG_NAME_SLOT_MAX][MSG_NAME_LEN] = {
    {0xFFFF}, {0xFFFF}, {0xFFFF}, {0xFFFF}, {0xFFFF}, {0xFFFF}, {0xFFFF}, {0xFFFF}, {0xFFFF},
    {0xFFFF}, {0xFFFF}, {0xFFFF}, {0xFFFF}, {0xFFFF}, {0xFFFF}, {0xFFFF}, {0xFFFF}, {0xFFFF},
};
int msg_buffer_type = 2;

namespace {

constexpr float MOVIE_FRAME_TIME = 1.0f / 29.97f;
constexpr int NAME_SPACE_W = 21;
const u16 width_spacing_codes[10] = {0x0005, 0x0025, 0x0084, 0x00A4, 0x00C4, 0x00E4, 0x0104, 0x0124, 0x0144, 0x0164};

// A binary of unknown size: only a page's own 1,024 codes from its start
// may be read, page after page.
constexpr u32 CODES_UNSIZED = UINT32_MAX;

// Where message msg_id of a binary lies, and how many of its codes may be
// read: to the end of the binary when its size is known, else CODES_UNSIZED.
struct MessageRef {
    u32 data_num, offset;
    const u16* code;
    u32 code_max;
};

const void* last_refused;

void refuse(const void* data, int msg_id, const char* why) {
    // Keeps a message drawn each frame from flooding the log. Only the latest binary is
    // remembered, so two refused binaries used in turn are both reported again.
    if (data == last_refused) return;
    last_refused = data;
    std::fprintf(stderr, "gMessageSetData: message %d of binary %p refused: %s\n", msg_id, data, why);
}

// A message the binary does not hold (beyond its table, or a binary with no
// messages): named by the binary's archive entry, else by the message type it
// is bound to.
void missing_message(const void* data, int msg_id) {
    if (DarDataIsEntry(data)) {
        zuMissing("message %d of entry %d", msg_id, DarDataNoAt(data));
        return;
    }
    for (int i = 0; i < MSG_TYPE_MAX; i++)
        if (MsgW.Buffer[i] == data) {
            zuMissing("message %d of message type %d", msg_id, i);
            return;
        }
    zuMissing("message %d of a binary at %p", msg_id, data);
}

// The size of a binary: that of the slot it is bound to when known, else
// that of the archive entry at its address (which may be 0 bytes). False
// when neither is known.
bool size_of(const void* data, u_int* size) {
    for (int i = 0; i < MSG_TYPE_MAX; i++)
        if (MsgW.Buffer[i] == data && MsgW.sized[i]) {
            *size = MsgW.size[i];
            return true;
        }
    *size = DarDataSizeAt(data);
    return DarDataIsEntry(data) != 0;
}

// Fills ref only on success. A message the table does not hold goes to missing_message and a
// binary whose parts do not fit goes to refuse, while a null binary or a negative id fails
// silently.
bool find_message(const void* data, int msg_id, MessageRef* ref) {
    if (!data || msg_id < 0) return false;
    u_int size;
    const bool sized = size_of(data, &size);
    // An empty archive entry counts as a binary with no messages, not as a damaged one.
    if (sized && size == 0) return missing_message(data, msg_id), false;
    if (sized && size < sizeof(MSBHeader__)) {
        refuse(data, msg_id, "shorter than its header");
        return false;
    }
    const u8* b = static_cast<const u8*>(data);
    u32 kind;
    std::memcpy(&kind, b, 4);
    u16 data_num;
    std::memcpy(&data_num, b + 6, 2);
    if (data_num == 0) return missing_message(data, msg_id), false;
    u32 idx, start, esize = 2;
    u32 id = static_cast<u32>(msg_id);
    u32 lang = static_cast<u32>(gOptionGetLanguage());
    switch (kind) {
    case MSG_KIND_100:
        // The table has two halves and the second one is used. With data_num = 20, message 3 reads
        // offset 10 + 3 = 13, and the texts start behind the table at 8 + 20 * 2 = 48.
        if (id >= data_num / 2u) return missing_message(data, msg_id), false;
        idx = data_num / 2u + id;
        start = 8 + data_num * 2u;
        break;
    case MSG_KIND_200:
    case MSG_KIND_300:
        // The table holds six language blocks of equal length. With data_num = 60, language 2 and
        // message 3 give index 10 * 2 + 3 = 23. The texts start at 8 + 60 * 2 = 128 with 2-byte
        // offsets, or at 8 + 60 * 4 = 248 with 4-byte ones.
        if (id >= data_num / 6u) return missing_message(data, msg_id), false;
        idx = (data_num / 6u) * lang + id;
        esize = kind == MSG_KIND_300 ? 4 : 2;
        start = 8 + data_num * esize;
        break;
    default:
        if (id >= data_num) return missing_message(data, msg_id), false;
        idx = id;
        start = 8;
        break;
    }
    // Has to come before the offset is read. For index 23 with 2-byte offsets the binary must be
    // at least 8 + 24 * 2 = 56 bytes long.
    if (sized && 8 + (idx + 1) * esize > size) return refuse(data, msg_id, "offset table outside the binary"), false;
    u32 offset = 0;
    if (esize == 4) std::memcpy(&offset, b + 8 + idx * 4, 4);
    else {
        u16 o;
        std::memcpy(&o, b + 8 + idx * 2, 2);
        offset = o;
    }
    // Offsets count 16-bit codes, hence the doubling. It is done in 64 bits because a large 4-byte
    // offset would wrap in 32 bits and then pass the size test below.
    u64 pos = kind == MSG_KIND_100 || kind == MSG_KIND_200 || kind == MSG_KIND_300 ? start + 2ull * offset : 8;
    u32 code_max = CODES_UNSIZED;
    if (sized) {
        // At least one whole code must fit, so a sized message has a code_max of 1 or more. A text
        // at byte 48 of a 100-byte binary may be read for (100 - 48) / 2 = 26 codes.
        if (pos + 2 > size) return refuse(data, msg_id, "text outside the binary"), false;
        code_max = static_cast<u32>((size - pos) / 2);
    }
    ref->data_num = data_num;
    ref->offset = offset;
    ref->code = reinterpret_cast<const u16*>(b + pos);
    ref->code_max = code_max;
    return true;
}

// A message asked of a message type with no binary bound is missing too.
bool bound(int msg_type, int msg_id) {
    // A negative id passes here so that it is not reported as missing; find_message turns it away
    // quietly.
    if (MsgW.Buffer[msg_type] || msg_id < 0) return true;
    zuMissing("message %d of message type %d (nothing bound)", msg_id, msg_type);
    return false;
}

// The common entry of the query functions: it checks the type, then that something is bound, and
// only then searches. On false the ref is not filled and must not be read.
bool slot_message(int msg_type, int msg_id, MessageRef* ref) {
    if (msg_type < 0 || msg_type >= MSG_TYPE_MAX || !bound(msg_type, msg_id)) return false;
    return find_message(MsgW.Buffer[msg_type], msg_id, ref);
}

// Reads code i of a message, the end code beyond what may be read.
u16 code_at(const u16* code, u32 max, u32 i) { return i < max ? code[i] : FONTCODE_END; }

// How far the walk of a page that starts at `start` may read: the end of the
// binary, or for one of unknown size the page's own 1,024 codes.
u32 page_limit(u32 code_max, u32 start) {
    if (code_max != CODES_UNSIZED) return code_max;
    // A page at code 300 may be read up to code 1324. The clamp keeps the sum from wrapping and
    // the result from equalling CODES_UNSIZED, which would mean no known limit.
    return start < CODES_UNSIZED - MSG_PAGE_MAX ? start + MSG_PAGE_MAX : CODES_UNSIZED - 1;
}

bool is_glyph(int cls) {
    return cls == FONTCODE_TYPE_GRID || cls == FONTCODE_TYPE_PROP || cls == FONTCODE_TYPE_ICON ||
           cls == FONTCODE_TYPE_LATIN1;
}

bool is_control(u16 c) { return c >= 0xA000 && c < 0xC000; }

const u16* name_slot(u16 c) {
    // A control value outside the name slots gives null, which callers treat as an empty name.
    int n = GFontcodeGetCtrlValue(c);
    return n >= 0 && n < MSG_NAME_SLOT_MAX ? msg_value[n] : nullptr;
}

// With the code pointer gone the next gMessageDrawData answers MSG_STATUS_NONE, so this is how a
// message is ended as well as how a failed bind is recorded.
void unbind(GMessageData* msg) {
    msg->data = nullptr;
    msg->code = nullptr;
    msg->code_max = 0;
}

// Whether the page that starts at position i begins with a wait.
bool nextpage_is_wait(const GMessageData* msg, u32 i) {
    const u32 limit = page_limit(msg->code_max, i);
    for (int k = 0; k < MSG_PAGE_MAX; k++, i++) {
        u16 c = code_at(msg->code, limit, i);
        if (c == FONTCODE_END || c == 0) return false;
        int cls = GFontcodeGetCodeType(c);
        if (cls == FONTCODE_TYPE_CTRL_WAIT) return true;
        // Something to show, a name or a selection ahead of the wait means that the page does not
        // begin with one. Other codes are passed over.
        if (is_glyph(cls) || cls == 9 || cls == FONTCODE_TYPE_CTRL_NAME || cls == FONTCODE_TYPE_CTRL_SELECT)
            return false;
    }
    return false;
}

// One page laid out: the codes to show and where the page ends.
struct PageLayout {
    // layout_page stores at most MSG_PAGE_MAX codes, a page break included, so n and brk both stay
    // within this array.
    u16 codes[MSG_PAGE_MAX + 1];
    int n;          // codes, the page break included when there is one
    int brk;        // index of the page break in codes (n when the page has none)
    u32 src_next;   // message position of the next page
};

// Adds the width of one code to the line, cut to whole pixels code by code so that rounding does
// not build up. In a name a space is a fixed width that ignores the scale; elsewhere it depends on
// whether the glyph before it was proportional.
void layout_width_add(GMessageData* msg, float& width, u16 c, bool& spaced, bool& prev_prop, bool in_name) {
    GFontWork& g = msg->gfw;
    int type = g.font_type;
    if (c == FONTCODE_SPACE || c == FONTCODE_SPACE_HALF) {
        if (in_name) width += NAME_SPACE_W + g.f_sp;
        else if (prev_prop) width += static_cast<int>(7.0f * g.sx + g.f_sp);
        else width += static_cast<int>(static_cast<float>(GFontGetSpaceSize(type)) * g.sx + g.f_sp);
        return;
    }
    int cls = GFontcodeGetCodeType(c);
    if (!is_glyph(cls)) return;
    int w = GFontcodeGetW(c, type);
    if (w < 0) return;
    // Once set, this stays set for the rest of the page, later lines included: from the first
    // non-grid glyph on, the gap after a glyph is 2 instead of the font's own spacing.
    if (cls != FONTCODE_TYPE_GRID) spaced = true;
    prev_prop = cls == FONTCODE_TYPE_PROP;
    width += static_cast<int>(static_cast<float>(w) * g.sx + (spaced ? 2 : g.f_sp));
}

// Lays out the page at next_pos from scratch on each call: it expands names, drops control codes
// and works out where centred lines start. It also writes to the message, setting face, character,
// selection count and status, so gMessageDrawData must call it before it looks at the status
// again.
void layout_page(GMessageData* msg, PageLayout* p) {
    GFontWork& g = msg->gfw;
    const bool centre = (g.flag & GFONT_FLAG_CENTER) != 0;
    float width = 0;
    bool spaced = false, prev_prop = false;
    int line = 0;
    auto line_start = [&]() {
        if (!centre) return;
        g.cx[line < GFONT_LINE_MAX ? line : GFONT_LINE_MAX - 1] =
            static_cast<u_short>(g.pos.x - (static_cast<int>(width) / 2) * 16);
    };
    p->n = 0;
    p->brk = -1;
    msg->sel_cnt = 0;
    u32 i = msg->next_pos;
    const u32 limit = page_limit(msg->code_max, i);
    for (;;) {
        u16 c = code_at(msg->code, limit, i);
        if (c == FONTCODE_END || p->n >= MSG_PAGE_MAX) {
            // A last page without its page break, or a page that would not
            // fit. In a binary of unknown size nothing past it is trusted:
            // the message ends there.
            p->brk = p->n;
            p->src_next = i;
            if (msg->code_max == CODES_UNSIZED) msg->code_max = i;
            line_start();
            break;
        }
        i++;
        if (c == FONTCODE_PAGE) {
            // An empty page has no width to halve, so its line starts at the centre itself.
            if (p->n == 0 && centre) g.cx[0] = static_cast<u_short>(g.pos.x);
            else line_start();
            p->brk = p->n;
            p->codes[p->n++] = c;
            p->src_next = i;
            break;
        }
        if (is_control(c)) {
            switch (GFontcodeGetCodeType(c)) {
            case FONTCODE_TYPE_CTRL_NAME:
                if (const u16* name = name_slot(c)) {
                    // Both the name's length and the room left on the page bound the copy, so a
                    // slot without an end code cannot run past either.
                    for (int k = 0; k < MSG_NAME_LEN && name[k] != FONTCODE_END && p->n < MSG_PAGE_MAX; k++) {
                        p->codes[p->n++] = name[k];
                        layout_width_add(msg, width, name[k], spaced, prev_prop, true);
                    }
                }
                break;
            case FONTCODE_TYPE_CTRL_FACE:
                // With change_face set, the face chosen from outside is kept and the codes in the
                // text do not replace it.
                if (!msg->change_face) msg->face_id = static_cast<s16>(GFontcodeGetCtrlValue(c));
                break;
            case FONTCODE_TYPE_CTRL_SELECT:
                // A selection shows its page whole: the count jumps to the maximum, so the choices
                // are not typed out. Each such code adds one to sel_cnt, which was cleared at the
                // start of the layout.
                msg->status = MSG_STATUS_SELECT;
                msg->buf_cnt = MSG_PAGE_MAX;
                msg->sel_cnt++;
                msg->wait_draw = 0;
                break;
            case FONTCODE_TYPE_CTRL_CHARA:
                msg->chara_id_now = msg->chara_id = GFontcodeGetCtrlValue(c);
                if (!msg->change_face) msg->face_id = 0;
                break;
            default:
                break;
            }
            continue;
        }
        if (c == FONTCODE_NEWLINE) {
            line_start();
            line++;
            width = 0;
            prev_prop = false;
        } else {
            layout_width_add(msg, width, c, spaced, prev_prop, false);
        }
        p->codes[p->n++] = c;
    }
}

// Runs the whole chain for a message shown in one go, and answers 1 when there is nothing to draw:
// a bad type, a missing message or an empty page. gMessageInitData clears msg, so whatever the
// caller set in it beforehand is lost.
int oneshot(GMessageData* msg, int msg_type, int msg_id, int gx, int gy, float sx, float sy, int is_shadow,
            int is_center) {
    if (!msg || msg_type < 0 || msg_type >= MSG_TYPE_MAX) return 1;
    gMessageInitData(msg, gx, gy, sx, sy, is_shadow, is_center);
    if (!bound(msg_type, msg_id) || gMessageSetData(msg, MsgW.Buffer[msg_type], msg_id)) return 1;
    gMessageDrawData(msg);
    gMessageDrawDataSub(msg);
    // Read only after gMessageDrawDataSub has handed the page to the font work; an end code in
    // front means that the page is empty.
    return msg->gfw.buff[0] == FONTCODE_END ? 1 : 0;
}

// Moves a pixel position to the drawing origin and into sixteenths of a pixel, cut to 16 bits.
int draw_x(int px) { return static_cast<u_short>((gGraphicDrawX0() + px) * 16); }
int draw_y(int py) { return static_cast<u_short>((gGraphicDrawY0() + py) * 16); }

void set_col(GMessageData* msg, const u_char* col) {
    if (col) GFontSetColor(&msg->gfw, col[0], col[1], col[2], col[3]);
}

void free_owned(int t) {
    // Only buffers that gMessageLoadDataDirect read are owned and freed. Archive entries and
    // memory passed in by callers are merely forgotten.
    if (MsgW.owned[t] && MsgW.CurrentBuffer[t]) zuFree(MsgW.CurrentBuffer[t]);
    MsgW.owned[t] = 0;
    MsgW.Buffer[t] = MsgW.CurrentBuffer[t] = nullptr;
    MsgW.size[t] = 0;
    MsgW.sized[t] = 0;
}

bool line_end(u16 c) { return c == FONTCODE_NEWLINE || c == FONTCODE_PAGE; }

bool is_space(u16 c) { return c == FONTCODE_SPACE || c == FONTCODE_SPACE_HALF; }

}  // namespace

void gMessageInit() {
    // The talk windows are closed by their own layer. Buffers read from the
    // host are not freed here: after a soft reset the heap that held them is
    // gone.
    std::memset(&MsgW, 0, sizeof MsgW);
    MsgW.line_sp = 3;
    msg_buffer_type = 2;
    MsgW.press_cancel = 0;
    gMessageSubtitleInitAll();
}

void gMessageQuit() {
    // Play ends with the 2D pool still up: the talk windows give their
    // objects back, those held for the movie player included.
    for (int w = 0; w < GMSG_WINDOW_N; w++) gMessageSubtitleQuit(w);
    // Has to run before gMessageInit, which wipes the owned flags and pointers; after that the
    // loaded buffers could no longer be found and freed.
    for (int t = 0; t < MSG_TYPE_MAX; t++) free_owned(t);
    gMessageInit();
}

// The old binding is dropped first, so an id with no data behind it leaves the slot empty instead
// of keeping the previous binary. The answer is 0 in either case.
int gMessageSetDarAddress(int msg_type, int msg_dar_id) {
    if (msg_type < 0 || msg_type >= MSG_TYPE_MAX) return 0;
    free_owned(msg_type);
    void* p = msg_dar_id < 0 ? nullptr : DarDataAddress(static_cast<u_int>(msg_dar_id));
    // Entry 0 is how callers clear the slot.
    if (msg_dar_id > 0 && !p) zuMissing("message entry %d", msg_dar_id);
    MsgW.Buffer[msg_type] = MsgW.CurrentBuffer[msg_type] = p;
    MsgW.size[msg_type] = p ? DarDataSize(static_cast<u_int>(msg_dar_id)) : 0;
    MsgW.sized[msg_type] = p ? 1 : 0;
    return 0;
}

// The memory stays the caller's and must last as long as the slot is bound. What the slot owned is
// freed first, so data must not point into that buffer.
int gMessageSetDataAddress(int msg_type, void* data) {
    if (msg_type < 0 || msg_type >= MSG_TYPE_MAX) return 0;
    free_owned(msg_type);
    MsgW.Buffer[msg_type] = MsgW.CurrentBuffer[msg_type] = data;
    // An archive entry is sized even when empty; other memory is not.
    MsgW.size[msg_type] = data ? DarDataSizeAt(data) : 0;
    MsgW.sized[msg_type] = data && DarDataIsEntry(data) ? 1 : 0;
    return 0;
}

void gMessageDeleteDarAddress(int msg_type) {
    if (msg_type < 0 || msg_type >= MSG_TYPE_MAX) return;
    free_owned(msg_type);
}

void* gMessageGetDataAddress(int msg_type) {
    return msg_type >= 0 && msg_type < MSG_TYPE_MAX ? MsgW.Buffer[msg_type] : nullptr;
}

// The slot is emptied before loading, so a failed load answers 1 and leaves nothing bound. After a
// success the slot owns the buffer, and the next bind or delete frees it.
int gMessageLoadDataDirect(int msg_type, const char* file) {
    if (msg_type < 0 || msg_type >= MSG_TYPE_MAX || !file) return 1;
    free_owned(msg_type);
    void* p = Load0(file);
    if (!p) return 1;
    // Load0 zero-fills its buffer past the file, so the two end codes are there.
    MsgW.Buffer[msg_type] = MsgW.CurrentBuffer[msg_type] = p;
    MsgW.size[msg_type] = static_cast<u_int>(Load0Size(file)) + 4;
    MsgW.sized[msg_type] = 1;
    MsgW.owned[msg_type] = 1;
    return 0;
}

void gMessageDeleteDataDirect(int msg_type) { gMessageDeleteDarAddress(msg_type); }

void gMessageSetFontType(int font_type) { MsgW.font_type = font_type; }
int gMessageGetFontType() { return MsgW.font_type; }
void gMessageSetLineSpace(int sp) { MsgW.line_sp = sp; }
int gMessageGetLineSpace() { return MsgW.line_sp; }
void gMessageUsePressCancelON() { MsgW.press_cancel = 1; }
void gMessageUsePressCancelOFF() { MsgW.press_cancel = 0; }
void gMessageUsePressCancelFlip() { MsgW.press_cancel = !MsgW.press_cancel; }
int gMessageIsAutoSkip() { return MsgW.press_cancel; }
void gMessageDispOffFlagON() { MsgW.disp_off = 1; }
void gMessageDispOffFlagOFF() { MsgW.disp_off = 0; }
void gMessageDispOffFlagFlip() { MsgW.disp_off = !MsgW.disp_off; }
int gMessageDispOffFlagStatus() { return MsgW.disp_off; }

// Counts messages, not table entries: a table of 60 offsets gives 30 for the two-half kind and 10
// for the six-language kinds.
int gMessageGetDataNum(int msg_type) {
    const void* d = gMessageGetDataAddress(msg_type);
    u_int size = 0;
    if (!d || (size_of(d, &size) && size < sizeof(MSBHeader__))) return 0;
    const u8* b = static_cast<const u8*>(d);
    u32 kind;
    u16 n;
    std::memcpy(&kind, b, 4);
    std::memcpy(&n, b + 6, 2);
    if (kind == MSG_KIND_100) return n / 2;
    if (kind == MSG_KIND_200 || kind == MSG_KIND_300) return n / 6;
    return n;
}

// The font type and line spacing set in MsgW serve one message only. They are taken over here and
// then reset to 0 and 3, so the setters must be called just before each init that needs them. The
// position is in the font's drawing units, not pixels.
void gMessageInitData(GMessageData* msg, int px, int py, float sx, float sy, int is_shadow, int is_center) {
    if (!msg) return;
    std::memset(static_cast<void*>(msg), 0, sizeof *msg);
    GFontWork* g = &msg->gfw;
    GFontWorkInit(g, px, py);
    GFontSetScale(g, sx, sy);
    GFontSetFlag(g, GFONT_FLAG_SHADOW, is_shadow);
    switch (is_center) {
    case 1: GFontSetFlag(g, GFONT_FLAG_CENTER, 1); break;
    case 2: GFontSetFlag(g, GFONT_FLAG_VCENTER, 1); break;
    case 3: GFontSetFlag(g, GFONT_FLAG_CENTER | GFONT_FLAG_VCENTER, 1); break;
    case 4: GFontSetFlag(g, GFONT_FLAG_RIGHT, 1); break;
    default: break;
    }
    GFontSetFontType(g, MsgW.font_type);
    GFontSetColorType(g, 0);
    GFontSetLineSpace(g, MsgW.line_sp);
    msg->buf[0] = FONTCODE_END;
    MsgW.font_type = 0;
    MsgW.line_sp = 3;
}

// Changes only where the codes come from. Page position, status and timers stay as they are, so a
// message reused for another text needs gMessageInitData first or it starts at the old next_pos.
// On failure it is unbound, and drawing it gives MSG_STATUS_NONE.
int gMessageSetData(GMessageData* msg, const void* data, int msg_id) {
    if (!msg) return 1;
    MessageRef ref;
    if (!find_message(data, msg_id, &ref)) {
        unbind(msg);
        return 1;
    }
    msg->data_num = ref.data_num;
    msg->msg_id = static_cast<u32>(msg_id);
    msg->offset = ref.offset;
    msg->data = data;
    msg->code = ref.code;
    msg->code_max = ref.code_max;
    msg->color_id = 0;
    return 0;
}

// One step of the state machine, in a fixed order: end the message if no page is left, move the
// typing on, lay out the page, copy the part to show, then change state once the page is fully
// out. The answer is the status after the step. A page turned here is first shown by the next
// call.
int gMessageDrawData(GMessageData* msg) {
    if (!msg) return 0;
    if (!msg->change_face) {
        msg->chara_id = -1;
        msg->face_id = -1;
    }
    if (!msg->data || !msg->code) {
        msg->page_cnt_now = 0;
        msg->status = MSG_STATUS_NONE;
        return 0;
    }
    // A message ends when its next page would start at the end code, or, after gMessageSetPage,
    // once the one selected page has been turned.
    if (code_at(msg->code, page_limit(msg->code_max, msg->next_pos), msg->next_pos) == FONTCODE_END ||
        (msg->page_select_mode && msg->select_page_end)) {
        msg->page_select_mode = 0;
        msg->select_page_end = 0;
        msg->page_cnt_now = 0;
        msg->status = MSG_STATUS_NONE;
        unbind(msg);
        return 0;
    }
    // The speed table has six entries, so higher speeds use the last one.
    int speed = msg->speed < 6 ? msg->speed : 5;
    // Speed 0 skips typing. MSG_STATUS_NEXT is left alone because it still has to turn the page
    // below, and wait_draw holds this back for a page that begins with a wait.
    if (msg->status != MSG_STATUS_NEXT && msg->speed == 0 && msg->wait_draw == 0) {
        msg->status = MSG_STATUS_WAIT_KEY;
        msg->buf_cnt = MSG_PAGE_MAX;
    } else if (msg->status == MSG_STATUS_TYPING) {
        if (msg->wait == 0.0f) {
            if (msg->counter >= msg_speed_table[speed]) {
                if (speed == 0) {
                    msg->status = MSG_STATUS_WAIT_KEY;
                    msg->buf_cnt = MSG_PAGE_MAX;
                } else {
                    msg->buf_cnt++;
                }
                msg->wait_draw = 0;
                // The rest of the time is dropped, so at most one code is added in a call, however
                // long the frame was.
                msg->counter = 0;
            }
        } else if (msg->wait_counter > msg->wait) {
            msg->wait = msg->wait_counter = 0;
            msg->wait_step++;
            msg->wait_draw = 0;
        }
    }

    // Keeps the count from 0 to MSG_PAGE_MAX. That top value, used for showing a whole page,
    // survives, and one more would wrap to 0.
    msg->buf_cnt = static_cast<u16>(msg->buf_cnt % (MSG_PAGE_MAX + 1));
    PageLayout page;
    layout_page(msg, &page);

    if (msg->status == MSG_STATUS_SELECT && msg->is_select) {
        // An answered selection becomes a page turn in this same call. This must follow
        // layout_page, which sets the selection status again each time it meets the code.
        msg->is_select = 0;
        msg->sel_cnt = 0;
        msg->status = MSG_STATUS_NEXT;
    }

    // With a page break at index 12 and a count of 5, five codes are copied, the end code goes to
    // index 5 and buff_num becomes 6. A completely full page gives up its last code to make room
    // for the end code.
    int shown = msg->buf_cnt < page.brk ? msg->buf_cnt : page.brk;
    std::memcpy(msg->buf, page.codes, static_cast<size_t>(shown) * sizeof(u16));
    msg->buf[shown < MSG_PAGE_MAX ? shown : MSG_PAGE_MAX - 1] = FONTCODE_END;
    // True one step after the last code: with the break at 12, a count of 12 shows the whole page
    // and 13 changes the state.
    if (msg->buf_cnt > page.brk) {
        switch (msg->status) {
        case MSG_STATUS_TYPING:
            msg->counter = 0;
            msg->status = MSG_STATUS_WAIT_KEY;
            break;
        case MSG_STATUS_NEXT:
            msg->next_pos = page.src_next;
            // Looks ahead at the page just reached: when nothing follows, page_end is set now and
            // the next call ends the message.
            msg->page_end = code_at(msg->code, page_limit(msg->code_max, msg->next_pos), msg->next_pos) == FONTCODE_END;
            if (msg->page_select_mode) {
                msg->page_end = 1;
                msg->select_page_end = 1;
            }
            msg->status = MSG_STATUS_TYPING;
            msg->speed = msg->speed_def;
            msg->counter = 0;
            msg->buf_cnt = 0;
            msg->wait = msg->wait_counter = 0;
            msg->wait_step = 0;
            // Without this, a message at speed 0 would show the new page at once and pass over the
            // wait at its start.
            msg->wait_draw = nextpage_is_wait(msg, msg->next_pos) ? 1 : 0;
            msg->page_cnt++;
            msg->page_cnt_now++;
            break;
        case MSG_STATUS_WAIT_KEY:
            msg->wait = msg->wait_counter = 0;
            msg->wait_step = 0;
            msg->wait_draw = 0;
            break;
        default:
            break;
        }
    }
    msg->gfw.buff_num = shown + 1;
    return msg->status;
}

// Must follow gMessageDrawData each frame: it passes the page on and is where the typing timer
// advances, so without it typing stands still. While a movie plays the step is one movie frame
// instead of the measured time, and waits do not advance.
GFontWork* gMessageDrawDataSub(GMessageData* msg) {
    if (!msg) return nullptr;
    GFontSetCodeBuffer(&msg->gfw, msg->buf);
    msg->counter += MsgW.movie_flag ? MOVIE_FRAME_TIME : gGetDT();
    if (msg->wait != 0.0f && !MsgW.movie_flag) msg->wait_counter += gGetDT();
    return &msg->gfw;
}

// Makes page page_no, counted from 0, the only one to be shown: page_select_mode ends the message
// after it. In the codes A, B, page break, C, page 1 is found at position 3. A page that does not
// exist unbinds the message and gives 0.
int gMessageSetPage(GMessageData* msg, int page_no) {
    if (!msg || !msg->code) return 0;
    msg->page_cnt = 0;
    // Pages are counted through the whole message, not one page's length.
    u32 limit = page_limit(msg->code_max, 0);
    for (u32 i = 0; i < limit; i++) {
        if (msg->page_cnt == page_no) {
            msg->next_pos = i;
            msg->status = MSG_STATUS_TYPING;
            msg->speed = msg->speed_def;
            msg->page_select_mode = 1;
            msg->counter = msg->page_counter = 0;
            msg->buf_cnt = 0;
            msg->wait = msg->wait_counter = 0;
            msg->wait_step = 0;
            return MSG_STATUS_TYPING;
        }
        u16 c = code_at(msg->code, limit, i);
        if (c == FONTCODE_END) break;
        if (c == FONTCODE_PAGE) {
            msg->page_cnt++;
            // For a binary of unknown size the limit covers one page, so it is moved on at each
            // page start to let the count go further.
            limit = page_limit(msg->code_max, i + 1);
        }
    }
    msg->status = MSG_STATUS_NONE;
    unbind(msg);
    return 0;
}

// Counts page breaks, so a last page without one is not included. The breaks are added to
// page_cnt, which gMessageInitData sets to 0. The message is unbound afterwards and needs
// gMessageSetData again before it can be drawn.
int gMessageGetPage(GMessageData* msg) {
    if (!msg || !msg->code) return 0;
    u32 limit = page_limit(msg->code_max, 0);
    for (u32 i = 0; i < limit; i++) {
        u16 c = code_at(msg->code, limit, i);
        if (c == 0 || c == FONTCODE_END) break;
        if (c == FONTCODE_PAGE) {
            msg->page_cnt++;
            limit = page_limit(msg->code_max, i + 1);
        }
    }
    msg->status = MSG_STATUS_NONE;
    unbind(msg);
    return msg->page_cnt;
}

int gMessageGetDrawPageNumber(const GMessageData* msg) { return msg ? msg->page_cnt_now : 0; }

int gMessageDraw2DAddFunc(void* msg) {
    if (msg) GFontPrintCode(&static_cast<GMessageData*>(msg)->gfw);
    return 1;
}

int gMessageDraw(GMessageData* msg, int msg_type, int msg_id, int px, int py, float sx, float sy, int is_shadow,
                 int is_center) {
    if (oneshot(msg, msg_type, msg_id, draw_x(px), draw_y(py), sx, sy, is_shadow, is_center)) return 1;
    // The task gets the pointer, not a copy, so msg must stay alive and unchanged until the 2D
    // task has printed it.
    gTaskAdd1(TID_2D, TLV_2D_WINDOW, gMessageDraw2DAddFunc, msg);
    return 0;
}

int gMessageDrawDirect(GMessageData* msg, int msg_type, int msg_id, int px, int py, float sx, float sy,
                       int is_shadow, int is_center) {
    if (oneshot(msg, msg_type, msg_id, draw_x(px), draw_y(py), sx, sy, is_shadow, is_center)) return 1;
    GFontPrintCode(&msg->gfw);
    return 0;
}

int gMessageDrawDirectSetColor(GMessageData* msg, int msg_type, int msg_id, int px, int py, float sx, float sy,
                               int is_shadow, int is_center, const zuCVec* col) {
    if (oneshot(msg, msg_type, msg_id, draw_x(px), draw_y(py), sx, sy, is_shadow, is_center)) return 1;
    // The colour has to follow oneshot, whose init clears the font work and with it any colour set
    // earlier.
    if (col) GFontSetColor(&msg->gfw, col->x, col->y, col->z, col->w);
    GFontPrintCode(&msg->gfw);
    return 0;
}

int gMessageDraw2(GMessageData* msg, int msg_type, int msg_id, int px, int py, float sx, float sy, int is_shadow,
                  const u_char* col) {
    if (oneshot(msg, msg_type, msg_id, draw_x(px), draw_y(py), sx, sy, is_shadow, 0)) return 1;
    set_col(msg, col);
    gTaskAdd1(TID_2D, TLV_2D_WINDOW, gMessageDraw2DAddFunc, msg);
    return 0;
}

int gMessageDraw2Direct(GMessageData* msg, int msg_type, int msg_id, int px, int py, float sx, float sy,
                        int is_shadow, const u_char* col) {
    if (oneshot(msg, msg_type, msg_id, draw_x(px), draw_y(py), sx, sy, is_shadow, 0)) return 1;
    set_col(msg, col);
    GFontPrintCode(&msg->gfw);
    return 0;
}

int gMessageDraw2DirectPacket(sceVif1Packet* pk, GMessageData* msg, int msg_type, int msg_id, short px, short py,
                              float sx, float sy, int is_shadow, const u_char* col) {
    // Takes the position as it is, scaled to sixteenths but without the drawing origin that the
    // other variants add.
    if (!pk || oneshot(msg, msg_type, msg_id, px * 16, py * 16, sx, sy, is_shadow, 0)) return 1;
    set_col(msg, col);
    GFontPrintCodePacket(pk, &msg->gfw);
    return 0;
}

void gMessageSetFontScale(GMessageData* msg, float sx, float sy) {
    if (msg) GFontSetScale(&msg->gfw, sx, sy);
}

// Width of one line, counted from 0, in unscaled pixels with names filled in. It gives -1 for a
// missing or empty message and 0 for a line the text does not reach. Two proportional glyphs of
// widths 10 and 12 give 12 + 14 = 26, the gap after the last one included.
int gMessageGetWidth(int msg_type, int font_type, int msg_id, int line) {
    MessageRef m;
    if (!slot_message(msg_type, msg_id, &m) || code_at(m.code, m.code_max, 0) == FONTCODE_END) return -1;
    const int space = GFontGetSpaceSize(font_type);
    int width = 0, cur = 0;
    bool spaced = false, prev_prop = false;
    // Also called for glyphs on earlier lines with count false: they add no width, but they can
    // switch on the 2-pixel gap, which then holds for the line asked about.
    auto glyph = [&](u16 c, bool count) {
        int cls = GFontcodeGetCodeType(c);
        if (!is_glyph(cls)) return;
        int w = GFontcodeGetW(c, font_type);
        if (w < 0) return;
        if (cls != FONTCODE_TYPE_GRID) spaced = true;
        for (u16 s : width_spacing_codes)
            if (c == s) spaced = true;
        prev_prop = cls == FONTCODE_TYPE_PROP;
        if (count) width += w + (spaced ? 2 : 0);
    };
    for (int i = 0; i < MSG_PAGE_MAX; i++) {
        u16 c = code_at(m.code, m.code_max, i);
        if (c == FONTCODE_END) break;
        if (line_end(c)) {
            // Later lines add nothing to this one's width.
            if (++cur > line) break;
            prev_prop = false;
            continue;
        }
        bool on = cur == line;
        if (c == FONTCODE_SPACE) {
            if (on) width += prev_prop ? 7 : space;
        } else if (c == FONTCODE_SPACE_HALF) {
            if (on) width += prev_prop ? 7 : space / 2;
        } else if (GFontcodeGetCodeType(c) == FONTCODE_TYPE_CTRL_NAME) {
            const u16* name = name_slot(c);
            for (int k = 0; name && k < MSG_NAME_LEN && name[k] != FONTCODE_END; k++) {
                if (is_space(name[k])) {
                    if (on) width += prev_prop ? 7 : space;
                } else {
                    glyph(name[k], on);
                }
            }
        } else {
            glyph(c, on);
        }
    }
    return width;
}

// Counts across line and page breaks within the first MSG_PAGE_MAX codes. A name control counts as
// nothing, since names are not filled in here.
int gMessageGetCharaNum(int msg_type, int msg_id) {
    MessageRef m;
    if (!slot_message(msg_type, msg_id, &m)) return 0;
    int n = 0;
    for (int i = 0; i < MSG_PAGE_MAX; i++) {
        u16 c = code_at(m.code, m.code_max, i);
        if (c == FONTCODE_END) break;
        if (is_glyph(GFontcodeGetCodeType(c))) n++;
    }
    return n;
}

namespace {

// Walks a message's lines that hold a glyph or a space: fn(line, code) for
// every glyph and space, in order, up to line `last` (a caller asking about
// one line needs none after it); answers the number of such lines walked.
template <class F>
int walk_lines(const MessageRef& m, F fn, int last = INT_MAX) {
    int line = 0;
    bool filled = false;
    for (int i = 0; i < MSG_PAGE_MAX; i++) {
        u16 c = code_at(m.code, m.code_max, i);
        if (c == FONTCODE_END) break;
        if (line_end(c)) {
            if (filled && ++line > last) return line;
            filled = false;
            continue;
        }
        if (is_space(c) || is_glyph(GFontcodeGetCodeType(c))) {
            filled = true;
            fn(line, c);
        }
    }
    return filled ? line + 1 : line;
}

}  // namespace

int gMessageGetCharaNumInLine(int msg_type, int msg_id, int line) {
    MessageRef m;
    if (!slot_message(msg_type, msg_id, &m)) return 0;
    int n = 0;
    walk_lines(m, [&](int l, u16 c) {
        if (l == line && !is_space(c)) n++;
    }, line);
    return n;
}

int gMessageGetLineNum(int msg_type, int msg_id) {
    MessageRef m;
    if (!slot_message(msg_type, msg_id, &m)) return 0;
    return walk_lines(m, [](int, u16) {});
}

// Finds glyph chara_num, counted from 0, puts it alone into gfw's buffer and answers the width of
// its line, or -1 when there is no such glyph. x adds up the glyphs before it on the line: widths
// 10 and 12 with a spacing of 1 put the third at 11 + 13 = 24.
int gMessageGetCode(GFontWork* gfw, int msg_type, int font_type, int msg_id, int chara_num, zuIVec* pos) {
    MessageRef m;
    if (!gfw || !slot_message(msg_type, msg_id, &m)) return -1;
    int line = 0, x = 0, n = 0;
    for (int i = 0; i < MSG_PAGE_MAX; i++) {
        u16 c = code_at(m.code, m.code_max, i);
        if (c == FONTCODE_END) break;
        if (line_end(c)) {
            line += c == FONTCODE_NEWLINE ? 1 : 2;
            x = 0;
            continue;
        }
        if (!is_glyph(GFontcodeGetCodeType(c))) continue;
        int w = GFontcodeGetW(c, font_type), h = GFontcodeGetH(c, font_type);
        if (n == chara_num) {
            gfw->buff[0] = c;
            gfw->buff[1] = FONTCODE_END;
            if (pos) *pos = {x, h + gfw->l_sp, w, h};
            return gMessageGetWidth(msg_type, font_type, msg_id, line);
        }
        x += w + gfw->f_sp;
        n++;
    }
    return -1;
}

// Copies one line's glyphs and spaces to buff and answers where its last code ends. Lines are
// numbered by walk_lines, so empty ones are skipped. buff needs room for MSG_PAGE_MAX codes, the
// end code included; it is emptied when the line is not found, but left untouched when the message
// is missing.
int gMessageGetCodeLine(GFontWork* gfw, int msg_type, int font_type, int msg_id, int line_num, zuIVec* pos,
                        u16* buff) {
    MessageRef m;
    if (!gfw || !buff || !slot_message(msg_type, msg_id, &m)) return -1;
    const int space = GFontGetSpaceSize(font_type);
    const int cell_h = GFontcodeGetCellH(font_type);
    int n = 0, x = 0, end_x = 0, last_w = 0;
    bool spaced = false, prev_prop = false, found = false;
    walk_lines(m, [&](int l, u16 c) {
        int cls = GFontcodeGetCodeType(c);
        // Also runs for the lines before the wanted one, because a proportional glyph there
        // already widens the gaps on this line.
        if (cls == FONTCODE_TYPE_PROP || cls == FONTCODE_TYPE_LATIN1) spaced = true;
        if (l != line_num) {
            if (!is_space(c)) prev_prop = cls == FONTCODE_TYPE_PROP;
            return;
        }
        found = true;
        if (n < MSG_PAGE_MAX - 1) buff[n++] = c;
        if (is_space(c)) {
            last_w = prev_prop ? 7 : space;
            // For a space the end is its left edge, for a glyph its right edge without the gap.
            // Proportional glyphs of 10 and 12 end at 12 + 12 = 24; a space after them moves the
            // end to 26.
            end_x = x;
            x += last_w;
        } else {
            last_w = GFontcodeGetW(c, font_type);
            if (last_w < 0) last_w = 0;
            x += last_w + (spaced ? 2 : gfw->f_sp);
            end_x = x - (spaced ? 2 : gfw->f_sp);
            prev_prop = cls == FONTCODE_TYPE_PROP;
        }
    }, line_num);
    buff[n] = FONTCODE_END;
    if (!found) return -1;
    if (pos) *pos = {end_x, cell_h + gfw->l_sp + 1, last_w, cell_h};
    return end_x;
}

const u16* gMessageGetCodeAddress(int msg_type, int msg_id) {
    MessageRef m;
    return slot_message(msg_type, msg_id, &m) ? m.code : nullptr;
}

const u16* gMessageGetCodeRange(int msg_type, int msg_id, int* code_max) {
    MessageRef m;
    if (!slot_message(msg_type, msg_id, &m)) return nullptr;
    // An unknown size is the largest u32, so it falls to the one-page cap as well. On a null
    // answer code_max is not written.
    if (code_max) *code_max = m.code_max < MSG_PAGE_MAX ? static_cast<int>(m.code_max) : MSG_PAGE_MAX;
    return m.code;
}

int gMessageGetCharaID(int msg_id) {
    MessageRef m;
    if (!slot_message(msg_buffer_type, msg_id, &m)) return -1;
    int id = -1;
    for (int i = 0; i < MSG_PAGE_MAX; i++) {
        u16 c = code_at(m.code, m.code_max, i);
        if (c == FONTCODE_END || c == FONTCODE_PAGE) break;
        // No break out of the loop here, so the last character code on the first page decides.
        if (GFontcodeGetCodeType(c) == FONTCODE_TYPE_CTRL_CHARA) id = GFontcodeGetCtrlValue(c);
    }
    return id;
}

char* gMessageGetCharFromCode(u16 code) { return GFontcodeGetCharFromCode(code, MsgW.font_type); }

namespace {

// Codes readable from p: to the end of the sized binary bound to a slot that
// holds p, else one page.
u32 codes_readable(const u16* p) {
    const auto at = reinterpret_cast<std::uintptr_t>(p);
    for (int t = 0; t < MSG_TYPE_MAX; t++) {
        const auto top = reinterpret_cast<std::uintptr_t>(MsgW.Buffer[t]);
        if (!top || !MsgW.sized[t] || at < top || at >= top + MsgW.size[t]) continue;
        // A pointer 90 bytes into a 100-byte binary leaves (100 - 90) / 2 = 5 codes. The result is
        // capped at one page.
        const std::uintptr_t n = (top + MsgW.size[t] - at) / 2;
        return n < MSG_PAGE_MAX ? static_cast<u32>(n) : MSG_PAGE_MAX;
    }
    return MSG_PAGE_MAX;
}

}  // namespace

// Writes the first page as text with names filled in. p_dst_ must hold MSG_STRING_MAX bytes, and
// the result is terminated after each step.
char* gMessageGetStringFromCode(char* p_dst_, const u16* p_src_) {
    if (!p_dst_ || !p_src_) return nullptr;
    const u32 max = codes_readable(p_src_);
    size_t len = 0;
    p_dst_[0] = 0;
    auto append = [&](u16 c) {
        const char* s = gMessageGetCharFromCode(c);
        size_t n = std::strlen(s);
        // A code whose text does not fit is left out whole, so no character is cut in half, but a
        // shorter one after it may still be added.
        if (len + n >= MSG_STRING_MAX) return;
        std::memcpy(p_dst_ + len, s, n + 1);
        len += n;
    };
    for (u32 i = 0; i < max && p_src_[i] != FONTCODE_END && p_src_[i] != FONTCODE_PAGE; i++) {
        u16 c = p_src_[i];
        if (GFontcodeGetCodeType(c) == FONTCODE_TYPE_CTRL_NAME) {
            const u16* name = name_slot(c);
            for (int k = 0; name && k < MSG_NAME_LEN && name[k] != FONTCODE_END; k++) append(name[k]);
        } else {
            append(c);
        }
    }
    return p_dst_;
}
