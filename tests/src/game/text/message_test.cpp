// Message binaries and message works: kinds and languages, the page machine
// with typing, choices, names and paging, one-shot drawing and measuring.
#include <gtest/gtest.h>

#include <memory>

#include "tests/src/game/text/text_fixture.h"

namespace {

// Fixture for the message works. A test binds a binary to a slot, points the work at one of its
// messages with Start and steps it with Frame. No input runs here: a test plays the key press
// itself by setting status to MSG_STATUS_NEXT, and the next Frame turns the page.
class Message : public TextTest {
protected:
    void SetUp() override {
        TextTest::SetUp();
        m = std::make_unique<GMessageData>();
    }
    // Binds message `id` of slot 0 to a fresh work at speed `speed`, typing.
    void Start(int id, int speed) {
        // The work is initialised before the message is bound, and status and speed are set last.
        // ASSERT_EQ leaves Start alone on failure: the calling test still goes on, with a work
        // that was not set to typing.
        gMessageInitData(m.get(), GsX(0), GsY(0), 1.0f, 1.0f, 0, 0);
        ASSERT_EQ(gMessageSetData(m.get(), gMessageGetDataAddress(0), id), 0);
        m->status = MSG_STATUS_TYPING;
        m->speed = m->speed_def = static_cast<u8>(speed);
    }
    // One frame: the page machine and the print work's update.
    int Frame() {
        int st = gMessageDrawData(m.get());
        // Runs second, so that the print work is updated from what the page machine has just laid
        // out. The status returned is the page machine's.
        gMessageDrawDataSub(m.get());
        return st;
    }
    // Copies the laid out codes up to the end code, so it may be called only once a page has been
    // laid out and closed. Line feeds are included, the end code is not.
    std::vector<u16> Visible() const {
        std::vector<u16> v;
        for (int i = 0; m->buf[i] != FONTCODE_END; i++) v.push_back(m->buf[i]);
        return v;
    }
    static mk::MsgCodes Msg(std::initializer_list<const char*> pages) {
        std::vector<mk::MsgCodes> p;
        for (const char* s : pages) p.push_back(Text(s));
        return mk::MsgMessage(p);
    }
    // Registers an archive of `entries` in a heap block with `pad` bytes
    // after it (none: reading past its last entry is caught).
    void* Archive(const std::vector<CdDarEntry>& entries, size_t pad = 0) {
        std::vector<unsigned char> dar;
        std::string error;
        EXPECT_TRUE(CdDarBuild(entries, 0, dar, error)) << error;
        void* p = Heap(dar, pad);
        // The size is passed along, which lets reads of an entry be bounded by the archive's end.
        EXPECT_EQ(DarAddSize(p, static_cast<u_int>(dar.size())), 0);
        return p;
    }
    std::unique_ptr<GMessageData> m;
};

// Proportional codes of the three letters the message texts are made of.
constexpr u16 A = 0x8A21, B = 0x8A22, C = 0x8A23;

TEST_F(Message, KindsLanguagesAndEntries) {
    // Message id of language l starts with the code l * 100 + id + 1.
    auto langs = [](int n_lang, int n) {
        std::vector<std::vector<mk::MsgCodes>> l(static_cast<size_t>(n_lang));
        // 0xC100 is the page break and 0xFFFF the end of the message, so each message is one page
        // of one code.
        for (int k = 0; k < n_lang; k++)
            for (int id = 0; id < n; id++) l[static_cast<size_t>(k)].push_back({static_cast<u16>(k * 100 + id + 1), 0xC100, 0xFFFF});
        return l;
    };
    gOptionSetLanguage(LANG_FRENCH);
    for (uint32_t kind : {200u, 300u}) {
        const u8* bin = static_cast<const u8*>(BindMessages(0, kind, langs(6, 10)));
        EXPECT_EQ(gMessageGetDataNum(0), 10);
        const u16* code = gMessageGetCodeAddress(0, 3);
        ASSERT_NE(code, nullptr) << kind;
        // French is language 2, so message 3 starts with 2 * 100 + 3 + 1 = 204. With ten messages
        // to a language its table entry is 2 * 10 + 3 = 23.
        EXPECT_EQ(code[0], 204) << kind;
        u32 entry23 = kind == 200 ? *reinterpret_cast<const u16*>(bin + 8 + 23 * 2)
                                  : *reinterpret_cast<const u32*>(bin + 8 + 23 * 4);
        // The codes follow the 8 header bytes and the 60 entries of six languages. Entries are 16
        // bits wide for kind 200 and 32 for kind 300, and count codes, not bytes, from there.
        EXPECT_EQ(code, reinterpret_cast<const u16*>(bin + 8 + 60 * (kind == 200 ? 2 : 4)) + entry23);
    }
    BindMessages(0, 100, langs(1, 10));
    EXPECT_EQ(gMessageGetDataNum(0), 10);
    ASSERT_NE(gMessageGetCodeAddress(0, 9), nullptr);
    EXPECT_EQ(gMessageGetCodeAddress(0, 9)[0], 10) << "the second half of the table";
    BindMessages(0, 7, langs(1, 3));
    // Without a table the id has no effect: message 2 gives the codes of message 0.
    EXPECT_EQ(gMessageGetCodeAddress(0, 2)[0], 1) << "other kinds: the codes start at 8";

    testing::internal::CaptureStderr();
    BindMessages(0, 200, langs(6, 10));
    GMessageData w;
    // Ids run from 0 to 9, so 10 is the first one refused. A refusal returns 1 and leaves the work
    // without data.
    EXPECT_EQ(gMessageSetData(&w, gMessageGetDataAddress(0), 10), 1) << "beyond the table";
    EXPECT_EQ(w.data, nullptr);
    EXPECT_EQ(gMessageSetData(&w, gMessageGetDataAddress(0), -1), 1);
    EXPECT_EQ(gMessageSetData(&w, nullptr, 0), 1);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("missing message 10 of message type 0"), std::string::npos);
}

