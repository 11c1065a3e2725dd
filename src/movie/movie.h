// The abstract movie: a video stream held whole in memory (or, for a streamed
// movie, nothing), played one picture per call and drawn as a texture.
#pragma once
#include "zu/zu_types.h"

class Movie {
public:
    Movie();
    virtual ~Movie() {}
    Movie(const Movie&) = delete;
    Movie& operator=(const Movie&) = delete;

    virtual void Release() {}
    // The stream of a loaded archive entry, of a file read by name, or of a
    // loaded file of the packed data file; nothing is loaded for a streamed
    // movie.
    virtual bool ReadByDarID(unsigned int id, bool stream_flag);
    virtual bool ReadByFileName(const char* filename, bool stream_flag);
    virtual bool CreateByFileID(unsigned int id, bool stream_flag);
    virtual void Reset() = 0;
    // Decodes the next picture; true, decoding nothing, at the end.
    virtual bool Play() = 0;
    virtual void Draw(int x, int y, int width, int height, float alpha) = 0;
    virtual void DrawST(int x, int y, int width, int height, float s, float t, float end_s, float end_t,
                        float alpha) = 0;
    virtual int GetWidth() const = 0;
    virtual int GetHeight() const = 0;

    bool IsStream() const { return m_bStream; }
    bool IsEnableSound() const { return m_bSound; }
    unsigned int GetFileID() const { return m_FileID; }

protected:
    u32 m_bStream;   // bools of 32 bits, as the record keeps them
    u32 m_bSound;
    int m_sizeData;
    unsigned int m_FileID;   // data id or archive entry; 0 when read by file name
    void* m_pData;
    void* m_pPlayWork;
};
