// The demo battle's screens (tools/lib/demo_battle_screens.h).
#include "tools/lib/demo_battle_screens.h"

#include <cstdint>
#include <iterator>

#include "tools/lib/demo_rune.h"
#include "tools/lib/resident_builder.h"
#include "tools/lib/tex_builder.h"
#include "tools/lib/window_tex_builder.h"

namespace mk {

namespace {

// The pre-battle setup (kind 10): its main menu, the unit commands and the
// member list's, the title, key guides and help lines, and the help line's
// count of members still to place ("You may place 2 more of 3.").
constexpr uint32_t SETUP_MESSAGES = 54587;
const std::vector<MessageText> SETUP_TEXTS = {
    {1, "Members"},
    {2, "Start"},
    {3, "Options"},
    {4, "Move"},
    {5, "Change member"},
    {6, "Equipment"},
    {7, "Skills"},
    {8, "Ride"},
    {9, "Dismount"},
    {10, "Remove"},
    {11, "Place"},
    {12, "Remove"},
    {13, "Equipment"},
    {14, "Skills"},
    {15, "Ride"},
    {16, "Dismount"},
    {17, "Preparations"},
    {18, "START menu"},
    {19, "CROSS commands   START menu"},
    {20, "Yes"},
    {21, "No"},
    {22, "You may place "},
    {23, " more of "},
    {24, "."},
    {25, "Choose a member to place here."},
    {26, "Choose the cell to move to."},
    {27, "Choose the unit's facing."},
    {28, "Back to the map"},
    {29, "Choose the member to put in."},
    {30, "Tutorial"},
    {31, "Preparations"},
    {32, "Choose who fights, and where."},
    {33, "Begin the battle."},
    {34, "Change the options."},
    {35, "See how battles are fought."},
    {36, "Look over the battlefield."},
    {37, "Move the unit to another cell."},
    {38, "Put another member in its place."},
    {39, "Change the member's equipment."},
    {40, "Set the member's skills."},
    {41, "Ride a mount nearby."},
    {42, "Get off the mount."},
    {43, "Take the member off the field."},
    {44, "CROSS status   START menu"},
};
constexpr int SETUP_TEXT_COUNT = 45;

// The result dialogs (kind 16): message 0 is the button mark; the others
// make a sentence with the name or figure the dialog puts before them (a
// character's or a unite attack's name, an amount) or after them (an item's
// name and count, and a full stop).
constexpr uint32_t DIALOG_MESSAGES = 11629;
const std::vector<MessageText> DIALOG_TEXTS = {
    {0, ">"},
    {1, "Obtained"},
    {2, "No room for"},
    {3, "Lost"},
    {4, "joined the party."},
    {5, "left the party."},
    {6, "travels with the party."},
    {7, "parts from the party."},
    {8, "became a companion."},
    {9, "coins obtained."},
    {10, "coins lost."},
    {11, "coins paid."},
    {12, "The purse is full."},
    {13, "Everyone has recovered."},
    {14, "The door is locked."},
    {15, "The door is shut."},
    {16, "learned."},
    {17, "grew stronger."},
    {18, "Returned"},
    {19, "Reward for the victory:"},
    {20, "The bond grew deeper."},
    {21, "The guild rank rose."},
    {22, "skill points obtained."},
    {23, "The blade grew stronger."},
    {24, "has fallen."},
    {25, "has left for good."},
    {26, "Stolen:"},
    {27, "coins stolen."},
    {28, "Escaped from the labyrinth."},
    {29, "..."},
};
constexpr int DIALOG_TEXT_COUNT = 30;

// The skills' names and explanations (kind 17, entry 52847): the sample
// skill table names skill s by message s and explains it by message 100 + s.
constexpr uint32_t SKILL_MESSAGES = 52847;
constexpr int SKILL_EXPLAIN_BASE = 100;
const char* const SKILLS[][2] = {
    {"", ""},
    {"Swordplay", "Strikes harder with blades."},        {"Archery", "Shoots truer with bows."},
    {"Spearwork", "Thrusts harder with spears."},       {"Toughness", "Takes less damage."},
    {"Swiftness", "Moves and acts sooner."},            {"Evasion", "Dodges blows more often."},
    {"Counter", "Strikes back when struck."},           {"Precision", "Lands critical blows more often."},
    {"Lore", "Casts spells more strongly."},            {"Warding", "Suffers less from spells."},
    {"Leadership", "Steadies the units nearby."},       {"Endurance", "Keeps going when hurt."},
    {"Vigilance", "Is seldom caught off guard."},       {"Riding", "Fights well on a mount."},
    {"Climbing", "Moves well over heights."},           {"Wading", "Moves well through water."},
    {"Healing", "Recovers a little every turn."},       {"Focus", "Chants spells faster."},
    {"Resolve", "Resists fear and sleep."},             {"Poise", "Resists stun and blindness."},
    {"Hardiness", "Resists poison."},                   {"Fortune", "Finds more after battle."},
    {"Thrift", "Pays less in shops."},                  {"Teamwork", "Joins unite attacks well."},
    {"Guard", "Shields the units nearby."},             {"Ambush", "Strikes first from cover."},
    {"Charge", "Strikes harder after a move."},         {"Parry", "Turns aside some blows."},
    {"Second wind", "Recovers when near defeat."},      {"Insight", "Reads the foe's next move."},
    {"Stealth", "Is targeted less often."},             {"Rally", "Lifts the party's spirit."},
    {"Taunt", "Draws the foe's attacks."},              {"Reach", "Strikes from farther away."},
    {"Cleave", "Strikes the foes beside the target."},  {"Pierce", "Ignores some armour."},
    {"Brace", "Holds firm against charges."},           {"Nimble", "Moves farther each turn."},
    {"Mastery", "Gains skill points faster."},
};

// The monsters' names (kind 5, entry 52899): the sample monster table names
// kind k by message k; the demo's few names go round the kinds.
constexpr uint32_t MONSTER_MESSAGES = 52899;
constexpr int MONSTER_KINDS = 192;
const char* const MONSTERS[] = {"Wolf", "Boar", "Giant bat", "Slime", "Hornet", "Bear", "Lizard", "Crow"};

// The units' speech lines (kind 19, entry 14975): the sample balloon data
// gives battle model m the line m x 100 + t for each of the twenty balloon
// types t, and model 1 line 150 for a close companion's thanks.
constexpr uint32_t SPEECH_MESSAGES = 14975;
constexpr int SPEECH_MODELS = 2, SPEECH_PER_MODEL = 100;
const char* const SPEECH[] = {
    "They have me surrounded!",  "Stay behind me!",     "I've got your back!",    "Thanks for the cover!",
    "Thank you!",                "Wait!",               "Nothing to do here...",  "A bird? Here?",
    "Easy, steady...",           "That does it!",       "Together, now!",         "Right with you!",
    "Hold still!",               "I feel stronger!",    "I can't do that now.",   "I can't... go on...",
    "I'll fall back.",           "I'll step aside.",    "Leave it to me!",        "Not now!",
};
constexpr int SPEECH_TYPES = sizeof SPEECH / sizeof SPEECH[0];
constexpr int SPEECH_COMPANION = 150;

// A texture drawn by `texel(x, y)` (a CLUT index) over the shared CLUT.
// An `opaque` picture keeps the CLUT's colours but hides what lies under
// every texel that is not clear: the plates' slight see-through suits a
// window, not a picture.
template <class F>
bool Texture(uint32_t no, int w, int h, bool dark, F texel, std::vector<CdDarEntry>& out, std::string& error,
             bool opaque = false) {
    TexDesc d;
    d.no = no;
    d.bits = 4;
    d.w = w;
    d.h = h;
    d.clut = WindowTexClut(dark);
    if (opaque)
        for (uint32_t& c : d.clut)
            if (c >> 24) c = (c & 0x00FFFFFFu) | 0x80u << 24;
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) d.indices.push_back(texel(x, y));
    CdDarEntry e{no, TEX_KIND, {}};
    if (!BuildTexEntry(d, e.bytes, error)) return false;
    out.push_back(std::move(e));
    return true;
}

constexpr int LINE = 2;
bool Border(int x, int y, int w, int h) { return x < LINE || y < LINE || x >= w - LINE || y >= h - LINE; }

// The stage menu's picture (392 x 352, right of the menu): a crest, two
// crossed blades over a shield, on a dark plate. The texture is fixed while
// the battle moves on, so it shows nothing a player could take for the
// battlefield's cells or units.
constexpr uint32_t STAGE_PICTURE = 18185;
constexpr int STAGE_W = 392, STAGE_H = 352, CREST_X = 196, CREST_TOP = 66, CREST_WAIST = 196, CREST_TIP = 290,
              CREST_HALF = 92, CREST_LINE = 4, BLADE_Y = 172, BLADE_REACH = 120;
// Whether (x, y) lies in the shield shrunk by `m`: straight sides down to the
// waist, then narrowing to the tip.
bool InCrest(int x, int y, int m) {
    if (y < CREST_TOP + m || y > CREST_TIP - m) return false;
    const int half = y <= CREST_WAIST ? CREST_HALF : CREST_HALF * (CREST_TIP - y) / (CREST_TIP - CREST_WAIST);
    const int dx = x - CREST_X;
    return dx >= m - half && dx <= half - m;
}
uint8_t StagePictureTexel(int x, int y) {
    if (Border(x, y, STAGE_W, STAGE_H)) return WT_LIGHT;
    const int dx = x - CREST_X, dy = y - BLADE_Y;
    const bool blade = (dx - dy <= 2 && dy - dx <= 2) || (dx + dy <= 2 && -dx - dy <= 2);
    if (blade && dy <= BLADE_REACH && -dy <= BLADE_REACH) return WT_LIGHT;
    if (InCrest(x, y, 0) && !InCrest(x, y, CREST_LINE)) return WT_LIGHT;
    return WT_WINDOW;
}

// The grid-mode icons (32 x 32) show a 3 x 3 patch of cells as the grid
// draws them: 0 in full, 1 in lines, 2 only the cells in reach (a cross),
// 3 none (a struck-out patch).
constexpr uint32_t GRID_ICONS = 17356;
constexpr int ICON = 32, ICON_IN = 4, ICON_CELL = 8;
uint8_t GridIconTexel(int mode, int x, int y) {
    if (Border(x, y, ICON, ICON)) return WT_LIGHT;
    const int px = x - ICON_IN, py = y - ICON_IN, span = 3 * ICON_CELL;
    if (px < 0 || py < 0 || px > span || py > span) return WT_WINDOW;
    if (mode == 3) return (px == py || px + 1 == py || px == py + 1) ? WT_CURSOR : WT_WINDOW;
    const bool line = px % ICON_CELL == 0 || py % ICON_CELL == 0;
    if (mode == 1) return line ? WT_GRID_LINE : WT_WINDOW;
    if (line || px == span || py == span) return WT_WINDOW;
    const int cx = px / ICON_CELL, cy = py / ICON_CELL;
    if (mode == 2 && cx != 1 && cy != 1) return WT_WINDOW;
    return WT_GRID_LINE;
}

// The skip icon (96 x 24, top left while START may skip a battle event,
// which only a cleared game allows): a fast-forward mark, two arrows and a
// bar.
constexpr uint32_t SKIP_ICON = 17914;
constexpr int SKIP_W = 96, SKIP_H = 24;
uint8_t SkipIconTexel(int x, int y) {
    if (Border(x, y, SKIP_W, SKIP_H)) return WT_LIGHT;
    const int half = SKIP_H / 2, dy = y < half ? half - 1 - y : y - half;
    for (int left : {30, 46}) {
        const int dx = x - left;
        if (dx >= 0 && dx < 14 && dy < 8 - dx * 8 / 14) return WT_CURSOR;
    }
    if (x >= 62 && x < 66 && dy < 8) return WT_CURSOR;
    return WT_WINDOW;
}

// The death effect of a unit of normal size, and the effect of a unit that
// leaves the battle alive (the hero falling back), which shares its motes.
constexpr uint32_t DEATH_EFFECT = 38062, LEAVE_EFFECT = 48176;

// The result screen's item panels, drawn with the captioned plates
// (menu_screen_tex).
constexpr uint32_t ITEM_PANELS[] = {17726, 18165};

}  // namespace

