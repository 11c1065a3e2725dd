/*
 * Finds a stage's data file by its id, checks it once and serves its units, layouts, items,
 * conditions and rank data straight from the loaded bytes. Getters go through StageFile, which
 * returns a file only after every offset and count they later follow has been checked. One static
 * work record keeps that verdict, the capped counts and the areas on show. SlgStage_Init hands the
 * conditions to the game checks and places the party; SlgStage_Quit releases it all. Item and
 * clear flags take a second route, through the all-stages file to the game's flag store.
 */
#include "src/game/slg/slg_stage_data.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "src/game/g_flag.h"
#include "src/game/g_message.h"
#include "src/game/slg/slg_clear_rank.h"
#include "src/game/slg/slg_data.h"
#include "src/game/slg/slg_game_check.h"
#include "src/game/slg/slg_gamework.h"
#include "src/game/slg/slg_grid_area.h"
#include "src/game/slg/slg_grid_area_make.h"
#include "src/game/slg/slg_item.h"
#include "src/game/slg/slg_misc.h"
#include "src/game/slg/slg_setup.h"
#include "src/game/slg/slg_unit_data.h"
#include "src/game/sys/g_dataload.h"
#include "src/sys/s_dar.h"
#include "zu/sys/zu_memory.h"

// The stage table. The packages' data ids are not known to this program, so
// every row names no package (sdata_id 0) and a stage data entry of its own
// from 59000 up, which a resident or fixture archive supplies (docs/battle-field.md).
#define STAGE_ROW(id, map, entry, name) {id, map, 0, entry, 0, name}
// An id spells its name in digits: 2010 is 002_01_0, and 113102 is TSLG013_10_2 with 100000 added.
// Ids must be unique, since the look-up takes the first match. SlgStage_GetMapID answers from the
// stage file's header and not from the map column here.
const STAGE_TABLE stage_file_table[] = {
    STAGE_ROW(1000, 0, 59000, "SLG_STAGE_001_00_0"),
    STAGE_ROW(2000, 314, 59001, "SLG_STAGE_002_00_0"),
    STAGE_ROW(2010, 314, 59002, "SLG_STAGE_002_01_0"),
    STAGE_ROW(3000, 0, 59003, "SLG_STAGE_003_00_0"),
    STAGE_ROW(4000, 0, 59004, "SLG_STAGE_004_00_0"),
    STAGE_ROW(5000, 0, 59005, "SLG_STAGE_005_00_0"),
    STAGE_ROW(6000, 0, 59006, "SLG_STAGE_006_00_0"),
    STAGE_ROW(7000, 0, 59007, "SLG_STAGE_007_00_0"),
    STAGE_ROW(8000, 0, 59008, "SLG_STAGE_008_00_0"),
    STAGE_ROW(9000, 0, 59009, "SLG_STAGE_009_00_0"),
    STAGE_ROW(10000, 0, 59010, "SLG_STAGE_010_00_0"),
    STAGE_ROW(11000, 0, 59011, "SLG_STAGE_011_00_0"),
    STAGE_ROW(12000, 0, 59012, "SLG_STAGE_012_00_0"),
    STAGE_ROW(13000, 0, 59013, "SLG_STAGE_013_00_0"),
    STAGE_ROW(14000, 0, 59014, "SLG_STAGE_014_00_0"),
    STAGE_ROW(15000, 0, 59015, "SLG_STAGE_015_00_0"),
    STAGE_ROW(16000, 0, 59016, "SLG_STAGE_016_00_0"),
    STAGE_ROW(17000, 0, 59017, "SLG_STAGE_017_00_0"),
    STAGE_ROW(18000, 0, 59018, "SLG_STAGE_018_00_0"),
    STAGE_ROW(19000, 0, 59019, "SLG_STAGE_019_00_0"),
    STAGE_ROW(20000, 0, 59020, "SLG_STAGE_020_00_0"),
    STAGE_ROW(21000, 0, 59021, "SLG_STAGE_021_00_0"),
    STAGE_ROW(22000, 0, 59022, "SLG_STAGE_022_00_0"),
    STAGE_ROW(23000, 0, 59023, "SLG_STAGE_023_00_0"),
    STAGE_ROW(99000, 0, 59024, "SLG_STAGE_099_00_0"),
    STAGE_ROW(99001, 0, 59025, "SLG_STAGE_099_00_1"),
    STAGE_ROW(99002, 0, 59026, "SLG_STAGE_099_00_2"),
    STAGE_ROW(99003, 0, 59027, "SLG_STAGE_099_00_3"),
    STAGE_ROW(99004, 0, 59028, "SLG_STAGE_099_00_4"),
    STAGE_ROW(99005, 0, 59029, "SLG_STAGE_099_00_5"),
    STAGE_ROW(99006, 0, 59030, "SLG_STAGE_099_00_6"),
    STAGE_ROW(99007, 0, 59031, "SLG_STAGE_099_00_7"),
    STAGE_ROW(99008, 0, 59032, "SLG_STAGE_099_00_8"),
    STAGE_ROW(99009, 0, 59033, "SLG_STAGE_099_00_9"),
    STAGE_ROW(99010, 0, 59034, "SLG_STAGE_099_01_0"),
    STAGE_ROW(99011, 0, 59035, "SLG_STAGE_099_01_1"),
    STAGE_ROW(99012, 0, 59036, "SLG_STAGE_099_01_2"),
    STAGE_ROW(104000, 0, 59037, "SLG_STAGE_TSLG004_00_0"),
    STAGE_ROW(104010, 0, 59038, "SLG_STAGE_TSLG004_01_0"),
    STAGE_ROW(104020, 0, 59039, "SLG_STAGE_TSLG004_02_0"),
    STAGE_ROW(111000, 0, 59040, "SLG_STAGE_TSLG011_00_0"),
    STAGE_ROW(111020, 0, 59041, "SLG_STAGE_TSLG011_02_0"),
    STAGE_ROW(113000, 0, 59042, "SLG_STAGE_TSLG013_00_0"),
    STAGE_ROW(113100, 0, 59043, "SLG_STAGE_TSLG013_10_0"),
    STAGE_ROW(113101, 0, 59044, "SLG_STAGE_TSLG013_10_1"),
    STAGE_ROW(113102, 0, 59045, "SLG_STAGE_TSLG013_10_2"),
    STAGE_ROW(113103, 0, 59046, "SLG_STAGE_TSLG013_10_3"),
    STAGE_ROW(114000, 0, 59047, "SLG_STAGE_TSLG014_00_0"),
    STAGE_ROW(114010, 0, 59048, "SLG_STAGE_TSLG014_01_0"),
    STAGE_ROW(114100, 0, 59049, "SLG_STAGE_TSLG014_10_0"),
    STAGE_ROW(114101, 0, 59050, "SLG_STAGE_TSLG014_10_1"),
    STAGE_ROW(114102, 0, 59051, "SLG_STAGE_TSLG014_10_2"),
    STAGE_ROW(114103, 0, 59052, "SLG_STAGE_TSLG014_10_3"),
    STAGE_ROW(118000, 0, 59053, "SLG_STAGE_TSLG018_00_0"),
    STAGE_ROW(118100, 0, 59054, "SLG_STAGE_TSLG018_10_0"),
    STAGE_ROW(118101, 0, 59055, "SLG_STAGE_TSLG018_10_1"),
    STAGE_ROW(118102, 0, 59056, "SLG_STAGE_TSLG018_10_2"),
    STAGE_ROW(118103, 0, 59057, "SLG_STAGE_TSLG018_10_3"),
    STAGE_ROW(119100, 0, 59058, "SLG_STAGE_TSLG019_10_0"),
    STAGE_ROW(119101, 0, 59059, "SLG_STAGE_TSLG019_10_1"),
    STAGE_ROW(119102, 0, 59060, "SLG_STAGE_TSLG019_10_2"),
    STAGE_ROW(122000, 0, 59061, "SLG_STAGE_TSLG022_00_0"),
    STAGE_ROW(124000, 0, 59062, "SLG_STAGE_TSLG024_00_0"),
    STAGE_ROW(125000, 0, 59063, "SLG_STAGE_TSLG025_00_0"),
    STAGE_ROW(125010, 0, 59064, "SLG_STAGE_TSLG025_01_0"),
    STAGE_ROW(127000, 0, 59065, "SLG_STAGE_TSLG027_00_0"),
    STAGE_ROW(129100, 0, 59066, "SLG_STAGE_TSLG029_10_0"),
    STAGE_ROW(129101, 0, 59067, "SLG_STAGE_TSLG029_10_1"),
    STAGE_ROW(129102, 0, 59068, "SLG_STAGE_TSLG029_10_2"),
    STAGE_ROW(129103, 0, 59069, "SLG_STAGE_TSLG029_10_3"),
    STAGE_ROW(138100, 0, 59070, "SLG_STAGE_TSLG038_10_0"),
    STAGE_ROW(138101, 0, 59071, "SLG_STAGE_TSLG038_10_1"),
    STAGE_ROW(138102, 0, 59072, "SLG_STAGE_TSLG038_10_2"),
    STAGE_ROW(139100, 0, 59073, "SLG_STAGE_TSLG039_10_0"),
    STAGE_ROW(139101, 0, 59074, "SLG_STAGE_TSLG039_10_1"),
    STAGE_ROW(139102, 0, 59075, "SLG_STAGE_TSLG039_10_2"),
    STAGE_ROW(140100, 0, 59076, "SLG_STAGE_TSLG040_10_0"),
    STAGE_ROW(140101, 0, 59077, "SLG_STAGE_TSLG040_10_1"),
    STAGE_ROW(140102, 0, 59078, "SLG_STAGE_TSLG040_10_2"),
    STAGE_ROW(141100, 0, 59079, "SLG_STAGE_TSLG041_10_0"),
    STAGE_ROW(141101, 0, 59080, "SLG_STAGE_TSLG041_10_1"),
    STAGE_ROW(141102, 0, 59081, "SLG_STAGE_TSLG041_10_2"),
    STAGE_ROW(142100, 0, 59082, "SLG_STAGE_TSLG042_10_0"),
    STAGE_ROW(142101, 0, 59083, "SLG_STAGE_TSLG042_10_1"),
    STAGE_ROW(142102, 0, 59084, "SLG_STAGE_TSLG042_10_2"),
    STAGE_ROW(143100, 0, 59085, "SLG_STAGE_TSLG043_10_0"),
    STAGE_ROW(143101, 0, 59086, "SLG_STAGE_TSLG043_10_1"),
    STAGE_ROW(143102, 0, 59087, "SLG_STAGE_TSLG043_10_2"),
    STAGE_ROW(144100, 0, 59088, "SLG_STAGE_TSLG044_10_0"),
    STAGE_ROW(144101, 0, 59089, "SLG_STAGE_TSLG044_10_1"),
    STAGE_ROW(144102, 0, 59090, "SLG_STAGE_TSLG044_10_2"),
    STAGE_ROW(145100, 0, 59091, "SLG_STAGE_TSLG045_10_0"),
    STAGE_ROW(145101, 0, 59092, "SLG_STAGE_TSLG045_10_1"),
    STAGE_ROW(145102, 0, 59093, "SLG_STAGE_TSLG045_10_2"),
    STAGE_ROW(146100, 0, 59094, "SLG_STAGE_TSLG046_10_0"),
    STAGE_ROW(146101, 0, 59095, "SLG_STAGE_TSLG046_10_1"),
    STAGE_ROW(146102, 0, 59096, "SLG_STAGE_TSLG046_10_2"),
    STAGE_ROW(147100, 0, 59097, "SLG_STAGE_TSLG047_10_0"),
    STAGE_ROW(147101, 0, 59098, "SLG_STAGE_TSLG047_10_1"),
    STAGE_ROW(147102, 0, 59099, "SLG_STAGE_TSLG047_10_2"),
};
#undef STAGE_ROW
const int stage_file_table_num = static_cast<int>(sizeof stage_file_table / sizeof stage_file_table[0]);

