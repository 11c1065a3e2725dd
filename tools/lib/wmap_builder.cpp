// The world map's menu archive (tools/lib/wmap_builder.h).
#include "tools/lib/wmap_builder.h"

#include <algorithm>
#include <cstdint>
#include <set>

#include "platform/cdvd/cd_darfile.h"
#include "src/game/menu/menu_window.h"
#include "src/game/slg_wmap/slg_wmap_sub.h"
#include "tools/lib/layout_builder.h"
#include "tools/lib/msg_builder.h"
#include "tools/lib/tex_builder.h"

namespace mk {

namespace {

// Message ids of the world map's texts; the rest stay empty.
struct Text {
    // Used directly as the index into the message set, so it must lie between 0 and the count
    // given to TextEntry less one; nothing checks it there.
    int id;
    const char* text;
};
// Rows may stand in any order, since each text is placed by its id. If an id were listed twice,
// the later row would win.
const Text WMAP_TEXTS[] = {
    {1, "Old Mill"},          {2, "Riverside"},          {3, "Stone Bridge"},
    {4, "Fen Hamlet"},        {5, "Market Cross"},       {6, "High Pass"},
    {7, "Lakeshore"},         {8, "Pine Hollow"},        {9, "East Gate"},
    {10, "North Ferry"},      {11, "South Ferry"},       {26, "Move"},
    {27, "Camp"},             {28, "Enter "},            {29, "Free battle"},
    {30, "Travel to"},        {31, "Days on the road:"}, {33, "Set out?"},
    {34, "Yes"},              {35, "No"},                {36, "Cross the river"},
    {37, "Cross the river"},  {61, "World map"},         {62, "World map, far bank"},
    {90, "Choose where to go"}, {137, "Travel to another place"}, {138, "Rest at the caravan camp"},
    {139, "Go into the town"}, {157, "Fight a free battle?"},
    // The town, its item shop and the camp.
    {38, "Item shop"},         {39, "Smith"},             {40, "Rune master"},
    {41, "Hunter guild"},      {42, "Rumours"},           {45, "Leave the town"},
    {46, "Buy"},               {47, "Fitting"},           {48, "Sell"},
    {49, "Rare items"},        {50, "Leave the shop"},    {51, "Armour"},
    {52, "Shields"},           {53, "Goods"},             {69, "Party"},
    {70, "Camp"},              {71, "System"},            {72, "Break camp"},
    {73, "Items"},             {74, "Equipment"},         {75, "Skills"},
    {76, "Status"},            {77, "Unite attacks"},     {88, "Leave the town?"},
    {89, "Break camp?"},
    {78, "Skill points"},
    {153, "Skills can be raised to level "}, {154, " for now"},
    {158, "This skill cannot be raised further."}, {159, "This skill cannot be taken off."},
    // The shop's fitting, the smith and the rune master.
    {55, "Put back what was tried on?"}, {56, "Buy what was tried on?"}, {64, "Total"},
    {59, "Raise a weapon"},      {60, "Leave the smith"},   {63, "Raise this weapon?"},
    {87, "Price"},               {126, "This smith's grade: "}, {127, " of 7"},
    {155, "This weapon cannot be raised here."}, {156, "Not enough money."},
    {65, "Attach runes"},        {66, "Detach runes"},      {67, "Buy runes"},
    {68, "Leave the rune master"},
    {110, "Go down"},            {111, "Leave"},
    // The camp's system menu and its help lines.
    {83, "Save"},              {84, "Load"},              {85, "Options"},
    {86, "Tutorial"},          {148, "Save the journey on a memory card"},
    {149, "Load a saved journey"}, {150, "Change the game's settings"},
    {151, "Read the tutorial pages"},
    {109, "Labyrinth"},        {122, "Inn"},              {123, "Bar"},
    {124, "Back to the caravan"}, {128, "See to the party"}, {129, "Rest at the camp"},
    {130, "Save, load and options"}, {131, "Set out again"}, {132, "Use and sort items"},
    {133, "Change what each member wears"}, {134, "Learn and set skills"}, {135, "See each member"},
    {136, "See the unite attacks"}, {140, "Buy and sell goods"}, {141, "Have a weapon forged"},
    {142, "Attach and detach runes"}, {143, "Take on quests"}, {144, "Hear the rumours"},
    {145, "Go back to the world map"}, {146, "Go down into the labyrinth"},
    {147, "Go back to the caravan"}, {152, "Caravan camp"},
    // The hunter guild.
    {92, "Requests"},          {93, "Report"},
    {94, "History"},          {95, "Leave"},             {96, "Client:"},
    {97, "Request:"},         {98, "Fee"},               {99, "Reward"},
    {100, "Time limit"},      {101, "Rank"},             {102, "Task:"},
    {103, "potch"},           {104, "skill points"},     {105, "days"},
    {106, "Take this quest?"}, {107, "Nobody sent yet"}, {108, "Sent: "},
    {112, "Choose who goes"}, {113, "Member: "},         {114, "- - -"},
    {115, "None"},            {116, "left:"},            {117, "Past the limit"},
    {118, "Last day"},        {119, "Give up this quest?"}, {160, "Away for"},
    {161, "days away"},       {162, "Back now"},
};
// One more than the highest id above, 162. A row with a higher id needs this raised as well.
constexpr int WMAP_TEXT_COUNT = 163;

// `kind` does double duty: it picks the layout's entry number from the game's control table and,
// added to WMAP_OBJECT_TEX, gives the texture number. `w` and `h` size the quad, not the texture,
// and the colour parts run from 0 to 255.
struct Object {
    int kind;
    float w, h;
    uint32_t r, g, b;
};
// Markers (open, visited), route dots (open, travelled), cursor and the
// piece of both sides standing and walking, as quads of one colour each
// (texture WMAP_OBJECT_TEX + kind, 16 x 16 texels).
const Object WMAP_OBJECTS[] = {
    {84, 12, 12, 60, 120, 240},  {85, 14, 14, 240, 200, 60},  {87, 4, 4, 200, 200, 200},
    {88, 4, 4, 240, 160, 80},    {90, 6, 6, 255, 255, 255},   {91, 12, 24, 220, 60, 60},
    {92, 12, 24, 255, 100, 100}, {93, 12, 24, 220, 60, 60},   {94, 12, 24, 255, 100, 100},
};

// The highest number, 30000 + 94 = 30094, still fits the int16_t that ObjectLayout casts it to;
// kinds above 2767 would not.
constexpr int WMAP_OBJECT_TEX = 30000;
constexpr int OBJECT_TEXELS = 16;

// One quad takes the whole 16 x 16 texture, whatever its own size, so a 4 x 4 dot and a 12 x 24
// piece can use textures of the same size. The layout finds its texture by number alone, so this
// sum must match the one in ObjectTexture.
std::vector<unsigned char> ObjectLayout(const Object& o) {
    const LayoutPart p =
        LayoutQuad(static_cast<int16_t>(WMAP_OBJECT_TEX + o.kind), o.w, o.h, 0, 0, OBJECT_TEXELS, OBJECT_TEXELS);
    return BuildLayout({p}, {{LayoutAt(0, 0)}});
}

bool ObjectTexture(const Object& o, CdDarEntry& out, std::string& error) {
    TexDesc t;
    t.no = static_cast<uint32_t>(WMAP_OBJECT_TEX + o.kind);
    t.w = t.h = OBJECT_TEXELS;
    // Red sits in the lowest byte and 0x80 on top is opaque GS alpha: kind 84 with 60, 120, 240
    // becomes 0x80F0783C.
    t.pixels.assign(OBJECT_TEXELS * OBJECT_TEXELS, 0x80000000u | o.b << 16 | o.g << 8 | o.r);
    out.no = t.no;
    out.kind = TEX_KIND;
    return BuildTexEntry(t, out.bytes, error);
}

}  // namespace

namespace {

// A facility's picture: a back wall in the facility's own hue, three shelves
// of goods in varied colours, and a counter across the front, 4-bit.
TexDesc FacilityPicture(int id, int tex_id) {
    constexpr int W = FACILITY_PICTURE_W, H = FACILITY_PICTURE_H;
    // The shelves' lower edges come out at rows 84, 132 and 180. The third board would fill rows
    // 176 to 179, which the counter covers, so the lowest goods appear to stand on the counter
    // itself.
    constexpr int SHELF_TOP = 36, SHELF_STEP = 48, SHELVES = 3, COUNTER = 176, GOODS_W = 20;
    // These are CLUT indices, so their order must match the first five colours put into `t.clut`
    // below. GOODS is 5, which leaves 11 colours for the goods.
    enum : uint8_t { WALL, WALL_DARK, SHELF, COUNTER_TOP, COUNTER_FRONT, GOODS };   // GOODS.. 15: the goods
    TexDesc t;
    t.no = static_cast<uint32_t>(tex_id);
    t.bits = 4;
    t.w = W;
    t.h = H;
    const uint32_t hue = TexMix(static_cast<uint32_t>(id));
    // Scales each colour byte by eighths and caps it at 255, so that no channel spills into the
    // next: 8 keeps a colour, 6 turns 0x80 into 0x60. Alpha is set to 0x80 apart from the scaling.
    auto colour = [](uint32_t rgb, int scale) {
        uint32_t c = 0x80000000u;
        for (int k = 0; k < 3; k++) c |= std::min<uint32_t>(((rgb >> (8 * k)) & 0xFF) * scale / 8, 255) << (8 * k);
        return c;
    };
    // The mask holds each byte of the hue to at most 0x3F, so adding the base grey cannot carry
    // into the next byte; the lowest byte ends between 0x50 and 0x8F.
    const uint32_t wall = (hue & 0x3F3F3F) + 0x404850;
    // The five fixed colours in the enum's order; the loop after them fills the CLUT to 16, mixing
    // in the current size so that each goods colour starts from a different value.
    t.clut = {colour(wall, 8), colour(wall, 6), 0x80284058u, 0x8060A0C8u, 0x80306080u};
    while (t.clut.size() < 16) t.clut.push_back(0x80000000u | (TexMix(hue + static_cast<uint32_t>(t.clut.size())) & 0xFFFFFF));
    for (int y = 0; y < H; y++)
        for (int x = 0; x < W; x++) {
            // A checker of 8 x 8 texel blocks, kept wherever neither counter, board nor goods
            // overwrite it.
            uint8_t c = (x / 8 + y / 8) % 2 ? WALL : WALL_DARK;
            if (y >= COUNTER) {
                c = y < COUNTER + 8 ? COUNTER_TOP : COUNTER_FRONT;
            } else {
                // Goods are at most 35 rows high and the boards 48 rows apart, so one shelf's
                // goods never reach the board above and the order of the shelves does not matter.
                for (int s = 0; s < SHELVES; s++) {
                    const int base = SHELF_TOP + SHELF_STEP * (s + 1);
                    if (y >= base - 4 && y < base) c = SHELF;
                    // Goods stand on the shelf, one gap in every four slots.
                    const int slot = x / (GOODS_W + 4), high = 16 + (slot * 7 + s * 5) % 20;
                    // Slot 1 on shelf 1 covers columns 24 to 43 and is 16 + 12 = 28 high, so it
                    // fills rows 100 to 127 in colour 5 + 8 = 13. The shelf number in the gap test
                    // shifts the empty slot: 3, 7 and 11 on the top shelf, 2, 6 and 10 on the
                    // next.
                    if (y >= base - 4 - high && y < base - 4 && x % (GOODS_W + 4) < GOODS_W && (slot + s) % 4 != 3)
                        c = static_cast<uint8_t>(GOODS + (slot * 3 + s * 5) % (16 - GOODS));
                }
            }
            t.indices.push_back(c);
        }
    return t;
}

}  // namespace

// Appends to `out` without clearing it. When a picture fails, those built before it remain there,
// so the caller should use `out` only on success.
bool BuildWorldMapPictures(std::vector<std::pair<int, std::vector<unsigned char>>>& out, std::string& error) {
    std::set<int> facilities;
    for (int no = 0; no < SlgWmap_PictureRows(SLG_WMAP_PICTURE_FACILITY); no++) {
        int tex_id = 0;
        const int id = SlgWmap_PictureDataID(SLG_WMAP_PICTURE_FACILITY, no, &tex_id);
        // An id of 0 gets no picture, and a data file named by several rows is built once, with
        // the texture number of the first.
        if (id == 0 || !facilities.insert(id).second) continue;
        std::vector<unsigned char> bytes;
        if (!BuildTexEntry(FacilityPicture(id, tex_id), bytes, error)) return false;
        out.emplace_back(id, std::move(bytes));
    }
    // A place that shares a facility's file shows the facility's picture.
    std::vector<std::pair<int, int>> rows;
    // Runs after the facilities because it needs their complete set of ids to leave shared files
    // out.
    for (int kind : {SLG_WMAP_PICTURE_PLACE, SLG_WMAP_PICTURE_CAMP}) {
        for (int no = 0; no < SlgWmap_PictureRows(kind); no++) {
            int tex_id = 0;
            const int id = SlgWmap_PictureDataID(kind, no, &tex_id);
            if (!facilities.count(id)) rows.emplace_back(id, tex_id);
        }
    }
    return BuildTinyPictures(rows, out, error);
}

namespace {

// The town events' names (message kind 21), by the name ids of the town
// event table.
const Text TOWN_EVENT_TEXTS[] = {
    {3, "The miller's trouble"}, {6, "A lost cart"},         {8, "Ferry tolls"},
    {9, "Smoke on the pass"},    {10, "The market fair"},    {11, "Lanterns by the lake"},
};
// One more than the highest id above, 11.
constexpr int TOWN_EVENT_TEXT_COUNT = 12;

// A message set of `count` texts, those of `rows` filled, as archive entry
// `no`; the demo's texts are English in every language.
template <size_t N>
bool TextEntry(uint32_t no, const Text (&rows)[N], int count, std::vector<CdDarEntry>& out, std::string& error) {
    // Every id starts as an empty string, so ids without a row still have a valid text.
    std::vector<const char*> texts(static_cast<size_t>(count), "");
    for (const Text& t : rows) texts[static_cast<size_t>(t.id)] = t.text;
    // The entry is added first so that its bytes are built in place; on failure it stays in `out`
    // unfinished.
    out.push_back({no, 0, {}});
    return BuildMsgFiveLanguages({texts, texts, texts, texts, texts}, out.back().bytes, error);
}

}  // namespace

// The town events are added only if the world map's texts succeed.
bool WorldMapMessageEntries(std::vector<CdDarEntry>& out, std::string& error) {
    return TextEntry(WMAP_MESSAGES, WMAP_TEXTS, WMAP_TEXT_COUNT, out, error) &&
           TextEntry(TOWN_EVENT_MESSAGES, TOWN_EVENT_TEXTS, TOWN_EVENT_TEXT_COUNT, out, error);
}

bool BuildWorldMapMenuArchive(int file, std::vector<unsigned char>& out, std::string& error) {
    std::vector<CdDarEntry> entries;
    for (const Object& o : WMAP_OBJECTS) {
        CdDarEntry e;
        // The layout goes under the number the game's own table gives for this kind, while its
        // texture below goes under 30000 + kind, the number written into the layout. Both entries
        // are needed for the object to draw.
        e.no = MenuWindowGetCtrl2DTbl()[o.kind];
        e.bytes = ObjectLayout(o);
        entries.push_back(std::move(e));
        CdDarEntry tex;
        if (!ObjectTexture(o, tex, error)) return false;
        entries.push_back(std::move(tex));
    }
    // `out` is handed over only here, so a texture that fails above leaves it untouched.
    return CdDarBuild(entries, static_cast<uint32_t>(file), out, error);
}

}  // namespace mk
