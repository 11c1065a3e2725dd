#include "src/game/g_map_element.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "src/game/g_map_scene.h"
#include "src/sys/s_dar.h"

u32 gMapElementLimit(const void* data, u32 own) {
    if (!data) return 0;
    if (DarDataIsEntry(data)) return DarDataSizeAt(data);
    u32 loose = 0;
    return gMapSceneLooseFileSize(data, &loose) ? loose : own;
}

u32 gMapElementLimitAt(const void* data, u32 offset) {
    if (!data) return 0;
    // Only an element made in memory is read for its own size: an entry or
    // a loose file may be shorter than the field.
    s32 own = 0;
    if (!DarDataIsEntry(data) && !gMapSceneLooseFileSize(data, nullptr))
        std::memcpy(&own, static_cast<const unsigned char*>(data) + offset, 4);
    return gMapElementLimit(data, own > 0 ? static_cast<u32>(own) : 0);
}

void gMapElementRefuse(const char* func, const char* what, const void* data, u32 size, const char* why, ...) {
    char reason[160];
    va_list ap;
    va_start(ap, why);
    std::vsnprintf(reason, sizeof reason, why, ap);
    va_end(ap);
    // Named by what the player's data knows it as, not by a host address.
    char where[32];
    if (data && DarDataIsEntry(data))
        std::snprintf(where, sizeof where, "entry %d", DarDataNoAt(data));
    else
        std::snprintf(where, sizeof where, "%s", data && gMapSceneLooseFileSize(data, nullptr) ? "a loose file" : "memory");
    std::fprintf(stderr, "%s: %s in %s (%u bytes) refused: %s\n", func, what, where, size, reason);
}