// Each row gives the number of variants, the base id and the variants. The base has to end in 0,
// because SlgStage_GetRandomStageID clears the last digit before it searches; 99000 and 99010 are
// therefore separate groups.
const RANDOM_STAGE_TABLE random_stage_table[] = {
    {10, 99000, {99000, 99001, 99002, 99003, 99004, 99005, 99006, 99007, 99008, 99009}},
    {3, 99010, {99010, 99011, 99012}},
    {4, 113100, {113100, 113101, 113102, 113103}},
    {4, 114100, {114100, 114101, 114102, 114103}},
    {4, 118100, {118100, 118101, 118102, 118103}},
    {4, 129100, {129100, 129101, 129102, 129103}},
    {3, 138100, {138100, 138101, 138102}},
    {3, 139100, {139100, 139101, 139102}},
    {3, 140100, {140100, 140101, 140102}},
    {3, 141100, {141100, 141101, 141102}},
    {3, 142100, {142100, 142101, 142102}},
    {3, 143100, {143100, 143101, 143102}},
    {3, 144100, {144100, 144101, 144102}},
    {3, 145100, {145100, 145101, 145102}},
    {3, 119100, {119100, 119101, 119102}},
    {3, 146100, {146100, 146101, 146102}},
    {3, 147100, {147100, 147101, 147102}},
};
const int random_stage_table_num = static_cast<int>(sizeof random_stage_table / sizeof random_stage_table[0]);

