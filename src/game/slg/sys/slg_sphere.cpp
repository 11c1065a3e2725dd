/*
 * Answers lookups into the sphere table, which is fetched again on each call instead of being
 * cached. Record reads go through gSlgSphereGetData, which checks both table and id, so the
 * getters only choose what to answer without a record. The id tests at the end compare numbers
 * alone and work with no table loaded. gSlgSphereInit registers the sphere messages and
 * gSlgSphereQuit removes them.
 */
#include "src/game/slg/sys/slg_sphere.h"

#include <cstdio>
#include <cstring>

#include "src/game/g_message.h"
#include "src/sys/s_dar.h"

namespace {

constexpr int MSG_TYPE_SPHERE = 7;
constexpr int SPHERE_FIXED_NAME = 59;
constexpr int SPHERE_FIXED_NAME_MSG = 22;
constexpr int SPHERE_FIXED_EXPLAIN_MSG = 23;
constexpr int SPHERE_HORSE = 31;
constexpr int SPHERE_OWL = 32;

struct SphereWork {
    int reported;   // the refusal of the table has been printed
};
SphereWork sphere_work;

// A table under 60 records of 24 bytes, 1,440 bytes in all, is refused whole, so no id in range
// can read past its end.
const _SLG_SPHERE_DATA* Table() {
    const void* data = DarDataAddress(SLG_SPHERE_DATA_ID);
    if (!data) return nullptr;
    const u_int size = DarDataSize(SLG_SPHERE_DATA_ID);
    if (size >= SLG_SPHERE_NUM * sizeof(_SLG_SPHERE_DATA)) return static_cast<const _SLG_SPHERE_DATA*>(data);
    // Each lookup comes through here, so the flag keeps a bad table from printing every time;
    // gSlgSphereInit clears it.
    if (!sphere_work.reported) {
        sphere_work.reported = 1;
        std::fprintf(stderr, "gSlgSphere: sphere table %u: %u bytes, %d records of %zu bytes do not fit\n",
                     SLG_SPHERE_DATA_ID, size, SLG_SPHERE_NUM, sizeof(_SLG_SPHERE_DATA));
    }
    return nullptr;
}

}  // namespace

void gSlgSphereInit() {
    std::memset(&sphere_work, 0, sizeof sphere_work);
    gMessageSetDarAddress(MSG_TYPE_SPHERE, SLG_SPHERE_MSG_ID);
}

void gSlgSphereQuit() { gMessageDeleteDarAddress(MSG_TYPE_SPHERE); }

// The pointer leads into the table itself: a write through it would change what later lookups
// read.
_SLG_SPHERE_DATA* gSlgSphereGetData(int sphere_id) {
    const _SLG_SPHERE_DATA* t = Table();
    if (!t || sphere_id < 0 || sphere_id >= SLG_SPHERE_NUM) return nullptr;
    return const_cast<_SLG_SPHERE_DATA*>(t + sphere_id);
}

int gSlgSphereGetNameMsgID(int sphere_id) {
    const _SLG_SPHERE_DATA* d = gSlgSphereGetData(sphere_id);
    if (!d) return -1;
    // Sphere 59 ignores its record's own id, yet still answers -1 when the table is unavailable.
    return sphere_id == SPHERE_FIXED_NAME ? SPHERE_FIXED_NAME_MSG : d->name_id;
}

int gSlgSphereGetExplainMsgID(int sphere_id) {
    const _SLG_SPHERE_DATA* d = gSlgSphereGetData(sphere_id);
    if (!d) return -1;
    return sphere_id == SPHERE_FIXED_NAME ? SPHERE_FIXED_EXPLAIN_MSG : d->explain_id;
}

int gSlgSphereGetPotch(int sphere_id) {
    const _SLG_SPHERE_DATA* d = gSlgSphereGetData(sphere_id);
    return d ? static_cast<int>(d->potch) : -1;
}

int gSlgSphereGetInfo(int sphere_id, int mask) {
    const _SLG_SPHERE_DATA* d = gSlgSphereGetData(sphere_id);
    return d ? static_cast<int>(d->info & static_cast<u32>(mask)) : 0;
}

int gSlgSphereGetStatus(int sphere_id, int no, int type) {
    const _SLG_SPHERE_DATA* d = gSlgSphereGetData(sphere_id);
    // Stored values are bytes, 0..255, so -1 cannot be mistaken for one.
    return d && no >= 0 && no <= 2 && (type == 0 || type == 1) ? d->status[no][type] : -1;
}

int gSlgSphereGetMagicID(int sphere_id, int no) {
    const _SLG_SPHERE_DATA* d = gSlgSphereGetData(sphere_id);
    // A bad id or level answers 0, the same as a stored 0.
    return d && no >= 0 && no <= 3 ? d->magic_no[no] : 0;
}

int gSlgSphereGetWeaponType(int sphere_id) {
    const _SLG_SPHERE_DATA* d = gSlgSphereGetData(sphere_id);
    return d ? d->wp_type : 0;
}

// Covers 55 to 58; 59 is a valid id but falls outside.
int gSlgSphereIsDebugSphere(int sphere_id) { return sphere_id >= 55 && sphere_id <= 58 ? 1 : 0; }
int gSlgSphereIsMonsterSphere(int sphere_id) { return sphere_id == 56 ? 1 : 0; }
int gSlgSphereIsSupportCommandSphere(int sphere_id) { return sphere_id == 57 ? 1 : 0; }
int gSlgSphereIsItemSphere(int sphere_id) { return sphere_id == 58 ? 1 : 0; }
int gSlgSphereIsRideonSphere(int sphere_id) {
    return sphere_id == SPHERE_HORSE || sphere_id == SPHERE_OWL ? 1 : 0;
}
int gSlgSphereIsUmaRideonSphere(int sphere_id) { return sphere_id == SPHERE_HORSE ? 1 : 0; }
int gSlgSphereIsOwlRideonSphere(int sphere_id) { return sphere_id == SPHERE_OWL ? 1 : 0; }