std::vector<uint32_t> DemoResultItemPanels() { return {std::begin(ITEM_PANELS), std::end(ITEM_PANELS)}; }

bool DemoBattleScreenTexts(std::vector<CdDarEntry>& out, std::string& error) {
    std::vector<MessageText> skills, monsters;
    int n = 0;
    for (const auto& s : SKILLS) {
        skills.push_back({n, s[0]});
        skills.push_back({SKILL_EXPLAIN_BASE + n++, s[1]});
    }
    std::vector<MessageText> speech;
    for (int m = 1; m <= SPEECH_MODELS; m++)
        for (int t = 0; t < SPEECH_TYPES; t++) speech.push_back({m * SPEECH_PER_MODEL + t, SPEECH[t]});
    speech.push_back({SPEECH_COMPANION, "Thank you, my friend."});
    for (int k = 0; k < MONSTER_KINDS; k++)
        monsters.push_back({k, MONSTERS[static_cast<size_t>(k) % (sizeof MONSTERS / sizeof MONSTERS[0])]});
    return MessageTextEntry(SETUP_MESSAGES, SETUP_TEXTS, SETUP_TEXT_COUNT, out, error) &&
           MessageTextEntry(DIALOG_MESSAGES, DIALOG_TEXTS, DIALOG_TEXT_COUNT, out, error) &&
           MessageTextEntry(SKILL_MESSAGES, skills, SKILL_EXPLAIN_BASE + n, out, error) &&
           MessageTextEntry(MONSTER_MESSAGES, monsters, MONSTER_KINDS, out, error) &&
           MessageTextEntry(SPEECH_MESSAGES, speech, (SPEECH_MODELS + 1) * SPEECH_PER_MODEL, out, error);
}

