/*
 * Resolves a file reference of any kind into a sector record, a name record, a number or a
 * host-priority flag, and turns host paths into disc names. zuCdFileKind sorts the reference
 * first, and its result indexes a table of four conversion functions for the wanted target.
 * Numbers and names meet through the two tables held in fenv, so zuCdFileInit must run before they
 * are registered; without them only what a reference itself carries can be found. zuCdFileSize and
 * the disc server build on these lookups.
 */
#include "zu/cd/zu_cdfile.h"

#include <cstring>

#include "zu/cd/zu_cd_server.h"
#include "zu/cd/zu_hd.h"
#include "zu/libc/zu_libc.h"

namespace {

zuCdFileEnv fenv;

const char* const kind_names[] = {"NUMBER", "NAME", "SECT", "NONE"};

u16 first_u16(ZU_FILE_DT file) {
    u16 v;
    std::memcpy(&v, reinterpret_cast<const void*>(file), sizeof v);
    return v;
}

// Built from bytes because records in a name table can start at odd addresses: 0x34, 0x12 gives
// 0x1234.
int name_number(const zuCdFileName* r) { return r->number[0] | (r->number[1] << 8); }
const char* name_text(const zuCdFileName* r) { return reinterpret_cast<const char*>(r) + ZU_CD_FILE_NAME_HEAD; }
// A record ends with its NUL: a five-letter name puts the next one 4 + 5 + 1 = 10 bytes on.
const zuCdFileName* name_next(const zuCdFileName* r) {
    return reinterpret_cast<const zuCdFileName*>(name_text(r) + std::strlen(name_text(r)) + 1);
}

// Registered sector table: binary search by number (bit 15 ignored).
zuCdFileSect* sect_by_number(int number) {
    number &= ZU_CD_FILE_NUMBER_MASK;
    if (!fenv.register_secttable || number == 0) return nullptr;
    // Needs the table in ascending order of masked number; hi is exclusive. Looking for 9 in 1, 3,
    // 5, 9 tests index 2, sets lo to 3 and finds it there.
    int lo = 0, hi = fenv.register_secttable_count;
    while (lo < hi) {
        int mid = lo + (hi - lo) / 2;
        int key = static_cast<int>(fenv.register_secttable[mid].number) & ZU_CD_FILE_NUMBER_MASK;
        if (key == number) return const_cast<zuCdFileSect*>(&fenv.register_secttable[mid]);
        if (number > key) lo = mid + 1;
        else hi = mid;
    }
    return nullptr;
}

// Walks record by record, since name lengths vary and no index can be computed; of duplicates the
// first wins.
zuCdFileName* name_by_number(int number) {
    number &= ZU_CD_FILE_NUMBER_MASK;
    if (number == 0) return nullptr;
    const zuCdFileName* r = fenv.register_nametable;
    for (int i = 0; r && i < fenv.register_nametable_count; i++, r = name_next(r))
        if ((name_number(r) & ZU_CD_FILE_NUMBER_MASK) == number) return const_cast<zuCdFileName*>(r);
    return nullptr;
}

// The match is exact, case included; 0 for no match makes sect_by_number return null in turn.
int number_by_name(const char* name) {
    const zuCdFileName* r = fenv.register_nametable;
    for (int i = 0; r && i < fenv.register_nametable_count; i++, r = name_next(r))
        if (std::strcmp(name_text(r), name) == 0) return name_number(r) & ZU_CD_FILE_NUMBER_MASK;
    return 0;
}

zuCdFileSect* as_sect(ZU_FILE_DT f) { return reinterpret_cast<zuCdFileSect*>(f); }
zuCdFileName* as_name(ZU_FILE_DT f) { return reinterpret_cast<zuCdFileName*>(f); }

// Conversions, one table per target, indexed by kind.
zuCdFileSect* number_to_sect(ZU_FILE_DT f) { return sect_by_number(static_cast<int>(f)); }
// Goes by the text, not the number inside the record, so a name absent from the registered name
// table has no sector.
zuCdFileSect* name_to_sect(ZU_FILE_DT f) { return sect_by_number(number_by_name(name_text(as_name(f)))); }
zuCdFileSect* sect_to_sect(ZU_FILE_DT f) { return as_sect(f); }
zuCdFileSect* none_to_sect(ZU_FILE_DT) { return nullptr; }
// Entry order must follow the ZU_FILE_KIND_ values, here and in the three tables below.
zuCdFileSect* (*const to_sect[4])(ZU_FILE_DT) = {number_to_sect, name_to_sect, sect_to_sect, none_to_sect};

zuCdFileName* number_to_name(ZU_FILE_DT f) { return name_by_number(static_cast<int>(f)); }
zuCdFileName* name_to_name(ZU_FILE_DT f) { return as_name(f); }
zuCdFileName* sect_to_name(ZU_FILE_DT f) { return name_by_number(static_cast<int>(as_sect(f)->number)); }
zuCdFileName* none_to_name(ZU_FILE_DT) { return nullptr; }
zuCdFileName* (*const to_name[4])(ZU_FILE_DT) = {number_to_name, name_to_name, sect_to_name, none_to_name};

int number_to_number(ZU_FILE_DT f) { return static_cast<int>(f) & ZU_CD_FILE_NUMBER_MASK; }
int name_to_number(ZU_FILE_DT f) { return number_by_name(name_text(as_name(f))); }
int sect_to_number(ZU_FILE_DT f) { return static_cast<int>(as_sect(f)->number) & ZU_CD_FILE_NUMBER_MASK; }
int none_to_number(ZU_FILE_DT) { return 0; }
int (*const to_number[4])(ZU_FILE_DT) = {number_to_number, name_to_number, sect_to_number, none_to_number};

// The sector table decides when it knows the number; the name table's bit 15 counts only
// otherwise.
int number_priority(ZU_FILE_DT f) {
    if (const zuCdFileSect* s = sect_by_number(static_cast<int>(f))) return (s->number & ZU_CD_FILE_PRIORITY_HOST) != 0;
    if (const zuCdFileName* n = name_by_number(static_cast<int>(f))) return (name_number(n) & ZU_CD_FILE_PRIORITY_HOST) != 0;
    return 0;
}
int name_priority(ZU_FILE_DT f) {
    const zuCdFileSect* s = name_to_sect(f);
    return s && (s->number & ZU_CD_FILE_PRIORITY_HOST) != 0;
}
int sect_priority(ZU_FILE_DT f) { return (as_sect(f)->number & ZU_CD_FILE_PRIORITY_HOST) != 0; }
int none_priority(ZU_FILE_DT) { return 0; }
int (*const to_priority[4])(ZU_FILE_DT) = {number_priority, name_priority, sect_priority, none_priority};

int size_on_device(int device, ZU_FILE_DT file) {
    // Disc sizes are whole sectors: a record of 3 sectors reports 3 * 2048 = 6144 bytes.
    if (device == 0) return zuCdFileSectSize(zuCdFileGetSectAddress(file)) * ZU_CD_SECTOR;
    const char* name = zuCdFileGetNameStringAddress(file);
    return name ? zuHdSize(name) : 0;
}

// Bounded text building for the disc names.
struct Text {
    char* dest;
    int cap;
    int len;
    bool ok;
    // cap includes the NUL, so 255 characters fit in 256 bytes. The first overflow empties the
    // text and clears ok, after which further adds leave it empty.
    void add(const char* s) {
        for (; ok && s && *s; ++s) {
            if (len + 1 >= cap) ok = false;
            else dest[len++] = *s;
        }
        dest[ok ? len : 0] = '\0';
    }
};

char iso_static[ZU_CD_ISO_NAME_SIZE];

}  // namespace

