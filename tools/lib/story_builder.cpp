// Bodies of the builder in tools/lib/story_builder.h.
#include "tools/lib/story_builder.h"

#include <cmath>

#include "tools/lib/battle_builder.h"
#include "tools/lib/cutscene_builder.h"
#include "tools/lib/pss_builder.h"

namespace mk {

bool StoryTalkMessages(Bytes& out, std::string& error) {
    static const std::vector<std::vector<const char*>> texts = {
        {"Narrator", "The demo disc starts a new game here.\nThe party sets out across the land."},
        {"Narrateur", "Le disque de démonstration commence ici une partie.\nLe groupe part à travers le pays."},
        {"Narratore", "Il disco dimostrativo inizia qui una partita.\nIl gruppo parte attraverso il paese."},
        {"Erzähler", "Die Demo-Disc beginnt hier ein neues Spiel.\nDie Gruppe bricht über das Land auf."},
        {"Narrador", "El disco de demostración empieza aquí una partida.\nEl grupo parte a través del país."},
    };
    return mk::BuildMsgFiveLanguages(texts, out, error);
}

// The backdrop every story movie shows, scaled over the screen behind the
// pages and titles: a still night sky, deep blue at the top to dusky violet
// at the foot, with faint bands of cloud. It keeps the pages legible and, the
// same in every picture, joins the movies that follow one another seamlessly.
constexpr int STORY_MOVIE_W = 64, STORY_MOVIE_H = 32;
static uint32_t StoryBackdrop(int x, int y, int) {
    const float u = static_cast<float>(x) / (STORY_MOVIE_W - 1), v = static_cast<float>(y) / (STORY_MOVIE_H - 1);
    const float band = 0.5f + 0.25f * std::sin(u * 6.0f + v * 2.0f) + 0.25f * std::sin(u * 11.0f - v * 5.0f + 1.3f);
    const float cloud = 10.0f * band * band;
    const auto channel = [&](float top, float foot) { return static_cast<uint32_t>(top + (foot - top) * v + cloud); };
    return channel(14, 40) << 16 | channel(16, 30) << 8 | channel(34, 56);
}

Bytes StoryMovie(int pictures) {
    MovieDesc desc;
    desc.w = STORY_MOVIE_W;
    desc.h = STORY_MOVIE_H;
    desc.pictures = pictures;
    desc.picture = StoryBackdrop;
    return MovieEncode(desc);
}

// A 4-bit picture: `clut` gives the 16 colours (0xAABBGGRR), `at(x, y)` the
// entry of each pixel.
template <class At>
bool StoryPicture4(uint32_t no, int w, int h, const uint32_t (&clut)[16], At at, CdDarEntry& out,
                   std::string& error) {
    mk::TexDesc t;
    t.no = no;
    t.bits = 4;
    t.w = w;
    t.h = h;
    out.no = no;
    out.kind = mk::TEX_KIND;
    if (!mk::BuildTexEntry(t, out.bytes, error)) return false;
    for (uint32_t i = 0; i < 16; i++) mk::SetU32(out.bytes, mk::TEX_HEADER + 4 * i, clut[i]);
    unsigned char* img = out.bytes.data() + mk::TEX_HEADER + 64;
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            const size_t i = static_cast<size_t>(y) * w + x;
            const unsigned k = at(x, y) & 15u;
            img[i / 2] = static_cast<unsigned char>((img[i / 2] & ((i & 1) ? 0x0F : 0xF0)) | (k << ((i & 1) * 4)));
        }
    return true;
}

bool StoryPicture(uint32_t no, int w, int h, uint32_t rgb, const std::string& text, CdDarEntry& out,
                  std::string& error) {
    std::vector<unsigned char> mask(static_cast<size_t>(w) * h, 0);
    const mk::Glyphs* glyphs = text.empty() ? nullptr : mk::UnifontGlyphs(mk::UNIFONT_HEX, error);
    if (!text.empty() && (!glyphs || !mk::LabelMask(text, w, h, *glyphs, mask, error))) return false;
    uint32_t clut[16];
    for (uint32_t i = 0; i < 16; i++) {
        clut[i] = 0x80000000u;
        if (i == 15) clut[i] |= 0xF0F0F0u;
        else if (i > 0)
            for (int c = 0; c < 3; c++) clut[i] |= (((rgb >> (8 * c)) & 0xFF) * (4 + i) / 19) << (8 * c);
    }
    return StoryPicture4(no, w, h, clut, [&](int x, int y) {
        const unsigned char m = mask[static_cast<size_t>(y) * w + x];
        return m == 1 ? 15u : m == 2 ? 0u : 1u + static_cast<unsigned>(y * 13 / h);
    }, out, error);
}

