/*
 * Writes the balloon index and then the record lists it points to. The offsets are worked out from
 * the list sizes before any record is written, so both loops must go through the models in the
 * same order.
 */
#include "tools/lib/balloon_builder.h"

namespace mk {

namespace {
void Put16(std::vector<uint8_t>& out, int v) {
    out.push_back(static_cast<uint8_t>(v & 0xFF));
    out.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
}
void Put32(std::vector<uint8_t>& out, int32_t v) {
    Put16(out, v & 0xFFFF);
    Put16(out, (v >> 16) & 0xFFFF);
}
}  // namespace

std::vector<uint8_t> BalloonFile(const std::vector<BalloonModel>& models) {
    std::vector<uint8_t> out;
    // The first list starts after the index and its end pair: 24 for two models. A list of 21
    // records takes 10 * 22 = 220 bytes with its end record, putting the next one at 244.
    int32_t offset = static_cast<int32_t>(8 * (models.size() + 1));
    for (const BalloonModel& m : models) {
        Put32(out, m.first);
        Put32(out, offset);
        offset += static_cast<int32_t>(10 * (m.second.size() + 1));
    }
    Put32(out, 0);
    Put32(out, 0);
    for (const BalloonModel& m : models) {
        for (const BalloonRecord& r : m.second) {
            for (int v : {r.tex_id, r.msg_id, r.type, r.love_model_id, r.love_point}) Put16(out, v);
        }
        for (int v : {-1, 0, 0, 0, 0}) Put16(out, v);
    }
    return out;
}

std::vector<BalloonModel> SampleBalloons() {
    std::vector<BalloonModel> models;
    for (int32_t model : {1, 2}) {
        std::vector<BalloonRecord> records;
        for (int16_t type = 0; type < 20; type++)
            records.push_back({static_cast<int16_t>(type % 2 ? 16877 : 18034), static_cast<int16_t>(model * 100 + type),
                               type, 0, 0});
        // Message 150 lies clear of the default lines, which use 100 to 119 for this model.
        if (model == 1) records.push_back({17687, 150, 4, 2, 3});
        models.push_back({model, records});
    }
    return models;
}

}  // namespace mk