TEST_F(Message, OffsetsOutsideTheArchiveEntryAreRefused) {
    std::vector<unsigned char> bin = mk::BuildMsg(100, {{Msg({"A"}), Msg({"B"})}});
    // With two messages the table has four entries and the second half is read, so message 1 uses
    // entry 2 + 1 = 3. The two bytes make 0x7FFF, low byte first: 32,767 codes, or 65,534 bytes,
    // past the start of the codes.
    bin[8 + 3 * 2] = 0xFF;   // message 1's offset far past the entry
    bin[8 + 3 * 2 + 1] = 0x7F;
    std::vector<unsigned char> dar;
    std::string error;
    ASSERT_TRUE(CdDarBuild({{51000, 0, bin}}, 0, dar, error));
    void* p = Heap(dar);
    ASSERT_EQ(DarAddSize(p, static_cast<u_int>(dar.size())), 0);
    gMessageSetDarAddress(4, 51000);
    testing::internal::CaptureStderr();
    // One bad offset must not spoil its neighbour: message 0 still resolves.
    EXPECT_NE(gMessageGetCodeAddress(4, 0), nullptr);
    EXPECT_EQ(gMessageGetCodeAddress(4, 1), nullptr);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("outside the binary"), std::string::npos);
    // The slot is unbound before its archive is removed, so it never refers to an archive that is
    // gone.
    gMessageDeleteDarAddress(4);
    DarDel(p);
}

TEST_F(Message, SpeedZeroShowsThePageAtOnce) {
    BindMessages(0, 100, {{Msg({"ABC", "B"})}});
    Start(0, 0);
    EXPECT_EQ(Frame(), MSG_STATUS_WAIT_KEY);
    EXPECT_EQ(Visible(), (std::vector<u16>{A, B, C}));
    // Three glyphs and the code that ends the print buffer.
    EXPECT_EQ(m->gfw.buff_num, 4);
}

