/*
 * Plays key-frame animations on textures. A bind checks a record and puts it in a free entry of
 * s_Work; the update then advances the entry's frame, evaluates its curves and writes offset and
 * scale into a texture matrix. Fading is applied around the draw of a character instead: the
 * pre-draw call renders temporary copies of its textures and substitutes them, and the post-draw
 * call gives them back. Those two calls must be paired for the same character, because they share
 * one list of handles.
 */
#include "src/game/g_tex_scroll.h"

#include <cstdio>
#include <cstring>

#include "platform/ee/ee_addr.h"
#include "platform/gs/gs_regs.h"
#include "platform/vu0/libvu0.h"
#include "src/game/g_rcpk.h"
#include "src/game/sys/g_dt.h"
#include "src/game/sys/g_graphics.h"
#include "src/maplibs/water/zu_water.h"
#include "src/sys/s_sprpk.h"
#include "src/sys/s_tex.h"
#include "src/sys/s_tex_tmp.h"
#include "zu/libc/zu_libc.h"

namespace {

constexpr int TYPE_CHARACTER = 0;
constexpr int TYPE_WATER = 1;
constexpr int PARAM_FADE = 4;
constexpr int SPR_BYTES = 0x1000;
constexpr int BUF_BYTES = 0x1000;
constexpr u_long TEST_NO_ALPHA_ALWAYS = 0x30002;
constexpr u_long ALPHA_SRC_BY_ALPHA = 0x88;
constexpr u_long ALPHA_NORMAL = 0x44;

TexScrollWork s_Work;

// An index outside the table is reported; a free entry inside it gives null without a message, and
// the callers turn that null into their own "nothing" value.
TexScrollEntry* used_entry(int h) {
    if (h < 0 || h >= TEX_SCROLL_MAX) {
        zulibc::printf("Invalid TexScroll handle[%d]\n", h);
        return nullptr;
    }
    TexScrollEntry* e = &s_Work.Scroll[h];
    return e->ptr ? e : nullptr;
}

const fcurves::CurveData* curve(const TexScrollInfo* info, int param) {
    const s32 off = info->offset_table[param];
    if (!off) return nullptr;
    return reinterpret_cast<const fcurves::CurveData*>(reinterpret_cast<const unsigned char*>(info) + off);
}

// Whether a record can be used in place: its curves and their keys inside
// its own size, at least one key each, every word aligned.
bool check_record(const void* data) {
    if (!data || EeAddr(data) % 4) return false;
    const TexScrollInfo* info = static_cast<const TexScrollInfo*>(data);
    const s32 size = info->sizeTotal;
    if (size < static_cast<s32>(sizeof(TexScrollInfo))) return false;
    // The sixth table slot is left out here and in the update, so its offset is neither checked
    // nor followed.
    for (int p = 0; p < TEX_SCROLL_PARAM_NUM - 1; p++) {
        const s32 off = info->offset_table[p];
        if (!off) continue;
        if (off < static_cast<s32>(sizeof(TexScrollInfo)) || off % 4 || off > size - 16) return false;
        const fcurves::CurveData* c = curve(info, p);
        // Rounds down to the whole keys that fit behind the 16-byte head: size 104 and offset 48
        // leave (104 - 48 - 16) / 20 = 2 keys. Dividing the space also avoids the overflow that
        // multiplying a huge key count could cause.
        if (c->m_numKey < 1 || c->m_numKey > (size - off - 16) / static_cast<s32>(sizeof(fcurves::KeyInfo))) return false;
    }
    return true;
}

// Returns the index of the lowest free entry, or -1 when the record is refused or the table is
// full. The entry keeps a pointer into the record, so that memory must outlive the entry.
int bind(void* ptr, int type, void* scroll_data) {
    if (!check_record(scroll_data)) {
        std::fprintf(stderr, "gTexScrollBindBinary: scroll record at 0x%08x refused: curves outside the record\n",
                     EeAddr(scroll_data));
        return -1;
    }
    for (int h = 0; h < TEX_SCROLL_MAX; h++) {
        TexScrollEntry& e = s_Work.Scroll[h];
        if (e.ptr) continue;
        TexScrollInfo* info = static_cast<TexScrollInfo*>(scroll_data);
        e = {};
        e.ptr = ptr;
        e.type = static_cast<u32>(type);
        e.pScrollData = info;
        e.Context.frame = e.Context.pre_frame = static_cast<float>(info->frameStart);
        // The scales start at 1 because apply_matrix divides by them, and a record without scale
        // curves keeps these values. Offsets and fade start at 0.
        e.Context.tex_params[2].value = 1.0f;
        e.Context.tex_params[3].value = 1.0f;
        e.Context.speed_ratio = 1.0f;
        e.enable = 1;
        // Deleting an entry does not lower this count. Since the lowest free entry is taken first,
        // the used indexes stay below it, which the update loop relies on.
        s_Work.numRegistered++;
        return h;
    }
    return -1;
}

void clear_entry(TexScrollEntry& e) {
    e = {};
    e.Context.speed_ratio = 1.0f;
}

// Maps a coordinate to (coordinate - offset) / scale: offset 0.5 with scale 2 gives 0.5 on the
// diagonal and -0.25 in the translation row.
void apply_matrix(TexScrollEntry& e) {
    const float ou = e.Context.tex_params[0].value, ov = e.Context.tex_params[1].value;
    const float su = e.Context.tex_params[2].value, sv = e.Context.tex_params[3].value;
    if (e.type == TYPE_CHARACTER) {
        zuMat* m = SCTexmat(static_cast<SubCharacter*>(e.ptr), static_cast<u32>(e.pScrollData->noTexture));
        if (!m) return;
        m->m[0][0] = 1.0f / su;
        m->m[1][1] = 1.0f / sv;
        m->m[3][0] = -ou / su;
        m->m[3][1] = -ov / sv;
    } else if (e.type == TYPE_WATER) {
        collision::Matrix4& m = static_cast<zuWaterVU1*>(e.ptr)->m_matTextureBase;
        m.Unit();
        m[0][0] = 1.0f / su;
        m[1][1] = 1.0f / sv;
        m[3][0] = -ou / su;
        m[3][1] = -ov / sv;
    } else {
        zulibc::printf("Invalid type\n");
    }
}

sceVif1Packet s_Packet;

}  // namespace