bool StoryTalkWindowPictures(std::vector<CdDarEntry>& entries, std::string& error) {
    const uint32_t frame_clut[16] = {0x80303848u, 0x80C8D8E0u};
    entries.emplace_back();
    if (!StoryPicture4(0x4671, 640, 160, frame_clut, [](int x, int y) {
            return x < 4 || x >= 636 || y < 4 || y >= 156 ? 0u : 1u;
        }, entries.back(), error))
        return false;
    const uint32_t icon_clut[16] = {0x00C8D8E0u, 0x80605040u, 0x80403020u, 0x80201810u};
    entries.emplace_back();
    return StoryPicture4(0x3F62, 64, 16, icon_clut, [](int x, int y) {
        const int dx = x % 16 - 8;
        const bool arrow = y >= 4 && y < 12 && dx >= -(12 - y) && dx < 12 - y;
        return arrow ? 1u + static_cast<unsigned>(x / 16 == 3 ? 0 : x / 16) : 0u;
    }, entries.back(), error);
}

CdDarEntry StoryPen(uint32_t no) {
    std::vector<std::vector<mk::LayoutFrame>> frames;
    for (int f = 0; f < 8; f++) frames.push_back({mk::LayoutAt(0.0f, static_cast<float>(-24 - (f & 3)))});
    return CdDarEntry{no, 0, mk::BuildLayout({mk::LayoutQuad(0, 8, 48, 0, 0, 0, 0)}, frames)};
}

bool AddStoryPictures(const std::vector<StoryPic>& pics, std::vector<CdDarEntry>& entries, std::string& error) {
    for (const StoryPic& p : pics) {
        CdDarEntry e;
        if (!StoryPicture(p.no, p.w, p.h, p.rgb, p.text, e, error)) return false;
        entries.push_back(std::move(e));
    }
    return true;
}

// The game-over screen's pictures. The panel frame lies under each choice's
// words, so it carries none of its own. Choice 0 gives up (play ends, back
// to the title), choice 1 fights the battle again; the full-screen picture
// after giving up reads "Game over".
static std::vector<StoryPic> game_over_pics() {
    return {{17780, 512, 120, 0x604840, ""},
            {18131, 512, 120, 0x606060, "Back to the title"},
            {18132, 512, 120, 0x606060, "Continue"},
            {18133, 640, 448, 0x300010, "Game over"}};
}

std::vector<StoryCard> GameOverPictures() {
    std::vector<StoryCard> v;
    for (const StoryPic& p : game_over_pics()) v.push_back({GAME_OVER_FILE, p.no, p.text});
    return v;
}

bool GameOverEntries(std::vector<CdDarEntry>& entries, std::string& error) {
    entries.push_back(CdDarEntry{MOVIE_LOOP, 0, StoryMovie(30)});
    entries.push_back(StoryPen(PEN_MOVE));
    entries.push_back(StoryPen(PEN_WRITE));
    return AddStoryPictures(game_over_pics(), entries, error);
}

bool StoryArchive(int id, std::vector<CdDarEntry> entries, std::vector<std::pair<int, CdPackEntry>>& out,
                  std::string& error) {
    CdPackEntry e{"STORY" + std::to_string(id) + ".DAR", {}};
    if (!CdDarBuild(entries, static_cast<uint32_t>(id), e.bytes, error)) return false;
    out.emplace_back(id, std::move(e));
    return true;
}

std::vector<StoryPic> StoryPagePics(uint32_t first, int n, int w, int h, uint32_t rgb, const std::string& what) {
    std::vector<StoryPic> v;
    for (int i = 0; i < n; i++)
        v.push_back({first + static_cast<uint32_t>(i), w, h, rgb, what + "\npage " + std::to_string(i + 1)});
    return v;
}

std::vector<StoryPic> StaffRollPics() {
    static const char* const roles[] = {
        "Story",          "Scenario",        "Game design",    "Battle design",  "Maps",
        "Characters",     "Models",          "Animation",      "Effects",        "Interface",
        "Programming",    "Engine",          "Host layer",     "Rasteriser",     "Sound driver",
        "Music",          "Sound effects",   "Voices",         "Movies",         "Text",
        "Translation",    "Tools",           "Demo disc",      "Testing",        "Fuzzing",
        "Documentation",  "Support",         "Thanks",         "Special thanks", "Producer",
        "Director"};
    std::vector<uint32_t> nos;
    for (uint32_t i = 0; i < 29; i++) nos.push_back(18213 + i);
    nos.push_back(17857);
    nos.push_back(17858);
    std::vector<StoryPic> v;
    for (size_t i = 0; i < nos.size(); i++)
        v.push_back({nos[i], 512, 448, 0x304060,
                     std::string("Staff roll ") + std::to_string(i + 1) + " / 31\n\n" + roles[i] + "\nThe demo team"});
    // Entry 11 of the roll's list, which it does not show.
    v.push_back({17898, 512, 448, 0x304060, "Staff roll"});
    return v;
}