namespace {

// The result of checking one file, kept while the same bytes stay loaded so
// that a damaged file is reported once.
struct CheckedFile {
    // Address and size together identify the checked bytes. New contents at the same address and
    // of the same size would pass for the old ones, so SlgStage_DataFree clears the record.
    const void* data;
    u32 size;
    int ok;
};

// Only one stage file is remembered at a time. The two counts belong to that file and are valid
// only together with stage_file.
struct SlgStageWork {
    int average_level;
    // Areas for results 0 and 1; null when there is none. They are owned here until
    // ReleaseResultAreas gives them back.
    SLGGRID_AREAINFO* result_area[2];
    SLGGRID_AREAINFO* event_area;
    // Stage whose package was loaded by SlgStage_DataLoad, 0 when none.
    int load_stage_id;
    CheckedFile stage_file;
    int group_nums;   // groups the checked stage file offers (at most 16)
    int event_nums;   // event records it offers (at most 64)
    CheckedFile all_file;
};
SlgStageWork stage_work;

// character flags that mirror the stage's unit_flag bits
const struct {
    // Each flag is its mask times 32: a unit_flag of 5 sets 32 and 128 and clears 64.
    u32 mask;
    int flag;
} unit_flag_chara_flag[3] = {{1, 32}, {2, 64}, {4, 128}};

// Does no checking itself: the offset must have passed StageFileCheck or come from a table that
// did.
template <typename T>
const T* At(const void* data, s64 offset) {
    return reinterpret_cast<const T*>(static_cast<const u8*>(data) + offset);
}
// Copies the bytes, so the offset lists can be read without a struct laid over them.
s32 ReadS32(const void* data, s64 offset) {
    s32 v;
    std::memcpy(&v, static_cast<const u8*>(data) + offset, sizeof v);
    return v;
}

// A stage file check: the first fault is reported and refuses the file.
struct StageFileCheck {
    const void* data;
    u32 size;
    u_int entry;
    bool ok = true;
    int groups_in_file = 0;   // above 16: only the first 16 are read
    int events_in_file = 0;   // above 64: only the first 64 are read

