// File references of the disc layer: sector records, name records and file
// numbers, the optional registered tables that resolve numbers and names, the
// file size query and the disc's name conversion.
//
// A file reference (ZU_FILE_DT) is one word: 0 is no file; a word whose low
// three bits are not all zero is a file number (file numbers skip every
// multiple of 8); anything else points at a record, which is 8-byte aligned.
// The first u16 of the record then tells a sector record (low three bits not
// all zero, or 0x0040 for a direct sector record) from a name record.
#pragma once
#include "zu/zu_types.h"

typedef uintptr_t ZU_FILE_DT;
typedef ZU_FILE_DT ZU_FILE_T;

enum {
    ZU_FILE_KIND_NUMBER = 0,
    ZU_FILE_KIND_NAME = 1,
    ZU_FILE_KIND_SECT = 2,
    ZU_FILE_KIND_NONE = 3,
};

constexpr u16 ZU_CD_FILE_PRIORITY_HOST = 0x8000;
constexpr u16 ZU_CD_FILE_NUMBER_MASK = 0x7fff;
constexpr u16 ZU_CD_FILE_DIRECT = 0x0040;
constexpr int ZU_CD_SECTOR = 2048;

// One packed file: file number (bit 15 = read from the host by name when
// priority-host mode is on), first sector relative to the packed data file
// (absolute for a direct record) and size, both in 2048-byte sectors.
struct alignas(8) zuCdFileSect {
    u64 number : 16;
    u64 sector : 24;
    u64 size : 24;
};
static_assert(sizeof(zuCdFileSect) == 8);

// A name record: marker (low three bits zero, not 0x0040; a first byte of '0'
// marks a direct name), file number (u16 little-endian, unaligned), then the
// NUL-terminated name. Records of a name table stand back to back and the
// table ends with a record of number 0.
struct zuCdFileName {
    u_char marker[2];
    u_char number[2];
    char name[1];
};
constexpr int ZU_CD_FILE_NAME_HEAD = 4;

struct zuCdFileEnv {
    const zuCdFileSect* register_secttable;
    int register_secttable_count;
    int register_secttable_min;
    const zuCdFileName* register_nametable;
    int register_nametable_count;
};

void zuCdFileInit();
const zuCdFileSect* zuCdRegisterSectTable(const zuCdFileSect* table);
const zuCdFileName* zuCdRegisterNameTable(const zuCdFileName* table);

int zuCdFileKind(ZU_FILE_DT file);
const char* zuCdFileKindToString(int kind);
zuCdFileSect* zuCdFileGetSectAddress(ZU_FILE_DT file);
zuCdFileName* zuCdFileGetNameAddress(ZU_FILE_DT file);
char* zuCdFileGetNameStringAddress(ZU_FILE_DT file);
int zuCdFileGetNumber(ZU_FILE_DT file);
int zuCdFilePriorityHost(ZU_FILE_DT file);

int zuCdFileSectNumber(const zuCdFileSect* sect);
int zuCdFileSectSector(const zuCdFileSect* sect);
int zuCdFileSectSize(const zuCdFileSect* sect);
int zuCdFileSectTwo(const zuCdFileSect* sect, int* sector, int* size);
int zuCdFileMinSectInTable();
char* zuCdFileNameString(zuCdFileName* name);
int zuCdFileDirectName(const zuCdFileName* name);
int zuCdFileDirectSect(const zuCdFileSect* sect);
void zuCdFileSetSector(zuCdFileSect* sect, int sector, int size);

int zuCdFileSize(ZU_FILE_DT file);
void zuCdFilePrintInfo(ZU_FILE_DT file);

// Disc names: "\filedata.bin" -> "\\FILEDATA.BIN;1" with the default paths
// ("cdrom0:" first when use_prefix is set). `dest` holds ZU_CD_ISO_NAME_SIZE
// bytes; returns 1, or 0 (and an empty text) when the name does not fit.
constexpr int ZU_CD_ISO_NAME_SIZE = 256;
int zuCdConvertIso9660(const char* src, char* dest, int use_prefix);
// The same into one static buffer; null when the name does not fit.
const char* zuCdConvertIso9660Static(const char* src, int use_prefix);