std::string WorldMapStartOps() {
    // The hero, whom the first battle's stage brought in, stays with the
    // party as its leader: his party flag, without the joining dialog. The
    // second member has been in the party since the new game.
    return "  SetCharaFlags " + std::to_string(DEMO_HERO) + " 1 1\n"
           "  AddItemValue 1 3\n"

           "  AddPlayerPotch 500\n"
           "  SetWorldMapRouteStatus 0 2\n"
           "  SetWorldMapChange 2 0\n";
}

std::string TalkOps() {
    return "  MenuDialogDispOff\n"
           "  AddItemValue " + std::to_string(TALK_ITEM) + " 1\n";
}

std::vector<StoryCard> StoryTitleCards() {
    // The prologue's title card shares its number with chapter 2's title
    // (archive 319) but opens chapter 1, which a new game's saves name.
    return {{319, 18064, "Chapter 2"}, {343, 18064, "Chapter 1"}};
}

// The card pictures of data file `file`.
static std::vector<StoryPic> card_pics(int file) {
    std::vector<StoryPic> pics;
    for (const StoryCard& c : StoryTitleCards())
        if (c.file == file) pics.push_back({c.no, 640, 448, 0x806040, c.caption});
    return pics;
}

bool BuildStoryFiles(std::vector<std::pair<int, CdPackEntry>>& out, std::string& error) {
    // 317: the chapter titles' movies and chapter 5's narration pages.
    std::vector<CdDarEntry> e317 = {{MOVIE_TITLE, 0, StoryMovie(60)}, {MOVIE_LOOP, 0, StoryMovie(30)}};
    if (!AddStoryPictures(StoryPagePics(18143, 2, 512, 448, 0x405060, "Chapter 5 narration"), e317, error) || !StoryArchive(317, e317, out, error))
        return false;
    // 319: chapter 2's title picture; 347: the frame and the pens.
    std::vector<CdDarEntry> e319, e347 = {StoryPen(PEN_MOVE), StoryPen(PEN_WRITE)};
    if (!AddStoryPictures(card_pics(319), e319, error) || !StoryArchive(319, e319, out, error) ||
        !AddStoryPictures({{17264, 640, 448, 0x605040, ""}}, e347, error) || !StoryArchive(347, e347, out, error))
        return false;
    // 343: the prologue holds all it shows.
    std::vector<CdDarEntry> e343 = {{MOVIE_OPENING, 0, StoryMovie(90)},
                                    {MOVIE_LOOP, 0, StoryMovie(30)},
                                    {MOVIE_TITLE, 0, StoryMovie(60)},
                                    StoryPen(PEN_MOVE),
                                    StoryPen(PEN_WRITE)};
    std::vector<StoryPic> p343 = StoryPagePics(18153, 5, 512, 448, 0x506070, "Prologue");
    p343.push_back({17264, 640, 448, 0x605040, ""});
    for (const StoryPic& p : card_pics(343)) p343.push_back(p);
    if (!AddStoryPictures(p343, e343, error) || !StoryArchive(343, e343, out, error)) return false;
    // 344: the first pages and the letters.
    std::vector<CdDarEntry> e344 = {{MOVIE_TITLE, 0, StoryMovie(60)}, {MOVIE_LOOP, 0, StoryMovie(30)}};
    std::vector<StoryPic> p344 = StoryPagePics(18145, 8, 512, 448, 0x607080, "Epilogue");
    for (const StoryPic& p : StoryPagePics(18138, 5, 512, 192, 0x706050, "Letter")) p344.push_back(p);
    p344.push_back({17794, 640, 448, 0x403020, "Epilogue"});
    if (!AddStoryPictures(p344, e344, error) || !StoryArchive(344, e344, out, error)) return false;
    // 346: the staff roll (entries 12 to 42 of its 43 pictures are shown).
    std::vector<CdDarEntry> e346 = {{MOVIE_TITLE, 0, StoryMovie(60)}, {MOVIE_LOOP, 0, StoryMovie(30)}};
    if (!AddStoryPictures(StaffRollPics(), e346, error) || !StoryArchive(346, e346, out, error)) return false;
    // 345: the second pages and the close.
    std::vector<CdDarEntry> e345 = {{MOVIE_SECOND, 0, StoryMovie(60)}, {MOVIE_CLOSE, 0, StoryMovie(90)}};
    std::vector<StoryPic> p345 = StoryPagePics(18134, 3, 512, 448, 0x708060, "Epilogue, part 2");
    p345.push_back({18137, 512, 192, 0x706050, "The last letter"});
    if (!AddStoryPictures(p345, e345, error) || !StoryArchive(345, e345, out, error)) return false;
    // Event 6, the first chapter's title: as the prologue ends, its end
    // status asks for event 7, whose stage list sends the party into the
    // first battle (stage 2000). Event 7's talk ends at once.
    CdPackEntry ev{"EVENT6.DAR", {}};
    if (!mk::BuildEventArchive("info 11220\n  type 4\n  status 11221\nend\n"
                               "list 11221\nscript\n  EventLoadEventID " + std::to_string(BATTLE_EVENT) +
                                   "\n  Die\nend\n",
                               EVENT_ARCHIVE, ev.bytes, error))
        return false;
    out.emplace_back(EVENT_ARCHIVE, std::move(ev));
    // In the battle, event 7 is the battle's opening: loaded while the battle
    // is active, it plays the cut-scene its archive holds (word code and
    // messages, bound as the event's messages) on the battle map, its line in
    // the talk window.
    CdPackEntry battle{"EVENT7.DAR", {}};
    std::vector<CdDarEntry> battle_entries;
    if (!mk::CompileEventSource("info 11224\n  type 1\n  evb 11226\n  msb " + std::to_string(CUTSCENE_MESSAGES) +
                                    "\n  status 11225\nend\n"
                                    "script 11226\n  ExitEvent\n  Die\nend\n"
                                    "list 11225\nscript\n  Die\nend\n",
                                battle_entries, error) ||
        !BattleCutsceneEntries(DEMO_BATTLE_CELL, battle_entries, error) ||
        !CdDarBuild(battle_entries, BATTLE_EVENT_ARCHIVE, battle.bytes, error))
        return false;
    out.emplace_back(BATTLE_EVENT_ARCHIVE, std::move(battle));
    CdPackEntry talk{"EVENT1.DAR", {}};
    std::vector<CdDarEntry> talk_entries;
    if (!mk::CompileEventSource("info 11215\n  type 5\n  start_flag " + std::to_string(TALK_START_FLAG) +
                                    "\n  evb 11217\n  msb " + std::to_string(TALK_MESSAGES) +
                                    "\n  status 11216\nend\n"
                                    "script 11217\n" + TalkOps() + "  SetFadeinTime 0.5\n  InitSubtitleMessage 0 0 0 0\n"
                                    "  DrawSubtitleMessage\n  ExitEvent\n  Die\nend\n"
                                    "list 11216\nscript\n  Die\nend\n",
                                talk_entries, error))
        return false;
    talk_entries.push_back({TALK_MESSAGES, 0, {}});
    if (!StoryTalkMessages(talk_entries.back().bytes, error) ||
        !CdDarBuild(talk_entries, TALK_ARCHIVE, talk.bytes, error))
        return false;
    out.emplace_back(TALK_ARCHIVE, std::move(talk));
    // Chapter 1's event archive. Its script list runs in the battle too:
    // once the first battle's result screen has closed (battle flag 7) it
    // closes the battle, once (flag BATTLE_CLOSED_FLAG): the new party's
    // members, items and money, and the world map at place 2. There, while no
    // event runs and until the talk has started, it starts the narrator's
    // talk (event 1).
    const std::string close = "  IsNotEvent\n  CompareFlag " + std::to_string(BATTLE_RESULT_SHOWN_FLAG) +
                              " 1 0\n  CompareFlag " + std::to_string(BATTLE_CLOSED_FLAG) +
                              " 0 0\n  SetFlagValue " + std::to_string(BATTLE_CLOSED_FLAG) + " 1\n" +
                              WorldMapStartOps() + "  Die\n";
    const std::string talk_start = "  IsNotEvent\n  CompareFlag " + std::to_string(BATTLE_CLOSED_FLAG) +
                                   " 1 0\n  CompareFlag " + std::to_string(BATTLE_RESULT_SHOWN_FLAG) +
                                   " 0 0\n  CompareFlag " + std::to_string(TALK_START_FLAG) +
                                   " 0 0\n  EventLoadEventID 1\n  Die\n";
    CdPackEntry ch1{"EVENT_CH1.DAR", {}};
    if (!mk::BuildEventArchive("list " + std::to_string(CHAPTER1_SCRIPTS) + "\nscript\n" + close + "script\n" +
                                   talk_start + "end\n",
                               CHAPTER1_ARCHIVE, ch1.bytes, error))
        return false;
    out.emplace_back(CHAPTER1_ARCHIVE, std::move(ch1));
    return true;
}
}  // namespace mk