    // Returns false every time, so a check can end with it directly. Only the first call prints;
    // when a helper has already reported, the caller's own report stays silent.
    bool Fail(const char* what, s64 value) {
        if (ok)
            std::fprintf(stderr, "SlgStage: stage file %u: %s (%lld)\n", entry, what, static_cast<long long>(value));
        ok = false;
        return false;
    }
    // `len` bytes at `offset` lie inside the file, the offset aligned to `align`.
    bool Fits(s64 offset, s64 len, int align, const char* what) {
        // Offset 0 is refused because the file header lies there. The sum is 64-bit and cannot
        // wrap: 8 bytes at offset 100 in a file of 104 end at 108 and fail.
        if (offset <= 0 || len < 0 || offset + len > size || offset % align) return Fail(what, offset);
        return true;
    }
    // Keeps cells of the file usable as grid indices later. The reported value packs both
    // coordinates: v 2 and h 5 show as 517.
    bool CellOk(const SLGGRID_POS& p, int dir, const char* what) {
        if (p.v < 0 || p.v >= SLGGRID_NUM || p.h < 0 || p.h >= SLGGRID_NUM || dir > 3)
            return Fail(what, p.v * 256 + p.h);
        return true;
    }
    // A record table behind an 8-byte header: count, first-record offset and stride.
    bool Table(s64 head, int count, int header_size, int data_size, int record_size, int align, const char* what) {
        // The stride may be larger than the record, never smaller. Both sizes must be multiples of
        // the alignment, so that each record is aligned when the first one is.
        if (count < 0 || header_size < 8 || data_size < record_size || header_size % align || data_size % align)
            return Fail(what, head);
        // For example, 3 records of 24 bytes behind an 8-byte header need 80 bytes.
        return Fits(head, header_size + s64(count) * data_size, align, what);
    }
};

// The block is a count n, then n offsets of unit groups, then n offsets of layouts, all measured
// from the start of the file. Groups beyond the cap are not checked, which is why UnitBlockAddress
// refuses them later.
bool CheckUnitBlock(StageFileCheck& c, s64 pos, int* groups) {
    // The count itself must lie inside the file before it is read on the next line.
    if (!c.Fits(pos, sizeof(STAGE_UNIT_BLOCK_HEADER), 4, "unit block outside the file")) return false;
    const int n = At<STAGE_UNIT_BLOCK_HEADER>(c.data, pos)->group_nums;
    // Both offset lists together take 8 bytes per group, so 20 groups need 4 + 160 = 164 bytes.
    if (n < 0 || !c.Fits(pos, 4 + 8 * s64(n), 4, "unit group count does not fit the file")) return c.Fail("groups", n);
    c.groups_in_file = n;
    *groups = n > SLG_STAGE_GROUP_MAX ? SLG_STAGE_GROUP_MAX : n;
    for (int g = 0; g < *groups; g++) {
        const s32 gh = ReadS32(c.data, pos + 4 + 4 * s64(g));
        // An offset of 0 means that the group has no units; the layout below is still checked.
        if (gh != 0) {
            // Header first, records second: the sizes used by Table are read from these 8 bytes.
            if (!c.Fits(gh, 8, 4, "unit group header outside the file")) return false;
            const auto* h = At<STAGE_UNIT_GROUP_HEADER>(c.data, gh);
            if (!c.Table(gh, h->nums, h->header_size, h->data_size, sizeof(STAGE_UNIT_DATA), 4, "unit group records"))
                return false;
            for (int i = 0; i < h->nums; i++) {
                const auto* u = At<STAGE_UNIT_DATA>(c.data, gh + h->header_size + s64(i) * h->data_size);
                // Checked here once so that placing a unit needs no test of its cell.
                if (!c.CellOk(u->gpos, u->dir, "unit record off the grid")) return false;
            }
        }
        // Skips all n group offsets, not just the ones in use. With 20 groups in the file the
        // first layout offset is at pos + 84, although only 16 groups are read.
        const s32 lh = ReadS32(c.data, pos + 4 + 4 * (s64(n) + g));
        if (lh != 0) {
            // Layout data needs only 2-byte alignment, unlike the unit groups.
            if (!c.Fits(lh, 8, 2, "layout header outside the file")) return false;
            const auto* h = At<STAGE_UNIT_LAYOUT_HEADER>(c.data, lh);
            if (!c.Table(lh, h->pos_nums, h->header_size, h->data_size, sizeof(STAGE_LAYOUT_DATA), 2,
                         "layout records"))
                return false;
            for (int i = 0; i < h->pos_nums; i++) {
                const auto* l = At<STAGE_LAYOUT_DATA>(c.data, lh + h->header_size + s64(i) * h->data_size);
                if (!c.CellOk(l->gpos, l->dir, "layout cell off the grid")) return false;
            }
        }
    }
    return true;
}

// The block is a count followed by one offset per item, measured from the start of the file.
// Unlike groups and events, items have no cap, so each one is checked.
bool CheckItemBlock(StageFileCheck& c, s64 pos) {
    if (!c.Fits(pos, sizeof(STAGE_ITEM_BLOCK_HEADER), 4, "item block outside the file")) return false;
    const int n = At<STAGE_ITEM_BLOCK_HEADER>(c.data, pos)->item_nums;
    if (n < 0 || !c.Fits(pos, 4 + 4 * s64(n), 4, "item count does not fit the file")) return c.Fail("items", n);
    for (int i = 0; i < n; i++) {
        const s32 a = ReadS32(c.data, pos + 4 + 4 * s64(i));
        // Zero does not pass here: an item in the list must have a record.
        if (!c.Fits(a, sizeof(STAGE_ITEM_DATA), 2, "item record outside the file")) return false;
        const int kinds = At<STAGE_ITEM_DATA>(c.data, a)->item_kind_nums;
        // The kinds follow the record's 8 bytes directly, 4 bytes each, so 3 kinds need 20 bytes.
        if (kinds < 0 || !c.Fits(a, 8 + 4 * s64(kinds), 2, "item kinds do not fit the file"))
            return c.Fail("kinds", kinds);
    }
    return true;
}

// Addresses 0 and 1 lead to the two result records and address 2 to the event records. A result
// record may be absent, marked by 0.
bool CheckConditionBlock(StageFileCheck& c, s64 pos, int* events) {
    if (!c.Fits(pos, sizeof(STAGE_BCONDITION_BLOCK_HEADER), 4, "condition block outside the file")) return false;
    const auto* h = At<STAGE_BCONDITION_BLOCK_HEADER>(c.data, pos);
    for (int r = 0; r < 2; r++) {
        if (h->address[r] == 0) continue;
        if (!c.Fits(h->address[r], sizeof(STAGE_BCONDITION_DATA), 4, "win or lose record outside the file"))
            return false;
        // A win or lose condition that tests the result would ask for itself.
        for (const STAGE_CONDITION& k : At<STAGE_BCONDITION_DATA>(c.data, h->address[r])->CONDITION)
            if (k.type >= SLG_GAME_CHECK_RESULT_KIND_MIN && k.type <= SLG_GAME_CHECK_RESULT_KIND_MAX)
                return c.Fail("win or lose condition tests the result", k.type);
    }
    const int n = h->game_conditon_nums;
    if (n < 0) return c.Fail("event record count", n);
    // Records past the cap are neither checked nor read, so a file with 70 events is used with its
    // first 64.
    const int used = n > SLG_STAGE_EVENT_MAX ? SLG_STAGE_EVENT_MAX : n;
    // Without events the third address is not looked at and may hold anything.
    if (used > 0 &&
        !c.Fits(h->address[2], s64(used) * sizeof(STAGE_GCONDITION_DATA), 4, "event records outside the file"))
        return false;
    c.events_in_file = n;
    *events = used;
    return true;
}

// Runs the checks of the parts in order and stops at the first fault. The counts it stores mean
// something only when it returns true.
bool CheckStageFile(const void* data, u32 size, u_int entry, int* groups, int* events) {
    StageFileCheck c{data, size, entry};
    *groups = 0;
    *events = 0;
    // The offset checks test alignment relative to the file start, so they hold only if the start
    // is aligned too.
    if (reinterpret_cast<std::uintptr_t>(data) % 4) return c.Fail("file not aligned", 0);
    if (size < sizeof(STAGE_DATA_COMMON)) return c.Fail("shorter than its header", size);
    const auto* h = static_cast<const STAGE_DATA_COMMON*>(data);
    // In the header a position of 0 means that the stage does without that part; the getters then
    // return null or a default.
    if (h->unit_bheader_pos != 0 && !CheckUnitBlock(c, h->unit_bheader_pos, groups)) return false;
    if (h->item_bheader_pos != 0 && !CheckItemBlock(c, h->item_bheader_pos)) return false;
    if (h->bcondition_bheader_pos != 0 && !CheckConditionBlock(c, h->bcondition_bheader_pos, events)) return false;
    if (h->rank_info_pos != 0 && !c.Fits(h->rank_info_pos, sizeof(STAGE_RANK_INFO), 4, "rank info outside the file"))
        return false;
    // A file that holds together but offers more than the battle keeps is
    // read in part, said once.
    if (c.groups_in_file > *groups || c.events_in_file > *events)
        std::fprintf(stderr,
                     "SlgStage: stage file %u: %d unit groups and %d event records, the first %d and %d are read\n",
                     entry, c.groups_in_file, c.events_in_file, *groups, *events);
    return true;
}

// The stage's data file once it has been checked; null when the stage is not
// listed, not loaded or refused.
const u8* StageFile(int stage_id) {
    const STAGE_TABLE* t = SlgStage_GetStageTable(stage_id);
    if (!t) return nullptr;
    // Asked for anew on each call, so the file counts as gone as soon as its archive entry is.
    const void* data = DarDataAddress(t->idata_id);
    if (!data) return nullptr;
    const u32 size = DarDataSize(t->idata_id);
    CheckedFile& f = stage_work.stage_file;
    // The check is repeated only for other bytes. Without this, each getter would walk the whole
    // file again and a damaged one would be reported on every call.
    if (f.data != data || f.size != size) {
        f.data = data;
        f.size = size;
        // Overwrites the counts as well, so asking about another stage changes what
        // UnitBlockAddress accepts.
        f.ok = CheckStageFile(data, size, t->idata_id, &stage_work.group_nums, &stage_work.event_nums);
    }
    // A refused file stays remembered with ok 0 and keeps giving null without a new report.
    return f.ok ? static_cast<const u8*>(data) : nullptr;
}

const STAGE_DATA_COMMON* Common(int stage_id) {
    return reinterpret_cast<const STAGE_DATA_COMMON*>(StageFile(stage_id));
}

// Offset `which` of the unit block's address list, 0 when none.
s32 UnitBlockAddress(const u8* file, int group_index, bool layout) {
    // The file must come from the latest StageFile call, because group_nums describes that file
    // only.
    const auto* c = reinterpret_cast<const STAGE_DATA_COMMON*>(file);
    if (c->unit_bheader_pos == 0 || group_index < 0 || group_index >= stage_work.group_nums) return 0;
    const int n = At<STAGE_UNIT_BLOCK_HEADER>(file, c->unit_bheader_pos)->group_nums;
    // With 3 groups, group 1 has its unit offset at byte 8 of the block and its layout offset at
    // byte 4 + 4 * (3 + 1) = 20.
    return ReadS32(file, c->unit_bheader_pos + 4 + 4 * s64(layout ? n + group_index : group_index));
}

// Null when the file, the layout or the position is absent, so callers that loop within pos_nums
// may use the result untested.
const STAGE_LAYOUT_DATA* LayoutData(int stage_id, int group_index, int pos_no) {
    const u8* file = StageFile(stage_id);
    if (!file) return nullptr;
    const s32 lh = UnitBlockAddress(file, group_index, true);
    if (lh == 0) return nullptr;
    const auto* h = At<STAGE_UNIT_LAYOUT_HEADER>(file, lh);
    if (pos_no < 0 || pos_no >= h->pos_nums) return nullptr;
    return At<STAGE_LAYOUT_DATA>(file, lh + h->header_size + s64(pos_no) * h->data_size);
}

// Checks the header and the total length only; the contents of the rows are not judged. Ten rows
// of 20 bytes behind a 16-byte header need 216 bytes.
bool CheckAllFile(const void* data, u32 size) {
    const auto* h = static_cast<const STAGE_ALLDATA_HEADER*>(data);
    const char* fault = nullptr;
    if (reinterpret_cast<std::uintptr_t>(data) % 4 || size < sizeof(STAGE_ALLDATA_HEADER))
        fault = "shorter than its header";
    else if (h->stage_nums < 0 || h->header_size < 16 || h->data_size < 20 || h->header_size % 4 || h->data_size % 4)
        fault = "bad row count or stride";
    else if (h->header_size + s64(h->stage_nums) * h->data_size > size)
        fault = "rows do not fit the file";
    if (fault) std::fprintf(stderr, "SlgStage: all-stages file %u: %s\n", SLG_STAGE_ALLDATA_ID, fault);
    return !fault;
}

bool SamePos(const SLGGRID_POS& a, const SLGGRID_POS& b) { return a.v == b.v && a.h == b.h; }

bool AreaHas(const SLGGRID_AREAINFO* area, const SLGGRID_POS& p) {
    for (int i = 0; i < area->pos_nums; i++)
        if (SamePos(area->pos[i], p)) return true;
    return false;
}

// Cells beyond the capacity of an area are dropped without notice.
void AreaAdd(SLGGRID_AREAINFO* area, const SLGGRID_POS& p) {
    if (area->pos_nums < SLGGRID_AREA_POS_MAX) area->pos[area->pos_nums++] = p;
}

// Item number of the current stage's first treasure box at the unit's cell, -1 when none.
int TreasureBoxNo(int unit_index) {
    SLGGRID_POS p{};
    SlgUnit_GetPos(unit_index, &p);
    const int stage = SlgGameWork_GetStageID();
    const int n = SlgStage_GetItemNums(stage);
    for (int i = 0; i < n; i++) {
        const STAGE_ITEM_DATA* item = SlgStage_GetItemData(stage, i);
        // Only items marked as treasure count. Whether the box was already opened is not asked
        // here; that is the business of the item flag.
        if (item && item->treasure_flag && SamePos(item->gpos, p)) return i;
    }
    return -1;
}

void ReleaseResultAreas() {
    // Taken by reference so that the slot itself becomes null and a second release finds nothing
    // to do.
    for (SLGGRID_AREAINFO*& a : stage_work.result_area) {
        if (a) SlgGrid_ResetAreaInfo(a);
        a = nullptr;
    }
    if (stage_work.event_area) SlgGrid_ResetAreaInfo(stage_work.event_area);
    stage_work.event_area = nullptr;
}

// Places the prepared party: forced members of group 0 on their own cells,
// then the other slots on the free layout cells in order.
void PlaceParty(int stage, SLGGRID_AREAINFO* layout, SLGGRID_AREAINFO* used) {
    // One mark for each of the 12 party slots.
    bool placed[12] = {};
    int placed_num = 0;
    for (int no = 0;; no++) {
        // The loop has no count of its own: the first missing record of group 0 ends it.
        const STAGE_UNIT_DATA* u = SlgStage_GetUnitData(stage, 0, no);
        if (!u) break;
        // A result outside 0 to 11 means that the member got no slot, and the record is skipped.
        const int slot = SlgGameWork_AddUnitCharaID(u->chara_id, 1);
        if (slot < 0 || slot >= 12) continue;
        // Index 1 of a slot takes the character ridden, index 0 the member itself.
        SlgGameWork_SetUnitCharaID(slot, 1, u->ride_chara_id);
        SlgGameWork_SetUnitPos(slot, &u->gpos);
        SlgGameWork_SetUnitDir(slot, u->dir);
        // Remembered even if the cell is outside the layout, so that nobody is put on top of a
        // forced member.
        AreaAdd(used, u->gpos);
        // Two records that end in the same slot count as one member.
        if (!placed[slot]) placed_num++;
        placed[slot] = true;
    }
    // Without a layout the limit is 0 and only the forced members are placed.
    const int layout_num = SlgStage_MakeUnitLayoutArea(stage, 0, layout) ? layout->pos_nums : 0;
    // Forced members use up the limit too: with 5 layout cells and 2 forced members, at most 3
    // more slots are filled.
    for (int slot = 0; slot < 12; slot++) {
        // An empty slot takes no cell, so a gap in the party leaves nobody out.
        if (!placed[slot] && placed_num < layout_num && SlgGameWork_GetUnitCharaID(slot, 0) != 0) {
            for (int k = 0; k < layout->pos_nums; k++) {
                if (AreaHas(used, layout->pos[k])) continue;
                SlgGameWork_SetUnitPos(slot, &layout->pos[k]);
                // The index in the area equals the position number in the file, because
                // SlgStage_MakeUnitLayoutArea adds the cells in file order.
                SlgGameWork_SetUnitDir(slot, SlgStage_GetUnitLayoutDir(stage, 0, k));
                AreaAdd(used, layout->pos[k]);
                placed[slot] = true;
                placed_num++;
                break;
            }
        }
        // Reached by empty slots as well as by members for whom no cell was left.
        if (!placed[slot]) SlgSetUp_SetCharaFlag(slot, 4, 1);
    }
}

}  // namespace

