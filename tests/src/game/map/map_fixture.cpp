#include "map_fixture.h"

#include <cstdarg>
#include <cstdio>

#include "src/game/g_font.h"

namespace maptest {
Record rec;

bool HasMessage(const std::string& text) {
    for (const std::string& m : rec.messages)
        if (m == text) return true;
    return false;
}
}  // namespace maptest

using maptest::rec;

extern "C" {
int __real__Z22gMapGetFileIDFromMapIDi(int id);
void __real__Z15gSlgModelDeleteP12SubCharacter(SubCharacter* scp);
void __real__Z20gTexScrollBindBinaryP12SubCharacterPv(SubCharacter* scp, void* data);
void __real__Z17gMapHitBindBinaryPv(void* data);

int __wrap__ZN6zulibc6printfEPKcz(const char* fmt, ...) {
    // vsnprintf cuts longer text to 511 characters, so HasMessage can only match up to that.
    char buf[512];
    va_list ap;
    va_start(ap, fmt);
    std::vsnprintf(buf, sizeof buf, fmt, ap);
    va_end(ap);
    rec.messages.emplace_back(buf);
    return 0;
}

// A listed id wins even when its value is 0, so a test can give a map no archive; unlisted ids
// reach the real function.
int __wrap__Z22gMapGetFileIDFromMapIDi(int id) {
    auto it = rec.map_files.find(id);
    return it != rec.map_files.end() ? it->second : __real__Z22gMapGetFileIDFromMapIDi(id);
}

// The id is recorded before the outcome is known, so a failed creation still shows up in
// slg_model_ids.
SubCharacter* __wrap__Z15gSlgModelCreateiiPFvP12SubCharacterE(int model_id, int, SCFunc) {
    rec.slg_model_ids.push_back(model_id);
    return rec.slg_model ? SCCreateCharacter(SC_PRI_CHARA, rec.slg_model, nullptr) : nullptr;
}

void __wrap__Z15gSlgModelDeleteP12SubCharacter(SubCharacter* scp) {
    rec.slg_deleted++;
    __real__Z15gSlgModelDeleteP12SubCharacter(scp);
}

void __wrap__Z21gMapEffectSetUpNoEfctv() { rec.effect_no_efct++; }

void __wrap__Z35gMapEffectDispChangeByMapEventGroupii(int group, int flag) {
    rec.effect_groups.emplace_back(group, flag);
}

void __wrap__Z17gMapEffectReleasev() { rec.effect_releases++; }

void __wrap__Z15gSetShadowLightiP6zuFVec(int type, zuFVec* v) { rec.shadow_lights.emplace_back(type, *v); }

void __wrap__Z10GFontPrintP9GFontWorkPKcz(GFontWork* gfw, const char* fmt, ...) {
    char buf[256];
    va_list ap;
    va_start(ap, fmt);
    std::vsnprintf(buf, sizeof buf, fmt, ap);
    va_end(ap);
    char line[320];
    // The position is written raw, as in 27808,29888:text, so a test has to compare scaled
    // coordinates.
    std::snprintf(line, sizeof line, "%d,%d:%s", gfw->pos.x, gfw->pos.y, buf);
    rec.prints.emplace_back(line);
}

void __wrap__Z20gTexScrollBindBinaryP12SubCharacterPv(SubCharacter* scp, void* data) {
    rec.scrolls.emplace_back(scp, data);
    __real__Z20gTexScrollBindBinaryP12SubCharacterPv(scp, data);
}

// The draw area's corner, without a graphics layer.
int __wrap__Z14gGraphicDrawX0v() { return 1728; }
int __wrap__Z14gGraphicDrawY0v() { return 1824; }

void __wrap__Z19gMapWaterBindBinaryPv(void* data) { rec.waters.push_back(data); }

void __wrap__Z17gMapHitBindBinaryPv(void* data) {
    rec.hits.push_back(data);
    if (rec.real_hits) __real__Z17gMapHitBindBinaryPv(data);
}

void __wrap__Z32gMapWaterBindBinaryWithTexScrollPvS_(void* water, void* scroll) {
    rec.scrolled_waters.emplace_back(water, scroll);
}
}