// Tries the segment found last time first, which normally still fits during steady playback.
// Otherwise it searches forward from there, or from key 0 when time ran backwards, as after a
// loop. A frame at or past the last key yields that key's value.
float fcurves::CurveData::getValue(float frame, EvalCurveCache& cache) const {
    const int n = m_numKey;
    const KeyInfo* key = Keys();
    if (n == 1) return key[0].value;
    int k = cache.current_key;
    const auto brackets = [&](int i) {
        return i >= 0 && i < n - 1 && static_cast<float>(key[i].frame) <= frame && frame < static_cast<float>(key[i + 1].frame);
    };
    if (!brackets(k)) {
        if (frame < cache.frame || k < 0 || k >= n) k = 0;
        while (k < n - 1 && !brackets(k)) k++;
    }
    cache.current_key = k;
    cache.frame = frame;
    if (k == n - 1) return key[n - 1].value;
    const KeyInfo& a = key[k];
    const KeyInfo& b = key[k + 1];
    // The segment test guarantees b.frame > a.frame, so this never divides by zero. Keys at 10 and
    // 20 give t = 0.5 for frame 15.
    const float t = (frame - static_cast<float>(a.frame)) / (static_cast<float>(b.frame) - static_cast<float>(a.frame));
    switch (a.type) {
    case tConstant: return a.value;
    case tLinear: return a.value + (b.value - a.value) * t;
    // Cubic with both end slopes taken from the segment's first key, measured over the whole
    // segment and not per frame. It gives p0 at t = 0 and p1 at t = 1.
    case tHermit: {
        const float p0 = a.value, p1 = b.value, l = a.lslope, r = a.rslope;
        const float ca = 2.0f * p0 - 2.0f * p1 + l + r;
        const float cb = -3.0f * p0 + 3.0f * p1 - 2.0f * l - r;
        return ((ca * t + cb) * t + l) * t + p0;
    }
    default: return 0.0f;
    }
}

void gTexScrollInit() {
    for (TexScrollEntry& e : s_Work.Scroll) clear_entry(e);
    s_Work.numRegistered = 0;
    s_Work.numTexTmp = 0;
}

