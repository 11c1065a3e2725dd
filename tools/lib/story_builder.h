// The story screens' data on the demo disc: pictures, pen animations and
// background movies of the game-over screen (data file 15), the prologue and
// the chapter-2 title (343, 317, 319, 347), the epilogue (344, 345, 346), the
// chapter title's event (archive 1167, event 6), the first battle's (1169,
// event 7, with the battle's opening cut-scene), chapter 1's script list (348)
// and the narrator's talk that it starts (archive 1119, event 1). Shared by the
// demo disc writer and the tests.
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/cdvd/cd_darfile.h"
#include "platform/cdvd/cd_packfile.h"
#include "tools/lib/event_builder.h"
#include "tools/lib/font_builder.h"
#include "tools/lib/layout_builder.h"
#include "tools/lib/msg_builder.h"
#include "tools/lib/tex_builder.h"

namespace mk {

// Pictures per page of the staff roll and archive entries of the movies.
constexpr int MOVIE_TITLE = 44784, MOVIE_LOOP = 8333, MOVIE_OPENING = 8332, MOVIE_SECOND = 44729,
              MOVIE_CLOSE = 43643;
constexpr int PEN_MOVE = 16370, PEN_WRITE = 16372;
constexpr int EVENT_ARCHIVE = 1167;   // data id of event 6, the first chapter's title
// Event 7, the first battle (stage 2000, the compiled event-stage list), its
// archive, the battle flag set once the result screen has closed, and the
// game flag set once chapter 1's script list has closed the battle.
constexpr int BATTLE_EVENT = 7, BATTLE_EVENT_ARCHIVE = 1169;
constexpr int BATTLE_RESULT_SHOWN_FLAG = 7, BATTLE_CLOSED_FLAG = 201;
// Chapter 1's event archive and the script list the chapter's events start
// from.
constexpr int CHAPTER1_ARCHIVE = 348;
constexpr uint32_t CHAPTER1_SCRIPTS = 9590;
// Event 1, the narrator's talk, and the game flag its start sets: clear of
// the flags 94 to 117 and 176, each of which unlocks a tutorial topic.
constexpr int TALK_ARCHIVE = 1119;
constexpr uint32_t TALK_MESSAGES = 11218;
constexpr int TALK_START_FLAG = 202;

// Event 1's talk: message 0 the speaker's name, message 1 the text, in the
// five text languages (1 English, 2 French, 3 Italian, 4 German, 5 Spanish;
// language 0 repeats English).
bool StoryTalkMessages(Bytes& out, std::string& error);

// A story movie: `pictures` pictures (64 x 32) of the story screens'
// backdrop, a still dark sky.
Bytes StoryMovie(int pictures);

// A 4-bit picture of horizontal bands ramping through one colour (CLUT
// entries 1 to 13), with `text` (when not empty) drawn in the font's glyphs:
// entry 15 its ink, entry 0 its shadow.
bool StoryPicture(uint32_t no, int w, int h, uint32_t rgb, const std::string& text, CdDarEntry& out,
                  std::string& error);

// The talk window's pictures: its frame (0x4671), a light panel inside a dark
// edge under the window's dark text, and its next-page icon (0x3F62), four
// 16 x 16 frames of a down arrow that darkens and lightens again. The menu
// system file carries them, resident from boot on: besides the events' talks
// the battle's long explanations and refusal lines use the window.
bool StoryTalkWindowPictures(std::vector<CdDarEntry>& entries, std::string& error);

// A pen: a thin plain quad whose tip sits on the layout's origin, with eight frames.
CdDarEntry StoryPen(uint32_t no);

struct StoryPic {
    uint32_t no;
    int w, h;
    uint32_t rgb;
    std::string text;
};

// Each picture as a texture entry, added to `entries`.
bool AddStoryPictures(const std::vector<StoryPic>& pics, std::vector<CdDarEntry>& entries, std::string& error);

// The chapters' title cards: the data file, the picture and the words it
// shows. Written into the pictures, and listed for the checks that compare a
// card shown with the game's chapter (mkdemodisc --card-captions).
struct StoryCard {
    int file;
    uint32_t no;
    std::string caption;
};
std::vector<StoryCard> StoryTitleCards();

// The game-over screen's pictures (data file 15): each with the words it
// shows, listed for the checks as the title cards are.
constexpr int GAME_OVER_FILE = 15;
std::vector<StoryCard> GameOverPictures();

// The entries of the game-over file (data id 15).
bool GameOverEntries(std::vector<CdDarEntry>& entries, std::string& error);

// The entries as the archive "STORY<id>.DAR", added to `out` at data id `id`.
bool StoryArchive(int id, std::vector<CdDarEntry> entries, std::vector<std::pair<int, CdPackEntry>>& out,
                  std::string& error);

// n pictures numbered from `first`, each saying what it is and its number.
std::vector<StoryPic> StoryPagePics(uint32_t first, int n, int w, int h, uint32_t rgb, const std::string& what);

// The staff roll's pages: what each part of the work was, page by page.
std::vector<StoryPic> StaffRollPics();

// The closing script operations that put a new party on the world map: the
// hero stays (his party flag set without a dialog), items and money are
// added, route 0 (places 1 and 2) opens and the world map is asked for at
// place 2, start type 0. Each line
// is one script operation, indented for a script body.
std::string WorldMapStartOps();

// The talk's first operations: the party packs a piece of body armour
// (TALK_ITEM) for the camp's equipment screen, without a result dialog, so
// that the new game's presses stay as they are (item and party dialogs then
// stay off until the next new game). Indented for a script body.
constexpr int TALK_ITEM = 11;
std::string TalkOps();

// Every story file but the game-over one, by data id.
bool BuildStoryFiles(std::vector<std::pair<int, CdPackEntry>>& out, std::string& error);

}  // namespace mk
