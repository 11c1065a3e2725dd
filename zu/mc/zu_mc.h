// Memory-card library: card records, file sets, and the operations (search,
// format, listing, save, load, delete, rename) that run one at a time as step
// machines, advanced once per frame by zuMcServer.
//
// An operation is started by its start function (1 started, 0 refused while
// another one runs) and reports through the caller's result record, whose
// `code` stays 0 until the operation has finished.
#pragma once
#include "platform/mc/libmc.h"
#include "zu/pad/zu_libpad_slot.h"
#include "zu/zu_types.h"

// Result codes.
enum {
    ZU_MC_OK = 1,
    ZU_MC_NOCARD = -127,      // no usable card: none, a first-generation card, or no answer
    ZU_MC_NOUSE = -126,       // a card that cannot be used (pocket card, unknown format)
    ZU_MC_CHANGED = -125,     // the card was exchanged during the operation
    ZU_MC_UNFORMAT = -124,
    ZU_MC_NOFREE = -123,      // not enough free space or directory entries
    ZU_MC_FATAL = -122,
    ZU_MC_FILEEXIST = -121,   // the save directory exists and overwriting was not allowed
    ZU_MC_FILEBROKEN = -120,  // the save is incomplete, or data could not be read in full
    ZU_MC_NOFILE = -119,
    ZU_MC_NOPERMIT = -118,
};

// Card types and format states of a card record.
enum { ZU_MC_TYPE_NONE = 0, ZU_MC_TYPE_MC1 = 1, ZU_MC_TYPE_MC2 = 2, ZU_MC_TYPE_PDA = 3 };
enum { ZU_MC_FORMAT_NONE = -1, ZU_MC_FORMAT_UNKNOWN = 0, ZU_MC_FORMAT_YES = 1, ZU_MC_FORMAT_NO = 2 };

// Card record status bits (read and cleared by zuMcInfoChange).
enum { ZU_MC_STATUS_LOST = 1, ZU_MC_STATUS_NEW = 2 };

// Option bits of the operations.
enum : u_int {
    ZU_MC_IGNORE_EXIST = 2,          // save: write into an existing directory
    ZU_MC_IGNORE_BROKEN = 16,        // save: accept a directory that misses files
    ZU_MC_IGNORE_NEEDBLOCK = 50,     // save: stop after the space check (2 + 16 + 32)
    ZU_MC_IGNORE_NOFILE = 64,        // multi-file load: skip missing files
    ZU_MC_IGNORE_FILEONLY = 128,     // rename: only the file when it is named like its directory
    ZU_MC_IGNORE_NOCREATE = 256,     // save: open the files of an existing directory without create
    ZU_MC_IGNORE_NEXTFILE = 512,     // listing into the caller's table: continue the last listing
};

// Roles of the files of a set.
enum { ZU_MC_SAVEDATA = 0, ZU_MC_ICONSYS = 1, ZU_MC_VIEWICON = 2, ZU_MC_COPYICON = 3, ZU_MC_DELETEICON = 4 };

// The record of one card slot.
struct zuMcInfo {
    zuPadSlot slot;   // port and slot this record watches
    short type;       // ZU_MC_TYPE_*
    short format;     // ZU_MC_FORMAT_*
    int free;         // free 1-KB clusters
    int status;       // ZU_MC_STATUS_* change bits
};
static_assert(sizeof(zuMcInfo) == 16);

// The result record of one operation, owned by the caller.
struct zuMcResult {
    int code;         // 0 while the operation runs, then its result code
    int number;       // cards found, entries listed, blocks needed
    void* pointer;    // card records or the directory table
    int status;       // bit 0: `pointer` is an engine-heap block this record owns
};

// One file of a file set.
struct zuMcFileData {
    char name[24];
    void* data;       // bytes to write, or the buffer to read into
    int size;         // bytes; 0 or less is skipped by the save
};

// A file set: the files of one card directory named like its main file.
struct zuMcFile {
    char name[24];
    int n_data;
    zuMcFileData* data;
};

// Start-up and frame.
void zuMcInit(int n_card, int watch);
void zuMcInit2(zuMcInfo* card, int n_card, int watch);
void zuMcQuit();
void zuMcWatchMode(int watch);
void zuMcWatchSlot(zuPadSlot slot);
void zuMcWatchModeSlot(int watch, zuPadSlot slot);
void zuMcServer();
int zuMcBusy();