// Leaves numTexTmp alone, so a post-draw call that is still due can give its temporary textures
// back.
void gTexScrollRelease() {
    for (TexScrollEntry& e : s_Work.Scroll) clear_entry(e);
    s_Work.numRegistered = 0;
}

void gTexScrollBindBinary(SubCharacter* scp, void* scroll_data) {
    if (bind(scp, TYPE_CHARACTER, scroll_data) < 0) return;
    SCSetTexmatFlag(scp, static_cast<u32>(static_cast<TexScrollInfo*>(scroll_data)->noTexture), 1);
}

void gTexScrollBindBinaryForMapWater(void* water, void* scroll_data) { bind(water, TYPE_WATER, scroll_data); }

void gTexScrollDelete(SubCharacter* scp) {
    for (TexScrollEntry& e : s_Work.Scroll)
        if (e.ptr && e.ptr == scp) clear_entry(e);
}

void gTexScrollUpdate() {
    const float f30 = gGetDT() * 30.0f;
    // The bind count can exceed the table size after repeated deletes and binds, hence the limit.
    const int n = s_Work.numRegistered < TEX_SCROLL_MAX ? s_Work.numRegistered : TEX_SCROLL_MAX;
    for (int h = 0; h < n; h++) {
        TexScrollEntry& e = s_Work.Scroll[h];
        if (!e.ptr || !e.enable) continue;
        const TexScrollInfo* info = e.pScrollData;
        ScrollContext& c = e.Context;
        c.pre_frame = c.frame;
        c.frame += f30 * c.speed_ratio;
        // Keeps the overshoot when looping: in a range of 0 to 60, frame 60.5 becomes 0.5, while
        // exactly 60 still stands.
        if (c.frame > static_cast<float>(info->frameEnd))
            c.frame -= static_cast<float>(info->frameEnd) - static_cast<float>(info->frameStart);
        for (int p = 0; p < TEX_SCROLL_PARAM_NUM - 1; p++)
            if (const fcurves::CurveData* cv = curve(info, p)) c.tex_params[p].value = cv->getValue(c.frame, c.tex_params[p].cache);
        apply_matrix(e);
    }
}

void gTexScrollPreDrawFunction(SubCharacter* scp) {
    // Forgets the previous handles without freeing them, so the post-draw call for the last
    // character must have run by now.
    s_Work.numTexTmp = 0;
    SprPkInit(1, 1, &s_Packet, static_cast<u_long128*>(EePtr(EE_SCRATCHPAD)), SPR_BYTES, nullptr, BUF_BYTES);
    for (TexScrollEntry& e : s_Work.Scroll) {
        if (!e.ptr || e.ptr != scp || !e.enable || s_Work.numTexTmp >= 8) continue;
        float a = e.Context.tex_params[PARAM_FADE].value;
        // A fade under 1/128 counts as none. Such entries, and those without a fade curve, are
        // skipped and the character keeps its real texture.
        if (a < 1.0f / 128.0f) a = 0.0f;
        if (a > 1.0f) a = 1.0f;
        if (a == 0.0f) continue;
        const u32 tex = static_cast<u32>(e.pScrollData->noTexture);
        const TexHeader* hp = TexAddress(tex);
        if (!hp) continue;
        const int w = TexW(hp), h = TexH(hp);
        const u_int copy = TexTmpAlloc(w, h, 1, 0);
        // On a failed lock the copy is freed here, since it never reaches the list that the
        // post-draw call works through.
        if (!copy || TexTmpLock2(copy, 1) != 0) {
            zulibc::printf("Failed to TexTmpAlloc or TexTmpLock\n");
            if (copy) TexTmpFree(copy);
            continue;
        }
        const rcRect rect = {0, 0, static_cast<short>(w), static_cast<short>(h)};
        gRcPkPush(&s_Packet);
        gRcPkChangeTarget(&s_Packet, copy, 0);
        gRcPkBeginAD(&s_Packet);
        sceVif1PkAddGsAD(&s_Packet, GS_TEST_1, TEST_NO_ALPHA_ALWAYS);
        sceVif1PkAddGsAD(&s_Packet, GS_ALPHA_1, ALPHA_SRC_BY_ALPHA);
        gRcPkEndAD(&s_Packet);
        gRcPkTexDrawRectNoBlend(&s_Packet, &rect, tex, &rect, 1.0f - a, 0);
        gRcPkBeginAD(&s_Packet);
        sceVif1PkAddGsAD(&s_Packet, GS_FRAME_1, gGraphicGetFrameBufferMask(0));
        sceVif1PkAddGsAD(&s_Packet, GS_ALPHA_1, ALPHA_NORMAL);
        gRcPkEndAD(&s_Packet);
        gRcPkPop(&s_Packet);
        SCSetTexFake(scp, tex, copy);
        s_Work.TexTmpHandle[s_Work.numTexTmp++] = static_cast<int>(copy);
    }
    SprPkExec();
}

