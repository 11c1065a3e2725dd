// The attack data file (archive entry 53979) built on the host for mkslgdata
// and the tests: a 16-byte header {version, data_size, chara_data_num,
// monster_data_num} and the records at `data_size` stride. Layout in
// docs/battle-attack.md.
#pragma once
#include <cstdint>
#include <vector>

#include "src/game/slg/slg_attack.h"

namespace mk {

// A record of a model (character or monster id and model variant): every
// motion slot strikes at frame 8 + 4 x slot, its number and reaction there,
// the voice at 4, the sound at 6, back at 20 frames, the trail from frame 4
// for 6 frames, the hit mark on the unit a cell ahead; `double_hits` are the
// flag bits 0-2.
SLG_ATTACK_INFO_PRIM SampleAttackInfo(int chara_id, int model_type, unsigned double_hits);

// The entry's bytes: `chara_num` records of characters then the monsters'.
std::vector<uint8_t> AttackInfoFile(const std::vector<SLG_ATTACK_INFO_PRIM>& records, int chara_num,
                                    int16_t version = SLG_ATTACK_INFO_VERSION,
                                    int16_t data_size = sizeof(SLG_ATTACK_INFO_PRIM));

// The sample file: characters 0 and 1 (1 with a double hit in its first
// attack) and monster kind 0.
std::vector<uint8_t> SampleAttackInfoFile();

}  // namespace mk