TEST_F(Message, TypingAtSixtyFramesShowsOneCodeEveryFifthFrame) {
    BindMessages(0, 100, {{Msg({"ABC"})}});
    Start(0, 3);
    std::vector<size_t> shown;
    std::vector<int> status;
    // At 60 frames a second, four frames make 0.067 s and five 0.083 s, so 0.07 s is reached after
    // five. The count then starts from zero: with the remainder kept, the second code would be due
    // at 0.14 s, after nine frames, and shown[9] would be 2. The page break is the fourth code
    // typed, which is why the loop needs index 20.
    for (int f = 0; f < 21; f++) {
        status.push_back(Frame());
        shown.push_back(Visible().size());
    }
    EXPECT_EQ(shown[4], 0u);
    EXPECT_EQ(shown[5], 1u) << "0.07 s reached after five frames";
    EXPECT_EQ(shown[9], 1u);
    EXPECT_EQ(shown[10], 2u);
    EXPECT_EQ(shown[15], 3u);
    EXPECT_EQ(status[19], MSG_STATUS_TYPING);
    EXPECT_EQ(status[20], MSG_STATUS_WAIT_KEY) << "the page break typed completes the page";
    EXPECT_EQ(m->gfw.buff[3], FONTCODE_END) << "the printer gets what is visible";
}

TEST_F(Message, ChoicePageCountsItsChoicesOnce) {
    BindMessages(0, 100, {{Msg({"{select}A\n{select}B", "C"})}});
    Start(0, 3);
    // A page with choices is not typed: although the speed is 3, the first frame shows it whole
    // and asks for the selection.
    EXPECT_EQ(Frame(), MSG_STATUS_SELECT);
    EXPECT_EQ(m->sel_cnt, 2);
    EXPECT_EQ(Visible(), (std::vector<u16>{A, FONTCODE_NEWLINE, B}));
    EXPECT_EQ(Frame(), MSG_STATUS_SELECT);
    EXPECT_EQ(m->sel_cnt, 2) << "laid out again each frame, counted again";
    // Stands in for the player's decision. Turning the page must also clear the count, or the
    // choices of this page would add to those of a later one.
    m->is_select = 1;
    m->status = MSG_STATUS_NEXT;
    EXPECT_EQ(Frame(), MSG_STATUS_TYPING);
    EXPECT_EQ(m->page_cnt_now, 1);
    EXPECT_EQ(m->sel_cnt, 0);
}

TEST_F(Message, LastPageEndsTheMessage) {
    BindMessages(0, 100, {{Msg({"A", "B"})}});
    Start(0, 0);
    EXPECT_EQ(Frame(), MSG_STATUS_WAIT_KEY);
    m->status = MSG_STATUS_NEXT;
    // Turning a page takes a frame of its own, which returns TYPING; the new page is laid out in
    // the frame after it.
    EXPECT_EQ(Frame(), MSG_STATUS_TYPING);
    EXPECT_EQ(m->page_end, 0);
    EXPECT_EQ(Frame(), MSG_STATUS_WAIT_KEY);
    EXPECT_EQ(Visible(), std::vector<u16>{B});
    m->status = MSG_STATUS_NEXT;
    // Passing the last page sets page_end here, and the next frame ends the message and drops its
    // data. Later frames keep returning NONE without a message.
    Frame();
    EXPECT_EQ(m->page_end, 1) << "the end code follows the page passed";
    EXPECT_EQ(Frame(), MSG_STATUS_NONE);
    EXPECT_EQ(m->data, nullptr);
    EXPECT_EQ(Frame(), MSG_STATUS_NONE);
}

TEST_F(Message, ChosenPageOnly) {
    BindMessages(0, 100, {{Msg({"A", "B", "C", "A"})}});
    Start(0, 0);
    // Pages count from 0, so 2 is the third page, the one with C.
    EXPECT_EQ(gMessageSetPage(m.get(), 2), MSG_STATUS_TYPING);
    EXPECT_EQ(Frame(), MSG_STATUS_WAIT_KEY);
    EXPECT_EQ(Visible(), std::vector<u16>{C});
    m->status = MSG_STATUS_NEXT;
    Frame();
    EXPECT_EQ(m->page_end, 1);
    EXPECT_EQ(Frame(), MSG_STATUS_NONE) << "advancing from the chosen page ends the message";
    Start(0, 0);
    // A page the message does not have clears the work's data, so Start has to bind the message
    // again before the page count is asked for.
    EXPECT_EQ(gMessageSetPage(m.get(), 9), 0);
    EXPECT_EQ(m->data, nullptr);
    Start(0, 0);
    EXPECT_EQ(gMessageGetPage(m.get()), 4);
}

