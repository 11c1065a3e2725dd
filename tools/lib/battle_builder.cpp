// A battle's whole data (tools/lib/battle_builder.h).
#include "tools/lib/battle_builder.h"

#include "src/game/slg/slg_ai_data.h"
#include "src/game/slg/slg_stage_data.h"
#include "tools/lib/ai_weight_builder.h"
#include "tools/lib/balloon_builder.h"
#include "tools/lib/slgattack_builder.h"
#include "tools/lib/slgdata_builder.h"
#include "tools/lib/slgsound_builder.h"
#include "tools/lib/slgtable_builder.h"
#include "tools/lib/slgunite_builder.h"

namespace mk {

// Only the stage's own data file comes from the arguments; the other entries hold fixed sample
// data. stage_entry is not compared with the other ids, so the caller must pick one that none of
// them uses.
std::vector<CdDarEntry> BattleDataEntries(const StageFile& stage, uint32_t stage_entry) {
    std::vector<CdDarEntry> entries = {{SLG_CHARA_DATA_ID, 0, CharaTable(SampleCharaRecords())},
                                       {SLG_MONSTER_DATA_ID, 0, MonsterTable(SampleMonsterRecords())},
                                       {SLG_MODELDATA_ID, 0, SampleModelTable()}};
    for (CdDarEntry& e : SampleTableEntries()) entries.push_back(std::move(e));
    entries.push_back({SLGGRID_AREA_DATA_ID, 0, AreaData(SampleAreaShapes())});
    // The sample sets are built from these same full counts, so their pairs line up with the
    // records.
    entries.push_back({SLG_AI_WEIGHT_DATA_ID, 0, AIWeightFile(FullAIWeightCounts(), SampleAIWeightSets())});
    entries.push_back({SLG_ATTACK_INFO_DATA_ID, 0, SampleAttackInfoFile()});
    entries.push_back({stage_entry, 0, BuildStageFile(stage)});
    entries.push_back({SLG_STAGE_ALLDATA_ID, 0, BuildStageAllData(SampleStageRows())});
    entries.push_back({SLG_STAGE_MSG_ID, 0, BuildStageMessages(SampleStageTexts())});
    entries.push_back({SLG_SOUND_DATA_DAR_ID, 0, SoundDataFile(SampleSoundRecords())});
    entries.push_back({SLG_UNITE_DATA_DAR_ID, 0, UniteDataFile(SampleUniteRecords())});
    entries.push_back({14974, 0, BalloonFile(SampleBalloons())});
    return entries;
}

// Group numbers follow the order of the pushes, so the party has to go in first to be group 0. The
// cell at player.h + 1 must lie on the map's grid: from DEMO_BATTLE_CELL the enemy stands at v 2,
// h 3.
StageFile DemoBattleStage(int map_id, SLGGRID_POS player) {
    StageFile s;
    s.map_id = map_id;
    s.potch = 100;
    s.bgm_id = 1;
    StageGroup party;
    party.units.push_back(StageUnit(DEMO_HERO, player.v, player.h, 1));
    s.groups.push_back(party);
    StageGroup enemies;
    enemies.units.push_back(StageUnit(DEMO_ENEMY, player.v, player.h + 1, 3));
    // Changes the unit already stored in the enemy group; the hero keeps the type StageUnit gave
    // it.
    enemies.units.back().unit_type = 1;
    s.groups.push_back(enemies);
    return s;
}

}  // namespace mk
