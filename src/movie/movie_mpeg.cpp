/*
 * Plays an MPEG stream held in memory and draws its current picture as a texture. The readers find
 * a stream and pass it to take_stream, which makes the decoder; Play then decodes a picture into
 * m_pRGB32, and the draw calls upload that frame to a temporary texture, draw it and let the
 * texture go. The functions at the end run one global movie kept in movie_work, which can move on
 * to another entry or repeat. Nothing is drawn until Play has decoded a picture.
 */
#include "src/movie/movie_mpeg.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "src/gl/gl4zu.h"
#include "src/gl/gl4zu_prim.h"
#include "src/map3d/debug/io.h"
#include "src/sys/s_dar.h"
#include "src/sys/s_data.h"
#include "src/sys/s_reset_func.h"
#include "src/sys/s_sprpk.h"
#include "src/sys/s_tex.h"
#include "src/sys/s_tex_tmp.h"
#include "zu/libc/zu_libc.h"
#include "zu/scene/zu_scene.h"
#include "zu/sys/zu_memory.h"

bool MovieMpeg::m_bInitialized = false;

namespace {

constexpr int WORK_EXTRA = 0x2800;
constexpr int BLOCK_BYTES = 1024;   // one 16 x 16 block of 32-bit pixels

// Adding 15 and clearing the low four bits rounds up: 100 gives 115 & ~15 = 112, while 112 stays
// 112.
int round16(int v) { return (v + 15) & ~15; }

}  // namespace

// The decoder writes whole macroblocks, so every size is that of the picture
// rounded up to 16 (a 100 x 100 movie has 7 x 7 blocks).
int MovieMpeg::WorkSize(int w, int h) { return ((9 * round16(w) * round16(h)) >> 1) + WORK_EXTRA; }
// Four bytes a pixel: 100 x 100 takes 4 x 112 x 112 = 50176 bytes, the same as 49 blocks of
// BLOCK_BYTES.
int MovieMpeg::FrameSize(int w, int h) { return 4 * round16(w) * round16(h); }
int MovieMpeg::MacroblockCount(int w, int h) { return round16(w) * round16(h) / 256; }

MovieMpeg::MovieMpeg() : m_Mpeg{}, m_pRGB32(nullptr), m_idTexture(0), m_iWidth(0), m_iHeight(0), m_bEnded(false) {
    if (!m_bInitialized) {
        sceMpegInit();
        m_bInitialized = true;
    }
}

MovieMpeg::~MovieMpeg() { Release(); }

// Safe to call again: what was freed is forgotten.
void MovieMpeg::Release() {
    UnlockTexture();
    // Non-null exactly when sceMpegCreate succeeded. The decoder lives in this block, so it is
    // deleted before the memory goes.
    if (m_pPlayWork) {
        sceMpegDelete(&m_Mpeg);
        zuFree(m_pPlayWork);
    }
    if (m_pRGB32) zuFree(m_pRGB32);
    // A nonzero id means the stream was found by number and is merely forgotten here, not freed.
    if (m_pData && m_FileID == 0 && !m_bStream) zuFree(m_pData);
    m_pPlayWork = nullptr;
    m_pRGB32 = nullptr;
    m_pData = nullptr;
    m_sizeData = 0;
    m_iWidth = m_iHeight = 0;
    m_bEnded = false;
}

