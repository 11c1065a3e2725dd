// The resident archive (tools/lib/resident_builder.h).
#include "tools/lib/resident_builder.h"

#include "src/game/slg/slg_chara.h"
#include "src/game/slg/slg_item.h"
#include "src/game/slg/sys/slg_magic.h"
#include "src/game/slg/sys/slg_sphere.h"

#include <cstddef>
#include "tools/lib/msg_builder.h"

namespace mk {

namespace {

constexpr unsigned SYSTEM_MESSAGES = 60203;
constexpr int ITEM_EXPLAIN_BASE = 1000;   // the sample items' explanation ids

// Names of the sample items 1-40 (1-10 usable, 11-14 body armour, 15-16
// shields, 17-30 accessories, 31-40 plain), each with a line of help.
struct Item {
    const char* name;
    const char* explain;
};
const Item ITEMS[] = {
    {"Medicine", "Heals a little."},           {"Tonic", "Heals more."},
    {"Elixir", "Heals fully."},                {"Antidote", "Cures poison."},
    {"Eye drops", "Cures blindness."},         {"Smelling salts", "Wakes a sleeper."},
    {"Holy water", "Lifts a curse."},          {"Warm tea", "Calms the mind."},
    {"Fire scroll", "Burns one foe."},         {"Wind scroll", "Cuts one foe."},
    {"Leather vest", "Light body armour."},    {"Chain shirt", "Body armour of rings."},
    {"Scale coat", "Body armour of scales."},  {"Plate coat", "Heavy body armour."},
    {"Round shield", "A small shield."},       {"Kite shield", "A tall shield."},
    {"Cap", "A cloth cap."},                   {"Boots", "Sturdy boots."},
    {"Gloves", "Leather gloves."},             {"Cloak", "A travelling cloak."},
    {"Ring", "A plain ring."},                 {"Amulet", "Wards off harm."},
    {"Bracelet", "A copper bracelet."},        {"Belt", "A wide belt."},
    {"Earring", "A silver earring."},          {"Brooch", "A lucky brooch."},
    {"Sash", "A silk sash."},                  {"Charm", "A small charm."},
    {"Pendant", "A stone pendant."},           {"Circlet", "A thin circlet."},
    {"Old coin", "Worth little."},             {"Feather", "Light as air."},
    {"Map", "Of the nearby land."},            {"Key", "Opens something."},
    {"Letter", "Sealed."},                     {"Stone", "Smooth and round."},
    {"Flower", "Smells sweet."},               {"Rope", "Ten paces long."},
    {"Lantern", "Lights the way."},            {"Bell", "Rings clear."},
};
constexpr int ITEMS_NAMED = sizeof ITEMS / sizeof ITEMS[0];

// The system texts the world map's menus show (message kind 9).
using Text = MessageText;
const Text SYSTEM_TEXTS[] = {
    {0, "x"},
    // The count and the total sit either side of "=", the count's figures
    // ending where the sign starts: it brings its own room.
    {1, " ="},
    {2, "Sack"},
    {3, "CROSS choose"},
    {4, "CROSS choose   TRIANGLE back"},
    {5, "CROSS choose   CIRCLE take off   TRIANGLE back"},
    // The camp's item view, which uses no CROSS, and the unite formation's
    // explanation, which TRIANGLE pages through as CROSS does.
    {6, "TRIANGLE back"},
    // The skill menu's choices: learn, raise, set and take off a skill.
    {7, "Learn"},
    {8, "Raise its level"},
    {9, "Set"},
    {10, "Take off"},
    {15, "Equip"},
    {16, "Remove"},
    {17, "No unite attacks"},
    {18, "(none)"},
    {19, "TRIANGLE back"},
    {20, "CROSS choose   TRIANGLE back"},
    {21, "Yes"},
    {22, "No"},
    {48, "G"},
    {50, "No skills"},
    // The options menu: its rows, their values and help lines, the screen
    // position's help, its title and key guides.
    {11, ":"},
    {13, "Directions move the screen"},
    {14, "CROSS set   TRIANGLE back"},
    {23, "Grid"},
    {24, "Unit shadows"},
    {25, "Enemy speed"},
    {26, "Vibration"},
    {27, "Screen position"},
    {28, "Sound"},
    {29, "Music volume"},
    {30, "Effects volume"},
    {31, "Voice volume"},
    {36, "Off"},
    {37, "On"},
    {38, "Normal"},
    {39, "Fast"},
    {40, "Skip"},
    {41, "On"},
    {42, "Off"},
    {43, "Adjust"},
    {44, "Stereo"},
    {45, "Mono"},
    {46, "Options"},
    {47, " / "},
    {51, "The grid is drawn in full."},
    {52, "The grid is drawn in lines."},
    {53, "Only the cells in reach are drawn."},
    {54, "No grid is drawn."},
    {55, "Units cast no shadow."},
    {56, "Units cast a shadow."},
    {57, "Enemy turns play in full."},
    {58, "Enemy turns play fast."},
    {59, "Enemy turns are skipped."},
    {60, "The controller vibrates."},
    {61, "The controller does not vibrate."},
    {62, "Move the picture on the screen."},
    {63, "Sound from two speakers."},
    {64, "Sound from one speaker."},
    {65, "The music's loudness."},
    {66, "The sound effects' loudness."},
    {67, "The voices' loudness."},
    {68, "LEFT RIGHT change   TRIANGLE back"},
    {95, "LEFT RIGHT change   TRIANGLE done"},
    // The battle tutorial's title and its status-effect pages' topics.
    {93, "Tutorial"},
    {96, "Status effects"},
    {97, "Beneficial status effects"},
    {98, "Harmful status effects"},
};
constexpr int SYSTEM_TEXT_COUNT = 100;

// The members' names and their weapons' names by level (the sample
// characters' weapon messages 500 to 502), message kind 4: the sample
// characters' name ids are their ids; the demo's party, the second member
// (2) and the first battle's hero (75), and its enemy, whose record names
// DEMO_ENEMY_NAME_MSG.
const Text CHARA_TEXTS[] = {
    {2, "Scout"}, {75, "Hero"}, {500, "Short sword"}, {501, "Long sword"}, {502, "Great sword"},
    {DEMO_ENEMY_NAME_MSG, "Raider"},
};
constexpr int CHARA_TEXT_COUNT = DEMO_ENEMY_NAME_MSG + 1;

// The battle menu's texts (message kind 11): the command list, its help
// lines, the stage commands, the decide window, the tutorial question and
// the result screen's captions.
constexpr unsigned BATTLE_MENU_MESSAGES = 51335;
// The decide window has no cursor: its turn reads CROSS and TRIANGLE, so
// each answer line starts with the icon of the button that gives it.
#define CROSS_ANSWER "{code E001} "
#define TRIANGLE_ANSWER "{code E002} "
const Text BATTLE_MENU_TEXTS[] = {
    {1, "Move"},
    {2, "Attack"},
    {3, "Unite attack"},
    {4, "Rune"},
    {5, "Talk"},
    {6, "Wait"},
    {8, "Item"},
    {10, "Status"},
    {11, "Change"},
    {19, "Strategy"},
    {20, "Suspend"},
    {21, "Options"},
    {22, CROSS_ANSWER "Yes"},
    {23, TRIANGLE_ANSWER "No"},
    {24, "Fight on"},
    {25, "Give up"},
    {26, "Ride"},
    {27, "Dismount"},
    {35, "Cast this spell?"},
    {36, CROSS_ANSWER "Start chanting"},
    {37, CROSS_ANSWER "Go on chanting"},
    {38, "Move the unit."},
    {39, "Attack a unit in reach."},
    {40, "Cast a spell of an equipped rune."},
    {41, "Use an item."},
    {42, "Attack together with partners."},
    {43, "Talk to a unit nearby."},
    {44, "Change a member."},
    {45, "Ride the mount nearby."},
    {46, "See the unit's status."},
    {47, "End the unit's action."},
    {56, "Money"},
    {57, "Skill pts"},
    {59, "Yes, show me"},
    {60, "No, thank you"},
    {61, "Look over the battlefield."},
    {62, "Save the battle and quit to the title."},
    {63, "Change the options."},
    {64, "Learn how battles are fought?"},
    {65, "Learn how battles are fought?"},
    {66, "Learn how battles are fought?"},
    {67, "Learn how battles are fought?"},
    {70, "Tutorial"},
    {71, "See how battles are fought."},
    {72, CROSS_ANSWER "Cast it now"},
    {73, "Get off the mount."},
    {74, "The spell is cast at once."},
    {75, "The spell is cast after its chant."},
    {76, "The chant goes on."},
    {77, "Is this right?"},
    {78, "CROSS decide   TRIANGLE back"},
    {79, "Move again"},
    {80, "Retry"},
    {81, "Start the battle over."},
    {82, "Start the battle over?"},
    {83, TRIANGLE_ANSWER "Stop chanting"},
    {84, TRIANGLE_ANSWER "End the spell"},
    {85, "The spell ends."},
    {86, "Cast this spell?"},
};
constexpr int BATTLE_MENU_TEXT_COUNT = 90;

// The hero's rune and its magic (sphere 8 and magic 9 of the sample tables,
// whose names, explanations and long explanations are their ids, + 200 and
// + 400): the rune list and the magic list show their names.
const Text SPHERE_TEXTS[] = {{8, "Fire rune"}, {308, "A rune of fire."}};
constexpr int SPHERE_TEXT_COUNT = 309;
const Text MAGIC_TEXTS[] = {
    {9, "Flame"},
    {209, "Burns the foe on a cell nearby."},
    {409, "A tongue of flame strikes the foe on the aimed cell."},
};
constexpr int MAGIC_TEXT_COUNT = 410;

// `count` texts, empty but for those listed.
template <class Texts>
std::vector<const char*> Table(const Texts& texts, int count) {
    std::vector<const char*> v(static_cast<size_t>(count), "");
    for (const Text& t : texts) v[static_cast<size_t>(t.id)] = t.text;
    return v;
}

bool Messages(unsigned no, const std::vector<const char*>& texts, std::vector<CdDarEntry>& out, std::string& error) {
    out.push_back({no, 0, {}});
    // The demo's texts are English in every language.
    return BuildMsgFiveLanguages({texts, texts, texts, texts, texts}, out.back().bytes, error);
}

}  // namespace

bool MessageTextEntry(unsigned no, const std::vector<MessageText>& texts, int count, std::vector<CdDarEntry>& out,
                      std::string& error) {
    return Messages(no, Table(texts, count), out, error);
}

bool ResidentEntries(std::vector<CdDarEntry>& out, std::string& error) {
    std::vector<const char*> items(ITEM_EXPLAIN_BASE + ITEMS_NAMED + 1, "");
    for (int n = 1; n <= ITEMS_NAMED; n++) {
        items[static_cast<size_t>(n)] = ITEMS[n - 1].name;
        items[static_cast<size_t>(ITEM_EXPLAIN_BASE + n)] = ITEMS[n - 1].explain;
    }
    return Messages(SLG_ITEM_MSG_ID, items, out, error) &&
           Messages(SYSTEM_MESSAGES, Table(SYSTEM_TEXTS, SYSTEM_TEXT_COUNT), out, error) &&
           Messages(SLG_CHARA_NAME_MSG_ID, Table(CHARA_TEXTS, CHARA_TEXT_COUNT), out, error) &&
           Messages(BATTLE_MENU_MESSAGES, Table(BATTLE_MENU_TEXTS, BATTLE_MENU_TEXT_COUNT), out, error) &&
           Messages(SLG_SPHERE_MSG_ID, Table(SPHERE_TEXTS, SPHERE_TEXT_COUNT), out, error) &&
           Messages(SLG_MAGIC_MSG_ID, Table(MAGIC_TEXTS, MAGIC_TEXT_COUNT), out, error);
}

}  // namespace mk
