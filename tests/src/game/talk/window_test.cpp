// Talk windows: hidden until the first character, the layout with and
// without a face, the choice cursor, the page controls of menus and events,
// and the voice holding a page.
#include "talk_fixture.h"

#include "src/game/g_event.h"

namespace {

// The tests open a window, then alternate Frame with one of the page controls. Frame flushes the
// previous objects before it draws, so the new ones can be inspected until the next Flush. A page
// control only sets the status; the following Frame acts on it.
class Talk : public TalkTest {
protected:
    // Window 0 opened in movie mode and drawn once: the record kept for the
    // movie player.
    const GMessageDrawParm* MovieRecord() {
        Bind({{"A"}});
        // The mode is set before the first draw so that this very frame is kept in movie_window
        // and not queued for the draw task.
        gMessageSetMovieMode(1);
        EXPECT_EQ(gMessageSubtitleInit(0, -1, 0, 0x0A), 1);
        Frame();
        return static_cast<const GMessageDrawParm*>(MsgW.movie_window[0]);
    }
};

TEST_F(Talk, HiddenUntilTheFirstCharacterAndTextWithoutFace) {
    Bind({{"ABC"}, {"{chara 5}ABC"}});
    ASSERT_EQ(gMessageSubtitleInit(0, -1, 0, 0), 1);
    // This speed goes with message_speed 1, the fakes' default. Tests that need a complete page on
    // the first frame set message_speed to 0 or open with type 0x0A.
    EXPECT_EQ(W().str.speed, 3);
    EXPECT_EQ(Frame(), MSG_STATUS_TYPING);
    EXPECT_EQ(W().draw.window, nullptr) << "nothing drawn before the first character";
    int frames = 0;
    while (W().str.wait_draw && frames++ < 30) Frame();
    ASSERT_EQ(W().str.wait_draw, 0);
    EXPECT_NE(W().draw.window, nullptr);
    EXPECT_EQ(W().draw.face, nullptr);
    EXPECT_EQ(W().str.gfw.pos.x, GsX(40)) << "no speaker: text from x 40";
    EXPECT_EQ(W().name.gfw.pos.x, GsX(56));
    // The Flush has no draw after it, so the pointers stay empty once the task has run.
    Flush();
    EXPECT_EQ(W().draw.window, nullptr) << "the draw task returned the objects";

    // A speaker whose face number is fixed at -1 also prints from x 40.
    ASSERT_EQ(gMessageSubtitleInit(0, -1, 1, 0x0A), 1);
    // The face is fixed before the first Frame, because that draw places the text.
    gMessageSubtitleSetFaceID(0, -1);
    Frame();
    EXPECT_EQ(W().str.chara_id, 5);
    EXPECT_EQ(W().str.gfw.pos.x, GsX(40));
}

TEST_F(Talk, FacePictureAndItsFallbacks) {
    Bind({{"{chara 5}{face 2}ABC"}});
    const struct {
        const char* name;
        std::map<std::pair<int, int>, int> faces;
        bool face;
        int face_id;
    } cases[] = {
        {"face found", {{{5, 2}, 0x5002}}, true, 2},
        {"face 0 instead", {{{5, 0}, 0x5000}}, true, 0},
        {"no face at all: frame alone", {}, false, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The window asks for face 2 of character 5. If it is missing, face 0 is tried and written
        // back to face_id; if that is missing too, face_id keeps 2 and no face is drawn. The
        // speaker alone decides the text position.
        talk.faces = c.faces;
        ASSERT_EQ(gMessageSubtitleInit(0, -1, 0, 0x0A), 1);
        Frame();
        EXPECT_NE(W().draw.window, nullptr);
        EXPECT_EQ(W().draw.face != nullptr, c.face);
        EXPECT_EQ(W().str.face_id, c.face_id);
        EXPECT_EQ(W().str.gfw.pos.x, GsX(144)) << "a speaker keeps the text at x 144";
        Flush();
    }
}

TEST_F(Talk, ChoiceCursorWrapsAndConfirmStoresTheChoice) {
    Bind({{"{select}A\n{select}B\n{select}C", "A"}});
    ASSERT_EQ(gMessageSubtitleInit(0, -1, 0, 0x0A), 1);
    ASSERT_EQ(Frame(), MSG_STATUS_SELECT);
    ASSERT_EQ(W().str.sel_cnt, 3);
    // The cursor runs 0, up to 2, up to 1, then down to 2 and 0, and once more down to 1. That
    // last position is the choice confirmed below.
    talk.repeat = 0x1000;
    Frame();
    EXPECT_EQ(W().cur_pos, 2) << "up from the first choice wraps to the last";
    EXPECT_EQ(talk.se, std::vector<int>{2});
    talk.repeat = 0x1000 | 0x4000;
    Frame();
    EXPECT_EQ(W().cur_pos, 1) << "up wins over down";
    talk.repeat = 0x4000;
    Frame();
    Frame();
    EXPECT_EQ(W().cur_pos, 0);
    talk.repeat = 0x4000;
    Frame();
    talk.repeat = 0;
    // The cursor sounds are dropped so that the later check sees the confirm sound alone.
    talk.se.clear();

    // The event control ignores confirm for 0.4 s after opening.
    talk.push[0] = 1;
    gMessageSubtitlePageControl();
    EXPECT_EQ(W().select_result, -1);
    talk.push[0] = 0;
    // At 60 frames a second 0.4 s is 24 frames, so 30 calls without the button are enough to get
    // past the wait.
    for (int f = 0; f < 30; f++) gMessageSubtitlePageControl();
    talk.push[0] = 1;
    EXPECT_EQ(gMessageSubtitlePageControl(), MSG_STATUS_NEXT);
    EXPECT_EQ(W().select_result, 1);
    EXPECT_EQ(gEventGetMessageSelectResult(), 1);
    EXPECT_EQ(talk.se, std::vector<int>{8});
    talk.push[0] = 0;
    // The control has only marked the page as done. This Frame moves to the second page, which
    // starts typing.
    EXPECT_EQ(Frame(), MSG_STATUS_TYPING) << "the page turned";
}

TEST_F(Talk, MenuControlCompletesTypingThenTurnsAndTurnsByItself) {
    Bind({{"ABC", "B"}});
    ASSERT_EQ(gMessageSubtitleInit(0, -1, 0, 0), 1);
    Frame();
    talk.push[0] = 1;
    gMessageWindowPageControl(0);
    // The first decide sets the speed to 0 without turning the page. The text is completed by the
    // next Frame, and the same button, still set, then turns the page.
    EXPECT_EQ(W().str.speed, 0) << "decide while typing completes the page";
    EXPECT_EQ(Frame(), MSG_STATUS_WAIT_KEY);
    gMessageWindowPageControl(0);
    EXPECT_EQ(W().str.status, MSG_STATUS_NEXT);
    EXPECT_EQ(talk.se, std::vector<int>{16});
    talk.push[0] = 0;

    // Event type 2: a complete page turns by itself after 1.5 s; type 0 waits.
    for (int type : {2, 0}) {
        SCOPED_TRACE(type);
        ASSERT_EQ(gMessageSubtitleInit(0, -1, 0, type), 1);
        // With speed 0 the page is complete on its first frame, so the time measured is the
        // waiting time alone.
        gMessageSubtitleSetSpeed(0, 0);
        int turned_at = -1;
        for (int f = 0; f < 120 && turned_at < 0; f++) {
            Frame();
            gMessageWindowPageControl(0);
            if (W().str.status == MSG_STATUS_NEXT) turned_at = f;
        }
        if (type == 2) {
            // 1.5 s is 90 frames at 60 a second, with two frames of tolerance on each side. For
            // type 0, turned_at stays -1 through all 120 frames.
            EXPECT_GE(turned_at, 88);
            EXPECT_LE(turned_at, 92);
        } else {
            EXPECT_EQ(turned_at, -1);
        }
    }
}

TEST_F(Talk, VoiceHoldsThePageUnlessCancelledOrSilenced) {
    Bind({{"A", "B"}});
    const struct {
        const char* name;
        int volume;
        int button;   // key function pressed
        bool turns;
    } cases[] = {
        {"confirm waits for the voice", 100, 0, false},
        {"cancel skips the voice", 100, 1, true},
        {"voice volume 0 ignores the voice", 0, 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Fresh fakes also release the button pressed in the case before.
        talk = TalkFakes{};
        talk.message_speed = 0;
        talk.voice_volume = c.volume;
        talk.playing = 1;
        ASSERT_EQ(gMessageSubtitleInit(0, -1, 0, 0), 1);
        ASSERT_EQ(Frame(), MSG_STATUS_WAIT_KEY);
        // Thirty frames pass before the button goes down, so the 0.4 s wait after opening is over
        // and only the voice can hold back a confirm.
        for (int f = 0; f < 30; f++) {
            gMessageSubtitlePageControl();
            Frame();
        }
        EXPECT_EQ(W().draw.next_button != nullptr, c.volume == 0) << "no next-page icon while the voice plays";
        talk.push[c.button] = 1;
        gMessageSubtitlePageControl();
        EXPECT_EQ(W().str.status == MSG_STATUS_NEXT, c.turns);
        Flush();
    }
}

TEST_F(Talk, ConfirmWaitsAfterAPageTurnButCancelDoesNot) {
    Bind({{"A", "B"}});
    talk.message_speed = 0;
    ASSERT_EQ(gMessageSubtitleInit(0, -1, 0, 0), 1);
    ASSERT_EQ(Frame(), MSG_STATUS_WAIT_KEY);
    talk.push[0] = 1;
    // The control runs right after opening, with no time passed. The same moment accepts cancel,
    // and the single sound checked below shows that the ignored confirm made none.
    EXPECT_EQ(gMessageSubtitlePageControl(), MSG_STATUS_WAIT_KEY) << "confirm within 0.4 s does nothing";
    talk.push[0] = 0;
    talk.push[1] = 1;
    EXPECT_EQ(gMessageSubtitlePageControl(), MSG_STATUS_NEXT);
    EXPECT_EQ(talk.se, std::vector<int>{16});
    Flush();
}

TEST_F(Talk, MovieModeKeepsTheFrameRecordInsteadOfQueueing) {
    const GMessageDrawParm* rec = MovieRecord();
    ASSERT_NE(rec, nullptr);
    EXPECT_NE(rec->window, nullptr);
    EXPECT_EQ(W().draw.window, nullptr) << "the record owns the objects now";
    Frame();
    // The address is the same after another frame, so the record is reused and the objects of the
    // frame before do not add up.
    EXPECT_EQ(MsgW.movie_window[0], rec) << "replaced each frame, not piled up";
    gMessageSetMovieMode(0);
    EXPECT_EQ(MsgW.movie_window[0], nullptr);
    EXPECT_EQ(MsgW.movie_flag, 0);
}

TEST_F(Talk, PlayEndingInMovieModeReturnsTheRecordsObjects) {
    const GMessageDrawParm* rec = MovieRecord();
    ASSERT_NE(rec, nullptr);
    // The object is taken out of the record first, because gMessageQuit drops the record. The flag
    // must be nonzero here for the 0 afterwards to prove that the object went back.
    OBJECT2D_W* frame = rec->window;
    ASSERT_NE(frame, nullptr);
    ASSERT_NE(frame->flag, 0);
    gMessageQuit();
    EXPECT_EQ(frame->flag, 0) << "back in the pool";
    EXPECT_EQ(MsgW.movie_window[0], nullptr);
}

TEST_F(Talk, WindowNumbersOutsideTheThreeAreRefused) {
    Bind({{"A"}});
    EXPECT_EQ(gMessageSubtitleInit(3, -1, 0, 0), 0);
    EXPECT_EQ(gMessageSubtitleInit(-1, -1, 0, 0), 0);
    EXPECT_EQ(gMessageSubtitleDraw(3), 0);
    // Each call refuses in its own way: opening and drawing answer 0, while the choice answers -1,
    // since 0 would be a valid first choice.
    EXPECT_EQ(gMessageSubtitleGetSelectResult(7), -1);
    gMessageSubtitleQuit(3);
    EXPECT_EQ(gMessageSubtitleInit(0, -1, 9, 0), 0) << "a missing text";
    // A failed open leaves window 0 closed, so drawing it answers 0.
    EXPECT_EQ(Frame(), 0);
}

}  // namespace