TEST_F(Message, NamesAreInsertedAndBounded) {
    mk::MsgCodes bob = Text("BAB");
    std::copy(bob.begin(), bob.end(), msg_value[0]);
    msg_value[0][3] = FONTCODE_END;
    msg_value[1][0] = FONTCODE_END;
    // A name code carries its slot in the low byte: 0xAA20 asks for slot 0x20, which is 32 and
    // past the last slot.
    BindMessages(0, 100, {{Msg({"C{name 0}{name 1}{code AA20}C"})}});
    Start(0, 0);
    Frame();
    EXPECT_EQ(Visible(), (std::vector<u16>{C, B, A, B, C})) << "an empty slot and slot 32 insert nothing";

    // 60 names of 19 codes would make a page of 1,140 codes.
    for (int i = 0; i < 19; i++) msg_value[2][i] = A;
    msg_value[2][19] = FONTCODE_END;
    std::string many;
    for (int i = 0; i < 60; i++) many += "{name 2}";
    BindMessages(0, 100, {{Msg({many.c_str()})}});
    Start(0, 0);
    Frame();
    // The message itself holds only 60 name codes, so it is the inserted text that meets the
    // limit. One place of the page stays free for the end code.
    EXPECT_EQ(Visible().size(), static_cast<size_t>(MSG_PAGE_MAX - 1));
}

TEST_F(Message, TextWithoutItsLastPageBreakStopsAtTheEnd) {
    // Here the end code has to close the page in place of the break, and turning the page must
    // then end the message without reading on.
    BindMessages(0, 7, {{mk::MsgCodes{A, B, 0xFFFF}}});
    Start(0, 0);
    EXPECT_EQ(Frame(), MSG_STATUS_WAIT_KEY);
    EXPECT_EQ(Visible(), (std::vector<u16>{A, B}));
    m->status = MSG_STATUS_NEXT;
    Frame();
    EXPECT_EQ(Frame(), MSG_STATUS_NONE);
}

TEST_F(Message, SpeakerAndFaceFromTheText) {
    BindMessages(0, 100, {{Msg({"{chara 7}{face 3}A", "{chara 9}B"})}});
    Start(0, 0);
    Frame();
    EXPECT_EQ(m->chara_id_now, 7);
    EXPECT_EQ(m->face_id, 3);
    // With change_face set, laying the same page out again must leave the 5 written here and not
    // take the 3 from the text.
    m->change_face = 1;
    m->face_id = 5;
    Frame();
    EXPECT_EQ(m->face_id, 5) << "a fixed face stays";
    msg_buffer_type = 0;
    // The speaker found is that of the first page, not the 9 of the second.
    EXPECT_EQ(gMessageGetCharaID(0), 7);
}

TEST_F(Message, OneShotPacketDrawsTheMessage) {
    BindMessages(3, 100, {{Msg({"AB\nC"})}});
    GMessageData w;
    const u_char red[4] = {128, 0, 0, 128};
    std::vector<GsPrim> s = Draw([&](sceVif1Packet* pk) {
        EXPECT_EQ(gMessageDraw2DirectPacket(pk, &w, 3, 0, 100, 200, 1.0f, 1.0f, 0, red), 0);
    });
    ASSERT_EQ(s.size(), 3u);
    // GS positions are in sixteenths of a pixel, so 100 pixels are 1600 units, less 8 for half a
    // pixel.
    EXPECT_EQ(s[0].v[0].x, 100 * 16 - 8) << "pixels from the GS origin";
    // Sprite 2 is the C after the line feed, one line of 22 pixels lower.
    EXPECT_EQ(s[2].v[0].y, 200 * 16 + 22 * 16 - 8) << "proportional glyphs are h + 1 high";
    EXPECT_EQ(s[0].v[0].r, 128);
    EXPECT_EQ(s[0].v[0].g, 0);
    int size_before = 0, size_after = 0;
    Draw([&](sceVif1Packet* pk) {
        size_before = sceVif1PkSize(pk);
        EXPECT_EQ(gMessageDraw2DirectPacket(pk, &w, 5, 0, 0, 0, 1.0f, 1.0f, 0, red), 1) << "nothing bound";
        size_after = sceVif1PkSize(pk);
    });
    // A message that cannot be drawn must leave the caller's packet as long as it was.
    EXPECT_EQ(size_after, size_before);
    GsRecordClear();
    EXPECT_EQ(gMessageDrawDirect(&w, 3, 0, 10, 10, 1.0f, 1.0f, 0, 4), 0);
    EXPECT_EQ(Sprites().size(), 3u);
}

