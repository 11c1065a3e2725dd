/*
 * Makes attack timing records and packs them into a file image: a header with the counts, then the
 * records at a fixed stride.
 */
#include "tools/lib/slgattack_builder.h"

#include <cstring>



namespace mk {

SLG_ATTACK_INFO_PRIM SampleAttackInfo(int chara_id, int model_type, unsigned double_hits) {
    SLG_ATTACK_INFO_PRIM r{};
    r.chara_id = chara_id;
    r.model_type = model_type;
    // Only the low three bits are kept: 9 becomes 1.
    r.flag = double_hits & 7u;
    r.guard_frame_pre = 6;
    r.guard_frame_post = 4;
    r.m0_frame = 0;
    r.se_type = 1;
    for (int s = 0; s < SLG_ATTACK_INFO_PARAM_NUM; s++) {
        SLG_ATTACK_INFO_PARAM& p = r.PARAM[s];
        p.motion_frame = 20;
        p.sword_start = 4;
        p.sword_frame = 6;
        // Each later hit lands 4 frames further on: 8, 12, 16.
        p.damage_frame = static_cast<short>(8 + 4 * s);
        p.voice_frame = 4;
        p.se_frame = 6;
        p.away_frame = 12;
        // The hit mark lands on the struck unit: one cell (100 units) ahead
        // of the attacker along its facing (+z) and at its chest (up is -y).
        p.bashi_y = -100;
        p.bashi_z = 100;
    }
    return r;
}

// Characters must come first in `records`, at least `chara_num` of them; the rest count as
// monsters, so 3 records with 2 characters give 1.
std::vector<uint8_t> AttackInfoFile(const std::vector<SLG_ATTACK_INFO_PRIM>& records, int chara_num,
                                    int16_t version, int16_t data_size) {
    SLG_ATTACK_INFO_HEADER h{};
    h.version = version;
    h.data_size = data_size;
    h.chara_data_num = static_cast<short>(chara_num);
    h.monster_data_num = static_cast<short>(records.size() - static_cast<size_t>(chara_num));
    // A stride below the struct's size cuts each record, a larger one leaves zeros after it, and
    // zero or less yields the header alone.
    const size_t stride = data_size > 0 ? static_cast<size_t>(data_size) : 0;
    std::vector<uint8_t> out(sizeof h + stride * records.size());
    std::memcpy(out.data(), &h, sizeof h);
    for (size_t i = 0; i < records.size(); i++)
        std::memcpy(out.data() + sizeof h + i * stride, &records[i],
                    stride < sizeof(SLG_ATTACK_INFO_PRIM) ? stride : sizeof(SLG_ATTACK_INFO_PRIM));
    return out;
}

std::vector<uint8_t> SampleAttackInfoFile() {
    return AttackInfoFile({SampleAttackInfo(0, 0, 0), SampleAttackInfo(1, 0, 1), SampleAttackInfo(0x10000000, 0, 0)},
                          2);
}

}  // namespace mk
