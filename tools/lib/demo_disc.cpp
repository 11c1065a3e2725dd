// The demo disc (tools/lib/demo_disc.h).
#include "tools/lib/demo_disc.h"

#include <sys/stat.h>

#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "platform/cdvd/cd_packfile.h"
#include "src/game/g_map_table.h"
#include "src/game/mc/g_mc2_file.h"
#include "src/game/menu/menu_window_tex.h"
#include "src/game/slg/menu/slg_menu_unite.h"
#include "src/game/slg/slg_ai_data.h"
#include "src/game/slg/slg_data.h"
#include "tools/lib/ai_weight_builder.h"
#include "tools/lib/anime_builder.h"
#include "tools/lib/hunterquest_builder.h"
#include "tools/lib/battle_builder.h"
#include "tools/lib/demo_battle_screens.h"
#include "tools/lib/demo_rune.h"
#include "tools/lib/map_builder.h"
#include "tools/lib/menu_screen_tex.h"
#include "tools/lib/model_builder.h"
#include "tools/lib/msg_builder.h"
#include "tools/lib/pss_builder.h"
#include "tools/lib/resident_builder.h"
#include "tools/lib/slgdata_builder.h"
#include "tools/lib/slgtable_builder.h"
#include "tools/lib/story_builder.h"
#include "tools/lib/tex_builder.h"
#include "tools/lib/tool_file.h"
#include "tools/lib/window_tex_builder.h"
#include "tools/lib/wmap_builder.h"