void zuCdFileInit() { fenv = zuCdFileEnv{}; }

// Counts up to the record of number 0, which must be there, and keeps the caller's pointer, so the
// table must outlive its use. Null unregisters and leaves the minimum at 0x7fffffff.
const zuCdFileSect* zuCdRegisterSectTable(const zuCdFileSect* table) {
    const zuCdFileSect* old = fenv.register_secttable;
    int count = 0;
    int min = 0x7fffffff;
    for (const zuCdFileSect* s = table; s && s->number != 0; ++s, ++count)
        if (static_cast<int>(s->sector) < min) min = static_cast<int>(s->sector);
    fenv.register_secttable = table;
    fenv.register_secttable_count = count;
    fenv.register_secttable_min = min;
    zulibc::printf("zuCdRegisterSectTable: table=%xH count=%d min=%d\n",
                   static_cast<u_int>(reinterpret_cast<uintptr_t>(table)), count, min);
    return old;
}

const zuCdFileName* zuCdRegisterNameTable(const zuCdFileName* table) {
    const zuCdFileName* old = fenv.register_nametable;
    int count = 0;
    for (const zuCdFileName* r = table; r && name_number(r) != 0; r = name_next(r)) ++count;
    fenv.register_nametable = table;
    fenv.register_nametable_count = count;
    zulibc::printf("zuCdRegisterNameTable: table=%xH count=%d\n",
                   static_cast<u_int>(reinterpret_cast<uintptr_t>(table)), count);
    return old;
}

// Test order matters: only a nonzero multiple of 8 is dereferenced. The number 0x13 has low bits 3
// and stops at the second test; a record starting with 0x8005 is a sector record by its low bits
// 5, and one with 0x0040 only by the explicit comparison.
int zuCdFileKind(ZU_FILE_DT file) {
    if (file == 0) return ZU_FILE_KIND_NONE;
    if (file & 7) return ZU_FILE_KIND_NUMBER;
    u16 head = first_u16(file);
    if ((head & 7) || head == ZU_CD_FILE_DIRECT) return ZU_FILE_KIND_SECT;
    return ZU_FILE_KIND_NAME;
}