TEST_F(Message, Measuring) {
    BindMessages(0, 100, {{Msg({"AA\nA A", "B"}), Msg({""})}});
    // Proportional glyphs advance by W + 2 when measured, a space after one by 7.
    const int a = PropW('A');
    EXPECT_EQ(gMessageGetWidth(0, 0, 0, 0), 2 * (a + 2));
    EXPECT_EQ(gMessageGetWidth(0, 0, 0, 1), (a + 2) + 7 + (a + 2));
    EXPECT_EQ(gMessageGetWidth(0, 0, 1, 0), 0);
    EXPECT_EQ(gMessageGetWidth(5, 0, 0, 0), -1) << "nothing bound";
    // Two in "AA", two in "A A" and the B of the second page: spaces and breaks are not counted,
    // but later pages are.
    EXPECT_EQ(gMessageGetCharaNum(0, 0), 5);
    EXPECT_EQ(gMessageGetLineNum(0, 0), 3);
    EXPECT_EQ(gMessageGetCharaNumInLine(0, 0, 1), 2);
    GFontWork g;
    GFontWorkInit(&g, 0, 0);
    zuIVec pos{};
    // The 3 is a character index from 0 that skips the space, so it names the last A of the second
    // line; 4 is the B, and 9 lies past the five characters and gives -1.
    EXPECT_EQ(gMessageGetCode(&g, 0, 0, 0, 3, &pos), (a + 2) + 7 + (a + 2)) << "the line's width";
    EXPECT_EQ(pos.x, a);
    EXPECT_EQ(pos.z, a);
    EXPECT_EQ(gMessageGetCode(&g, 0, 0, 0, 4, &pos), 0) << "a page break counts two lines here";
    EXPECT_EQ(g.buff[0], B);
    EXPECT_EQ(g.buff[1], FONTCODE_END);
    EXPECT_EQ(gMessageGetCode(&g, 0, 0, 0, 9, &pos), -1);
    u16 line[MSG_PAGE_MAX];
    // Here the last glyph adds its bare width, without the 2 that gMessageGetWidth adds after it.
    EXPECT_EQ(gMessageGetCodeLine(&g, 0, 0, 0, 1, &pos, line), (a + 2) + 7 + a);
    EXPECT_EQ(line[3], FONTCODE_END);
    char text[MSG_STRING_MAX];
    // The text stops at the first page break: the B is not in it.
    EXPECT_STREQ(gMessageGetStringFromCode(text, gMessageGetCodeAddress(0, 0)), "AA\nA A");
}

TEST_F(Message, LongMessagesKeepEveryPage) {
    // 70 pages of 1,000 glyphs each (page k all letter k mod 3): past one
    // page's 1,024 codes and past 65,535 codes in all.
    const u16 letters[3] = {A, B, C};
    std::vector<mk::MsgCodes> pages;
    for (int k = 0; k < 70; k++) pages.push_back(mk::MsgCodes(1000, letters[k % 3]));
    Archive({{51010, 0, mk::BuildMsg(100, {{mk::MsgMessage(pages)}})}});
    gMessageSetDarAddress(0, 51010);
    Start(0, 0);
    // Each page takes two frames, one that lays it out and one that turns it. With its break a
    // page is 1,001 codes long, so page 66 starts at code 66,066, past what 16 bits can count.
    for (int k = 0; k < 70; k++) {
        SCOPED_TRACE(k);
        ASSERT_EQ(Frame(), MSG_STATUS_WAIT_KEY);
        EXPECT_EQ(Visible(), std::vector<u16>(1000, letters[k % 3]));
        m->status = MSG_STATUS_NEXT;
        ASSERT_EQ(Frame(), MSG_STATUS_TYPING);
    }
    EXPECT_EQ(m->page_end, 1);
    EXPECT_EQ(Frame(), MSG_STATUS_NONE);

    Start(0, 0);
    EXPECT_EQ(gMessageGetPage(m.get()), 70);
    Start(0, 0);
    // Jumping straight to page 68 has to reach code 68,068 without the steps in between; 68 mod 3
    // is 2, so the page is all C.
    ASSERT_EQ(gMessageSetPage(m.get(), 68), MSG_STATUS_TYPING);
    EXPECT_EQ(Frame(), MSG_STATUS_WAIT_KEY);
    EXPECT_EQ(Visible(), std::vector<u16>(1000, letters[68 % 3]));
}