const STAGE_TABLE* SlgStage_GetStageTable(int stage_id) {
    for (const STAGE_TABLE& t : stage_file_table)
        if (t.stage_id == stage_id) return &t;
    return nullptr;
}

// Does nothing for an unlisted stage or one without a package, and the remembered stage stays as
// it was.
void SlgStage_DataLoad(int stage_id) {
    const STAGE_TABLE* t = SlgStage_GetStageTable(stage_id);
    if (!t || t->sdata_id == 0) return;
    gDataLoad(2, 3, t->sdata_id);
    stage_work.load_stage_id = stage_id;
}

void SlgStage_DataFree() {
    // Id 0 has no row, so nothing is freed when no package was loaded.
    const STAGE_TABLE* t = SlgStage_GetStageTable(stage_work.load_stage_id);
    if (t && t->sdata_id != 0) gDataFree(t->sdata_id);
    stage_work.load_stage_id = 0;
    // The verdicts go with the data: the next file could come to lie at the same address with the
    // same size.
    stage_work.stage_file = {};
    stage_work.all_file = {};
}

// Hands out the checked file or null. The pointer leads into the loaded archive data, so it is
// good only while that stays loaded.
void* SlgStage_GetStageData(int stage_id) { return const_cast<u8*>(StageFile(stage_id)); }

// These five read the file header and give a default when the stage has no usable file: 0 here and
// below, but 1 for the enemy level.
int SlgStage_GetMapID(int stage_id) { return Common(stage_id) ? Common(stage_id)->map_id : 0; }
int SlgStage_GetBasePotch(int stage_id) { return Common(stage_id) ? Common(stage_id)->potch : 0; }
int SlgStage_GetBaseSkillPoint(int stage_id) { return Common(stage_id) ? Common(stage_id)->skill_point : 0; }
int SlgStage_GetBGMID(int stage_id) { return Common(stage_id) ? Common(stage_id)->bgm_id : 0; }
int SlgStage_GetEnemyLevel(int stage_id) { return Common(stage_id) ? Common(stage_id)->enemy_level : 1; }

STAGE_UNIT_BLOCK_HEADER* SlgStage_GetUnitBlockHeader(int stage_id) {
    const STAGE_DATA_COMMON* c = Common(stage_id);
    if (!c || c->unit_bheader_pos == 0) return nullptr;
    // Offsets count from the start of the file, which is where the common header lies.
    return const_cast<STAGE_UNIT_BLOCK_HEADER*>(At<STAGE_UNIT_BLOCK_HEADER>(c, c->unit_bheader_pos));
}

