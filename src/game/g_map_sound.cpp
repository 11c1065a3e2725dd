#include "src/game/g_map_sound.h"

#include <cstddef>
#include <cstdio>
#include <cstring>

#include "platform/ee/ee_addr.h"
#include "src/game/g_map_element.h"
#include "zu/libc/zu_libc.h"

namespace {

struct Work {
    const SEHeader* pData;
    alignas(16) float vecTarget[4];
};

Work s_Work;

// Whether the head and the offset table lie inside the block, and every entry
// is aligned and leaves room for the entry's common part. An element from an
// archive is measured by its entry; one from the host by its own size field.
bool check_block(const unsigned char* top, u32 size) {
    // The block is read in place: it must lie as its fields do.
    if (size < sizeof(SEHeader) || reinterpret_cast<uintptr_t>(top) % alignof(SEPrim_Union) != 0) return false;
    const SEHeader* h = reinterpret_cast<const SEHeader*>(top);
    if (h->numSe < 0 || static_cast<u32>(h->numSe) > (size - sizeof(SEHeader)) / 4) return false;
    for (s32 i = 0; i < h->numSe; i++) {
        u32 off;
        std::memcpy(&off, top + sizeof(SEHeader) + 4 * static_cast<u32>(i), 4);
        if (off > size || size - off < sizeof(SEPrim_Union) || off % alignof(SEPrim_Union) != 0) return false;
    }
    return true;
}

}  // namespace

void gMapSoundInit() { std::memset(&s_Work, 0, sizeof s_Work); }

void gMapSoundRelease() { s_Work.pData = nullptr; }

void gMapSoundBindBinary(void* data) {
    if (!data) {
        s_Work.pData = nullptr;
        return;
    }
    const unsigned char* top = static_cast<const unsigned char*>(data);
    const SEHeader* h = static_cast<const SEHeader*>(data);
    const u32 size = gMapElementLimitAt(data, offsetof(SEHeader, sizeTotal));
    if (!check_block(top, size)) {
        gMapElementRefuse("gMapSoundBindBinary", "sound entries", data, size, "entries outside it");
        s_Work.pData = nullptr;
        return;
    }
    s_Work.pData = h;
    for (s32 i = 0; i < h->numSe; i++) {
        u32 off;
        std::memcpy(&off, top + sizeof(SEHeader) + 4 * static_cast<u32>(i), 4);
        const SEPrim_Union* e = reinterpret_cast<const SEPrim_Union*>(top + off);
        if (e->type < SE_PRIM_POINT || e->type > SE_PRIM_BOUNDING_CUBE) zulibc::printf("type : Invalid!\n");
    }
}

// Positional sounds are not played by the map: nothing to do per frame.
void gMapSoundUpdate() {}

void gMapSoundSetTargetPosition(const float* pos) { std::memcpy(s_Work.vecTarget, pos, sizeof s_Work.vecTarget); }

const float* gMapSoundGetTargetPosition() { return s_Work.vecTarget; }

const SEHeader* gMapSoundGetBinary() { return s_Work.pData; }
