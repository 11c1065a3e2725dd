// The world map's menu archive (tools/lib/wmap_builder.h).
#include "tools/lib/wmap_builder.h"

#include <cstdint>

#include "platform/cdvd/cd_darfile.h"
#include "src/game/menu/menu_window.h"
#include "tools/lib/layout_builder.h"
#include "tools/lib/msg_builder.h"

namespace mk {

namespace {

// Message ids of the world map's texts; the rest stay empty.
struct Text {
    int id;
    const char* text;
};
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
};
constexpr int WMAP_TEXT_COUNT = 158;

struct Object {
    int kind;
    float w, h;
    uint8_t r, g, b;
};
// Markers (open, visited), route dots (open, travelled), cursor and the
// piece of both sides standing and walking, as plain coloured quads.
const Object WMAP_OBJECTS[] = {
    {84, 12, 12, 60, 90, 128},  {85, 14, 14, 128, 110, 40}, {87, 4, 4, 110, 110, 110},
    {88, 4, 4, 128, 100, 60},   {90, 20, 20, 128, 128, 128}, {91, 12, 24, 120, 40, 40},
    {92, 12, 24, 128, 60, 60},  {93, 12, 24, 120, 40, 40},  {94, 12, 24, 128, 60, 60},
};

std::vector<unsigned char> ObjectLayout(const Object& o) {
    LayoutPart p = LayoutQuad(0, o.w, o.h, 0, 0, 0, 0);
    for (auto& c : p.vcol) {
        c[0] = o.r;
        c[1] = o.g;
        c[2] = o.b;
        c[3] = 128;
    }
    return BuildLayout({p}, {{LayoutAt(0, 0)}});
}

}  // namespace

bool BuildWorldMapMenuArchive(int file, std::vector<unsigned char>& out, std::string& error) {
    std::vector<const char*> texts(WMAP_TEXT_COUNT, "");
    for (const Text& t : WMAP_TEXTS) texts[t.id] = t.text;
    std::vector<CdDarEntry> entries(1);
    entries[0].no = WMAP_MESSAGES;
    // The demo's texts are English in every language.
    if (!BuildMsgFiveLanguages({texts, texts, texts, texts, texts}, entries[0].bytes, error)) return false;
    for (const Object& o : WMAP_OBJECTS) {
        CdDarEntry e;
        e.no = MenuWindowGetCtrl2DTbl()[o.kind];
        e.bytes = ObjectLayout(o);
        entries.push_back(std::move(e));
    }
    return CdDarBuild(entries, static_cast<uint32_t>(file), out, error);
}

}  // namespace mk
