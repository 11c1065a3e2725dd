// Private to the memory-card library: the operation object, the step
// protocol, the work block, and the helpers that the start-up and entry
// points (zu_mc.cpp) share with the step tables (zu_mc_steps.cpp).
#pragma once
#include <cstddef>
#include <cstdint>
#include <initializer_list>

#include "zu/mc/zu_mc.h"

namespace zumc {

constexpr size_t SET_NAME_SIZE = 24;     // zuMcFile and zuMcFileData names
constexpr size_t NAME_SIZE = 32;         // dir_name, file_name, rename, EntryName
constexpr size_t ICON_NAME_SIZE = 64;    // FnameView, FnameCopy, FnameDel
constexpr size_t TITLE_SIZE = 68;
constexpr size_t PATH_SIZE = 128;
constexpr int TBL_ENTRIES = 24;
constexpr int SYNC_TIMEOUT = 3601;       // frames between two timeout messages
constexpr int RECHECK_MAX = 4;           // sync_step at which the re-checks stop
constexpr int MC_PORTS = 2;
constexpr u_short ATTR_SUBDIR = 0x20;

// Step protocol.
constexpr int MC_FINISH = -128;     // the operation has finished
constexpr int MC_NEXT = -127;       // next step, next frame
constexpr int MC_NEXT_NOW = -126;   // next step, this frame
constexpr int MC_STAY = 0;          // this step again, next frame

// Platform results as the engine sees them.
constexpr int MC_R_NOCARD = -10;
constexpr int MC_R_FATAL = -9;

union zuMcCSI {
    int i;
    u_int u;
    short h[2];
    u_char c[4];
    void* p;
};

struct McObj;
typedef int (*McStepFunc)(McObj* mc);

struct McObj {
    int (*func)(McObj* mc);      // step runner of the running operation; null when free
    int step;
    int timer;                   // frames since the last accepted request
    zuPadSlot slot;
    const void* file;            // zuMcFile of a save, format or delete; pattern of a listing
    int nextfile;                // listing mode: 0 new, 1 continue
    int maxent;
    int n_entry;
    int code;
    int type, free, format;      // answers of the information request
    sceMcTblGetDir* find_dir;
    u_int ignore;
    char dir_name[NAME_SIZE];
    char file_name[NAME_SIZE];
    void* pointer;
    int offset;
    int size;
    int descriptor;
    char rename[NAME_SIZE];
    const McStepFunc* func_table;
    McStepFunc func_exec;
    zuMcResult* result;
    zuMcCSI local[8];
    int open_fd;                 // descriptor still open on the card, -1 none
    int closing;                 // its close has been issued by the end step
};

struct McEnv {
    zuMcInfo* card;
    int n_card;
    int step;                    // watch machine
    zuMcResult result;           // the watch machine's own searches
    int watch;
    zuPadSlot watch_slot;
    int sync_step;               // card re-checks of the current wait
    u_int card_malloc : 1;
};

struct McWork {
    McObj mc_obj;
    McEnv mc_env;
    sceMcTblGetDir local_tblgetdir[TBL_ENTRIES];
    char local_path[PATH_SIZE];
};

extern McWork d;

// An operation's step table, and its end step (where arguments it cannot use send it).
struct McSteps {
    const McStepFunc* table;
    McStepFunc end;
};

extern const McSteps mc_searchcard_steps;
extern const McSteps mc_format_steps;
extern const McSteps mc_getdir_steps;
extern const McSteps mc_save_steps;
extern const McSteps mc_load_steps;
extern const McSteps mc_delete_steps;
extern const McSteps mc_rename_steps;

// Bounded names.

// One part of a joined path, read within `size` bytes.
struct PathPart {
    const char* s;
    size_t size = SIZE_MAX;
};

bool name_copy(char* dest, size_t dest_size, const char* src, size_t src_size = SIZE_MAX);
bool path_join(char* dest, size_t dest_size, std::initializer_list<PathPart> parts);
bool name_eq(const char* a, size_t a_size, const char* b, size_t b_size);

// Card records.
void set_card_info(zuMcInfo* info, int type, int free, int result);
int analyze_card_info(const zuMcInfo* info, int ignore_unformat);
bool slot_is_unassigned(zuPadSlot s);

// File sets.
int64_t blocks_of(int64_t size, int type);
int need_block_by_type(const zuMcFile* file, int type, int dir_free, int root_free, int make_dir);
bool check_free_block2(const zuMcInfo* info, int need);
const sceMcIconSys* set_icon_sys(const zuMcFile* file);
zuMcFileData* set_file_named(const zuMcFile* file, const char* name, size_t name_size);

// Operation object.
bool check_ignore(u_int ignore, u_int bits);
void mc_result_code(McObj* mc, int code);
int step_distance(McObj* mc, McStepFunc target);
int problem_check(int code, McObj* mc, McStepFunc last, int ret);
int close_left_open(McObj* mc);

}  // namespace zumc
