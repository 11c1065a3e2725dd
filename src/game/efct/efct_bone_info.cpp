/*
 * Finds a model's bone info record in the archive data and turns its table offset into an address
 * on first use, then tells readers how many entries they may take. The unserialized flag in the
 * record itself keeps the conversion from running twice.
 */
#include "src/game/efct/efct_bone_info.h"

#include <cstring>

#include "platform/ee/ee_printf.h"
#include "src/sys/s_dar.h"

EfctBoneInfoModelData* EfctBoneInfoDataGetByModelID(int) { return nullptr; }

EfctBoneInfoHeader* EfctBoneInfoGetByModelID(int modelID) {
    EfctBoneInfoModelData* md = EfctBoneInfoDataGetByModelID(modelID);
    if (!md) return nullptr;
    auto* info = static_cast<EfctBoneInfoHeader*>(DarDataAddress(static_cast<u_int>(md->darID)));
    if (!info) return nullptr;
    if (info->unserialized == 0) {
        // Until converted, the field holds an offset from the start of the record. A bad one is
        // refused before the flag is set, so the record stays unconverted; offset 0 means no
        // table.
        const u32 size = DarDataSizeAt(info);
        const u32 offset = info->boneInfoTable.addr;
        if (size < sizeof(EfctBoneInfoHeader) || offset >= size) return nullptr;
        info->unserialized = 1;
        if (offset) info->boneInfoTable.set(reinterpret_cast<EfctBoneInfo*>(reinterpret_cast<char*>(info) + offset));
        else info->boneInfoTable.addr = 0;
    }
    return info;
}

int EfctBoneInfoUsableNums(const EfctBoneInfoHeader* info, bool report) {
    if (!info || !info->boneInfoTable) return 0;
    int n = info->boneInfoNums;
    // A record read from an archive entry may not name entries past its end.
    if (const u32 size = DarDataSizeAt(info)) {
        const auto* base = reinterpret_cast<const char*>(info);
        const auto* table = reinterpret_cast<const char*>(info->boneInfoTable.get());
        if (table < base || static_cast<u32>(table - base) >= size) return 0;
        // Whole entries only: with a size of 100 and the table at byte 16, 84 bytes remain and 5
        // entries fit.
        const int fit = static_cast<int>((size - static_cast<u32>(table - base)) / sizeof(EfctBoneInfo));
        if (n > fit) n = fit;
    }
    if (n > EFCT_BONE_INFO_MAX) {
        if (report) scePrintf("EfctBoneInfo: %d entries, the first %d used\n", n, EFCT_BONE_INFO_MAX);
        n = EFCT_BONE_INFO_MAX;
    }
    return n;
}
