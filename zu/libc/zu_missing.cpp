#include "zu/libc/zu_missing.h"

#include <cstdarg>
#include <cstdio>

#include "platform/ee/ee_printf.h"
#include "zu/zu_types.h"

namespace {

// The items reported, by a hash of their names, in an open-addressed table;
// 0 marks a free place. Past MISSING_KEEP items new ones are no longer told
// from old ones, so the report stops there with a line that says so rather
// than repeating itself every frame.
constexpr int MISSING_TABLE = 2048;
constexpr int MISSING_KEEP = MISSING_TABLE / 2;
constexpr int MISSING_NAME_MAX = 160;

struct MissingWork {
    u64 hash[MISSING_TABLE];
    int n;
    bool full_reported;
};

MissingWork missing_work;

u64 missing_hash(const char* s) {
    u64 h = 0xcbf29ce484222325ull;
    for (; *s; s++) h = (h ^ static_cast<u8>(*s)) * 0x100000001b3ull;
    return h ? h : 1;
}

// Whether the item is new; a new one is kept.
bool missing_first_time(u64 h) {
    MissingWork& w = missing_work;
    u32 i = static_cast<u32>(h) & (MISSING_TABLE - 1);
    for (; w.hash[i] != 0; i = (i + 1) & (MISSING_TABLE - 1))
        if (w.hash[i] == h) return false;
    if (w.n >= MISSING_KEEP) {
        if (!w.full_reported) scePrintf("missing: more than %d items, the others not reported\n", MISSING_KEEP);
        w.full_reported = true;
        return false;
    }
    w.hash[i] = h;
    w.n++;
    return true;
}

}  // namespace

void zuMissingInit() { missing_work = MissingWork{}; }
void zuMissingQuit() { zuMissingInit(); }

void zuMissing(const char* fmt, ...) {
    char name[MISSING_NAME_MAX];
    va_list ap;
    va_start(ap, fmt);
    std::vsnprintf(name, sizeof name, fmt, ap);
    va_end(ap);
    if (missing_first_time(missing_hash(name))) scePrintf("missing %s\n", name);
}

int zuMissingCount() { return missing_work.n; }
