#include "src/movie/movie_mpeg.h"

#include <cstdio>

#include "src/sys/s_data.h"
#include "src/sys/s_sprpk.h"
#include "src/sys/s_tex_tmp.h"

namespace {

constexpr u8 CODE_PICTURE = 0x00;
constexpr u8 CODE_SEQUENCE = 0xB3;

bool start_code(const u8* p, u32 size, u32 at, u8 code) {
    return at + 4 <= size && p[at] == 0 && p[at + 1] == 0 && p[at + 2] == 1 && p[at + 3] == code;
}

}  // namespace

MovieMpeg::MovieMpeg()
    : m_pData(nullptr), m_size(0), m_pos(0), m_width(0), m_height(0), m_picture(0), m_tex(0), m_locked(false) {}

MovieMpeg::~MovieMpeg() { Release(); }

void MovieMpeg::Release() {
    if (m_tex) {
        if (m_locked) TexTmpUnlock(m_tex);
        TexTmpFree(m_tex);
    }
    m_tex = 0;
    m_locked = false;
    m_pData = nullptr;
    m_size = 0;
    m_pos = 0;
    m_width = m_height = 0;
    m_picture = 0;
}

bool MovieMpeg::CreateByFileID(unsigned id, bool) {
    Release();
    const u8* p = static_cast<const u8*>(DataAddress(static_cast<int>(id)));
    const int size = p ? DataSize(static_cast<int>(id)) : 0;
    if (!p || size < 8 || !start_code(p, static_cast<u32>(size), 0, CODE_SEQUENCE)) {
        std::fprintf(stderr, "MovieMpeg: data file %u is not a loaded movie\n", id);
        return false;
    }
    m_pData = p;
    m_size = static_cast<u32>(size);
    m_width = p[4] * 16 + (p[5] >> 4);
    m_height = (p[5] & 0x0F) * 256 + p[6];
    std::printf("movie : %d x %d\n", m_width, m_height);
    return true;
}

void MovieMpeg::Reset() {
    m_pos = 0;
    m_picture = 0;
}

bool MovieMpeg::Play() {
    if (!m_pData) return true;
    for (u32 at = m_pos; at + 4 <= m_size; at++) {
        if (!start_code(m_pData, m_size, at, CODE_PICTURE)) continue;
        m_pos = at + 4;
        m_picture++;
        return false;
    }
    m_pos = m_size;
    return true;
}

int MovieMpeg::GetWidth() const { return m_width; }
int MovieMpeg::GetHeight() const { return m_height; }

u_int MovieMpeg::LockTextureSpr(sceVif1Packet*) {
    if (m_width <= 0 || m_height <= 0) return 0;
    if (!m_tex) m_tex = TexTmpAlloc(m_width, m_height, 1, 0);
    if (!m_tex) return 0;
    if (!m_locked && TexTmpLock(m_tex) != 0) return 0;
    m_locked = true;
    return m_tex;
}

u_int MovieMpeg::LockTexture() {
    sceVif1Packet pk;
    SprPkInit(1, 1, &pk, reinterpret_cast<u_long128*>(0x70000000), 0x4000, nullptr, 0x4000);
    const u_int tex = LockTextureSpr(&pk);
    if (tex) SprPkExec();
    return tex;
}

void MovieMpeg::UnlockTexture() {
    if (m_tex && m_locked) TexTmpUnlock(m_tex);
    m_locked = false;
}
