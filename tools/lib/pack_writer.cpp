// The packed data file and the demo disc written for the tools and tests
// (platform/cdvd/cd_packfile.h).
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

#include "platform/cdvd/cd_darfile.h"
#include "platform/cdvd/cd_packfile.h"
#include "platform/sound/sd_data.h"
#include "tools/lib/demo_model_tex.h"
#include "tools/lib/font_builder.h"
#include "tools/lib/layout_builder.h"
#include "tools/lib/tool_file.h"
#include "tools/lib/msg_builder.h"
#include "tools/lib/story_builder.h"
#include "tools/lib/tex_builder.h"

namespace {

// Bytes per sector. Positions and sizes in the table are counted in this unit, so each file has to
// start on a multiple of it.
constexpr uint32_t kSector = 2048;

// Stores the low byte first by shifting, so the result does not depend on the byte order of the
// machine running the tool.
void put32(unsigned char* p, uint32_t v) {
    for (int i = 0; i < 4; i++) p[i] = static_cast<unsigned char>(v >> (8 * i));
}

void put64(unsigned char* p, uint64_t v) {
    for (int i = 0; i < 8; i++) p[i] = static_cast<unsigned char>(v >> (8 * i));
}

// Filler bytes from a linear congruential generator. The same size and seed give the same bytes on
// each run, which keeps the written disc reproducible.
std::vector<unsigned char> generated(size_t size, uint32_t seed) {
    std::vector<unsigned char> bytes(size);
    uint32_t x = 0x9E3779B9u * seed;
    for (unsigned char& b : bytes) {
        x = x * 1664525u + 1013904223u;
        // Takes the top byte because the low bits of such a generator, which wraps at 2^32, repeat
        // after short periods.
        b = static_cast<unsigned char>(x >> 24);
    }
    return bytes;
}


// A texture entry of a soft vertical gradient in one colour.
bool gradient_tex(uint32_t no, int w, int h, uint32_t rgb, CdDarEntry& out, std::string& error) {
    mk::TexDesc t;
    t.no = no;
    t.w = w;
    t.h = h;
    t.pixels.resize(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; y++) {
        // The brightness factor out of 128 grows from 64 in the top row to just under 128 in the
        // bottom one. With h = 448, row 224 has k = 96, and a channel of 160 becomes 160 * 96 /
        // 128 = 120.
        uint32_t k = 64 + 64 * static_cast<uint32_t>(y) / static_cast<uint32_t>(h);
        uint32_t px = 0x80000000u;
        // Each channel is scaled on its own and stays below 256 because k is below 128, so nothing
        // carries into the next channel or into the fixed top byte 0x80.
        for (int c = 0; c < 3; c++) px |= (((rgb >> (8 * c)) & 0xFF) * k / 128) << (8 * c);
        for (int x = 0; x < w; x++) t.pixels[static_cast<size_t>(y) * w + x] = px;
    }
    out.no = no;
    out.kind = mk::TEX_KIND;
    return mk::BuildTexEntry(t, out.bytes, error);
}

// What the boot sequence, the title and the new game read: the screen-mode
// messages (entry 51008 of data file 11), the now-loading pictures and mark
// (file 12), the maker logo (13), the title pictures (14) and the card
// menus' background (22), and the game-over screen's file (15).
constexpr uint32_t DEMO_NEWGAME_BG_ID = 22;

// The screen-mode page's nine messages in the text languages (1 English, 2
// French, 3 Italian, 4 German, 5 Spanish; language 0 repeats English).
const std::vector<std::vector<const char*>> SCREEN_MODE_TEXTS = {
    {"Screen mode", "Normal (480i)", "Progressive (480p)", "Choose with UP and DOWN, confirm with CROSS.",
     "Progressive mode needs a television that can show it.", "Progressive (480p)", "Keep this mode?", "Yes",
     "No"},
    {"Mode d'affichage", "Normal (480i)", "Progressif (480p)", "Choisissez avec HAUT et BAS, validez avec CROIX.",
     "Le mode progressif demande un téléviseur compatible.", "Progressif (480p)", "Garder ce mode ?", "Oui",
     "Non"},
    {"Modalità schermo", "Normale (480i)", "Progressiva (480p)", "Scegli con SU e GIÙ, conferma con CROCE.",
     "La modalità progressiva richiede un televisore adatto.", "Progressiva (480p)", "Mantenere questa modalità?",
     "Sì", "No"},
    {"Bildschirmmodus", "Normal (480i)", "Progressiv (480p)", "Mit OBEN und UNTEN wählen, mit KREUZ bestätigen.",
     "Der progressive Modus braucht einen geeigneten Fernseher.", "Progressiv (480p)", "Diesen Modus behalten?",
     "Ja", "Nein"},
    {"Modo de pantalla", "Normal (480i)", "Progresivo (480p)", "Elige con ARRIBA y ABAJO, confirma con CRUZ.",
     "El modo progresivo necesita un televisor adecuado.", "Progresivo (480p)", "¿Mantener este modo?", "Sí",
     "No"},
};

// Appends what data file `id` needs and leaves the entries already in the list alone. An id
// without special contents adds nothing and still succeeds. After a failure the list may hold part
// of the additions.
bool boot_entries(int id, std::vector<CdDarEntry>& entries, std::string& error) {
    // Pictures of words carry them as text labels (ink over a gradient of
    // back); the others are plain gradients.
    struct Tex {
        int id;
        uint32_t no;
        int w, h;
        uint32_t back;
        // Null selects the plain gradient in `back`; `ink` is then not used.
        const char* text;
        uint32_t ink;
    };
    static const Tex texs[] = {
        {12, 18209, 336, 128, 0x604020, "Now loading", 0xFFF0C0},
        {12, 18210, 336, 128, 0x206040, "Now loading...", 0xFFF0C0},
        {13, 5740, 640, 448, 0x806040, "Demo disc\nhost build", 0xFFFFFF},
        {14, 18125, 640, 88, 0x402020, nullptr, 0},
        {14, 18122, 640, 288, 0x2060A0, "Demo disc", 0xFFE080},
        {14, 18128, 256, 32, 0x3060A0, "New game", 0xFFFFFF},
        {14, 18129, 256, 32, 0x303030, "New game", 0xA0A0A0},
        {14, 18126, 256, 32, 0x3060A0, "Load", 0xFFFFFF},
        {14, 18127, 256, 32, 0x303030, "Load", 0xA0A0A0},
        {14, 18123, 256, 32, 0x3060A0, "Continue", 0xFFFFFF},
        {14, 18124, 256, 32, 0x303030, "Continue", 0xA0A0A0},
        {22, 17938, 640, 448, 0x203040, nullptr, 0},
    };
    // The table mixes several files, so the rows of other ids are skipped and the matching ones
    // are appended in table order.
    for (const Tex& t : texs) {
        if (t.id != id) continue;
        CdDarEntry e;
        if (t.text) {
            mk::TexDesc d;
            if (!mk::LabelTexture(t.no, t.w, t.h, t.text, t.ink, t.back, d, error)) return false;
            e.no = t.no;
            e.kind = mk::TEX_KIND;
            if (!mk::BuildTexEntry(d, e.bytes, error)) return false;
        } else if (!gradient_tex(t.no, t.w, t.h, t.back, e, error)) {
            return false;
        }
        entries.push_back(std::move(e));
    }
    if (id == 11) {
        // The entry goes in empty and its bytes are built in place through entries.back(), which
        // saves a copy of the message binary.
        entries.push_back(CdDarEntry{51008, 0, {}});
        if (!mk::BuildMsgFiveLanguages(SCREEN_MODE_TEXTS, entries.back().bytes, error)) return false;
    }
    if (id == 15 && !mk::GameOverEntries(entries, error)) return false;
    // The model-texture archive, resident from start-up: the textures the
    // engine binds by number.
    if (id == 9)
        for (CdDarEntry& e : mk::DemoModelTexEntries(100u * static_cast<unsigned>(id) + 3)) entries.push_back(std::move(e));
    // Eight frames of one 16 x 16 quad, with the first layout coordinate stepping by 4 from 0 to
    // 28.
    if (id == 12) {
        std::vector<std::vector<mk::LayoutFrame>> frames;
        for (int f = 0; f < 8; f++) frames.push_back({mk::LayoutAt(static_cast<float>(4 * f), 0)});
        entries.push_back(CdDarEntry{50264, 0, mk::BuildLayout({mk::LayoutQuad(0, 16, 16, 0, 0, 0, 0)}, frames)});
    }
    return true;
}

}  // namespace

