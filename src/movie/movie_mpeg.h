// In-memory MPEG movies drawn as textures (menus, story screens, the map's
// sea), and the one global movie of the game flow.
#pragma once
#include "platform/ipu/libmpeg.h"
#include "platform/pkt/libpkt.h"
#include "src/movie/movie.h"

// Largest picture a movie object accepts (its header drives the allocations).
constexpr int MOVIE_MAX_SIZE = 1024;

// The first 16 bytes of every movie stream: the video sequence header, whose
// start code is not compared. Width = w_u x 16 + w_l, height = h_u x 256 + h_l.
struct MpegHeader {
    u8 pad1[4];   // the sequence header's start code
    u8 w_u;       // upper 8 bits of the width
    u8 h_u : 4;   // upper 4 bits of the height (bits 0-3)
    u8 w_l : 4;   // lower 4 bits of the width (bits 4-7)
    u8 h_l;       // lower 8 bits of the height
    u8 pad7;
    u8 pad_bf[3];
    u8 pad11[5];
};
static_assert(sizeof(MpegHeader) == 16);

class MovieMpeg : public Movie {
public:
    MovieMpeg();
    ~MovieMpeg() override;

    // Frees the decoder, the frame and (read by file name) the stream.
    void Release() override;
    // False when the stream is missing, too short for its header, of a size
    // beyond MOVIE_MAX_SIZE, or the decoder cannot be made: such a movie
    // plays as ended and draws nothing.
    bool ReadByDarID(unsigned int id, bool stream_flag) override;
    bool ReadByFileName(const char* filename, bool stream_flag) override;
    bool CreateByFileID(unsigned int id, bool stream_flag) override;
    void Reset() override;
    bool Play() override;
    void Draw(int x, int y, int width, int height, float alpha) override;
    void DrawUV(int x, int y, int width, int height, int start_u, int start_v, int end_u, int end_v, float alpha);
    void DrawST(int x, int y, int width, int height, float s, float t, float end_s, float end_t,
                float alpha) override;
    int GetWidth() const override { return m_iWidth; }
    int GetHeight() const override { return m_iHeight; }
    // The current picture as a temporary texture, uploaded through the
    // caller's scratchpad packet; its number, 0 on failure.
    u_int LockTextureSpr(sceVif1Packet* pk);
    u_int LockTexture();
    void UnlockTexture();

    int GetPictureNumber() const { return m_pPlayWork ? m_Mpeg.pictures : 0; }   // pictures since the start

    // Sizes for a w x h stream: pictures are decoded in whole 16 x 16 blocks.
    static int WorkSize(int w, int h);
    static int FrameSize(int w, int h);
    static int MacroblockCount(int w, int h);

private:
    bool take_stream(void* data, int size);

    sceMpeg m_Mpeg;
    u_long128* m_pRGB32;
    u_int m_idTexture;
    int m_iWidth, m_iHeight;
    bool m_bEnded;   // a decoding error ended the stream early
    static bool m_bInitialized;
};

// The one movie of the game flow (story screens and their backgrounds): made
// in the engine heap, released by MovieRelease or a soft reset.
void MovieCreateByFileID(int file_id);
void MovieCreateByDarID(int dar_id);
// The archive entry to play once the current movie has ended (0 none).
void MovieSetNextMovieByDarID(int dar_id);
void MovieSetRepeat(int flag);
// One picture: 0 while playing (or switched to the next movie, or restarted
// when repeating), 1 with no movie or once it has ended.
int MoviePlay();
void MovieDraw(int x, int y, int width, int height, float alpha);
void MovieRelease();
// The archive entry of the current movie, 0 none (for tests and tools).
unsigned MovieGetDarID();
