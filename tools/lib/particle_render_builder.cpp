/*
 * Builds the render part of a particle effect, either from filled-in descriptions or from a line
 * of text values. BatchRenderFromText checks the values and stores them in a BatchRenderText;
 * BuildBatchRender turns that into heads and key arrays, which a Build...RenderRecord function
 * lays out through BuildStoredRecord, and BuildRenderRecord puts the type in front. The checks and
 * the builder share the positions and defaults of the values, so a change to one has to be made in
 * the other. A RecordBreak argument asks for a deliberately malformed record.
 */
#include <cstring>
#include <limits>

#include "src/game/efct/efct_basic_render.h"

#include "src/game/efct/efct_p_r_dist.h"
#include "src/game/efct/efct_p_r_overlap_anim.h"
#include "src/game/efct/efct_p_r_sonic_b.h"
#include "src/game/efct/efct_p_r_spherical_sonic.h"
#include "src/game/efct/efct_p_render.h"
#include "src/game/g_bezier.h"
#include "tools/lib/particle_builder.h"

namespace mk {

namespace {

// Where a name the table holds ends up: the entry (8 bytes) and its name
// right after it, offsets counted from the entry.
void AppendTexData(Bytes& out, const std::string& name) {
    EfctPOverlap2DTexData t{};
    t.texDataName.addr = sizeof(EfctPOverlap2DTexData);
    Append(out, t);
    AppendRaw(out, name.c_str(), name.size() + 1);
    AlignTo(out, 4);
}

// The bytes AppendTexData adds for each name, after the table's words.
size_t OverlapTableBytes(const std::vector<std::string>& names) {
    // One word per name and a zero word at the end. A four-letter name then adds its entry and 5
    // bytes with the terminator, rounded up to 8. The rounding must match the AlignTo in
    // AppendTexData.
    size_t n = 4 * (names.size() + 1);
    for (const std::string& name : names)
        n += sizeof(EfctPOverlap2DTexData) + ((name.size() + 1 + 3) & ~size_t{3});
    return n;
}

// A text value in the range of field type T (NaN as 0): a float outside it
// has no defined conversion.
template <class T>
T Fit(float f) {
    // For s32 the float form of the maximum rounds up to 2147483648, and adding 1 leaves it there,
    // so the last test still keeps the cast in range. For u8 the limit is 256, so 255.7 becomes
    // 255 and 256 is clamped to 255.
    const float lo = static_cast<float>(std::numeric_limits<T>::min());
    const float hi = static_cast<float>(std::numeric_limits<T>::max());
    if (!(f >= lo)) return f < lo ? std::numeric_limits<T>::min() : T{};
    return f < hi + 1.0f ? static_cast<T>(f) : std::numeric_limits<T>::max();
}

// The slots must stand in the order of the layout's own slots, as they are matched by position.
// The second sonic boom layout has the same seven and one more.
std::vector<StoredSlot> SonicSlots(const SonicBoomKeys& k) {
    return {Keys(k.upperW), Keys(k.lowerW), Keys(k.upperH), Keys(k.lowerH),
            Keys(k.colors), Keys(k.anims),  NameOrNone(k.texName)};
}

// White, opaque at birth and gone at the end of a life of `life` seconds.
std::vector<EfctRGBAKey> FadingWhite(float life) {
    return {{ANIM_KEY_INTERLINEAR, 0.0f, 255, 255, 255, 0x80}, {ANIM_KEY_INTERFLAT, life, 255, 255, 255, 0}};
}

// Two linear keys, at birth and at the end of the life: from 2, grow 3 and life 1.5 give 2 at time
// 0 and 6 at time 1.5.
template <class Key>
std::vector<Key> Growing(float from, float grow, float life) {
    return {{G_TAN_LINEAR, G_TAN_LINEAR, 0.0f, from}, {G_TAN_LINEAR, G_TAN_LINEAR, life, from * grow}};
}

template <class Key>
std::vector<Key> Held(float value) {
    return {{G_TAN_LINEAR, G_TAN_LINEAR, 0.0f, value}};
}

// The scale is stored as an integer in 1024ths, so 1.5 becomes 1536; Fit clamps sizes too large
// for it.
std::vector<EfctIntKey> Size(float size) { return {{ANIM_KEY_INTERFLAT, 0.0f, Fit<s32>(size * 1024.0f)}}; }

}  // namespace

// The renderer is built before it is put here, so the offsets inside it count from its own start
// and not from the type word.
Bytes BuildRenderRecord(int32_t type, const Bytes& renderer) {
    Bytes render;
    Append(render, type);
    Append(render, static_cast<uint32_t>(sizeof(EfctParticleRenderInitData)));
    AppendRaw(render, renderer.data(), renderer.size());
    return render;
}

Bytes BuildDistRenderRecord(const DistRenderDesc& d, RecordBreak how) {
    return BuildStoredRecord(EfctPDistRenderInitDataUnserializeRecord, Raw(d.head),
                             {Keys(d.colors), Keys(d.scales), Keys(d.refractions)}, how);
}

// The texture table is added after the stored record, so breaks that depend on where the whole
// record ends are made here and not passed on; only CountZero goes through to BuildStoredRecord.
Bytes BuildOverlapRenderRecord(const OverlapRenderDesc& d, RecordBreak how) {
    const EfctUnserializeRecord& layout = EfctPOverlap2DAnimRenderInitDataUnserializeRecord;
    const std::vector<StoredSlot> slots = {Keys(d.colors), Keys(d.anims), Keys(d.scales)};
    Bytes out = BuildStoredRecord(layout, Raw(d.head), slots, how == RecordBreak::CountZero ? how : RecordBreak::None);
    if (how == RecordBreak::ArrayPastEnd) {
        // Past the table too: the first array ends past the whole record.
        const int first = !slots[0].keys.empty() ? 0 : !slots[1].keys.empty() ? 1 : 2;
        const size_t end = out.size() + (d.animNames.empty() ? 0 : OverlapTableBytes(d.animNames));
        // Makes the array end 4 bytes past the end: with an end of 200 and 32 bytes of keys the
        // offset is 172, and the array would run to 204.
        SetU32(out, layout.slots[first].field, static_cast<uint32_t>(end - slots[first].keys.size() + 4));
    }
    if (d.animNames.empty()) return out;
    const size_t table = out.size();
    SetU32(out, offsetof(EfctPOverlap2DAnimRenderInitData, texDataTable), static_cast<uint32_t>(table));
    // The extra word stays zero and ends the table. Its size is fixed before the entries are
    // appended, so the offsets written below stay right.
    out.resize(table + 4 * (d.animNames.size() + 1), 0);
    for (size_t i = 0; i < d.animNames.size(); i++) {
        SetU32(out, table + 4 * i, static_cast<uint32_t>(out.size()));
        AppendTexData(out, d.animNames[i]);
    }
    if (how == RecordBreak::NameUnterminated) {
        // The last entry's name runs to the end without its terminator.
        const std::string& last = d.animNames.back();
        // Takes off the padded name and gives back just its letters: a four-letter name loses 8
        // bytes and regains 4.
        out.resize(out.size() - ((last.size() + 1 + 3) & ~size_t{3}) + last.size());
    }
    return out;
}

Bytes BuildSonicBoomRenderRecord(const SonicBoomRenderDesc& d, RecordBreak how) {
    return BuildStoredRecord(EfctSonicBoomInitDataUnserializeRecord, Raw(d.head),
                             SonicSlots(d.keys), how);
}

Bytes BuildSonicBoom2RenderRecord(const SonicBoom2RenderDesc& d, RecordBreak how) {
    std::vector<StoredSlot> slots = SonicSlots(d.keys);
    slots.push_back(Keys(d.divide));
    Bytes out = BuildStoredRecord(EfctSonicBoomInitData2UnserializeRecord, Raw(d.head), slots, how);
    if (!d.texParam.empty()) {
        // The parameter block goes behind everything BuildStoredRecord laid out, so its offset is
        // the size reached so far; without a block the field is left as it was.
        SetU32(out, offsetof(EfctSonicBoomInitData2, texParamData), static_cast<uint32_t>(out.size()));
        AppendRaw(out, d.texParam.data(), d.texParam.size());
        AlignTo(out, 4);
    }
    return out;
}

Bytes BuildSphericalSonicRenderRecord(const SphericalSonicRenderDesc& d, RecordBreak how) {
    return BuildStoredRecord(EfctSphericalSonicInitDataUnserializeRecord, Raw(d.head),
                             {Keys(d.radius), Keys(d.upper), Keys(d.lower), Keys(d.colors), Keys(d.anims),
                              NameOrNone(d.texName), Keys(d.divide), Keys(d.scales)},
                             how);
}

// Returns false and leaves t unchanged when the key, the number of values or a range does not fit.
// Each branch tests the count first, so the direct reads of v stay within the vector.
bool BatchRenderFromText(const std::string& key, const std::vector<float>& v, const std::vector<std::string>& names,
                         BatchRenderText* t) {
    auto at = [&](size_t i, float dflt) { return i < v.size() ? v[i] : dflt; };
    auto need = [&](size_t lo, size_t hi) { return v.size() >= lo && v.size() <= hi; };
    // A segment count need not be whole: 16.7 passes and is cut to 16 later by Fit. NaN fails both
    // comparisons.
    auto segs = [&](size_t i, float dflt, float max) {
        const float s = at(i, dflt);
        return s >= 1.0f && s <= max;
    };
    if (key == "lens" && need(2, 5) && names.empty()) {
        t->type = EFCT_P_DIST;
    } else if (key == "layers" && need(2, 2) && !names.empty() && names.size() <= 255) {
        t->type = EFCT_P_OVERLAP_ANIM;
    } else if (key == "sonic" && need(6, 11) && names.size() <= 1 && (v[0] == 3 || v[0] == 9) &&
               segs(6, 16, 65535) && segs(7, 1, 65535) && at(9, 0) >= 0 && at(9, 0) <= 4) {
        // The first value, 3 or 9, is itself the render type.
        t->type = static_cast<int>(v[0]);
    } else if (key == "dome" && need(4, 9) && names.size() <= 1 && segs(4, 16, 255) && segs(5, 4, 255)) {
        // The dome's segment counts stop at 255 because its head stores them in bytes, while the
        // sonic head has 16 bits for each.
        t->type = EFCT_P_SPHERICAL_SONIC;
    } else if (key == "arc" && need(1, 2) && names.empty() &&
               (t->type == EFCT_P_NEW_SONIC_B || t->type == EFCT_P_SPHERICAL_SONIC)) {
        // An arc only adds to a renderer already read, so it must come after its sonic or dome
        // line; values and names are kept.
        t->arc = true;
        t->arcDegrees = v[0];
        t->arcRandom = at(1, 0);
        return true;
    } else {
        return false;
    }
    t->values = v;
    t->names = names;
    // A new renderer line drops the arc of the one before it.
    t->arc = false;
    return true;
}

// Expects values that BatchRenderFromText accepted: the required ones are read by index without a
// check, and only the optional ones have defaults. An unknown type gives empty bytes.
Bytes BuildBatchRender(const BatchRenderText& t, float life) {
    const std::vector<float>& v = t.values;
    auto at = [&](size_t i, float dflt) { return i < v.size() ? v[i] : dflt; };
    const std::string name = t.names.empty() ? std::string() : t.names[0];
    switch (t.type) {
    case EFCT_P_DIST: {
        // lens SIZE REFRACTION [CHANGE [FLAGS [NORMTYPE]]]
        DistRenderDesc d;
        d.head.animInitFlg = Fit<u16>(at(3, 0));
        d.head.normType = Fit<u8>(at(4, 0));
        d.colors = FadingWhite(life);
        d.scales = Size(v[0]);
        d.refractions = {{ANIM_KEY_INTERFLAT, 0.0f, v[1], at(2, 0)}};
        return BuildRenderRecord(EFCT_P_DIST, BuildDistRenderRecord(d));
    }
    case EFCT_P_OVERLAP_ANIM: {
        // layers SIZE FLAGS NAME...: the animations shown one after another
        // over the life, each to its last frame; a key's time ends its share,
        // which a random start (option 0x1) also reads.
        OverlapRenderDesc d;
        d.head.animInitFlg = Fit<u16>(v[1]);
        d.head.blendMode = EFCT_BLEND_ADD;
        d.colors = FadingWhite(life);
        d.scales = Size(v[0]);
        const size_t n = t.names.size();
        // With a life of 3 and three names the keys fall at 1, 2 and 3, and each key's number is
        // the index of its name in the table.
        for (size_t i = 0; i < n; i++)
            d.anims.push_back({ANIM_KEY_INTERFLAT, life * static_cast<float>(i + 1) / static_cast<float>(n),
                               static_cast<u16>(i), 0, 0.0f, 0.0f});
        d.animNames = t.names;
        return BuildRenderRecord(EFCT_P_OVERLAP_ANIM, BuildOverlapRenderRecord(d));
    }
    case EFCT_P_SONIC_B:
    case EFCT_P_NEW_SONIC_B: {
        // sonic TYPE W1 W2 H1 H2 GROW [WSEG [HSEG [FLAGS [TEXMAP [NORMTYPE]]]]] [NAME]
        SonicBoomKeys k;
        k.upperW = Growing<EfctSonicBoomWKeyData>(v[1], v[5], life);
        k.lowerW = Growing<EfctSonicBoomWKeyData>(v[2], v[5], life);
        k.upperH = Held<EfctSonicBoomHKeyData>(v[3]);
        k.lowerH = Held<EfctSonicBoomHKeyData>(v[4]);
        k.colors = FadingWhite(life);
        // Animation keys are added only when there is a texture name to go with them.
        if (!name.empty()) k.anims = {{ANIM_KEY_INTERFLAT, 0.0f, 0, -1, 0.0f, -1.0f}};
        k.texName = name;
        const int texMap = Fit<u8>(at(9, 0));
        // The distortion maps work without a named texture, so they must not get the no-texture
        // flag below. They exist only for the newer type here.
        const bool dist = t.type == EFCT_P_NEW_SONIC_B && texMap >= EFCT_TEX_DIST_SCALING;
        u16 flg = Fit<u16>(at(8, 0));
        if (name.empty() && !dist) flg |= EFCT_P_R_SONIC_NO_TEX;
        // Generic because the two sonic types have different head structs with the same field
        // names.
        auto head = [&](auto& h) {
            h.flg = flg;
            h.normType = Fit<u8>(at(10, 0));
            h.texMapType = static_cast<u8>(texMap);
            h.w_seg = Fit<u16>(at(6, 16));
            h.h_seg = Fit<u16>(at(7, 1));
            h.alpha = 0x80;
            h.blendMode = EFCT_BLEND_ADD;
            h.u_lap_nums = h.v_lap_nums = 1;
            h.waveRate1 = 0.2f;
            h.waveRate2 = 0.1f;
            h.waveAngleSpeed1 = 90.0f;
            h.waveAngleSpeed2 = -45.0f;
            h.waveCycle1 = 3;
            h.waveCycle2 = 5;
        };
        if (t.type == EFCT_P_SONIC_B) {
            SonicBoomRenderDesc d;
            head(d.head);
            d.keys = k;
            return BuildRenderRecord(EFCT_P_SONIC_B, BuildSonicBoomRenderRecord(d));
        }
        SonicBoom2RenderDesc d;
        head(d.head);
        d.keys = k;
        if (t.arc) {
            // Has to follow head(), which overwrites the flags.
            d.head.flg |= EFCT_P_R_SONIC_ARC;
            d.divide = Held<EfctSphereSheetaKeyData>(t.arcDegrees);
            d.head.divideRandamSheeta = Fit<s16>(t.arcRandom);
        }
        // The parameter struct must match the map type: scaling takes one, UV scroll takes none,
        // and the remaining types take the twist struct.
        if (texMap == EFCT_TEX_DIST_SCALING)
            d.texParam = Raw(EfctSonicBoomScaleDistParam{4, 4, 0.1f, 0.1f, 1.2f, 0.8f});
        else if (texMap != EFCT_TEX_MAP_UV_SCROLL)
            d.texParam = Raw(EfctSonicBoomTwistDistParam{0.0f, 0.0f, 90.0f, -90.0f, {}});
        return BuildRenderRecord(EFCT_P_NEW_SONIC_B, BuildSonicBoom2RenderRecord(d));
    }
    case EFCT_P_SPHERICAL_SONIC: {
        // dome R GROW UPPER LOWER [WSEG [HSEG [FLAGS [YTYPE [NORMTYPE]]]]] [NAME]
        SphericalSonicRenderDesc d;
        d.head.flg = Fit<u16>(at(6, 0));
        if (name.empty()) d.head.flg |= EFCT_P_R_SHELL_NO_TEX;
        d.head.w_seg = Fit<u8>(at(4, 16));
        d.head.h_seg = Fit<u8>(at(5, 4));
        d.head.yType = Fit<u8>(at(7, 0));
        d.head.normType = Fit<u8>(at(8, 0));
        d.head.alpha = 0x80;
        d.head.blendMode = EFCT_BLEND_ADD;
        d.head.u_lap_nums = d.head.v_lap_nums = 1;
        d.radius = Growing<EfctSphereRKeyData>(v[0], v[1], life);
        d.upper = Held<EfctSphereSheetaKeyData>(v[2]);
        d.lower = Held<EfctSphereSheetaKeyData>(v[3]);
        d.colors = FadingWhite(life);
        if (!name.empty()) d.anims = {{ANIM_KEY_INTERFLAT, 0.0f, 0, -1, 0.0f, -1.0f}};
        d.texName = name;
        if (t.arc) {
            d.head.flg |= EFCT_P_R_SHELL_ARC;
            d.divide = Held<EfctSphereSheetaKeyData>(t.arcDegrees);
            d.head.divideRandamSheeta = Fit<s16>(t.arcRandom);
        }
        // The flag comes from the text's FLAGS value, so the text alone decides whether scale keys
        // are written.
        if (d.head.flg & EFCT_P_R_SHELL_SCALED) {
            // Flattened to half its height over the life.
            d.head.version = 1;
            // Only the middle of the three factors changes, from 1 to 0.5.
            d.scales = {{G_TAN_LINEAR, G_TAN_LINEAR, 0.0f, 1.0f, 1.0f, 1.0f},
                        {G_TAN_LINEAR, G_TAN_LINEAR, life, 1.0f, 0.5f, 1.0f}};
        }
        return BuildRenderRecord(EFCT_P_SPHERICAL_SONIC, BuildSphericalSonicRenderRecord(d));
    }
    default: return {};
    }
}

}  // namespace mk