// Takes the stream at `data`: its picture size from the sequence header, the
// decoder's work area and the frame. A stream that is missing, too short to
// hold the header or too large is refused (the movie then holds nothing).
bool MovieMpeg::take_stream(void* data, int size) {
    // Stored before the checks, so that a refused stream read by file name is still freed by the
    // next Release.
    m_pData = data;
    m_sizeData = size;
    if (!data || size < static_cast<int>(sizeof(MpegHeader))) return false;
    MpegHeader header;
    std::memcpy(&header, data, sizeof header);
    // For 640 x 448 the header has w_u 40, w_l 0, h_u 1 and h_l 192: 40 x 16 + 0 = 640 and 1 x 256
    // + 192 = 448.
    const int w = header.w_u * 16 + header.w_l;
    const int h = header.h_u * 256 + header.h_l;
    if (w <= 0 || h <= 0 || w > MOVIE_MAX_SIZE || h > MOVIE_MAX_SIZE) return false;
    const int work = WorkSize(w, h);
    m_pPlayWork = zuMalloc(work);
    m_pRGB32 = static_cast<u_long128*>(zuCalloc(1, FrameSize(w, h)));   // black until the first picture
    if (!m_pPlayWork || !m_pRGB32 || sceMpegCreate(&m_Mpeg, static_cast<u_char*>(m_pPlayWork), work) != 0) {
        // A null m_pPlayWork marks the movie as unusable: Play reports the end and
        // GetPictureNumber gives 0. The frame, if it was allocated, stays until Release.
        if (m_pPlayWork) zuFree(m_pPlayWork);
        m_pPlayWork = nullptr;
        return false;
    }
    m_iWidth = m_Mpeg.width = w;
    m_iHeight = m_Mpeg.height = h;
    sceMpegAddBs(&m_Mpeg, static_cast<const u_long128*>(data), size);
    return true;
}

bool MovieMpeg::ReadByDarID(unsigned int id, bool stream_flag) {
    // Comes before the new flag and id are set, because Release reads the old ones to decide
    // whether the old stream is freed.
    Release();
    m_bStream = stream_flag;
    m_FileID = id;
    // A streamed movie counts as read but has no decoder, so Play reports its end at once.
    if (stream_flag) return true;
    void* data = DarDataAddress(id);
    const bool ok = take_stream(data, data ? static_cast<int>(DarDataSize(id)) : 0);
    if (ok) zulibc::printf("movie : %d x %d\n", m_iWidth, m_iHeight);
    return ok;
}

bool MovieMpeg::CreateByFileID(unsigned int id, bool stream_flag) {
    Release();
    m_bStream = stream_flag;
    m_FileID = id;
    if (stream_flag) return true;
    void* data = DataAddress(static_cast<int>(id));
    return take_stream(data, data ? DataSize(static_cast<int>(id)) : 0);
}

bool MovieMpeg::ReadByFileName(const char* filename, bool stream_flag) {
    Release();
    m_bStream = stream_flag;
    m_FileID = 0;
    if (stream_flag) return true;
    void* data = Load0(filename);
    const int size = data ? Load0Size(filename) : 0;
    const bool ok = take_stream(data, size);
    if (ok) {
        zulibc::printf("movie : %d x %d\n", m_iWidth, m_iHeight);
        zulibc::printf("%s: %d byte\n", filename, size);
    }
    return ok;
}

// Rewinds by feeding the same stream again, so m_pData must stay valid as long as the movie is in
// use.
void MovieMpeg::Reset() {
    if (!m_pPlayWork) return;
    sceMpegReset(&m_Mpeg);
    sceMpegAddBs(&m_Mpeg, static_cast<const u_long128*>(m_pData), m_sizeData);
    m_bEnded = false;
}

// A decoding error ends the movie rather than being asked again for ever.
bool MovieMpeg::Play() {
    if (!m_pPlayWork || m_bEnded || sceMpegIsEnd(&m_Mpeg)) return true;
    if (sceMpegGetPicture(&m_Mpeg, m_pRGB32, MacroblockCount(m_iWidth, m_iHeight)) < 0) {
        m_bEnded = true;
        return true;
    }
    return false;
}