namespace mk {

namespace {

constexpr int DEMO_MAP_ID = 314;           // the first battle map
// Stage 2000's data entry (its stage table row).
constexpr uint32_t DEMO_STAGE_ENTRY = 59001;
constexpr uint32_t DEMO_MAP_ENTRY = 40800;
// The title screen's five background maps: each the demo map again.
constexpr int TITLE_MAP_IDS[] = {315, 336, 340, 350, 356};
constexpr int DEMO_MOVIE_FRAMES = 90;   // three seconds
// Growth type 4: 1.1 technique a level up to level 10.
constexpr uint8_t DEMO_SECOND_MEMBER_TEC_GROWTH = 4;
// The battle tables' archive sits in the data id of model row 0, which no
// model uses.
constexpr int BATTLE_TABLES_ID = SLG_MODEL_FILE_BASE;
constexpr size_t BIG_MODEL_FILE = 320 * 1024;
constexpr uint32_t OPTION_MENU_FILE = 306;
// The card screens' archive: the saves' icon model, of its size, blank.
constexpr uint32_t CARD_SCREEN_FILE = SLG_MC_ICON_DATA_ID;
// The party's battle model on this disc (the hero's): the sample battle
// model 1's box with an arm. The arm holds no blade mesh: a blade's tip and root
// are the nulls the weapon trails of swords sample (8 and 9), on bones 2 and
// 3 of an arm (bone 1) that the attack motion (kind 18) swings. It takes
// model 1's place, so the battle loads no more files than before (its
// timing, which the pad scripts follow, stays the same).
constexpr int HERO_MODEL = 1;
constexpr int HERO_ATTACK_MOTION = 18;
constexpr s16 BLADE_TIP_NULL = 8, BLADE_ROOT_NULL = 9;
constexpr int HERO_BONES = 4;
constexpr int HERO_MOTION_FRAMES = 30;

// A motion of the hero's four bones: the body turns `body` radians to and
// fro (as the sample model's motions do), the arm stands at arm(frame)
// radians about the body's x axis.
Bytes HeroMotion(bool loop, float body, float (*arm)(int)) {
    AnimeDesc d;
    d.loop = loop;
    d.roots = {true, false, false, false};
    for (int f = 0; f < HERO_MOTION_FRAMES; f++) {
        std::vector<AnimeKey> keys(HERO_BONES);
        for (AnimeKey& k : keys) k.type = TYPE_ROT;
        keys[0].r[1] = body * static_cast<float>(f < 15 ? f : 30 - f) / 15.0f;
        keys[1].r[0] = arm(f);
        d.frames.push_back(keys);
    }
    return BuildAnime(d);
}

// The arm at rest: the blade upright.
float ArmAtRest(int) { return 0.0f; }
// The blow: drawn back over three frames, swung forward over the frames the
// battle's default attack shows its trail (4 to 10) and a little beyond,
// then held.
float ArmSwing(int f) {
    constexpr float back = -0.9f, forward = 1.6f;
    if (f < 3) return back * static_cast<float>(f) / 3.0f;
    if (f < 13) return back + (forward - back) * static_cast<float>(f - 3) / 10.0f;
    return forward;
}

// The sample table with the hero's attack motion.
std::vector<uint8_t> DemoModelTable() {
    std::vector<std::pair<int, ModelRow>> rows = SampleModelRows();
    for (auto& [m, r] : rows)
        if (m == HERO_MODEL) r.entries[HERO_ATTACK_MOTION] = SampleModelEntry(m, HERO_ATTACK_MOTION);
    // The enemy's model: the sample model's row, for model DEMO_ENEMY_MODEL.
    ModelRow enemy = rows.back().second;
    for (int kind : {0, 16, 17}) enemy.entries[static_cast<size_t>(kind)] = SampleModelEntry(DEMO_ENEMY_MODEL, kind);
    rows.emplace_back(DEMO_ENEMY_MODEL, enemy);
    return SampleModelTable(rows);
}

bool HeroModelArchive(std::vector<unsigned char>& out, std::string& error) {
    ModelDesc d = SampleBattleModel(HERO_MODEL);
    // Up is -y: the arm at the shoulder, the blade's root and tip above it.
    d.initial = {Unit(), Translate(0, -100, 0), Translate(0, -190, 0), Translate(0, -120, 0)};
    d.parents = {-1, 0, 1, 1};
    d.funcs = {{2, BLADE_TIP_NULL}, {3, BLADE_ROOT_NULL}};
    const std::vector<CdDarEntry> entries = {
        {SampleModelEntry(HERO_MODEL, 0), 0, BuildModel(d)},
        {SampleModelEntry(HERO_MODEL, 16), 0, HeroMotion(true, 0.1f, ArmAtRest)},
        {SampleModelEntry(HERO_MODEL, 17), 0, HeroMotion(true, 0.4f, ArmAtRest)},
        {SampleModelEntry(HERO_MODEL, HERO_ATTACK_MOTION), 0, HeroMotion(false, 0.0f, ArmSwing)},
        SampleModelEntries(HERO_MODEL).back(),   // its texture
    };
    return CdDarBuild(entries, static_cast<uint32_t>(SLG_MODEL_FILE_BASE + HERO_MODEL), out, error);
}

// The card screens' background at the title (data 21, an in-memory movie
// that loops): slow dark-blue swells.
constexpr int CARD_MOVIE_FILE = 21;
constexpr int CARD_MOVIE_PICTURES = 60;
uint32_t CardMoviePicture(int x, int y, int picture) {
    const float t = static_cast<float>(picture) * 6.2831853f / CARD_MOVIE_PICTURES;
    const float wave = std::sin(static_cast<float>(x) * 0.02f + t) + std::sin(static_cast<float>(y) * 0.03f - t);
    const uint32_t b = static_cast<uint32_t>(72.0f + 20.0f * wave), g = b / 2, r = b / 4;
    return r << 16 | g << 8 | b;
}

// The chapter titles the card screens name a save's chapter with (message
// kind 13, entry 11470, by chapter flag; 25 is a cleared game's).
constexpr uint32_t CHAPTER_TITLES = 11470;
constexpr int CLEARED_CHAPTER = 25;
bool ChapterTitlesEntry(CdDarEntry& out, std::string& error) {
    std::vector<std::string> titles = {"Prologue"};
    for (int c = 1; c < CLEARED_CHAPTER; c++) titles.push_back("Chapter " + std::to_string(c));
    titles.push_back("The journey's end");
    std::vector<const char*> texts;
    for (const std::string& t : titles) texts.push_back(t.c_str());
    out.no = CHAPTER_TITLES;
    return BuildMsgFiveLanguages({texts, texts, texts, texts, texts}, out.bytes, error);
}

// The map names a suspended battle's summary gives its place with (message
// kind 15, entry 28438, by battle map id): the first battle's map alone.
bool MapNamesEntry(CdDarEntry& out, std::string& error) {
    std::vector<const char*> names(DEMO_MAP_ID + 1, "");
    names[DEMO_MAP_ID] = "Riverside road";
    out.no = GEVENT_MAP_NAME_ENTRY;
    return BuildMsgFiveLanguages({names, names, names, names, names}, out.bytes, error);
}

}  // namespace

bool WriteDemoDisc(const std::string& dir, std::string& error, bool mapEffects) {
    CdPackEntry map{"TSLG001.DAR", {}};
    if (!BuildDemoBattleMapArchive(DEMO_MAP_ENTRY, 0, map.bytes, error, mapEffects)) return false;
    std::vector<std::pair<int, CdPackEntry>> extra = {{gMapGetFileIDFromMapID(DEMO_MAP_ID), map}};
    for (int map_id : TITLE_MAP_IDS) {
        int id = gMapGetFileIDFromMapID(map_id);
        CdPackEntry title{"TITLE" + std::to_string(map_id) + ".DAR", {}};
        if (id < 0 || !BuildDemoMapArchive(static_cast<uint32_t>(id) * 100u, 0, title.bytes, error, mapEffects)) {
            error = "title map " + std::to_string(map_id) + ": " + (error.empty() ? "no data id" : error);
            return false;
        }
        extra.emplace_back(id, std::move(title));
    }
    // The world map: its scene and its menu archives.
    {
        const int id = gMapGetFileIDFromMapID(WMAP_MAP_ID);
        CdPackEntry wmap{"WMAP" + std::to_string(WMAP_MAP_ID) + ".DAR", {}};
        if (id < 0 || !BuildDemoWorldMapArchive(static_cast<uint32_t>(id) * 100u, 0, wmap.bytes, error, mapEffects)) {
            error = "world map: " + (error.empty() ? std::string("no data id") : error);
            return false;
        }
        extra.emplace_back(id, std::move(wmap));
    }
    for (int file : {WMAP_MENU_FILE_0, WMAP_MENU_FILE_1}) {
        CdPackEntry menu{"WMAPMENU" + std::to_string(file) + ".DAR", {}};
        if (!BuildWorldMapMenuArchive(file, menu.bytes, error)) {
            error = "world-map menu " + std::to_string(file) + ": " + error;
            return false;
        }
        extra.emplace_back(file, std::move(menu));
    }
    // The hunter guild's archives: its texts and its dispatch and speech tables.
    for (int file : {HUNTER_GUILD_FILE_0, HUNTER_GUILD_FILE_1}) {
        CdPackEntry guild{"HUNTER" + std::to_string(file) + ".DAR", {}};
        if (!BuildHunterGuildArchive(file, guild.bytes, error)) {
            error = "hunter guild " + std::to_string(file) + ": " + error;
            return false;
        }
        extra.emplace_back(file, std::move(guild));
    }
    // The place, camp and facility pictures as tiny textures.
    {
        std::vector<std::pair<int, std::vector<unsigned char>>> pictures;
        if (!BuildWorldMapPictures(pictures, error)) {
            error = "world-map pictures: " + error;
            return false;
        }
        // The unite attacks' formation pictures likewise.
        std::vector<std::pair<int, int>> formations;
        for (const SlgUniteFormationTex& f : unite_formation_tex_data) formations.emplace_back(f.data_id, f.tex_id);
        if (!BuildTinyPictures(formations, pictures, error)) {
            error = "formation pictures: " + error;
            return false;
        }
        for (auto& [id, bytes] : pictures)
            extra.emplace_back(id, CdPackEntry{"PICTURE" + std::to_string(id) + ".TEX", std::move(bytes)});
    }
    // The menu system file in both languages: the windows' textures.
    for (u_int file : {MENU_SYSTEM_FILE_JAPANESE, MENU_SYSTEM_FILE_ENGLISH}) {
        CdPackEntry menu{"MENUSYSTEM" + std::to_string(file) + ".DAR", {}};
        if (!BuildMenuSystemArchive(file, menu.bytes, error)) {
            error = "menu system file " + std::to_string(file) + ": " + error;
            return false;
        }
        extra.emplace_back(static_cast<int>(file), std::move(menu));
    }
    // The options menu's archive (data 306) and the battle result screen's
    // (309 to 314, one a language): a new game opens the menu and the first
    // battle ends on the result screen, and their textures are not ours, so
    // the archives hold none and the screens draw without them.
    for (uint32_t file : {OPTION_MENU_FILE, 309u, 310u, 311u, 312u, 313u, 314u}) {
        CdPackEntry empty{(file == OPTION_MENU_FILE ? std::string("OPTION") : "RESULT" + std::to_string(file)) + ".DAR",
                          {}};
        if (!CdDarBuild({}, file, empty.bytes, error)) {
            error = "empty archive " + std::to_string(file) + ": " + error;
            return false;
        }
        extra.emplace_back(file, std::move(empty));
    }
    {
        CdPackEntry pages{"TUTORIAL.DAR", {}};
        std::vector<CdDarEntry> entries;
        if (!TutorialPageEntries(entries, error) || !CdDarBuild(entries, TUTORIAL_PAGE_FILE, pages.bytes, error)) {
            error = "tutorial pages: " + error;
            return false;
        }
        extra.emplace_back(TUTORIAL_PAGE_FILE, std::move(pages));
    }
    {
        CdPackEntry card{"MCMENU.DAR", {}};
        // The icon model, the chapter titles, the map names and the save
        // list's textures (with the cleared game's mark).
        std::vector<CdDarEntry> entries = {
            {SLG_MC_ICON_ARCHIVE_NO, 0, std::vector<unsigned char>(sizeof(SlgMcIcon))}, {}, {}};
        if (!ChapterTitlesEntry(entries[1], error) || !MapNamesEntry(entries[2], error) ||
            !WindowTexEntries(CardScreenTexRows(), entries, error) ||
            !ClearIconEntry(entries, error) || !CdDarBuild(entries, CARD_SCREEN_FILE, card.bytes, error)) {
            error = "card screens: " + error;
            return false;
        }
        extra.emplace_back(CARD_SCREEN_FILE, std::move(card));
    }
    {
        MovieDesc desc;
        desc.w = 320;
        desc.h = 224;
        desc.pictures = CARD_MOVIE_PICTURES;
        desc.picture = CardMoviePicture;
        CdPackEntry movie{"MCBG.IPU", MovieEncode(desc)};
        if (movie.bytes.empty()) {
            error = "card screens' movie: the MPEG encoder is missing";
            return false;
        }
        extra.emplace_back(CARD_MOVIE_FILE, std::move(movie));
    }
    if (!BuildStoryFiles(extra, error)) {
        error = "story screens: " + error;
        return false;
    }
    CdPackEntry tables{"SLGDATA.DAR", {}};
    std::vector<CdDarEntry> table_entries = {{SLG_MODELDATA_ID, 0, DemoModelTable()}};
    table_entries.push_back({SLG_AI_WEIGHT_DATA_ID, 0, AIWeightFile(FullAIWeightCounts(), SampleAIWeightSets())});
    if (!CdDarBuild(table_entries, BATTLE_TABLES_ID, tables.bytes, error)) {
        error = "battle tables: " + error;
        return false;
    }
    extra.emplace_back(BATTLE_TABLES_ID, std::move(tables));
    // The battle's resident archives, which start-up (215) and play (213,
    // 214) queue. 215, kept from start-up on, holds the battle's whole data
    // with the first battle, stage 2000, on the demo map (the stage table's
    // row names no package, sdata_id 0, so its data file, idata_id, must lie
    // in a resident archive), the hunter-quest table (a new game writes the
    // quests' state flags from it) and the menus' texts, the world map's
    // among them.
    for (int id : {213, 214, RESIDENT_FILE}) {
        CdPackEntry resident{"SLGRESIDENT" + std::to_string(id) + ".DAR", {}};
        std::vector<CdDarEntry> entries;
        if (id == RESIDENT_FILE) {
            entries = BattleDataEntries(DemoBattleStage(DEMO_MAP_ID, DEMO_BATTLE_CELL), DEMO_STAGE_ENTRY);
            // The demo's cast wears battle models: the hero model 1, the
            // second member model 2 (the battle loads the models of the whole
            // party) and the enemy its own. The other characters wear none,
            // so no party list takes them in: a new game's party flags name
            // characters the demo has no names or faces for. The enemy's
            // model lies here with its entries, as the battle loads no model
            // for an enemy.
            std::vector<SCharaDataPre> charas = SampleCharaRecords();
            for (SCharaDataPre& c : charas) c.model[0] = 0;
            charas[DEMO_HERO].model[0] = HERO_MODEL;
            charas[DEMO_SECOND_MEMBER].model[0] = 2;
            charas[DEMO_ENEMY].model[0] = DEMO_ENEMY_MODEL;
            // The second member's technique grows by more than a point a
            // level, so a new game opens his first rune slot (at 1) and no
            // other (at 30 and 60): his rune page shows an empty slot.
            charas[DEMO_SECOND_MEMBER].grow_type[SLG_PARAM_TEC] = DEMO_SECOND_MEMBER_TEC_GROWTH;
            charas[DEMO_ENEMY].name_msg_id = DEMO_ENEMY_NAME_MSG;
            for (CdDarEntry& e : SampleModelEntries(DEMO_ENEMY_MODEL)) entries.push_back(std::move(e));
            // The hero carries a rune; the battle's effect tables and hit marks.
            DemoGiveHeroRune(charas, entries, DEMO_HERO);
            if (!DemoFaceEntries(charas, entries, error)) return false;
            for (CdDarEntry& e : DemoBattleEffectEntries()) entries.push_back(std::move(e));
            for (CdDarEntry& e : DemoBattleUnitEffects()) entries.push_back(std::move(e));
            for (CdDarEntry& e : entries) {
                if (e.no == SLG_CHARA_DATA_ID) e.bytes = CharaTable(charas);
                if (e.no == SLG_MODELDATA_ID) e.bytes = DemoModelTable();
            }
            if (!ResidentEntries(entries, error) || !DemoBattleScreenTexts(entries, error)) {
                error = "resident data: " + error;
                return false;
            }
            entries.push_back(SampleHunterQuestEntry());
            if (!WorldMapMessageEntries(entries, error)) {
                error = "world-map texts: " + error;
                return false;
            }
        }
        if (!CdDarBuild(entries, static_cast<uint32_t>(id), resident.bytes, error)) {
            error = "battle resident data " + std::to_string(id) + ": " + error;
            return false;
        }
        extra.emplace_back(id, std::move(resident));
    }
    for (int m = 1; m <= 2; m++) {
        CdPackEntry model{"MODEL" + std::to_string(m) + ".DAR", {}};
        if (m == HERO_MODEL ? !HeroModelArchive(model.bytes, error)
                            : !SampleModelArchive(m, m == 2 ? BIG_MODEL_FILE : 0, model.bytes, error)) {
            error = "battle model " + std::to_string(m) + ": " + error;
            return false;
        }
        extra.emplace_back(SLG_MODEL_FILE_BASE + m, std::move(model));
    }
    CdPackEntry rune{"RUNE.DAR", {}};
    if (!DemoRuneArchive(rune.bytes, error)) {
        error = "the hero's rune: " + error;
        return false;
    }
    extra.emplace_back(DemoRuneDataID(), std::move(rune));
    if (!CdPackWriteTestDisc(dir, error, extra)) return false;
    // The opening movie: the block pattern with its picture numbers, and a
    // tone on its one PCM channel.
    const std::string movie_dir = dir + "/MOVIE";
    mkdir(movie_dir.c_str(), 0755);
    MovieDesc desc;
    desc.w = 320;
    desc.h = 224;
    desc.pictures = DEMO_MOVIE_FRAMES;
    const PssAudioDesc audio[2] = {{1, 440}, {0, 0}};
    const Bytes movie = PssBuild(desc, audio);
    if (movie.empty()) {
        error = "opening movie: the MPEG encoder is missing";
        return false;
    }
    return ToolWriteFile(movie_dir + "/OP001E.PSS", movie, error);
}

}  // namespace mk
