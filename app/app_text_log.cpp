#include "app/app_text_log.h"

#include <cstdio>
#include <string>
#include <utility>

#include "platform/gs/gs_lib.h"
#include "src/game/g_2d.h"
#include "src/game/g_chapter.h"
#include "src/game/g_flag.h"
#include "src/game/g_font.h"
#include "src/game/g_main.h"
#include "src/game/g_message.h"
#include "src/game/menu/menu_window.h"
#include "src/game/slg/slg_chara.h"
#include "src/game/slg/slg_data.h"
#include "src/game/slg/slg_gamework.h"

namespace {

constexpr int NAME_MESSAGES = 4;   // the characters' names
constexpr int PARAMS = 9;

struct {
    std::FILE* text = nullptr;
    std::FILE* state = nullptr;
    std::string text_path, state_path;
    std::string last;   // the state last written, without its frame number
} text_log;

// A line is printed while the frame after the last display switch is built.
void log_line(int x, int y, const char* text) {
    std::fprintf(text_log.text, "%u %d %d %s\n", GsDisplaySwitchCount() + 1, x, y, text);
}

// An open window: "FRAME window X Y W H TEXTS PICTURES WINDOWS".
void log_window(int x, int y, int w, int h, int texts, int pictures, int windows) {
    std::fprintf(text_log.text, "%u window %d %d %d %d %d %d %d\n", GsDisplaySwitchCount() + 1, x, y, w, h, texts, pictures,
                 windows);
}

// A 2D object drawn (the battle's and the world map's plates and panels,
// pictures, faces): "FRAME object X Y W H TEXTURE ALPHA".
void log_object(int x, int y, int w, int h, u32 tex, int alpha) {
    std::fprintf(text_log.text, "%u object %d %d %d %d %u %d\n", GsDisplaySwitchCount() + 1, x, y, w, h, tex, alpha);
}

// Whether a character with a model stands in a slot of the party prepared
// for the battle (the stage's own members among them).
bool prepared(int id) {
    for (int i = 0; i < SLG_GAMEWORK_SETUP_MAX; i++)
        if (SlgGameWork_GetUnitCharaID(i, 0) == id) return SlgChara_GetModelIDNow(id) > 0;
    return false;
}

// The chapter and the game mode, then one line a party member (SlgChara_CheckMember, or in a
// slot of the prepared party): id, level, current HP, the nine figures (maximum HP
// first), attack and defence in all, the name; the figures as the screens
// read them (a rider's included).
std::string state_text() {
    std::string s = "chapter " + std::to_string(gFlagGetValue(GFLAG_CHAPTER)) + "\n";
    // The game mode: what a screen's choice led to (a battle again, play's end).
    s += "mode " + std::to_string(gGameModeGetCurrentMode()) + "\n";
    // The title card set up last: its data file and picture.
    int card_file = 0, card_tex = 0;
    if (gChapterTitleCard(&card_file, &card_tex)) s += "card " + std::to_string(card_file) + " " + std::to_string(card_tex) + "\n";
    for (int id = 0; id < SLG_CHARA_NUM; id++) {
        if (!SlgChara_CheckMember(id) && !prepared(id)) continue;
        s += "member " + std::to_string(id) + " " + std::to_string(SlgData_GetLevel(id)) + " " +
             std::to_string(SlgData_GetNowHpParam(id));
        for (int p = 0; p < PARAMS; p++) s += " " + std::to_string(SlgData_GetParam(id, p));
        s += " " + std::to_string(SlgData_GetTotalAttack(id)) + " " + std::to_string(SlgData_GetTotalDefense(id));
        int max = 0;
        const int name_id = SlgData_GetCharaNameID(id);
        const u16* codes = name_id >= 0 ? gMessageGetCodeRange(NAME_MESSAGES, name_id, &max) : nullptr;
        s += " ";
        s += codes ? GFontCodesToText(codes, max, 0) : "?";
        s += "\n";
    }
    return s;
}

}  // namespace

bool AppTextLogOpen(const std::string& text_path, const std::string& state_path, std::string& error) {
    text_log.text_path = text_path;
    text_log.state_path = state_path;
    if (!text_path.empty() && !(text_log.text = std::fopen(text_path.c_str(), "w"))) {
        error = "--text-log: cannot write '" + text_path + "'";
        return false;
    }
    if (!state_path.empty() && !(text_log.state = std::fopen(state_path.c_str(), "w"))) {
        error = "--state-log: cannot write '" + state_path + "'";
        return false;
    }
    if (text_log.text) {
        GFontSetPrintObserver(log_line);
        MenuWindowSetDispObserver(log_window);
        gObject2d_SetDrawObserver(log_object);
    }
    return true;
}

void AppTextLogFrame(uint32_t count) {
    if (!text_log.state) return;
    std::string s = state_text();
    if (s == text_log.last) return;
    text_log.last = s;
    // Each line of the state with the frame it first holds from.
    for (size_t at = 0; at < s.size();) {
        const size_t end = s.find('\n', at);
        std::fprintf(text_log.state, "%u %s\n", count + 1, s.substr(at, end - at).c_str());
        at = end + 1;
    }
}

bool AppTextLogClose(std::string& error) {
    GFontSetPrintObserver(nullptr);
    MenuWindowSetDispObserver(nullptr);
    gObject2d_SetDrawObserver(nullptr);
    bool ok = true;
    for (auto [f, path] : {std::pair{&text_log.text, &text_log.text_path}, std::pair{&text_log.state, &text_log.state_path}}) {
        if (!*f) continue;
        if (std::ferror(*f) || std::fclose(*f) != 0) {
            if (ok) error = "cannot write '" + *path + "'";
            ok = false;
        }
        *f = nullptr;
    }
    return ok;
}
