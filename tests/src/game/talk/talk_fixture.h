// Talk windows over the text fixture, with the controller, the sound layer
// and the character data replaced by small fakes (wrap.txt).
#pragma once
#include <map>
#include <vector>

#include "src/game/g_message_subtitle.h"
#include "tests/src/game/text/text_fixture.h"

struct TalkFakes {
    std::map<int, int> push, press;   // key function -> held / newly pressed
    u16 repeat = 0;
    std::vector<int> se;
    int playing = 0;
    int voice_volume = 100;
    int message_speed = 1;
    std::map<std::pair<int, int>, int> faces;   // (chara, face) -> texture
    std::vector<std::pair<int, int>> standby;   // (channel, stream)
    int ready = 1;
    int starts = 0, stops = 0, fades = 0;
    std::map<int, int> name_ids;   // chara -> name message
};
extern TalkFakes talk;

class TalkTest : public TextTest {
protected:
    void SetUp() override {
        TextTest::SetUp();
        talk = TalkFakes{};
        gMessageSubtitleInitAll();
    }
    // The talk-window message type (2) bound to a binary of one message per entry.
    void Bind(const std::vector<std::vector<const char*>>& messages) {
        std::vector<mk::MsgCodes> list;
        for (const auto& pages : messages) {
            std::vector<mk::MsgCodes> p;
            for (const char* s : pages) p.push_back(Text(s));
            list.push_back(mk::MsgMessage(p));
        }
        BindMessages(2, 100, {list});
    }
    // One frame of window w; the draw task runs at Flush (the objects are
    // inspectable in between).
    int Frame(int w = 0) {
        Flush();
        return gMessageSubtitleDraw(w);
    }
    static void Flush() { gTaskExec(TID_2D); }
    GMessageSubtitleData& W(int w = 0) { return msg_subtitle[w]; }
};