// Null covers a missing file, an index outside the checked groups and a group without units alike.
STAGE_UNIT_GROUP_HEADER* SlgStage_GetUnitGroupHeader(int stage_id, int group_index) {
    const u8* file = StageFile(stage_id);
    const s32 gh = file ? UnitBlockAddress(file, group_index, false) : 0;
    return gh ? const_cast<STAGE_UNIT_GROUP_HEADER*>(At<STAGE_UNIT_GROUP_HEADER>(file, gh)) : nullptr;
}

STAGE_UNIT_LAYOUT_HEADER* SlgStage_GetUnitLayoutHeader(int stage_id, int group_index) {
    const u8* file = StageFile(stage_id);
    const s32 lh = file ? UnitBlockAddress(file, group_index, true) : 0;
    return lh ? const_cast<STAGE_UNIT_LAYOUT_HEADER*>(At<STAGE_UNIT_LAYOUT_HEADER>(file, lh)) : nullptr;
}

STAGE_UNIT_DATA* SlgStage_GetUnitData(int stage_id, int group_index, int no) {
    const STAGE_UNIT_GROUP_HEADER* h = SlgStage_GetUnitGroupHeader(stage_id, group_index);
    if (!h || no < 0 || no >= h->nums) return nullptr;
    // Steps by the stride the file states, not by the struct size. With an 8-byte header and a
    // stride of 24, record 2 begins 56 bytes after the group header.
    return const_cast<STAGE_UNIT_DATA*>(At<STAGE_UNIT_DATA>(h, h->header_size + s64(no) * h->data_size));
}

int SlgStage_GetGroupUnitNums(int stage_id, int group_index) {
    const STAGE_UNIT_GROUP_HEADER* h = SlgStage_GetUnitGroupHeader(stage_id, group_index);
    return h ? h->nums : 0;
}

// Replaces the contents of the area. The result is 1 even for a layout without cells; on 0 the
// area is left as it was.
int SlgStage_MakeUnitLayoutArea(int stage_id, int group_index, SLGGRID_AREAINFO* area) {
    const STAGE_UNIT_LAYOUT_HEADER* h = SlgStage_GetUnitLayoutHeader(stage_id, group_index);
    if (!h || !area) return 0;
    area->pos_nums = 0;
    for (int i = 0; i < h->pos_nums; i++) AreaAdd(area, LayoutData(stage_id, group_index, i)->gpos);
    return 1;
}

// Takes the position number in the file; -1 when there is no such position, as no real direction
// is negative.
int SlgStage_GetUnitLayoutDir(int stage_id, int group_index, int pos_no) {
    const STAGE_LAYOUT_DATA* l = LayoutData(stage_id, group_index, pos_no);
    return l ? l->dir : -1;
}

int SlgStage_GetUnitLayoutDirFromPos(int stage_id, int group_index, const SLGGRID_POS* gpos) {
    const STAGE_UNIT_LAYOUT_HEADER* h = SlgStage_GetUnitLayoutHeader(stage_id, group_index);
    if (!h || !gpos) return -1;
    for (int i = 0; i < h->pos_nums; i++) {
        const STAGE_LAYOUT_DATA* l = LayoutData(stage_id, group_index, i);
        // If two positions share a cell, the first one decides.
        if (SamePos(l->gpos, *gpos)) return l->dir;
    }
    return -1;
}

// Copies the stage's unit bits to the flags of one character, taken from that character's records
// in the given group of the current stage.
void SlgStage_SetCharaFlagAll(int group_index, int chara_id) {
    if (!Slg_IsCharaID(chara_id)) return;
    const int stage = SlgGameWork_GetStageID();
    const int n = SlgStage_GetGroupUnitNums(stage, group_index);
    for (int i = 0; i < n; i++) {
        const STAGE_UNIT_DATA* u = SlgStage_GetUnitData(stage, group_index, i);
        // If the character appears more than once, the last record wins, because each pass sets or
        // clears all three flags.
        if (u->chara_id != chara_id) continue;
        for (const auto& f : unit_flag_chara_flag)
            SlgData_SetCharaFlag(chara_id, f.flag, (u->unit_flag & f.mask) ? 1 : 0);
    }
}

STAGE_ITEM_BLOCK_HEADER* SlgStage_GetItemBlockHeader(int stage_id) {
    const STAGE_DATA_COMMON* c = Common(stage_id);
    if (!c || c->item_bheader_pos == 0) return nullptr;
    return const_cast<STAGE_ITEM_BLOCK_HEADER*>(At<STAGE_ITEM_BLOCK_HEADER>(c, c->item_bheader_pos));
}

int SlgStage_GetItemNums(int stage_id) {
    const STAGE_ITEM_BLOCK_HEADER* h = SlgStage_GetItemBlockHeader(stage_id);
    return h ? h->item_nums : 0;
}

STAGE_ITEM_DATA* SlgStage_GetItemData(int stage_id, int no) {
    const STAGE_ITEM_BLOCK_HEADER* h = SlgStage_GetItemBlockHeader(stage_id);
    if (!h || no < 0 || no >= h->item_nums) return nullptr;
    // The offset list starts 4 bytes into the block, so item 2 is read at byte 12. The value
    // itself counts from the file start, not from the block.
    const s32 a = ReadS32(h, 4 + 4 * s64(no));
    return const_cast<STAGE_ITEM_DATA*>(At<STAGE_ITEM_DATA>(SlgStage_GetStageData(stage_id), a));
}

const STAGE_ITEM_KIND* SlgStage_GetItemKind(const STAGE_ITEM_DATA* item, int kind) {
    if (!item || kind < 0 || kind >= item->item_kind_nums) return nullptr;
    // The kinds lie directly behind the item record, so the item must be the one in the file and
    // not a copy.
    return At<STAGE_ITEM_KIND>(item, sizeof(STAGE_ITEM_DATA) + 4 * s64(kind));
}

STAGE_ITEM_DATA* SlgStage_GetTreasureBoxItemData(int unit_index) {
    const int no = TreasureBoxNo(unit_index);
    return no < 0 ? nullptr : SlgStage_GetItemData(SlgGameWork_GetStageID(), no);
}

// Marks the box on the unit's cell as taken in the flag store; without a box there nothing
// happens.
void SlgStage_SetTreasureBoxGetFlag(int unit_index) {
    const int no = TreasureBoxNo(unit_index);
    if (no >= 0) SlgStage_SetItemFlag(SlgGameWork_GetStageID(), no, 1);
}