// Results.
int zuMcGetResult(zuMcResult* result);
int zuMcGetResultNumber(zuMcResult* result);
void* zuMcGetResultPointer(zuMcResult* result);
void zuMcFreeResult(zuMcResult* result);

// Card records.
int zuMcInfoNumber();
zuMcInfo* zuMcInfoAddressByNumber(int n);
zuMcInfo* zuMcInfoAddress(zuPadSlot slot);
zuPadSlot zuMcInfoSlot(zuMcInfo* info);
int zuMcInfoType(zuPadSlot slot);
int zuMcInfoFree(zuPadSlot slot);
int zuMcInfoFormat(zuPadSlot slot);
int zuMcInfoChange(zuPadSlot slot);
void zuMcAssignSlot(zuMcInfo* card, int n_card, int mode);

// File sets. Names are copied with at most 23 characters.
void zuMcSetFile(zuMcFile* file, const char* name, zuMcFileData* data, int n_data);
void zuMcSetFileData(zuMcFileData* filedata, const char* name, void* data, int size);
void zuMcSetFileDataAddress(zuMcFileData* filedata, void* data);
void zuMcSetFileDataSize(zuMcFileData* filedata, int size);
void zuMcSetFileDataName(zuMcFileData* filedata, const char* name);
void zuMcSetNumberFileAddress(zuMcFile* file, int number, void* data);
void zuMcSetNumberFileSize(zuMcFile* file, int number, int size);
const char* zuMcFileName(zuMcFile* file);
int zuMcFileSizeWithType(zuMcFile* file, int type);
int zuMcFileSize(zuMcFile* file, zuPadSlot slot);
const char* NumberFileString(int number);

// Icon description.
void zuMcDefaultIconSys(sceMcIconSys* icon, const char* title, int turn);
void zuMcSetIconFileName(sceMcIconSys* icon, int kind, const char* name);
const char* zuMcIconFileName(int n);

// Debug texts.
const char* zuMcTypeString(int type);
const char* zuMcFormatString(int format);
const char* zuMcResultCodeString(int code);
void zuMcPrintTblGetDir(const sceMcTblGetDir* table, int n);

// Operations: 1 started, 0 refused while another one runs.
int zuMcSearchCard(zuPadSlot slot, zuMcResult* result);
int zuMcFormat(zuMcFile* file, zuPadSlot slot, zuMcResult* result, u_int ignore);
int zuMcGetDir(const char* name, zuPadSlot slot, zuMcResult* result, u_int ignore = 0);
int zuMcGetDir2(const char* name, zuPadSlot slot, zuMcResult* result, u_int ignore, sceMcTblGetDir* table,
                int n_table);
int zuMcSave(zuMcFile* file, zuPadSlot slot, zuMcResult* result, u_int ignore);
int zuMcNeedBlock(zuMcFile* file, zuPadSlot slot, zuMcResult* result);
int zuMcLoad(zuMcFile* file, zuPadSlot slot, zuMcResult* result, int file_no);
int zuMcLoad2(zuMcFile* file, zuPadSlot slot, zuMcResult* result, int file_no, void* read_pointer, int offset,
              int size);
int zuMcLoad3(const char* dir_name, const char* file_name, zuPadSlot slot, zuMcResult* result, void* read_pointer,
              int offset, int size);
int zuMcLoads(zuMcFile* file, zuPadSlot slot, zuMcResult* result, u_int ignore);
int zuMcLoads2(zuMcFile* file, zuPadSlot slot, zuMcResult* result, u_int ignore, int file_no, int n_file);
int zuMcLoadSub(const char* dir_name, const char* file_name, zuMcFileData* data, zuPadSlot slot,
                zuMcResult* result, int n_file, void* read_pointer, int offset, int size, u_int ignore);
int zuMcDelete(zuMcFile* file, zuPadSlot slot, zuMcResult* result, u_int ignore);
int zuMcRename(const char* dir_name, const char* file_name, const char* new_name, zuPadSlot slot,
               zuMcResult* result, u_int flag);