void gTexScrollPostDrawFunction(SubCharacter* scp) {
    for (int i = 0; i < s_Work.numTexTmp; i++) {
        TexTmpUnlock(static_cast<u_int>(s_Work.TexTmpHandle[i]));
        TexTmpFree(static_cast<u_int>(s_Work.TexTmpHandle[i]));
    }
    s_Work.numTexTmp = 0;
    SCResetTexFake(scp);
}

int gTexScrollGetHandleFromTexID(int tex_id, int no) {
    for (int h = 0; h < TEX_SCROLL_MAX; h++) {
        const TexScrollEntry& e = s_Work.Scroll[h];
        // The counter drops just on matching entries, so no = 1 finds the second scroll of that
        // texture.
        if (e.ptr && e.pScrollData->noTexture == tex_id && no-- == 0) return h;
    }
    return -1;
}

int gTexScrollGetFrame(int handle) {
    const TexScrollEntry* e = used_entry(handle);
    return e ? Vu0Ftoi(e->Context.frame) : -1;
}

float gTexScrollGetFrameF(int handle) {
    const TexScrollEntry* e = used_entry(handle);
    return e ? e->Context.frame : -1.0f;
}

int gTexScrollGetEndFrame(int handle) {
    const TexScrollEntry* e = used_entry(handle);
    return e ? e->pScrollData->frameEnd : -1;
}

// Tests the span after pre_frame up to and including frame, so successive updates do not report a
// frame twice. After a loop from 58 to 2, frames 59 and 1 count as passed and 30 does not.
int gTexScrollCheckPastFrame(int handle, int frame) {
    const TexScrollEntry* e = used_entry(handle);
    if (!e) return 0;
    const float p = e->Context.pre_frame, c = e->Context.frame, f = static_cast<float>(frame);
    if (c >= p) return p < f && f <= c;
    return f > p || (f <= c && f < p);
}

float gTexScrollCheckPastFrameF(int handle, float f) {
    const TexScrollEntry* e = used_entry(handle);
    if (!e) return -1.0f;
    const float p = e->Context.pre_frame, c = e->Context.frame;
    if (c >= p) return p < f && f <= c ? c - f : -1.0f;
    if (f <= c && f < p) return c - f;
    // The frame was passed before the loop, so the range length is added back: from 58 to 2 in a
    // range of 0 to 60, frame 59 lies 2 - 59 + 60 = 3 frames behind.
    if (f > p)
        return c - f + (static_cast<float>(e->pScrollData->frameEnd) - static_cast<float>(e->pScrollData->frameStart));
    return -1.0f;
}

int gTexScrollGetNum() { return s_Work.numRegistered; }

int gTexScrollIsValidHandle(int handle) {
    return handle >= 0 && handle < TEX_SCROLL_MAX && s_Work.Scroll[handle].ptr != nullptr;
}

void gTexScrollSetUpdateFlag(int handle, int flag) {
    if (TexScrollEntry* e = used_entry(handle)) e->enable = static_cast<u32>(flag) & 1;
}

int gTexScrollGetUpdateFlag(int handle) {
    if (TexScrollEntry* e = used_entry(handle)) return e->enable;
    // used_entry has already reported an index outside the table, so this message is for free
    // entries.
    if (handle >= 0 && handle < TEX_SCROLL_MAX) zulibc::printf("Invalid TexScroll handle[%d]\n", handle);
    return -1;
}

void gTexScrollSetSpeed(int handle, float speed) {
    if (TexScrollEntry* e = used_entry(handle)) e->Context.speed_ratio = speed;
}

const TexScrollWork* gTexScrollGetWork() { return &s_Work; }