bool DemoBattleScreenTexEntries(std::vector<CdDarEntry>& out, std::string& error) {
    if (!Texture(STAGE_PICTURE, STAGE_W, STAGE_H, true, StagePictureTexel, out, error, true)) return false;
    for (int mode = 0; mode < 4; mode++)
        if (!Texture(GRID_ICONS + static_cast<uint32_t>(mode), ICON, ICON, true,
                     [mode](int x, int y) { return GridIconTexel(mode, x, y); }, out, error))
            return false;
    if (!Texture(SKIP_ICON, SKIP_W, SKIP_H, true, SkipIconTexel, out, error)) return false;
    return true;
}

std::vector<CdDarEntry> DemoBattleUnitEffects() {
    std::vector<CdDarEntry> out;
    // Each names its binary in the demo's own range of entries.
    const struct {
        uint32_t header, binary;
        const char* name;
    } quiet[] = {{11690, 61910, "arrow"},  {11668, 61911, "arrow"},   {48920, 61912, "arrow"},
                 {16054, 61913, "warp"},   {55401, 61914, "status"},  {48254, 61915, "status"},
                 {53472, 61919, "emblem"}};
    for (const auto& q : quiet)
        for (CdDarEntry& e : DemoQuietEffect(q.header, q.binary, q.name, 0.5f)) out.push_back(std::move(e));
    for (CdDarEntry& e : DemoDeathEffectEntries({DEATH_EFFECT, LEAVE_EFFECT})) out.push_back(std::move(e));
    return out;
}

}  // namespace mk
