#include "src/movie/movie_mpeg.h"

#include <cstdio>
#include <new>

#include "src/gl/gl4zu.h"
#include "src/gl/gl4zu_prim.h"
#include "src/sys/s_dar.h"

#include "src/sys/s_data.h"
#include "src/sys/s_sprpk.h"
#include "src/sys/s_reset_func.h"
#include "src/sys/s_tex_tmp.h"
#include "zu/libc/zu_libc.h"
#include "zu/sys/zu_memory.h"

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
    if (take_stream(p, p ? DataSize(static_cast<int>(id)) : 0)) return true;
    std::fprintf(stderr, "MovieMpeg: data file %u is not a loaded movie\n", id);
    return false;
}

bool MovieMpeg::ReadByDarID(unsigned id, bool) {
    Release();
    const u8* p = static_cast<const u8*>(DarDataAddress(id));
    if (take_stream(p, p ? static_cast<int>(DarDataSize(id)) : 0)) return true;
    std::fprintf(stderr, "MovieMpeg: archive entry %u is not a loaded movie\n", id);
    return false;
}

// Takes a stream that opens with a sequence header; its size is the entry's.
bool MovieMpeg::take_stream(const u8* p, int size) {
    if (!p || size < 8 || !start_code(p, static_cast<u32>(size), 0, CODE_SEQUENCE)) return false;
    m_pData = p;
    m_size = static_cast<u32>(size);
    m_width = p[4] * 16 + (p[5] >> 4);
    m_height = (p[5] & 0x0F) * 256 + p[6];
    zulibc::printf("movie : %d x %d\n", m_width, m_height);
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

void MovieMpeg::Draw(int x, int y, int width, int height, float alpha) {
    // Filled in with the movie player: no picture is decoded until then, so the
    // movie's place is drawn black rather than from a texture nothing wrote.
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_LIGHTING);
    glBegin(10);   // sprite: two opposite corners
    glColor4f(0.0f, 0.0f, 0.0f, alpha);
    glVertex3f(static_cast<float>(x) - 0.5f, static_cast<float>(y) - 0.5f, 0.0f);
    glVertex3f(static_cast<float>(x + width), static_cast<float>(y + height), 0.0f);
    glEnd();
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

namespace {

struct MovieWork {
    MovieMpeg* current;
    unsigned dar_id;   // entry of the current movie
    unsigned next;     // entry to follow, 0 none
    int repeat;
};
MovieWork movie_work;

MovieMpeg* movie_new(unsigned dar_id) {
    void* block = zuMalloc(static_cast<int>(sizeof(MovieMpeg)));
    if (!block) return nullptr;
    MovieMpeg* m = new (block) MovieMpeg();
    m->ReadByDarID(dar_id, false);
    movie_work.dar_id = dar_id;
    return m;
}

void movie_delete() {
    if (!movie_work.current) return;
    movie_work.current->~MovieMpeg();
    zuFree(movie_work.current);
    movie_work.current = nullptr;
    movie_work.dar_id = 0;
}

}  // namespace

void MovieCreateByDarID(int dar_id) {
    if (movie_work.current) {
        std::printf("%s: movie object already created!\n", "MovieCreateByDarID");
        MovieRelease();
    }
    movie_work.current = movie_new(static_cast<unsigned>(dar_id));
    movie_work.next = 0;
    movie_work.repeat = 0;
    ResetFuncAttach(MovieRelease);
}

void MovieSetNextMovieByDarID(int dar_id) { movie_work.next = static_cast<unsigned>(dar_id); }
void MovieSetRepeat(int flag) { movie_work.repeat = flag; }

int MoviePlay() {
    MovieMpeg* m = movie_work.current;
    if (!m) return 1;
    if (!m->Play()) return 0;
    if (movie_work.next) {
        const unsigned next = movie_work.next;
        movie_delete();
        movie_work.current = movie_new(next);
        if (movie_work.current) movie_work.current->Play();
        movie_work.next = 0;
        return 0;
    }
    if (movie_work.repeat) {
        m->Reset();
        m->Play();
        return 0;
    }
    return 1;
}

void MovieDraw(int x, int y, int width, int height, float alpha) {
    if (movie_work.current) movie_work.current->Draw(x, y, width, height, alpha);
}

void MovieRelease() {
    ResetFuncDetach(MovieRelease);
    movie_delete();
    movie_work.next = 0;
    movie_work.repeat = 0;
}

unsigned MovieGetDarID() { return movie_work.dar_id; }