TEST_F(Message, LongPagesOfABinaryOfUnknownSizeShowWhole) {
    // Bound by address outside any archive: three pages of 1,000 glyphs,
    // 3,003 codes in all, each page within its own 1,024.
    const u16 letters[3] = {A, B, C};
    std::vector<mk::MsgCodes> pages;
    for (u16 l : letters) pages.push_back(mk::MsgCodes(1000, l));
    BindMessages(0, 100, {{mk::MsgMessage(pages), Msg({"A"})}});
    Start(0, 0);
    for (int k = 0; k < 3; k++) {
        SCOPED_TRACE(k);
        ASSERT_EQ(Frame(), MSG_STATUS_WAIT_KEY);
        EXPECT_EQ(Visible(), std::vector<u16>(1000, letters[k]));
        m->status = MSG_STATUS_NEXT;
        ASSERT_EQ(Frame(), MSG_STATUS_TYPING);
    }
    EXPECT_EQ(m->page_end, 1);
    EXPECT_EQ(Frame(), MSG_STATUS_NONE);

    Start(0, 0);
    EXPECT_EQ(gMessageGetPage(m.get()), 3);
    Start(0, 0);
    ASSERT_EQ(gMessageSetPage(m.get(), 2), MSG_STATUS_TYPING);
    EXPECT_EQ(Frame(), MSG_STATUS_WAIT_KEY);
    EXPECT_EQ(Visible(), std::vector<u16>(1000, C));

    // A page without a break in its 1,024 codes (ten glyphs, then face
    // codes the layout consumes) is the last: nothing after it is read, and
    // here the heap block ends with it.
    const u16 face = Text("{face 2}").at(0);
    // A kind 7 header written by hand; its codes start right after these 8 bytes, each stored low
    // byte first.
    std::vector<unsigned char> bin = {7, 0, 0, 0, 0, 0, 1, 0};
    for (int i = 0; i < MSG_PAGE_MAX; i++) {
        const u16 c = i < 10 ? A : face;
        bin.insert(bin.end(), {static_cast<u8>(c & 0xFF), static_cast<u8>(c >> 8)});
    }
    // No spare bytes follow the block, so reading even one code past the 1,024 would leave it.
    gMessageSetDataAddress(0, Heap(bin, 0));
    Start(0, 0);
    ASSERT_EQ(Frame(), MSG_STATUS_WAIT_KEY);
    EXPECT_EQ(Visible(), std::vector<u16>(10, A));
    m->status = MSG_STATUS_NEXT;
    ASSERT_EQ(Frame(), MSG_STATUS_TYPING);
    EXPECT_EQ(m->page_end, 1);
    EXPECT_EQ(Frame(), MSG_STATUS_NONE);
    Start(0, 0);
    // Pages are counted by their breaks, and this text has none.
    EXPECT_EQ(gMessageGetPage(m.get()), 0);
}

TEST_F(Message, EmptyArchiveEntryBoundByAddressHasNoMessages) {
    // The empty entry last, its address the end of the archive; what
    // follows it looks like the header of a binary of one message.
    Archive({{51011, 0, mk::BuildMsg(100, {{Msg({"A"})}})}, {51012, 0, {}}}, 16);
    u8* empty = static_cast<u8*>(DarDataAddress(51012));
    ASSERT_NE(empty, nullptr);
    const u8 header[8] = {100, 0, 0, 0, 0, 0, 2, 0};
    // These bytes land in the 16 spare ones behind the archive, which is why Archive was asked for
    // them.
    std::memcpy(empty, header, sizeof header);
    gMessageSetDataAddress(5, empty);
    // The entry's size of 0 decides, not the header that seems to stand at its address.
    EXPECT_EQ(gMessageGetDataNum(5), 0);
    testing::internal::CaptureStderr();
    EXPECT_EQ(gMessageGetCodeAddress(5, 0), nullptr);
    EXPECT_EQ(gMessageSetData(m.get(), empty, 0), 1);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("missing message 0 of entry 51012"), std::string::npos);
}

