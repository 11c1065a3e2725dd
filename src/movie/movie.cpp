/*
 * Default lookup for movies: the readers note the streaming flag and, unless streaming, keep the
 * data's address in m_pData. They return true whatever the lookup gives, and leave m_sizeData and
 * the decoder to derived classes.
 */
#include "src/movie/movie.h"

#include "src/map3d/debug/io.h"
#include "src/sys/s_dar.h"
#include "src/sys/s_data.h"

Movie::Movie() : m_bStream(0), m_bSound(0), m_sizeData(0), m_FileID(0), m_pData(nullptr), m_pPlayWork(nullptr) {}

bool Movie::ReadByDarID(unsigned int id, bool stream_flag) {
    m_bStream = stream_flag;
    m_FileID = id;
    if (!stream_flag) m_pData = DarDataAddress(id);
    return true;
}

bool Movie::ReadByFileName(const char* filename, bool stream_flag) {
    m_bStream = stream_flag;
    if (!stream_flag) m_pData = Load0(filename);
    return true;
}

bool Movie::CreateByFileID(unsigned int id, bool stream_flag) {
    m_bStream = stream_flag;
    m_FileID = id;
    if (!stream_flag) m_pData = DataAddress(static_cast<int>(id));
    return true;
}