// Joins the files into one data image and records start sector and length for each in a table. A
// file's index in the vector decides its number. The limits are checked while both images are
// still in memory, so a refused set writes nothing.
bool CdPackWrite(const std::string& dir, const std::vector<CdPackEntry>& files, std::string& error) {
    if (files.size() > static_cast<size_t>(CD_PACK_MAX_FILES)) {
        error = "too many files (" + std::to_string(files.size()) + ", at most " +
                std::to_string(CD_PACK_MAX_FILES) + ")";
        return false;
    }
    std::vector<unsigned char> data;
    // The table gets its full size at once: records are filled in during the loop and the header
    // afterwards, when the sector total is known.
    std::vector<unsigned char> table(sizeof(CdPackTableHeader) + 8 * files.size());
    // 64 bits wide, so that the sum with the next file's size can be compared with the limit
    // before either is narrowed to 32 bits.
    uint64_t sector = 0;
    for (size_t i = 0; i < files.size(); i++) {
        // Rounds up to whole sectors: 2048 bytes take one, 2049 take two. An empty file takes
        // none, so its record has the same start sector as the file after it.
        uint64_t size = (files[i].bytes.size() + kSector - 1) / kSector;
        if (sector + size > CD_PACK_MAX_SECTORS) {
            error = "the packed data file would exceed " + std::to_string(CD_PACK_MAX_SECTORS) + " sectors";
            return false;
        }
        put64(&table[sizeof(CdPackTableHeader) + 8 * i],
              CdPackRecord(CdPackNumber(static_cast<int>(i)), static_cast<uint32_t>(sector),
                           static_cast<uint32_t>(size)));
        data.insert(data.end(), files[i].bytes.begin(), files[i].bytes.end());
        // Pads with zeros to the sector boundary. At the end of each turn data.size() equals
        // sector * kSector, which is what makes the next recorded start sector right.
        data.resize(static_cast<size_t>((sector + size) * kSector), 0);
        sector += size;
    }
    // Header: magic at byte 0, file count at 4, total sectors at 8 and a zero word at 12. The
    // records follow it.
    std::memcpy(&table[0], CD_PACK_MAGIC, 4);
    put32(&table[4], static_cast<uint32_t>(files.size()));
    put32(&table[8], static_cast<uint32_t>(sector));
    put32(&table[12], 0);
    // The table is written only after the data file has succeeded.
    return ToolWriteFile(dir + "/" + CD_PACK_DATA_NAME, data, error) &&
           ToolWriteFile(dir + "/" + CD_PACK_TABLE_NAME, table, error);
}

