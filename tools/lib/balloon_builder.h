// The battle's balloon data file (archive entry 14974): an index of
// {model id, offset} pairs ended by model 0, then per model a list of 10-byte
// records ended by tex_id -1.
#pragma once
#include <cstdint>
#include <utility>
#include <vector>

namespace mk {

struct BalloonRecord {
    int16_t tex_id, msg_id, type, love_model_id, love_point;
};
using BalloonModel = std::pair<int32_t, std::vector<BalloonRecord>>;

std::vector<uint8_t> BalloonFile(const std::vector<BalloonModel>& models);
// A default line of every balloon data type for models 1 and 2, and a
// partner line of model 1 toward model 2 from bond level 3.
std::vector<BalloonModel> SampleBalloons();

}  // namespace mk
