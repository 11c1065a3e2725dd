// Battle tables as archive entries, built on the host for mkslgdata and the
// tests: the character table (entry 52666, a 16-byte header and 143 records
// of 640 bytes), the monster table (entry 52898, a 16-byte header and
// 284-byte records), the battle model table (entry 52237, a 32-byte header
// and one row of 16-bit columns per model id) and the area data (entry
// 52294). Layouts in docs/battle-field.md and docs/grid-areas.md.
#pragma once
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "src/game/slg/slg_chara.h"
#include "src/game/slg/slg_grid_area.h"
#include "src/game/slg/slg_monster.h"
#include "platform/cdvd/cd_darfile.h"
#include "src/game/slg/sys/slg_model.h"
#include "tools/lib/anime_builder.h"
#include "tools/lib/model_builder.h"

namespace mk {

// A blank character record: no saved record (work index -1), no model.
SCharaDataPre BlankChara(int id);

// A playable character with saved record `work_index`: one model, sword
// (weapon type 1), every growth type 1, slots 0 and 1 taking class 0x8.
SCharaDataPre SampleChara(int id, int work_index);

// The entry's bytes: header then the records at `data_size` stride.
std::vector<uint8_t> CharaTable(const std::vector<SCharaDataPre>& records, int16_t version = 0,
                                int16_t data_size = sizeof(SCharaDataPre));

// A full table: characters 0..88 keep saved records 0..88, 89..142 have none.
std::vector<SCharaDataPre> SampleCharaRecords();

// One shape of the area data: (v, h) offsets for a north-facing user, in
// the order that decides where a line of fire stops, and its max distance.
struct AreaShape {
    std::vector<SLGGRID_POS> cells;
    int32_t max_dist = 0;
};

// The area data entry (52294): version, N, N offsets counted from 8 + 4N,
// then each shape {n, n offsets, padding to 4, max distance}.
std::vector<uint8_t> AreaData(const std::vector<AreaShape>& shapes, int32_t version = 0);

// The cells at grid distance 1..r around the user, nearest first.
AreaShape Diamond(int r);

// The sample area data: 140 types, type t the diamond of radius 1 + t mod 3,
// except type 3, a line of five cells ahead of the user.
std::vector<AreaShape> SampleAreaShapes();

// A monster kind: model 200 + kind, spear (weapon type 2), move 4, climb 2,
// growth type 1 for every parameter, element fire, skill 3 at base level 2
// (growth row 1) in slot 0, two special attacks (magic 300 twice per battle,
// magic 301 without limit), one drop and one steal item.
SMonsterDataPre SampleMonster(int kind);

// The entry's bytes: header then the records at `data_size` stride.
std::vector<uint8_t> MonsterTable(const std::vector<SMonsterDataPre>& records, int16_t version = 1,
                                  int16_t data_size = sizeof(SMonsterDataPre));

// A table of `nums` sample kinds.
std::vector<SMonsterDataPre> SampleMonsterRecords(int nums = 192);

// One model row: the archive entry of each data kind (0 none) and the type.
struct ModelRow {
    std::vector<uint16_t> entries;   // kind c at index c
    uint16_t type = 0;
};

// The model table with `data_num` data columns and one additional column
// (the type); rows 0..model_num, missing rows all zero.
std::vector<uint8_t> ModelTable(const std::vector<std::pair<int, ModelRow>>& rows, int model_num,
                                int data_num, int16_t version = 0);

// Entry numbers of the sample models' data: model m's kind c is entry
// SampleModelEntry(m, c).
constexpr uint16_t SAMPLE_MODEL_ENTRY_BASE = 60000;
constexpr int SAMPLE_MODEL_DATA_NUM = 112;
uint16_t SampleModelEntry(int model_id, int kind);

// The sample table: models 1 and 2 are characters (type 0) with a model and
// the neutral and walking motions (kinds 16 and 17); the rest of the 315 ids
// have no data.
std::vector<uint8_t> SampleModelTable();
// The sample table's rows, and a table of the sample's size from rows.
std::vector<std::pair<int, ModelRow>> SampleModelRows();
std::vector<uint8_t> SampleModelTable(const std::vector<std::pair<int, ModelRow>>& rows);

// A one-bone looped motion: the model turns `amplitude` radians to and fro
// over 30 frames.
std::vector<u8> SampleMotion(float amplitude);

// Sample battle model `model_id`: a lit box of 60 x 120 x 40 units standing
// on its cell, textured with SampleModelTexNo(model_id) (blue for model 1,
// red for the others).
constexpr u32 SAMPLE_MODEL_TEX_BASE = 0x1100;
inline u32 SampleModelTexNo(int model_id) { return SAMPLE_MODEL_TEX_BASE + static_cast<u32>(model_id); }
ModelDesc SampleBattleModel(int model_id);

// The entries of sample model `model_id`: the model, motions 16 and 17 and
// the model's texture (kind 100's entry number, a kind the table does not
// list).
std::vector<CdDarEntry> SampleModelEntries(int model_id);

// The archive of sample model `model_id` (data id 453 + id): the quad model
// and motions 16 and 17 and its texture; with `pad_to` above its size a filler entry makes
// the file that large (a model too large for a unit model cache slot).
bool SampleModelArchive(int model_id, size_t pad_to, std::vector<unsigned char>& out, std::string& error);

}  // namespace mk
