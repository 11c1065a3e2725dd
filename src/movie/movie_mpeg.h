// In-memory MPEG movies drawn as textures. Until the decoder is built this is
// a named form: it reads the picture size from the stream's sequence header,
// counts the stream's pictures to know when it has ended, and hands out a
// temporary texture of the picture's size (its pixels are not decoded).
#pragma once
#include "platform/pkt/libpkt.h"
#include "zu/zu_types.h"

class MovieMpeg {
public:
    MovieMpeg();
    virtual ~MovieMpeg();
    MovieMpeg(const MovieMpeg&) = delete;
    MovieMpeg& operator=(const MovieMpeg&) = delete;

    virtual void Release();
    // Prepares the movie from a loaded file of the packed data file; false
    // when the file is not loaded or holds no sequence header.
    virtual bool CreateByFileID(unsigned id, bool sound);
    // The same from a loaded archive entry.
    virtual bool ReadByDarID(unsigned id, bool sound);
    virtual void Reset();
    // Decodes the next picture; true, decoding nothing, at the stream's end.
    virtual bool Play();
    // The current picture as a sprite over the screen rectangle.
    virtual void Draw(int x, int y, int width, int height, float alpha);
    virtual int GetWidth() const;
    virtual int GetHeight() const;
    // The current picture as a texture; its number, 0 on failure.
    u_int LockTextureSpr(sceVif1Packet* pk);
    u_int LockTexture();
    void UnlockTexture();

    int GetPictureNumber() const { return m_picture; }   // pictures decoded since the start

private:
    bool take_stream(const u8* p, int size);

    const u8* m_pData;
    u32 m_size;
    u32 m_pos;      // read position of the next picture
    int m_width, m_height;
    int m_picture;
    u_int m_tex;    // texture of the picture, 0 none
    bool m_locked;
};

// The one movie of the game flow (story screens and their backgrounds): made
// in the engine heap, released by MovieRelease or a soft reset.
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