// Builds the disc with data ids as indices of `files`: ids 0 to 15 from the name list, then the
// card menus' background, then the caller's extras. The order matters because an extra replaces
// whatever its slot held.
bool CdPackWriteTestDisc(const std::string& dir, std::string& error,
                         const std::vector<std::pair<int, CdPackEntry>>& extra) {
    // An existing directory is accepted so the disc can be written again in place. mkdir makes one
    // level only, so the parent has to exist.
    if (mkdir(dir.c_str(), 0755) != 0 && errno != EEXIST) {
        error = "cannot create '" + dir + "': " + std::strerror(errno);
        return false;
    }
    // The position in this list is the data id. Its length of 16 is repeated in the loop below and
    // in the lowest id allowed for extras, so the three must change together.
    static const char* const names[] = {
        "SYSTEM.CNF",      "EEDIT.BIN",      "EEDIT_DATA.BIN",    "VIEWER.BIN",
        "VIEWER_DATA.BIN", "MIDLEDIT.BIN",   "MIDLEDIT_DATA.BIN", "SLGMAPEDIT.BIN",
        "SLGMAPEDIT_DATA.BIN", "MODEL_TEX.DAR", "FONTDATA.DAR",   "SCREEN_MODE.DAR",
        "LOADING.DAR",     "TOLMAR_LOGO.DAR", "TITLE.DAR",        "GAMEOVER.DAR"};
    std::vector<CdPackEntry> files;
    for (int i = 0; i < 16; i++) {
        CdPackEntry e;
        e.name = names[i];
        if (i == 0) {
            const char text[] = "BOOT2 = cdrom0:\\DEMO.ELF;1\r\nVER = 1.00\r\nVMODE = NTSC\r\n";
            // The - 1 drops the string's terminating zero, which is not part of the text file.
            e.bytes.assign(text, text + sizeof text - 1);
        } else if (i == 10) {
            // Id 10 has to be tested ahead of the branch for ids from 9 up, which would otherwise
            // fill it with plain entries.
            if (!mk::BuildFontArchive(e.bytes, error)) return false;
        } else if (i >= 9) {
            // The other archives: three plain entries each, numbered 100 * id + 0..2;
            // the font archive (id 10) is the real one.
            std::vector<CdDarEntry> entries;
            // Size and seed differ for each entry, so a mix-up of entries shows in length and
            // contents. For i = 9 and k = 1 the entry is number 901 with 48 * 9 * 2 + 1 = 865
            // bytes and seed 28.
            for (uint32_t k = 0; k < 3; k++)
                entries.push_back(CdDarEntry{100u * static_cast<uint32_t>(i) + k, 0,
                                             generated(48u * static_cast<size_t>(i) * (k + 1) + k, i * 3 + k)});
            // The entries the engine looks up come after the three plain ones of the same archive.
            if (!boot_entries(i, entries, error)) return false;
            if (!CdDarBuild(entries, static_cast<uint32_t>(i), e.bytes, error)) return false;
        } else if (i != 6) {
            // Sizes from a few bytes to a few sectors; data id 6 stays empty.
            e.bytes = generated(700u * static_cast<size_t>(i * i) + 13u, static_cast<uint32_t>(i));
        }
        files.push_back(std::move(e));
    }
    {
        CdPackEntry e;
        e.name = "MC_BG.DAR";
        // Unlike the archives of the loop, this one has no plain entries, only what boot_entries
        // adds.
        std::vector<CdDarEntry> entries;
        if (!boot_entries(DEMO_NEWGAME_BG_ID, entries, error) ||
            !CdDarBuild(entries, DEMO_NEWGAME_BG_ID, e.bytes, error))
            return false;
        // Grows the list to 23 files. Ids 16 to 21 become unnamed empty files that take no sectors
        // but keep their table records, so later ids stay equal to their index.
        files.resize(DEMO_NEWGAME_BG_ID + 1);
        files[DEMO_NEWGAME_BG_ID] = std::move(e);
    }
    for (const auto& [id, entry] : extra) {
        // Ids below 16 belong to the fixed files. Id 22 is allowed, and an extra there takes the
        // place of the background archive.
        if (id < 16 || id >= CD_PACK_MAX_FILES) {
            error = "demo disc: data id " + std::to_string(id) + " is not free";
            return false;
        }
        // Only grows the list, leaving empty files in any gap. If `extra` names an id twice, the
        // later entry stays.
        if (files.size() <= static_cast<size_t>(id)) files.resize(static_cast<size_t>(id) + 1);
        files[static_cast<size_t>(id)] = entry;
    }
    // The sound driver's data file sits beside the packed data file.
    return CdPackWrite(dir, files, error) && SdDataWriteDefault(dir, error);
}