const char* zuCdFileKindToString(int kind) { return kind >= 0 && kind < 4 ? kind_names[kind] : nullptr; }

zuCdFileSect* zuCdFileGetSectAddress(ZU_FILE_DT file) { return to_sect[zuCdFileKind(file)](file); }
zuCdFileName* zuCdFileGetNameAddress(ZU_FILE_DT file) { return to_name[zuCdFileKind(file)](file); }

char* zuCdFileGetNameStringAddress(ZU_FILE_DT file) { return zuCdFileNameString(zuCdFileGetNameAddress(file)); }

int zuCdFileGetNumber(ZU_FILE_DT file) { return to_number[zuCdFileKind(file)](file); }
int zuCdFilePriorityHost(ZU_FILE_DT file) { return to_priority[zuCdFileKind(file)](file); }

int zuCdFileSectNumber(const zuCdFileSect* sect) {
    return sect ? static_cast<int>(sect->number) & ZU_CD_FILE_NUMBER_MASK : 0;
}
int zuCdFileSectSector(const zuCdFileSect* sect) { return sect ? static_cast<int>(sect->sector) : 0; }
int zuCdFileSectSize(const zuCdFileSect* sect) { return sect ? static_cast<int>(sect->size) : 0; }

int zuCdFileSectTwo(const zuCdFileSect* sect, int* sector, int* size) {
    if (!sect) return 0;
    if (sector) *sector = static_cast<int>(sect->sector);
    if (size) *size = static_cast<int>(sect->size);
    return 1;
}

int zuCdFileMinSectInTable() { return fenv.register_secttable_min; }

char* zuCdFileNameString(zuCdFileName* name) {
    return name ? reinterpret_cast<char*>(name) + ZU_CD_FILE_NAME_HEAD : nullptr;
}

int zuCdFileDirectName(const zuCdFileName* name) { return name && name->marker[0] == '0'; }

// The low byte is enough: a number ending in 0x40 is a multiple of 8, which file numbers skip.
int zuCdFileDirectSect(const zuCdFileSect* sect) {
    return sect && (reinterpret_cast<const u_char*>(sect)[0] == ZU_CD_FILE_DIRECT);
}

void zuCdFileSetSector(zuCdFileSect* sect, int sector, int size) {
    sect->number = ZU_CD_FILE_DIRECT;
    // The fields hold 24 bits; higher bits are dropped, so 0x1000010 would become 0x10.
    sect->sector = static_cast<u64>(sector) & 0xffffff;
    sect->size = static_cast<u64>(size) & 0xffffff;
}

// Asks the current device first and the other one when that gives 0; a final 0 means neither
// reported a size.
int zuCdFileSize(ZU_FILE_DT file) {
    int device = zuCdAccessDevice() == 0 ? 0 : 1;
    int size = size_on_device(device, file);
    if (size == 0) size = size_on_device(1 - device, file);
    return size;
}

void zuCdFilePrintInfo(ZU_FILE_DT file) {
    const zuCdFileSect* sect = zuCdFileGetSectAddress(file);
    const char* name = zuCdFileGetNameStringAddress(file);
    zulibc::printf("%s: No.=%02xH sect=%6xH size=%6xH name=%s\n", zuCdFileKindToString(zuCdFileKind(file)),
                   zuCdFileGetNumber(file), zuCdFileSectSector(sect), zuCdFileSectSize(sect), name ? name : "");
}

// The host prefix is cut off before case and slashes are changed, so it must match src exactly.
// With host prefix "data/" and disc prefix "\", "data/map.bin" becomes "\MAP.BIN;1".
int zuCdConvertIso9660(const char* src, char* dest, int use_prefix) {
    if (!dest) return 0;
    dest[0] = '\0';
    if (!src) return 0;
    Text t{dest, ZU_CD_ISO_NAME_SIZE, 0, true};
    if (use_prefix) t.add("cdrom0:");
    // Marks the end of "cdrom0:", which stays lower case when the rest is converted.
    int device_end = t.len;
    t.add(zuCdIsoPath());
    if (t.len == 0 || dest[t.len - 1] != '\\') t.add("\\");
    const char* host = zuCdHostPath();
    size_t host_len = host ? std::strlen(host) : 0;
    if (host_len && std::strncmp(src, host, host_len) == 0) src += host_len;
    t.add(src);
    t.add(";1");
    if (!t.ok) return 0;
    for (int i = device_end; i < t.len; i++) {
        char c = dest[i];
        if (c >= 'a' && c <= 'z') dest[i] = static_cast<char>(c - 'a' + 'A');
        else if (c == '/') dest[i] = '\\';
    }
    return 1;
}

const char* zuCdConvertIso9660Static(const char* src, int use_prefix) {
    return zuCdConvertIso9660(src, iso_static, use_prefix) ? iso_static : nullptr;
}