u_int MovieMpeg::LockTextureSpr(sceVif1Packet* pk) {
    // A texture already locked is returned without a new upload; a picture decoded since then
    // shows after the next UnlockTexture and lock.
    if (!m_pRGB32 || m_idTexture) return m_idTexture;
    m_idTexture = TexTmpAlloc(m_Mpeg.width, m_Mpeg.height, 1, 0);
    if (!m_idTexture) return 0;
    if (TexTmpLock(m_idTexture) != 0) {
        // Freed at once, so that a nonzero m_idTexture means both allocated and locked, as
        // UnlockTexture expects.
        TexTmpFree(m_idTexture);
        m_idTexture = 0;
        return 0;
    }
    // TEX0 holds the texture's base in bits 0-13 and its buffer width in bits 14-19; the upload
    // needs both as its destination.
    const u_long tex0 = TexRegTEX0(m_idTexture);
    const u_short tbp0 = static_cast<u_short>(tex0 & 0x3FFF);
    const u_short tbw = static_cast<u_short>((tex0 >> 14) & 0x3F);
    // The scratchpad's half is moved on once it is half full, after every
    // block: a column of the tallest picture (64 blocks of 8 quadwords)
    // alone fills a half.
    const u8* block = reinterpret_cast<const u8*>(m_pRGB32);
    // The frame is stored block by block, down each column and then to the right. For 100 x 100 a
    // column has 7 blocks, so the block at (16, 0) starts at byte 7168.
    for (int x = 0; x < m_Mpeg.width; x += 16) {
        for (int y = 0; y < m_Mpeg.height; y += 16) {
            // The packet refers to the pixels in place, so the frame must stay unchanged until the
            // transfer is done.
            sceVif1PkRefLoadImage(pk, tbp0, 0, tbw, reinterpret_cast<const u_long128*>(block), BLOCK_BYTES / 16,
                                  static_cast<u_short>(x), static_cast<u_short>(y), 16, 16);
            block += BLOCK_BYTES;
            SprPkFlush();
        }
    }
    // The flush follows the last block, so that drawing does not use stale texels from the GS
    // texture buffer.
    sceVif1PkCnt(pk, 0);
    sceVif1PkOpenDirectCode(pk, 0);
    sceVif1PkOpenGifTag(pk, PkGifTag(u_long{1} << 15 | u_long{1} << 60, 0xE));   // EOP, PACKED, NREG 1: A+D
    sceVif1PkAddGsAD(pk, 0x3F, 0);   // TEXFLUSH
    sceVif1PkCloseGifTag(pk);
    sceVif1PkCloseDirectCode(pk);
    return m_idTexture;
}

// Sends the upload itself through its own packet over the 16 KB scratchpad, whereas LockTextureSpr
// leaves sending to its caller.
u_int MovieMpeg::LockTexture() {
    sceVif1Packet pk;
    SprPkInit(1, 1, &pk, reinterpret_cast<u_long128*>(0x70000000), 0x4000, nullptr, 0x4000);
    const u_int tex = LockTextureSpr(&pk);
    if (tex) SprPkExec();
    return tex;
}

void MovieMpeg::UnlockTexture() {
    if (!m_idTexture) return;
    TexTmpUnlock(m_idTexture);
    TexTmpFree(m_idTexture);
    m_idTexture = 0;
}

void MovieMpeg::Draw(int x, int y, int width, int height, float alpha) {
    DrawUV(x, y, width, height, 0, 0, m_iWidth, m_iHeight, alpha);
}

// Nothing is drawn without a decoded picture or when its texture can't be
// had: never a texture nobody wrote.
void MovieMpeg::DrawUV(int x, int y, int width, int height, int start_u, int start_v, int end_u, int end_v,
                       float alpha) {
    if (GetPictureNumber() == 0) return;
    glEnable(GL_TEXTURE_2D);
    glDisable(GL_LIGHTING);
    if (!LockTexture()) return;
    glBindTexture(GL_TEXTURE_2D, m_idTexture);
    glBegin(10);   // sprite: two opposite corners
    glColor4f(1.0f, 1.0f, 1.0f, alpha);
    glTexCoord2i(start_u, start_v);
    glVertex3f(static_cast<float>(x) - 0.5f, static_cast<float>(y) - 0.5f, 0.0f);
    glTexCoord2i(end_u, end_v);
    glVertex3f(static_cast<float>(x + width), static_cast<float>(y + height), 0.0f);
    glEnd();
    UnlockTexture();
}

