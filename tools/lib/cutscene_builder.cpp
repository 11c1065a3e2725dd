#include "tools/lib/cutscene_builder.h"

#include <cstdio>
#include <cstdlib>

#include "tools/lib/battle_builder.h"
#include "tools/lib/msg_builder.h"
#include "tools/lib/sme_builder.h"

namespace mk {

std::string BattleCutsceneText(SLGGRID_POS hero) {
    char text[2048];
    std::snprintf(text, sizeof text,
                  "version 1\n"
                  "event %d %d\n"
                  // no, need, side, mount, character, deploy, battle unit
                  "unit 0 0 0 0 %d 0 -1\n"
                  "unit 1 0 1 0 %d 0 -1\n"
                  // The walk: the screen, black from the event's start, fades
                  // in while the hero waits; the camera follows the hero one
                  // cell south while the enemy turns after it. The event
                  // camera's angles are absolute and up is -y: a pitch of
                  // -0.7 looks down on the grid as the battle camera does,
                  // and a yaw of 2.64 stands the eye south and a little east.
                  "timeline 0\n"
                  "mcontainer 0\n"
                  "ucontainer 0 0\n"
                  "ucontainer 0 1\n"
                  "MAFadeIn 0 0.5 0\n"
                  "MACameraMode 0 1 1\n"
                  "MACameraUnit 0 0 1 0.0 0.0 -0.7 2.64 1400.0 0.0 1.0 0\n"
                  "UAWait 0 0 0.5\n"
                  "UAMoveGrid 0 0 %d %d 0 2 1\n"
                  "UAChangeDir 0 0 0 0.5 1\n"
                  "UAWait 0 1 1.0\n"
                  "UAChangeDir 0 1 2 0.5 1\n"
                  // The line, with the camera drawing back.
                  "timeline 1\n"
                  "mcontainer 1\n"
                  "ucontainer 1 0\n"
                  "MACameraChangeUnit 1 0 0 0.0 0.0 -0.7 2.64 1800.0 0.0 4 2.0 0\n"
                  "UAMessage 1 0 0 0 %d 1\n"
                  "UAWait 1 0 1.0\n"
                  // The close: the screen fades to black before the event
                  // ends, as the battle opens its stage title from black
                  // and hides the units as soon as the event has ended.
                  "timeline 2\n"
                  "mcontainer 2\n"
                  "MAFadeOut 2 0.5 0 0 0 1\n"
                  "end\n",
                  CUTSCENE_STAGE, CUTSCENE_EVENT_NO, DEMO_HERO, DEMO_ENEMY, hero.v + 1, hero.h, CUTSCENE_SUBTITLE);
    return text;
}

std::vector<unsigned char> BattleCutsceneBytes(SLGGRID_POS hero) {
    std::vector<uint32_t> words;
    std::string error;
    // The text is our own: a failure is a fault of this builder.
    if (!BuildSme(BattleCutsceneText(hero), words, error)) {
        std::fprintf(stderr, "cut-scene: %s\n", error.c_str());
        std::abort();
    }
    return SmeBytes(words);
}

bool BattleCutsceneMessages(std::vector<unsigned char>& out, std::string& error) {
    // Subtitle 1's name and line follow subtitle 0's two messages, unused.
    static const std::vector<std::vector<const char*>> texts = {
        {"", "", "Hero", "Stand your ground!\nThis one will not pass us."},
        {"", "", "Hero", "Tenez bon !\nCelui-ci ne passera pas."},
        {"", "", "Hero", "Resistete!\nQuesto non passerà."},
        {"", "", "Hero", "Haltet stand!\nDieser kommt nicht vorbei."},
        {"", "", "Hero", "¡Resistid!\nEste no pasará."},
    };
    return BuildMsgFiveLanguages(texts, out, error);
}

bool BattleCutsceneEntries(SLGGRID_POS hero, std::vector<CdDarEntry>& out, std::string& error) {
    out.push_back({CUTSCENE_WORDS, 0, BattleCutsceneBytes(hero)});
    out.push_back({CUTSCENE_MESSAGES, 0, {}});
    return BattleCutsceneMessages(out.back().bytes, error);
}

}  // namespace mk