// Finds the stage's row in the file shared by all stages. It is checked once like a stage file,
// but under a record of its own, so the two do not push each other out.
const STAGE_ALLDATA* SlgStage_GetAllData(int stage_id) {
    const void* data = DarDataAddress(SLG_STAGE_ALLDATA_ID);
    if (!data) return nullptr;
    const u32 size = DarDataSize(SLG_STAGE_ALLDATA_ID);
    CheckedFile& f = stage_work.all_file;
    if (f.data != data || f.size != size) f = {data, size, CheckAllFile(data, size) ? 1 : 0};
    if (!f.ok) return nullptr;
    const auto* h = static_cast<const STAGE_ALLDATA_HEADER*>(data);
    for (int i = 0; i < h->stage_nums; i++) {
        // Rows are found by the stride in the file, so they may be longer than the struct.
        const auto* row = At<STAGE_ALLDATA>(data, h->header_size + s64(i) * h->data_size);
        if (row->stage_id == stage_id) return row;
    }
    return nullptr;
}

// Sixteen items share two flag values of 8 bits each. Item 11 uses item_flag[1] and bit 3, which
// is mask 8.
void SlgStage_SetItemFlag(int stage_id, int item_no, int onoff) {
    const STAGE_ALLDATA* row = SlgStage_GetAllData(stage_id);
    if (!row || item_no < 0 || item_no >= 16) return;
    const u_int flag = row->item_flag[item_no / 8];
    // Id 0 means that the stage has no flag for these items; the request is dropped.
    if (flag == 0) return;
    const u_char bit = static_cast<u_char>(1u << (item_no % 8));
    const u_char v = gFlagGetValue(flag);
    // The old value is read first so that the other seven items keep their state.
    gFlagSetValue(flag, static_cast<u_char>(onoff ? (v | bit) : (v & ~bit)));
}

int SlgStage_CheckItemFlag(int stage_id, int item_no) {
    const STAGE_ALLDATA* row = SlgStage_GetAllData(stage_id);
    // Items from 16 up have no flag and so read as not taken, however often they are set.
    if (!row || item_no < 0 || item_no >= 16 || row->item_flag[item_no / 8] == 0) return 0;
    return (gFlagGetValue(row->item_flag[item_no / 8]) >> (item_no % 8)) & 1;
}

void SlgStage_SetClearFlag(int stage_id, int onoff) {
    const STAGE_ALLDATA* row = SlgStage_GetAllData(stage_id);
    if (row && row->clear_flag != 0) gFlagSetValue(row->clear_flag, onoff ? 1 : 0);
}

int SlgStage_CheckClearFlag(int stage_id) {
    const STAGE_ALLDATA* row = SlgStage_GetAllData(stage_id);
    // Gives the stored value; a stage without a row or without a flag reads as not cleared.
    return row && row->clear_flag != 0 ? gFlagGetValue(row->clear_flag) : 0;
}

// The three message look-ups give -1 when the stage has no row in the all-stages file.
int SlgStage_GetStageTitleMsgID(int stage_id) {
    const STAGE_ALLDATA* row = SlgStage_GetAllData(stage_id);
    return row ? row->name_msg : -1;
}
int SlgStage_GetWinConditionMsgID(int stage_id) {
    const STAGE_ALLDATA* row = SlgStage_GetAllData(stage_id);
    return row ? row->win_msg : -1;
}
int SlgStage_GetLoseConditionMsgID(int stage_id) {
    const STAGE_ALLDATA* row = SlgStage_GetAllData(stage_id);
    return row ? row->lose_msg : -1;
}

// Id 0 is accepted here although it has no row; SlgStage_Init takes it as a battle without party
// placement or areas.
int SlgStage_IsValidID(int stage_id) { return stage_id == 0 || SlgStage_GetStageTable(stage_id) ? 1 : 0; }
// Asks for a row in the table, while SlgStage_IsFreeID goes by the number alone and also accepts
// unlisted ids.
int SlgStage_IsMainID(int stage_id) {
    return stage_id != 0 && SlgStage_GetStageTable(stage_id) && stage_id < SLG_STAGE_FREE_ID ? 1 : 0;
}
int SlgStage_IsFreeID(int stage_id) { return stage_id >= SLG_STAGE_FREE_ID ? 1 : 0; }

void SlgStage_Init() {
    const int stage = SlgGameWork_GetStageID();
    const int map_id = SlgStage_GetMapID(stage);
    SlgClearRank_Init();
    gMessageSetDarAddress(SLG_STAGE_MSG_SLOT, SLG_STAGE_MSG_ID);
    // Set aside because the clearing below would forget the verdicts, and a damaged file would
    // then be checked and reported again.
    const CheckedFile stage_file = stage_work.stage_file, all_file = stage_work.all_file;
    const int group_nums = stage_work.group_nums, event_nums = stage_work.event_nums;
    const int load_stage_id = stage_work.load_stage_id;
    // Drops the area pointers without releasing them, so SlgStage_Quit has to come between two
    // set-ups.
    stage_work = {};
    // The loaded package and what is known of its files outlive the set-up.
    stage_work.stage_file = stage_file;
    stage_work.all_file = all_file;
    // Restored together with stage_file: the file is not checked again, so nothing else would
    // bring the counts back.
    stage_work.group_nums = group_nums;
    stage_work.event_nums = event_nums;
    stage_work.load_stage_id = load_stage_id;
    auto* layout = static_cast<SLGGRID_AREAINFO*>(zuCalloc(1, sizeof(SLGGRID_AREAINFO)));
    auto* used = static_cast<SLGGRID_AREAINFO*>(zuCalloc(1, sizeof(SLGGRID_AREAINFO)));

    SlgGame_InitCheckWork();
    // The conditions are stored before the areas are made further down; keep this order.
    SlgStage_SetBattleCondition(stage);
    SlgStage_InitItemFlag(stage);
    SlgStage_CalcFriendAvarageLevel();
    // Stage 0 and a failed allocation skip the areas and the party, while the conditions, item
    // flags and average level above are still handled.
    if (stage != 0 && layout && used) {
        stage_work.result_area[0] = SlgGame_MakeResultAreaInfo(0);
        stage_work.result_area[1] = SlgGame_MakeResultAreaInfo(1);
        // Stops at the first event that yields an area, so at most one event area is shown.
        for (int no = 0; no < SLG_STAGE_EVENT_MAX && !stage_work.event_area; no++)
            stage_work.event_area = SlgGame_MakeEventAreaInfo(no);
        SlgGameWork_SetMapID(map_id);
        SlgGameWork_SetupDataStageInit();
        PlaceParty(stage, layout, used);
        SlgStage_RankInfoInit();
    }
    zuFree(layout);
    zuFree(used);
}

void SlgStage_Quit() {
    // The areas and the package must be released while stage_work still names them; the clearing
    // comes last.
    ReleaseResultAreas();
    gMessageDeleteDarAddress(SLG_STAGE_MSG_SLOT);
    SlgStage_DataFree();
    stage_work = {};
}

STAGE_BCONDITION_BLOCK_HEADER* SlgStage_GetBConditionBlockHeader(int stage_id) {
    const STAGE_DATA_COMMON* c = Common(stage_id);
    if (!c || c->bcondition_bheader_pos == 0) return nullptr;
    return const_cast<STAGE_BCONDITION_BLOCK_HEADER*>(At<STAGE_BCONDITION_BLOCK_HEADER>(c, c->bcondition_bheader_pos));
}