void MovieMpeg::DrawST(int x, int y, int width, int height, float s, float t, float end_s, float end_t,
                       float alpha) {
    if (GetPictureNumber() == 0) return;
    const zuScene* scene = zu_scene_global_work.current;
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    // Bottom is the height and top is 0, so y grows downward as on screen. The strip's z of -10
    // lies on the far plane.
    glOrtho(0, scene ? scene->width : 640, scene ? scene->height : 448, 0, 1, 10);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    // A failed lock skips the drawing alone; the pushed matrices are still popped below.
    if (LockTexture()) {
        glDisable(GL_LIGHTING);
        glEnable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, m_idTexture);
        glBegin(5);   // triangle strip
        glColor4f(1.0f, 1.0f, 1.0f, alpha);
        const float x0 = static_cast<float>(x), y0 = static_cast<float>(y);
        const float x1 = static_cast<float>(x + width), y1 = static_cast<float>(y + height);
        glTexCoord2f(s, t);
        glVertex3f(x0, y0, -10.0f);
        glTexCoord2f(s, end_t);
        glVertex3f(x0, y1, -10.0f);
        glTexCoord2f(end_s, t);
        glVertex3f(x1, y0, -10.0f);
        glTexCoord2f(end_s, end_t);
        glVertex3f(x1, y1, -10.0f);
        glEnd();
        UnlockTexture();
    }
    // Modelview is the current mode here, so it is popped first; the function leaves modelview
    // selected.
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
}

namespace {

struct MovieWork {
    MovieMpeg* current;
    unsigned dar_id;   // entry of the current movie (0 for a data file)
    unsigned next;     // entry to follow, 0 none
    // Nonzero restarts the movie at its end, unless next names an entry, which goes first.
    int repeat;
};
MovieWork movie_work;

// Built by placement in a zuMalloc block, so it must be ended as movie_delete does, by destructor
// call and zuFree, not by delete.
MovieMpeg* movie_new() {
    void* block = zuMalloc(static_cast<int>(sizeof(MovieMpeg)));
    return block ? new (block) MovieMpeg() : nullptr;
}

// Leaves next and repeat alone, so that repeat carries over when MoviePlay switches movies.
void movie_delete() {
    if (!movie_work.current) return;
    movie_work.current->~MovieMpeg();
    zuFree(movie_work.current);
    movie_work.current = nullptr;
    movie_work.dar_id = 0;
}

void movie_create(const char* caller) {
    if (movie_work.current) {
        std::printf("%s: movie object already created!\n", caller);
        MovieRelease();
    }
    movie_work.current = movie_new();
    // Clears earlier settings, so the next entry and the repeat flag have to be set after the
    // movie is created.
    movie_work.next = 0;
    movie_work.repeat = 0;
    // Lets a soft reset free the movie; MovieRelease detaches itself again.
    ResetFuncAttach(MovieRelease);
}

}  // namespace

void MovieCreateByFileID(int file_id) {
    movie_create("MovieCreateByFileID");
    if (movie_work.current) movie_work.current->CreateByFileID(static_cast<unsigned>(file_id), false);
}

void MovieCreateByDarID(int dar_id) {
    movie_create("MovieCreateByDarID");
    if (!movie_work.current) return;
    movie_work.current->ReadByDarID(static_cast<unsigned>(dar_id), false);
    // Recorded even when the stream was refused; such a movie is reported as ended by the next
    // MoviePlay.
    movie_work.dar_id = static_cast<unsigned>(dar_id);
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
        // Uses movie_new rather than movie_create, which would clear repeat and attach the reset
        // function a second time.
        movie_work.current = movie_new();
        if (movie_work.current) {
            movie_work.current->ReadByDarID(next, false);
            movie_work.dar_id = next;
            // Play decoded nothing when it reported the end, so the new movie gets its first
            // picture now; without one it would draw nothing.
            movie_work.current->Play();
        }
        // Used once: at its own end the new movie repeats or stops instead of being loaded again.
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