TEST_F(Message, StringOfALastMessageWithoutEndCodeStopsAtItsEntry) {
    // Kind 7 (codes from byte 8): A B and the entry ends; C C follow in the
    // next entry.
    std::vector<unsigned char> cut = mk::BuildMsg(7, {{mk::MsgCodes{A, B}}});
    // Keeps the 8 header bytes and two codes of 2 bytes each, so B is the last thing in the entry.
    cut.resize(12);
    Archive({{51013, 0, cut}, {51014, 0, mk::BuildMsg(7, {{mk::MsgCodes{C, C, 0xFFFF}}})}});
    gMessageSetDarAddress(6, 51013);
    char text[MSG_STRING_MAX];
    EXPECT_STREQ(gMessageGetStringFromCode(text, gMessageGetCodeAddress(6, 0)), "AB");
}

TEST_F(Message, APageThatStartsWithAWaitHidesUntilItsFirstCharacter) {
    // The page after the first: whether the work hides as it turns to it.
    const struct {
        const char* page;
        int wait_draw;
    } cases[] = {
        {"{wait 5}B", 1},
        {"{face 2}{chara 4}{wait 5}B", 1},   // other control codes are passed over
        {"\n{wait 5}B", 1},                  // and layout codes
        {"B{wait 5}", 0},
        {"{name 0}{wait 5}B", 0},
        {"{select}B{wait 5}", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.page);
        BindMessages(0, 100, {{Msg({"A", c.page})}});
        Start(0, 3);
        int frames = 0;
        // Types the first page out. At this speed the A and its page break take 11 frames; the
        // limit of 60 keeps a page that never completes from hanging the test.
        while (Frame() != MSG_STATUS_WAIT_KEY && frames++ < 60) {
        }
        m->status = MSG_STATUS_NEXT;
        ASSERT_EQ(Frame(), MSG_STATUS_TYPING);
        // What counts is whether a wait comes before the first character. A name counts as a
        // character, so a wait behind it does not hide the work.
        EXPECT_EQ(m->wait_draw, c.wait_draw);
    }
}

TEST_F(Message, DirectLoadNeverFreesArchiveData) {
    std::vector<unsigned char> dar;
    std::string error;
    ASSERT_TRUE(CdDarBuild({{51001, 0, mk::BuildMsg(100, {{Msg({"A"})}})}}, 0, dar, error));
    void* p = Heap(dar);
    ASSERT_EQ(DarAdd(p), 0);
    gMessageSetDarAddress(2, 51001);
    ASSERT_NE(gMessageGetDataAddress(2), nullptr);
    // The load fails, and the slot loses its binding all the same.
    EXPECT_EQ(gMessageLoadDataDirect(2, "no such file"), 1);
    EXPECT_EQ(gMessageGetDataAddress(2), nullptr);
    // The entry still begins with its kind, 100: only the binding went, not the archive's memory.
    EXPECT_EQ(*static_cast<u16*>(DarDataAddress(51001)), 100);
    DarDel(p);
}

}  // namespace

namespace {

TEST_F(Message, TextureMessageBlendPrintsTheMessage) {
    Make({1, 96, 40, TEX_PSMCT32});
    BindMessages(0, 100, {{Msg({"AB"})}});
    GsRecordClear();
    u_int t = gGraphicTextureMessageBlendPre(1, 0, 0, 10, 10, 0.0f);
    ASSERT_NE(t, 0u);
    std::vector<GsPrim> s = Sprites();
    ASSERT_EQ(s.size(), 3u) << "the picture, then the two glyphs";
    // The picture is 96 wide and centred on x = 10, so the text starts at 10 - 48 from the GS
    // centre at 2048: pixel 2010, in sixteenths and less half a pixel.
    EXPECT_EQ(s[1].v[0].x, (10 - 48 + 2048) * 16 - 8);
    EXPECT_EQ(s[1].v[0].r, 0) << "black text";
    // Whatever drawing environment was pushed for the texture has been popped again.
    EXPECT_EQ(gGraphicEnvironmentDepth(), 0);
    gGraphicTextureBlendPost(t);
}

}  // namespace