int SlgStage_GetEventConditionNums(int stage_id) {
    // The header look-up comes first on purpose: it makes StageFile check this stage, after which
    // event_nums belongs to it.
    return SlgStage_GetBConditionBlockHeader(stage_id) ? stage_work.event_nums : 0;
}

// Copies the file's conditions into the game checks: four conditions with their relations for each
// of the two results, then four for each event. Without a condition block the checks are left
// alone.
void SlgStage_SetBattleCondition(int stage_id) {
    const STAGE_BCONDITION_BLOCK_HEADER* h = SlgStage_GetBConditionBlockHeader(stage_id);
    if (!h) return;
    const void* file = SlgStage_GetStageData(stage_id);
    for (int result = 0; result < 2; result++) {
        // This result has no record in the file, so its four checks are not set here.
        if (h->address[result] == 0) continue;
        const auto* r = At<STAGE_BCONDITION_DATA>(file, h->address[result]);
        for (int no = 0; no < 4; no++) {
            const STAGE_CONDITION& c = r->CONDITION[no];
            SlgGame_SetCheckType(result, no, c.type, c.param[0], c.param[1], c.param[2]);
            SlgGame_SetCheckRelation(result, no, r->relation[no]);
        }
    }
    const int n = SlgStage_GetEventConditionNums(stage_id);
    for (int e = 0; e < n; e++) {
        // Events lie back to back with the size of the struct as their stride, matching the length
        // tested in CheckConditionBlock.
        const auto* g = At<STAGE_GCONDITION_DATA>(file, h->address[2] + s64(e) * sizeof(STAGE_GCONDITION_DATA));
        for (int no = 0; no < 4; no++) {
            const STAGE_CONDITION& c = g->cond.CONDITION[no];
            SlgGame_SetEventCheckType(e, no, c.type, c.param[0], c.param[1], c.param[2]);
            SlgGame_SetEventCheckRelation(e, no, g->cond.relation[no]);
        }
        // Each event also carries a flag operation and a unit group, stored under the same event
        // number as its conditions.
        SlgGame_SetFlagOp(e, g->flag_type, static_cast<u_int>(g->flag_id), g->flag_value);
        SlgGame_SetGroup(e, g->group_id, g->group_auto_create);
    }
}

STAGE_RANK_INFO* SlgStage_GetRankInfoPointer(int stage_id) {
    const STAGE_DATA_COMMON* c = Common(stage_id);
    if (!c || c->rank_info_pos == 0) return nullptr;
    return const_cast<STAGE_RANK_INFO*>(At<STAGE_RANK_INFO>(c, c->rank_info_pos));
}

// The second argument of the base calls tells the measures apart: 0 clear turn, 1 total damage, 2
// attribute count, 3 damage efficiency. A stage without rank info changes nothing.
void SlgStage_RankInfoInit() {
    const STAGE_RANK_INFO* r = SlgStage_GetRankInfoPointer(SlgGameWork_GetStageID());
    if (!r) return;
    SlgClearRank_SetCheckRankBase(r->clear_turn, 0);
    SlgClearRank_SetCheckRankBase(r->total_damage, 1);
    SlgClearRank_SetCheckRankBase(r->attribute_count, 2);
    SlgClearRank_SetRankItem(r->srank_item);
    SlgClearRank_SetSpRankData(r->check_type, r->check_param, r->item_id);
    SlgClearRank_SetCheckRankBase(r->damage_efficiency, 3);
}

// Marks items as taken at the start when they contain a hidden item kind. One such kind is enough
// for the whole item.
void SlgStage_InitItemFlag(int stage_id) {
    const int n = SlgStage_GetItemNums(stage_id);
    for (int i = 0; i < n; i++) {
        // The flag is set already, so the kinds need not be looked at.
        if (SlgStage_CheckItemFlag(stage_id, i)) continue;
        const STAGE_ITEM_DATA* item = SlgStage_GetItemData(stage_id, i);
        for (int k = 0; k < item->item_kind_nums; k++)
            if (SlgItem_IsHideItem(SlgStage_GetItemKind(item, k)->item_id)) {
                SlgStage_SetItemFlag(stage_id, i, 1);
                break;
            }
    }
}

// Averages the 12 highest levels among the characters that pass the tests, rounded down. Levels
// 10, 11, 12 and 12 give 45 / 4 = 11.
void SlgStage_CalcFriendAvarageLevel() {
    constexpr int KEEP = 12;
    int levels[KEEP] = {};
    bool sphere49 = false;
    for (int id = 0; id <= 142; id++) {
        // Flag 1 must be set, and the check with 0x300 must not hit.
        if (!SlgData_CheckCharaFlag(id, 1) || SlgData_CheckCharaFlag(id, 0x300)) continue;
        if (!SlgData_IsBattle(id) && !SlgData_IsSupport(id)) continue;
        const int level = SlgData_GetLevel(id);
        int low = -1;
        // Finds the lowest kept level that is below this one. Free places hold 0 and so fill up
        // first; an equal level replaces nothing.
        for (int k = 0; k < KEEP; k++)
            if (levels[k] < level && (low < 0 || levels[k] < levels[low])) low = k;
        // The character is too low for a full list, and its spheres are not looked at either.
        if (low < 0) continue;
        levels[low] = level;
        for (int pos = 0; pos < 3; pos++)
            if (SlgData_GetEquipSphere(id, pos) == 49) sphere49 = true;
    }
    int sum = 0, num = 0;
    // Places still at 0 are left out, so a small party is not pulled down by them.
    for (int level : levels)
        if (level > 0) {
            sum += level;
            num++;
        }
    // With nobody counted the level is 1, which also avoids a division by zero.
    stage_work.average_level = num > 0 ? sum / num : 1;
    // The bonus is added once, however many characters carry the sphere: 11 becomes 13.
    if (sphere49) stage_work.average_level += 2;
}

int SlgStage_GetAverageLevel() { return stage_work.average_level; }

// Switches the result areas and the event area together; those that were never made are passed
// over.
void SlgStage_ResultAreaDispSwitch(int onoff) {
    for (SLGGRID_AREAINFO* a : stage_work.result_area)
        if (a) SlgGrid_AreaDispSwitch(a, onoff);
    if (stage_work.event_area) SlgGrid_AreaDispSwitch(stage_work.event_area, onoff);
}

void SlgStage_SetDebugFlag(int) {}

int SlgStage_GetRandomStageID(int stage_id) {
    // Clears the last digit, so a variant's id leads to its own group: 113102 becomes 113100. An
    // id whose base is not in the table, such as 3000, comes back unchanged.
    const int base = stage_id - stage_id % 10;
    for (const RANDOM_STAGE_TABLE& r : random_stage_table)
        if (r.base == base) return r.nums >= 1 ? r.table[SlgRand(1, r.nums)] : stage_id;
    return stage_id;
}

int SlgStage_CheckBaseStageID(int stage_id0, int stage_id1) {
    // Two ids belong together when they differ in the last digit only: 99007 matches 99000, but
    // 99010 does not.
    return stage_id0 - stage_id0 % 10 == stage_id1 - stage_id1 % 10 ? 1 : 0;
}
