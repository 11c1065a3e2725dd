#include "zu/mc/zu_mc.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "zu/libc/zu_libc.h"
#include "zu/sys/zu_memory.h"

namespace {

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

McWork d;

const char* const mc_common_file_name[] = {"", "icon.sys", "icon_1", "icon_2", "icon_3"};

struct CodeText {
    int number;
    const char* text;
};

const CodeText result_code_text[] = {
    {ZU_MC_OK, "OK"},           {ZU_MC_NOCARD, "NOCARD"},   {ZU_MC_NOUSE, "NOUSE"},
    {ZU_MC_CHANGED, "CHANGED"}, {ZU_MC_UNFORMAT, "UNFORMAT"}, {ZU_MC_NOFREE, "NOFREE"},
    {ZU_MC_FATAL, "FATAL"},     {ZU_MC_FILEEXIST, "FILEEXIST"}, {ZU_MC_FILEBROKEN, "FILEBROKEN"},
    {ZU_MC_NOFILE, "NOFILE"},   {ZU_MC_NOPERMIT, "NOPERMIT"},
};
const CodeText type_text[] = {{0, "NotExist"}, {1, "MC1"}, {2, "MC2"}, {3, "PDA"}};
const CodeText format_text[] = {{-1, "NotExist"}, {0, "Unknown"}, {1, "Formated"}, {2, "Unformated"}};
const CodeText number_file_text[] = {
    {ZU_MC_SAVEDATA, "SAVEDATA"}, {ZU_MC_ICONSYS, "ICONSYS"},       {ZU_MC_VIEWICON, "VIEWICON"},
    {ZU_MC_COPYICON, "COPYICON"}, {ZU_MC_DELETEICON, "DELETEICON"},
};

template <size_t N>
const char* CodeConvert(const CodeText (&table)[N], int code) {
    for (const CodeText& c : table)
        if (c.number == code) return c.text;
    return "undef";
}

// ---- Bounded names ----------------------------------------------------------------------
//
// Names come from callers' fixed fields and from card entries, and either may
// fill its field without a terminator. Every copy and comparison is bounded by
// the field it reads and the field it writes; a name that does not fit ends
// the operation with "FATAL" instead of running past either field.

// Length of a name kept in a field of `size` bytes; -1 when it has no terminator there.
int field_len(const char* s, size_t size) {
    if (!s) return 0;
    size_t n = strnlen(s, size);
    return n < size ? static_cast<int>(n) : -1;
}

// Copies `src` (read within `src_size` bytes) into `dest` of `dest_size`
// bytes; false, with `dest` emptied, when it does not fit.
bool name_copy(char* dest, size_t dest_size, const char* src, size_t src_size = SIZE_MAX) {
    if (!src) src = "";
    size_t limit = src_size < dest_size ? src_size : dest_size;
    size_t n = strnlen(src, limit);
    if (n == limit) {
        dest[0] = 0;
        return false;
    }
    std::memcpy(dest, src, n);
    dest[n] = 0;
    return true;
}

// One part of a joined path, read within `size` bytes.
struct PathPart {
    const char* s;
    size_t size = SIZE_MAX;
};

// Joins the parts into `dest`; false, with `dest` emptied, when they do not fit.
bool path_join(char* dest, size_t dest_size, std::initializer_list<PathPart> parts) {
    size_t total = 0;
    for (const PathPart& part : parts) {
        const char* s = part.s ? part.s : "";
        size_t limit = part.size < dest_size ? part.size : dest_size;
        size_t n = strnlen(s, limit);
        if (n == limit || total + n >= dest_size) {
            dest[0] = 0;
            return false;
        }
        std::memcpy(dest + total, s, n);
        total += n;
    }
    dest[total] = 0;
    return true;
}

bool name_eq(const char* a, size_t a_size, const char* b, size_t b_size) {
    int la = field_len(a, a_size);
    int lb = field_len(b, b_size);
    return la >= 0 && la == lb && std::memcmp(a, b, static_cast<size_t>(la)) == 0;
}

// A name copied into a caller's field: at most size - 1 characters, terminated.
void set_name(char* dest, size_t size, const char* name) {
    size_t n = name ? strnlen(name, size - 1) : 0;
    if (n) std::memcpy(dest, name, n);
    std::memset(dest + n, 0, size - n);
}

// ---- Card records --------------------------------------------------------------------

void set_card_info(zuMcInfo* info, int type, int free, int result) {
    if (!info) return;
    info->type = static_cast<short>(type);
    if (type == ZU_MC_TYPE_MC2)
        info->free = free;
    else
        info->free = free > INT32_MAX / 8 ? INT32_MAX : free < INT32_MIN / 8 ? INT32_MIN : free * 8;
    int state = result == -1 ? ZU_MC_FORMAT_YES : result == -2 ? ZU_MC_FORMAT_NO : result == 0 ? 0 : -1;
    if (info->type != 0 && state == 0) state = info->format == ZU_MC_FORMAT_NONE ? ZU_MC_FORMAT_YES : 0;
    if (state == 0) return;
    if (state == ZU_MC_FORMAT_NO && info->format == ZU_MC_FORMAT_NO) return;
    info->format = static_cast<short>(state);
    info->status |= state > 0 ? ZU_MC_STATUS_NEW : ZU_MC_STATUS_LOST;
}

int analyze_card_info(const zuMcInfo* info, int ignore_unformat) {
    switch (info->type) {
    case ZU_MC_TYPE_NONE:
    case ZU_MC_TYPE_MC1:
        return ZU_MC_NOCARD;
    case ZU_MC_TYPE_PDA:
        return ZU_MC_NOUSE;
    default:
        break;
    }
    switch (info->format) {
    case ZU_MC_FORMAT_NONE:
        return ZU_MC_NOCARD;
    case ZU_MC_FORMAT_UNKNOWN:
        return ZU_MC_NOUSE;
    case ZU_MC_FORMAT_NO:
        return ignore_unformat ? 0 : ZU_MC_UNFORMAT;
    default:
        return 0;
    }
}

bool slot_is_unassigned(zuPadSlot s) { return s.port == -1 || s.slot == -1; }

// ---- File sets -------------------------------------------------------------------------

int64_t blocks_of(int64_t size, int type) {
    int64_t cluster = type == ZU_MC_TYPE_MC2 ? 1024 : 8192;
    if (size <= 0) return 0;
    return (size + cluster - 1) / cluster * (cluster / 1024);
}

int clamp_blocks(int64_t n) { return n > INT32_MAX ? INT32_MAX : static_cast<int>(n); }

int need_block_by_type(const zuMcFile* file, int type, int dir_free, int root_free, int make_dir) {
    int64_t blocks = 0;
    int n = 0;
    if (file && file->data) {
        for (int i = 0; i < file->n_data; i++) {
            if (file->data[i].size <= 0) continue;
            blocks += blocks_of(file->data[i].size, type);
            n++;
        }
    }
    if (type == ZU_MC_TYPE_MC2) {
        int dir = n + 2 - dir_free;
        int root = make_dir - root_free;
        blocks += ((dir > 0 ? dir : 0) + 1) / 2 + ((root > 0 ? root : 0) + 1) / 2;
    }
    return clamp_blocks(blocks);
}

bool check_free_block2(const zuMcInfo* info, int need) { return info && info->free >= need; }

// The set's own "icon.sys" data, when it holds a whole icon description.
const sceMcIconSys* set_icon_sys(const zuMcFile* file) {
    if (!file || !file->data) return nullptr;
    for (int i = 0; i < file->n_data; i++) {
        const zuMcFileData& f = file->data[i];
        if (!name_eq(f.name, SET_NAME_SIZE, mc_common_file_name[1], SIZE_MAX)) continue;
        if (!f.data || f.size < static_cast<int>(sizeof(sceMcIconSys))) return nullptr;
        return static_cast<const sceMcIconSys*>(f.data);
    }
    return nullptr;
}

zuMcFileData* set_file_named(const zuMcFile* file, const char* name, size_t name_size) {
    if (!file || !file->data || !name) return nullptr;
    for (int i = 0; i < file->n_data; i++)
        if (name_eq(file->data[i].name, SET_NAME_SIZE, name, name_size)) return &file->data[i];
    return nullptr;
}

zuMcFileData* search_number_file(zuMcFile* file, int number) {
    const char* name = nullptr;
    size_t size = SIZE_MAX;
    const sceMcIconSys* icon = set_icon_sys(file);
    switch (number) {
    case ZU_MC_SAVEDATA:
        if (file) {
            name = file->name;
            size = SET_NAME_SIZE;
        }
        break;
    case ZU_MC_ICONSYS:
        name = mc_common_file_name[1];
        break;
    case ZU_MC_VIEWICON:
    case ZU_MC_COPYICON:
    case ZU_MC_DELETEICON:
        if (icon) {
            name = number == ZU_MC_VIEWICON ? icon->FnameView : number == ZU_MC_COPYICON ? icon->FnameCopy : icon->FnameDel;
            size = ICON_NAME_SIZE;
        }
        break;
    default:
        break;
    }
    zuMcFileData* found = name ? set_file_named(file, name, size) : nullptr;
    if (!found)
        zulibc::printf("zuMc: search_number_file: undefined. file=%xH number=%s\n",
                       static_cast<u_int>(reinterpret_cast<uintptr_t>(file)), NumberFileString(number));
    return found;
}

// A set that an operation can use: a terminated name, and a terminated name
// for each of the files from `first` on, `count` of them.
bool file_set_ok(const zuMcFile* file, int first, int count) {
    if (!file || field_len(file->name, SET_NAME_SIZE) < 0) return false;
    if (first < 0 || count < 0 || file->n_data < 0 || first > file->n_data || count > file->n_data - first) return false;
    if (count > 0 && !file->data) return false;
    for (int i = first; i < first + count; i++)
        if (field_len(file->data[i].name, SET_NAME_SIZE) < 0) return false;
    return true;
}

// ---- Operation object --------------------------------------------------------------------

bool check_ignore(u_int ignore, u_int bits) { return (ignore & bits) == bits; }

void mc_result_clear(zuMcResult* result) {
    if (!result) return;
    result->code = 0;
    result->pointer = nullptr;
    result->status = 0;
}

void mc_result_code(McObj* mc, int code) {
    if (mc->result) mc->result->code = code;
}

int table_index(const McStepFunc* table, McStepFunc f) {
    for (int i = 0; table[i]; i++)
        if (table[i] == f) return i;
    EeHalt("zuMc: step missing from its table");
}

int step_distance(McObj* mc, McStepFunc target) {
    return table_index(mc->func_table, target) - table_index(mc->func_table, mc->func_exec);
}

int problem_check(int code, McObj* mc, McStepFunc last, int ret) {
    if (code == 0) return ret;
    mc->code = code;
    return step_distance(mc, last);
}

int mc_obj_main_sub(McObj* mc, const McStepFunc* table) {
    int step = mc->step;
    int ret = 0;
    for (;;) {
        McStepFunc f = table[step];
        if (!f) EeHalt("zuMc: step %d past the end of its table", step);
        mc->func_exec = f;
        int r = f(mc);
        if (r == MC_NEXT) {
            step++;
            break;
        }
        if (r == MC_NEXT_NOW) {
            step++;
            continue;
        }
        if (r == MC_STAY) break;
        if (r == MC_FINISH) {
            ret = MC_FINISH;
            break;
        }
        step += r;
    }
    mc->step = step;
    mc->timer++;
    return ret;
}

int mc_obj_main(McObj* mc) { return mc_obj_main_sub(mc, mc->func_table); }

void mc_obj_init(McObj* mc, zuPadSlot slot, zuMcResult* result, const void* file, u_int ignore,
                 const McStepFunc* table) {
    mc->func = mc_obj_main;
    mc->slot = slot;
    mc->result = result;
    mc->file = file;
    mc->ignore = ignore;
    mc->func_table = table;
    mc->step = 0;
    mc->timer = 0;
    mc->nextfile = 0;
    mc->maxent = 0;
    mc->n_entry = 0;
    mc->code = 0;
    mc->type = 0;
    mc->free = 0;
    mc->find_dir = nullptr;
    mc->func_exec = nullptr;
    std::memset(mc->local, 0, sizeof mc->local);
    mc->open_fd = -1;
    mc->closing = 0;
}

// Arguments an operation cannot use end it at its end step with "FATAL".
int mc_obj_fail(McObj* mc, McStepFunc last) {
    mc->code = ZU_MC_FATAL;
    mc->step = table_index(mc->func_table, last);
    return 1;
}

// A failure between an open and its close would leave the file open on the
// card (a write is then never committed and the descriptor is lost): the end
// step closes it first, ignoring the answer. 1 when nothing is left open.
int close_left_open(McObj* mc) {
    if (mc->open_fd < 0) return 1;
    if (!mc->closing) {
        if (sceMcClose(mc->open_fd) == 0) mc->closing = 1;
        return 0;
    }
    int cmd = 0, result = 0;
    if (sceMcSync(1, &cmd, &result) == 0) return 0;
    mc->open_fd = -1;
    mc->closing = 0;
    return 1;
}

// ---- Requests and waits ----------------------------------------------------------------

int McFuncSub(int r, McObj* mc) {
    d.mc_env.sync_step = 0;
    if (r != 0) return MC_STAY;
    mc->timer = 0;
    return MC_NEXT;
}

int McGetInfo(int port, int slot, int* type, int* free, int* format, McObj* mc) {
    int r = port == -1 || slot == -1 ? 0 : sceMcGetInfo(port, slot, type, free, format);
    return McFuncSub(r, mc);
}
int McMkDir(int port, int slot, const char* name, McObj* mc) {
    int r = port == -1 || slot == -1 ? 0 : sceMcMkdir(port, slot, name);
    return McFuncSub(r, mc);
}
int McGetDir(int port, int slot, const char* name, unsigned mode, int maxent, sceMcTblGetDir* table, McObj* mc) {
    int r = port == -1 || slot == -1 ? 0 : sceMcGetDir(port, slot, name, mode, maxent, table);
    return McFuncSub(r, mc);
}
int McOpen(int port, int slot, const char* name, int mode, McObj* mc) {
    int r = port == -1 || slot == -1 ? 0 : sceMcOpen(port, slot, name, mode);
    return McFuncSub(r, mc);
}
int McClose(int fd, McObj* mc) { return McFuncSub(sceMcClose(fd), mc); }
int McWrite(int fd, const void* buffer, int size, McObj* mc) { return McFuncSub(sceMcWrite(fd, buffer, size), mc); }
int McRead(int fd, void* buffer, int size, McObj* mc) { return McFuncSub(sceMcRead(fd, buffer, size), mc); }
int McSeek(int fd, int offset, int mode, McObj* mc) { return McFuncSub(sceMcSeek(fd, offset, mode), mc); }
int McDelete(int port, int slot, const char* name, McObj* mc) { return McFuncSub(sceMcDelete(port, slot, name), mc); }
int McFormat(int port, int slot, McObj* mc) { return McFuncSub(sceMcFormat(port, slot), mc); }
int McGetEntSpace(int port, int slot, const char* path, McObj* mc) {
    return McFuncSub(sceMcGetEntSpace(port, slot, path), mc);
}
int McRename(int port, int slot, const char* name, const char* new_name, McObj* mc) {
    return McFuncSub(sceMcRename(port, slot, name, new_name), mc);
}

// A card that stops answering is asked again (up to three times) whether it
// is still there; the answer replaces the request's result.
int get_more_info(McObj* mc) {
    if (++d.mc_env.sync_step < RECHECK_MAX &&
        sceMcGetInfo(mc->slot.port, mc->slot.slot, &mc->type, &mc->free, &mc->format) == 0)
        return MC_STAY;
    return MC_NEXT_NOW;
}

int McSync(int mode, int* cmd, int* result, int func_no, McObj* mc) {
    *cmd = 0;
    *result = 0;
    int r = sceMcSync(mode, cmd, result);
    if (d.mc_env.sync_step == 0) {
        if (*cmd != func_no) return -1;
        if (r == 0) {
            if (mc->timer >= SYNC_TIMEOUT) {
                zulibc::printf("MC SearchCard sync timeout.\n");
                mc->timer = 0;
            }
            return MC_STAY;
        }
        if (r != 1) return -1;
        if (*result < MC_R_NOCARD) *result = MC_R_NOCARD;
        if (*result != MC_R_NOCARD) return MC_NEXT_NOW;
        return get_more_info(mc);
    }
    if (r == 0 || r > 1) return MC_STAY;
    if (r != 1) {
        *result = MC_R_FATAL;
        return MC_NEXT_NOW;
    }
    if (*result < MC_R_NOCARD) *result = MC_R_NOCARD;
    if (*result == 0 || *result == -1 || *result == -2) return MC_NEXT_NOW;
    if (*result == MC_R_NOCARD) {
        const zuMcInfo* info = zuMcInfoAddress(mc->slot);
        if (info && info->format == ZU_MC_FORMAT_NO) return get_more_info(mc);
        return MC_NEXT_NOW;
    }
    zulibc::printf("MC SyncStep1: FATAL %d\n", *result);
    *result = MC_R_FATAL;
    return MC_NEXT_NOW;
}

// Waits for `func_no`; MC_NEXT_NOW when it has finished with `*result`.
int mc_wait(McObj* mc, int func_no, int* result) {
    int cmd = 0;
    return McSync(1, &cmd, result, func_no, mc);
}

// ---- Platform failures -----------------------------------------------------------------

typedef int FaultTable[11];

#define F ZU_MC_FATAL
#define NC ZU_MC_NOCARD
#define UF ZU_MC_UNFORMAT
#define CH ZU_MC_CHANGED
#define NF ZU_MC_NOFREE
#define NP ZU_MC_NOPERMIT
#define NO ZU_MC_NOFILE
#define BR ZU_MC_FILEBROKEN
//                                          0   -1  -2  -3  -4  -5  -6 -7 -8 -9 -10
const FaultTable tbl_save_getdir =        {0,  F,  UF, F,  F,  F,  F,  F, F, F, NC};
const FaultTable tbl_save_entspace =      {0,  CH, UF, F,  F,  F,  F,  F, F, F, NC};
const FaultTable tbl_save_makedir =       {0,  CH, UF, NF, F,  F,  F,  F, F, F, NC};
const FaultTable tbl_save_getfile =       {0,  F,  UF, F,  F,  F,  BR, F, F, F, NC};
const FaultTable tbl_save_open =          {0,  CH, UF, NF, F,  NP, F,  F, F, F, NC};
const FaultTable tbl_save_write =         {0,  F,  UF, NF, F,  NP, F,  F, F, F, NC};
const FaultTable tbl_save_close =         {0,  F,  UF, F,  F,  F,  F,  F, F, F, NC};
const FaultTable tbl_save_rmdir =         {0,  F,  UF, F,  F,  NP, F,  F, F, F, NC};
const FaultTable tbl_load_getdir =        {0,  F,  UF, F,  NO, F,  F,  F, F, F, NC};
const FaultTable tbl_load_open =          {0,  CH, UF, NF, NO, NP, F,  F, F, F, NC};
const FaultTable tbl_seek =               {0,  F,  UF, F,  F,  F,  F,  F, F, F, NC};
const FaultTable tbl_load_read =          {0,  F,  UF, BR, F,  NP, F,  F, F, F, NC};
const FaultTable tbl_load_close =         {0,  F,  UF, F,  F,  F,  F,  F, F, F, NC};
const FaultTable tbl_format = {ZU_MC_OK,    F,  F,  F,  F,  F,  F,  F, F, F, F};
const FaultTable tbl_getdir_count =       {0,  F,  UF, F,  NO, F,  F,  F, F, F, NC};
const FaultTable tbl_getdir_final =       {0,  CH, UF, NO, NO, F,  F,  F, F, F, NC};
const FaultTable tbl_delete_getdir =      {0,  F,  UF, F,  NO, F,  F,  F, F, F, NC};
const FaultTable tbl_delete_getfile =     {0,  F,  UF, F,  NO, F,  F,  F, F, F, NC};
const FaultTable tbl_delete =             {0,  F,  UF, F,  F,  NP, F,  F, F, F, NC};
const FaultTable tbl_rename =             {0,  F,  UF, F,  NO, F,  F,  F, F, F, NC};
#undef F
#undef NC
#undef UF
#undef CH
#undef NF
#undef NP
#undef NO
#undef BR

int convert_fault_result(const FaultTable& table, int r, McObj* mc) {
    int code = table[r > 0 ? 0 : r < -10 ? 10 : -r];
    if (code == ZU_MC_CHANGED || code == ZU_MC_UNFORMAT || code == ZU_MC_NOCARD)
        set_card_info(zuMcInfoAddress(mc->slot), mc->type, mc->free, r);
    return code;
}

// ---- Shared first steps -----------------------------------------------------------------

int getinfo_sub(McObj* mc) {
    // An operation on a slot that no record watches ends at the wait.
    if (!zuMcInfoAddress(mc->slot)) return MC_NEXT_NOW;
    return McGetInfo(mc->slot.port, mc->slot.slot, &mc->type, &mc->free, &mc->format, mc);
}

int sync_getinfo_sub(McObj* mc, int ignore_unformat, McStepFunc last_func) {
    zuMcInfo* info = zuMcInfoAddress(mc->slot);
    if (!info) return problem_check(ZU_MC_NOCARD, mc, last_func, 0);
    int result = 0;
    int r = mc_wait(mc, MC_FUNC_GETINFO, &result);
    if (r != MC_NEXT_NOW) return r;
    set_card_info(info, mc->type, mc->free, result);
    return problem_check(analyze_card_info(info, ignore_unformat), mc, last_func, MC_NEXT_NOW);
}

int root_dir(McObj*) { return MC_NEXT_NOW; }
int sync_root_dir(McObj*) { return MC_NEXT_NOW; }

// ---- Search card ------------------------------------------------------------------------

zuPadSlot search_request(const McObj* mc) { return {mc->local[0].h[0], mc->local[0].h[1]}; }

int search_card_number_slot(McObj* mc) {
    mc->local[7].i = 0;
    return MC_NEXT_NOW;
}

int search_card_get_info(McObj* mc) {
    zuMcInfo* card = static_cast<zuMcInfo*>(mc->local[4].p);
    int n = mc->local[2].i;
    zuPadSlot req = search_request(mc);
    while (mc->local[7].i < n) {
        zuPadSlot s = card[mc->local[7].i].slot;
        if (slot_is_unassigned(req) || (s.port == req.port && s.slot == req.slot)) break;
        mc->local[7].i++;
    }
    if (mc->local[7].i >= n) return 2;
    const zuMcInfo* info = &card[mc->local[7].i];
    mc->slot = info->slot;
    return McGetInfo(info->slot.port, info->slot.slot, &mc->type, &mc->free, &mc->format, mc);
}

int search_card_sync(McObj* mc) {
    zuMcInfo* info = static_cast<zuMcInfo*>(mc->local[4].p) + mc->local[7].i;
    if (slot_is_unassigned(mc->slot)) {
        mc->type = 0;
        mc->free = 0;
        set_card_info(info, 0, 0, MC_R_NOCARD);
    } else {
        int result = 0;
        int r = mc_wait(mc, MC_FUNC_GETINFO, &result);
        if (r != MC_NEXT_NOW) return r;
        set_card_info(info, mc->type, mc->free, result);
    }
    mc->local[7].i++;
    return -1;
}

int search_card_end(McObj* mc) {
    zuMcResult* result = mc->result;
    if (!result) return MC_FINISH;
    zuPadSlot req = search_request(mc);
    result->code = ZU_MC_OK;
    if (slot_is_unassigned(req)) {
        result->number = mc->local[2].i;
        result->pointer = mc->local[4].p;
    } else {
        result->number = 1;
        result->pointer = zuMcInfoAddress(req);
    }
    return MC_FINISH;
}

const McStepFunc searchcard_func[] = {search_card_number_slot, search_card_get_info, search_card_sync, search_card_end,
                                      nullptr};
static_assert(sizeof searchcard_func / sizeof searchcard_func[0] == 4 + 1);

// ---- Format -------------------------------------------------------------------------------

int format_end(McObj* mc);

int format_sync_getinfo(McObj* mc) { return sync_getinfo_sub(mc, 1, format_end); }

int format_format(McObj* mc) { return McFormat(mc->slot.port, mc->slot.slot, mc); }

int format_sync_format(McObj* mc) {
    int result = 0;
    int r = mc_wait(mc, MC_FUNC_FORMAT, &result);
    if (r != MC_NEXT_NOW) return r;
    if (result == 0) {
        mc->code = ZU_MC_OK;
        if (zuMcInfo* info = zuMcInfoAddress(mc->slot)) info->format = ZU_MC_FORMAT_YES;
    } else {
        mc->code = convert_fault_result(tbl_format, result, mc);
    }
    return MC_NEXT_NOW;
}

int format_end(McObj* mc) {
    mc_result_code(mc, mc->code);
    return MC_FINISH;
}

const McStepFunc format_func[] = {getinfo_sub, format_sync_getinfo, format_format, format_sync_format, format_end,
                                  nullptr};
static_assert(sizeof format_func / sizeof format_func[0] == 5 + 1);

// ---- Directory listing ------------------------------------------------------------------

int getdir_end(McObj* mc);
int getdir_getdir2(McObj* mc);

int getdir_sync_getinfo(McObj* mc) { return sync_getinfo_sub(mc, 0, getdir_end); }

int getdir_check_count_file(McObj* mc) {
    if (mc->local[5].i == 0) return MC_NEXT_NOW;
    return step_distance(mc, getdir_getdir2);
}

int getdir_getdir(McObj* mc) {
    mc->maxent = mc->local[4].i;
    return McGetDir(mc->slot.port, mc->slot.slot, static_cast<const char*>(mc->file), static_cast<unsigned>(mc->nextfile),
                    mc->local[4].i, static_cast<sceMcTblGetDir*>(mc->local[3].p), mc);
}

int getdir_sync_getdir(McObj* mc) {
    int result = 0;
    int r = mc_wait(mc, MC_FUNC_GETDIR, &result);
    if (r != MC_NEXT_NOW) return r;
    if (result < 0) return problem_check(convert_fault_result(tbl_getdir_count, result, mc), mc, getdir_end, 0);
    mc->n_entry += result;
    if (result >= mc->maxent) {
        mc->nextfile = 1;
        return -1;
    }
    mc->nextfile = 0;
    return MC_NEXT_NOW;
}

int getdir_memory_allocate(McObj* mc) {
    if (mc->n_entry == 0) {
        mc->code = ZU_MC_OK;
        return step_distance(mc, getdir_end);
    }
    mc->local[3].p = zuMalloc(mc->n_entry * static_cast<int>(sizeof(sceMcTblGetDir)));
    mc->local[4].i = mc->n_entry;
    mc->local[6].i = 1;   // the table is a heap block of this listing
    if (mc->result) mc->result->status |= 1;
    return MC_NEXT_NOW;
}

int getdir_getdir2(McObj* mc) {
    mc->maxent = mc->local[4].i;
    return McGetDir(mc->slot.port, mc->slot.slot, static_cast<const char*>(mc->file), static_cast<unsigned>(mc->nextfile),
                    mc->local[4].i, static_cast<sceMcTblGetDir*>(mc->local[3].p), mc);
}

int getdir_sync_getdir2(McObj* mc) {
    int result = 0;
    int r = mc_wait(mc, MC_FUNC_GETDIR, &result);
    if (r != MC_NEXT_NOW) return r;
    if (result < 0) return problem_check(convert_fault_result(tbl_getdir_final, result, mc), mc, getdir_end, 0);
    int code = 0;
    if (mc->local[5].i)
        mc->n_entry = result;
    else if (result != mc->n_entry)
        code = ZU_MC_FATAL;   // the directory changed between the passes
    mc->nextfile = 0;
    return problem_check(code, mc, getdir_end, MC_NEXT_NOW);
}

int getdir_end(McObj* mc) {
    zuMcResult* result = mc->result;
    if (!result) {
        // Nobody can release a table allocated for a listing without a result.
        if (mc->local[6].i) zuFree(mc->local[3].p);
        return MC_FINISH;
    }
    result->code = mc->code ? mc->code : ZU_MC_OK;
    result->number = mc->n_entry;
    result->pointer = mc->local[3].p;
    return MC_FINISH;
}

const McStepFunc getdir_func[] = {getinfo_sub,        getdir_sync_getinfo,    root_dir,
                                  sync_root_dir,      getdir_check_count_file, getdir_getdir,
                                  getdir_sync_getdir, getdir_memory_allocate, getdir_getdir2,
                                  getdir_sync_getdir2, getdir_end,            nullptr};
static_assert(sizeof getdir_func / sizeof getdir_func[0] == 11 + 1);

// ---- Save -------------------------------------------------------------------------------

int save_file_end(McObj* mc);
int save_file_getfile(McObj* mc);
int save_file_checkfile(McObj* mc);
int save_file_open_pre(McObj* mc);
int save_file_open(McObj* mc);
int save_file_nextfile(McObj* mc);
int save_file_rmdir(McObj* mc);

const zuMcFile* save_set(const McObj* mc) { return static_cast<const zuMcFile*>(mc->file); }
sceMcTblGetDir* save_table(const McObj* mc) { return static_cast<sceMcTblGetDir*>(mc->local[6].p); }

bool listed(const sceMcTblGetDir* table, int n, const char* name, size_t name_size) {
    for (int i = 0; i < n; i++)
        if (name_eq(table[i].EntryName, NAME_SIZE, name, name_size)) return true;
    return false;
}

int save_file_sync_getinfo(McObj* mc) { return sync_getinfo_sub(mc, 0, save_file_end); }

int save_file_getdir(McObj* mc) {
    mc->maxent = TBL_ENTRIES;
    return McGetDir(mc->slot.port, mc->slot.slot, mc->dir_name, 0, TBL_ENTRIES, save_table(mc), mc);
}

int save_file_sync_getdir(McObj* mc) {
    int result = 0;
    int r = mc_wait(mc, MC_FUNC_GETDIR, &result);
    if (r != MC_NEXT_NOW) return r;
    if (result < 0) return problem_check(convert_fault_result(tbl_save_getdir, result, mc), mc, save_file_end, 0);
    if (result == 0) {
        mc->local[0].i = 1;
        return MC_NEXT_NOW;
    }
    mc->find_dir = save_table(mc);
    if (check_ignore(mc->ignore, ZU_MC_IGNORE_EXIST)) return step_distance(mc, save_file_getfile);
    return problem_check(ZU_MC_FILEEXIST, mc, save_file_end, 0);
}

int save_file_checkfile(McObj*) { return MC_NEXT_NOW; }

int save_file_root_entspace(McObj* mc) { return McGetEntSpace(mc->slot.port, mc->slot.slot, "/", mc); }

int save_file_sync_root_entspace(McObj* mc) {
    int result = 0;
    int r = mc_wait(mc, MC_FUNC_GETENTSPACE, &result);
    if (r != MC_NEXT_NOW) return r;
    if (result < 0) return problem_check(convert_fault_result(tbl_save_entspace, result, mc), mc, save_file_end, 0);
    mc->local[4].i = result;
    return MC_NEXT_NOW;
}

int save_file_checkfree(McObj* mc) {
    const zuMcInfo* info = zuMcInfoAddress(mc->slot);
    if (!info) return problem_check(ZU_MC_NOCARD, mc, save_file_end, 0);
    int need = need_block_by_type(save_set(mc), info->type, 0, mc->local[4].i, 1);
    int code = 0;
    if (!check_free_block2(info, need)) {
        zulibc::printf("save_file_checkfree: no free\n");
        code = ZU_MC_NOFREE;
    }
    if (check_ignore(mc->ignore, ZU_MC_IGNORE_NEEDBLOCK)) {
        if (mc->result) mc->result->number = need + (mc->local[4].i != 0 ? 1 : 0);
        if (code == 0) code = ZU_MC_OK;
    }
    return problem_check(code, mc, save_file_end, MC_NEXT_NOW);
}

int save_file_makedir(McObj* mc) { return McMkDir(mc->slot.port, mc->slot.slot, mc->dir_name, mc); }

int save_file_sync_makedir(McObj* mc) {
    int result = 0;
    int r = mc_wait(mc, MC_FUNC_MKDIR, &result);
    if (r != MC_NEXT_NOW) return r;
    if (result < 0) return problem_check(convert_fault_result(tbl_save_makedir, result, mc), mc, save_file_end, 0);
    std::memset(d.local_tblgetdir, 0, sizeof d.local_tblgetdir);
    return step_distance(mc, save_file_open_pre);
}

int save_file_getfile(McObj* mc) {
    if (!path_join(d.local_path, PATH_SIZE, {{mc->dir_name, NAME_SIZE}, {"/*"}}))
        return problem_check(ZU_MC_FATAL, mc, save_file_end, 0);
    mc->maxent = TBL_ENTRIES;
    return McGetDir(mc->slot.port, mc->slot.slot, d.local_path, static_cast<unsigned>(mc->nextfile), TBL_ENTRIES,
                    save_table(mc), mc);
}

int save_file_sync_getfile(McObj* mc) {
    int result = 0;
    int r = mc_wait(mc, MC_FUNC_GETDIR, &result);
    if (r != MC_NEXT_NOW) return r;
    if (result < 0) {
        int code = convert_fault_result(tbl_save_getfile, result, mc);
        // The path is no usable directory: remove it and save as new.
        if (code == ZU_MC_FILEBROKEN) return step_distance(mc, save_file_rmdir);
        return problem_check(code, mc, save_file_end, 0);
    }
    mc->local[7].i = result < TBL_ENTRIES ? result : TBL_ENTRIES;
    return MC_NEXT_NOW;
}

// The existing-set path asks for the same free-entry count as the new-set path.
int save_file_dir_entspace(McObj* mc) { return save_file_root_entspace(mc); }

int save_file_sync_dir_entspace(McObj* mc) { return save_file_sync_root_entspace(mc); }

int save_file_checkbroken(McObj* mc) {
    const zuMcFile* file = save_set(mc);
    const sceMcTblGetDir* table = save_table(mc);
    int n = mc->local[7].i;
    bool complete = listed(table, n, file->name, SET_NAME_SIZE);
    if (const sceMcIconSys* icon = set_icon_sys(file)) {
        for (const char* name : {icon->FnameView, icon->FnameCopy, icon->FnameDel})
            if (!set_file_named(file, name, ICON_NAME_SIZE) && !listed(table, n, name, ICON_NAME_SIZE)) complete = false;
    }
    if (complete) return MC_NEXT_NOW;
    if (!check_ignore(mc->ignore, ZU_MC_IGNORE_BROKEN)) return problem_check(ZU_MC_FILEBROKEN, mc, save_file_end, 0);
    mc->local[0].i = 1;
    return MC_NEXT_NOW;
}

int save_file_checksize(McObj* mc) {
    const zuMcInfo* info = zuMcInfoAddress(mc->slot);
    if (!info) return problem_check(ZU_MC_NOCARD, mc, save_file_end, 0);
    const zuMcFile* file = save_set(mc);
    const sceMcTblGetDir* table = save_table(mc);
    int n = mc->local[7].i;
    int64_t growth = 0;
    for (int i = 0; i < file->n_data; i++) {
        const zuMcFileData& f = file->data[i];
        if (f.size <= 0) continue;
        int64_t old_size = 0;
        for (int k = 0; k < n; k++)
            if (name_eq(table[k].EntryName, NAME_SIZE, f.name, SET_NAME_SIZE)) {
                old_size = table[k].FileSizeByte;
                break;
            }
        growth += blocks_of(f.size, info->type) - blocks_of(old_size, info->type);
    }
    int code = 0;
    if (growth > 0 && info->free < growth) code = ZU_MC_NOFREE;
    if (check_ignore(mc->ignore, ZU_MC_IGNORE_NEEDBLOCK)) {
        if (mc->result) mc->result->number = need_block_by_type(file, info->type, 0, 0, 1);
        if (code == 0) code = ZU_MC_OK;
    }
    return problem_check(code, mc, save_file_end, MC_NEXT_NOW);
}

int save_file_open_pre(McObj* mc) {
    mc->n_entry = save_set(mc)->n_data;
    mc->local[1].i = 0;
    mc->local[2].i = 0;
    return MC_NEXT_NOW;
}

int save_file_open(McObj* mc) {
    const zuMcFile* file = save_set(mc);
    while (mc->local[1].i < mc->n_entry && file->data[mc->local[1].i].size <= 0) mc->local[1].i++;
    if (mc->local[1].i >= mc->n_entry) {
        mc->code = ZU_MC_OK;
        return step_distance(mc, save_file_end);
    }
    const zuMcFileData& f = file->data[mc->local[1].i];
    if (!path_join(d.local_path, PATH_SIZE, {{mc->dir_name, NAME_SIZE}, {"/"}, {f.name, SET_NAME_SIZE}}))
        return problem_check(ZU_MC_FATAL, mc, save_file_end, 0);
    int mode = mc->local[0].i || !check_ignore(mc->ignore, ZU_MC_IGNORE_NOCREATE) ? MC_WRONLY | MC_CREAT : MC_WRONLY;
    return McOpen(mc->slot.port, mc->slot.slot, d.local_path, mode, mc);
}

int save_file_sync_open(McObj* mc) {
    int result = 0;
    int r = mc_wait(mc, MC_FUNC_OPEN, &result);
    if (r != MC_NEXT_NOW) return r;
    if (result < 0) return problem_check(convert_fault_result(tbl_save_open, result, mc), mc, save_file_end, 0);
    mc->descriptor = result;
    mc->open_fd = result;
    return MC_NEXT_NOW;
}

int save_file_seek(McObj*) { return MC_NEXT_NOW; }
int save_file_sync_seek(McObj*) { return MC_NEXT_NOW; }

int save_file_write(McObj* mc) {
    const zuMcFileData& f = save_set(mc)->data[mc->local[1].i];
    mc->local[4].i = f.size;
    return McWrite(mc->descriptor, f.data, f.size, mc);
}

int save_file_sync_write(McObj* mc) {
    int result = 0;
    int r = mc_wait(mc, MC_FUNC_WRITE, &result);
    if (r != MC_NEXT_NOW) return r;
    if (result < 0) return problem_check(convert_fault_result(tbl_save_write, result, mc), mc, save_file_end, 0);
    if (result == mc->local[4].i)
        mc->local[2].i = 0;
    else
        mc->local[2].i++;
    return MC_NEXT_NOW;
}

int save_file_close(McObj* mc) { return McClose(mc->descriptor, mc); }

int save_file_sync_close(McObj* mc) {
    int result = 0;
    int r = mc_wait(mc, MC_FUNC_CLOSE, &result);
    if (r != MC_NEXT_NOW) return r;
    if (result < 0) return problem_check(convert_fault_result(tbl_save_close, result, mc), mc, save_file_end, 0);
    mc->open_fd = -1;
    if (mc->local[2].i != 0) return step_distance(mc, save_file_nextfile);
    return MC_NEXT_NOW;
}

int save_file_fileinfo(McObj*) { return MC_NEXT_NOW; }
int save_file_sync_fileinfo(McObj*) { return MC_NEXT_NOW; }

int save_file_nextfile(McObj* mc) {
    int shorts = mc->local[2].i;
    if (shorts == 0) {
        mc->local[1].i++;
    } else if (shorts >= 4) {
        mc->code = ZU_MC_FATAL;
        return MC_NEXT_NOW;
    }
    return step_distance(mc, save_file_open);
}

int save_file_end(McObj* mc) {
    if (!close_left_open(mc)) return MC_STAY;
    mc_result_code(mc, mc->code);
    return MC_FINISH;
}

int save_file_rmdir(McObj* mc) { return McDelete(mc->slot.port, mc->slot.slot, mc->dir_name, mc); }

int save_file_sync_rmdir(McObj* mc) {
    int result = 0;
    int r = mc_wait(mc, MC_FUNC_DELETE, &result);
    if (r != MC_NEXT_NOW) return r;
    if (result < 0) return problem_check(convert_fault_result(tbl_save_rmdir, result, mc), mc, save_file_end, 0);
    // From here the directory is new: its files are created.
    mc->local[0].i = 1;
    return step_distance(mc, save_file_checkfile);
}

const McStepFunc savefile_func[] = {
    getinfo_sub,           save_file_sync_getinfo,   root_dir,
    sync_root_dir,         save_file_getdir,         save_file_sync_getdir,
    save_file_checkfile,   save_file_root_entspace,  save_file_sync_root_entspace,
    save_file_checkfree,   save_file_makedir,        save_file_sync_makedir,
    save_file_getfile,     save_file_sync_getfile,   save_file_dir_entspace,
    save_file_sync_dir_entspace, save_file_checkbroken, save_file_checksize,
    save_file_open_pre,    save_file_open,           save_file_sync_open,
    save_file_seek,        save_file_sync_seek,      save_file_write,
    save_file_sync_write,  save_file_close,          save_file_sync_close,
    save_file_fileinfo,    save_file_sync_fileinfo,  save_file_nextfile,
    save_file_end,         save_file_rmdir,          save_file_sync_rmdir,
    nullptr};
static_assert(sizeof savefile_func / sizeof savefile_func[0] == 33 + 1);

// ---- Load -------------------------------------------------------------------------------

int load_end(McObj* mc);
int load_filename(McObj* mc);
int load_open(McObj* mc);
int load_nextfile(McObj* mc);

bool load_is_multi(const McObj* mc) { return mc->local[5].p != nullptr; }

int load_sync_getinfo(McObj* mc) { return sync_getinfo_sub(mc, 0, load_end); }

int load_getdir(McObj* mc) {
    mc->maxent = 1;
    return McGetDir(mc->slot.port, mc->slot.slot, mc->dir_name, 0, 1, d.local_tblgetdir, mc);
}

int load_sync_getdir(McObj* mc) {
    int result = 0;
    int r = mc_wait(mc, MC_FUNC_GETDIR, &result);
    if (r != MC_NEXT_NOW) return r;
    if (result < 0) return problem_check(convert_fault_result(tbl_load_getdir, result, mc), mc, load_end, 0);
    if (result == 0) return problem_check(ZU_MC_NOFILE, mc, load_end, 0);
    // A plain file of that name: the file is looked up in the root.
    if (!(d.local_tblgetdir[0].AttrFile & ATTR_SUBDIR)) mc->dir_name[0] = 0;
    return MC_NEXT_NOW;
}

int load_filename(McObj* mc) {
    if (mc->n_entry >= mc->local[1].i) return step_distance(mc, load_end);
    if (load_is_multi(mc)) {
        const zuMcFileData* f = static_cast<const zuMcFileData*>(mc->local[5].p);
        if (!name_copy(mc->file_name, NAME_SIZE, f->name, SET_NAME_SIZE))
            return problem_check(ZU_MC_FATAL, mc, load_end, 0);
        mc->pointer = f->data;
        mc->size = f->size;
        mc->offset = 0;
    }
    return MC_NEXT_NOW;
}

int load_open_pre(McObj* mc) {
    mc->local[2].i = 0;
    return MC_NEXT_NOW;
}

int load_open(McObj* mc) {
    if (!path_join(d.local_path, PATH_SIZE, {{mc->dir_name, NAME_SIZE}, {"/"}, {mc->file_name, NAME_SIZE}}))
        return problem_check(ZU_MC_FATAL, mc, load_end, 0);
    if (mc->file_name[0] == 0) zulibc::printf("!!! no file name !!!\n");
    return McOpen(mc->slot.port, mc->slot.slot, d.local_path, MC_RDONLY, mc);
}

int load_sync_open(McObj* mc) {
    int result = 0;
    int r = mc_wait(mc, MC_FUNC_OPEN, &result);
    if (r != MC_NEXT_NOW) return r;
    if (result < 0) {
        int code = convert_fault_result(tbl_load_open, result, mc);
        if (code == ZU_MC_NOFILE && check_ignore(mc->ignore, ZU_MC_IGNORE_NOFILE) && load_is_multi(mc)) {
            mc->code = ZU_MC_OK;
            return step_distance(mc, load_nextfile);
        }
        return problem_check(code, mc, load_end, 0);
    }
    mc->descriptor = result;
    mc->open_fd = result;
    return MC_NEXT_NOW;
}

int load_seek(McObj* mc) {
    if (mc->offset == 0) return MC_NEXT_NOW;
    return McSeek(mc->descriptor, mc->offset, 0, mc);
}

int load_sync_seek(McObj* mc) {
    if (mc->offset == 0) return MC_NEXT_NOW;
    int result = 0;
    int r = mc_wait(mc, MC_FUNC_SEEK, &result);
    if (r != MC_NEXT_NOW) return r;
    if (result < 0) return problem_check(convert_fault_result(tbl_seek, result, mc), mc, load_end, 0);
    return MC_NEXT_NOW;
}

int load_read(McObj* mc) {
    mc->local[4].i = mc->size;
    return McRead(mc->descriptor, mc->pointer, mc->size, mc);
}

int load_sync_read(McObj* mc) {
    int result = 0;
    int r = mc_wait(mc, MC_FUNC_READ, &result);
    if (r != MC_NEXT_NOW) return r;
    if (result < 0) return problem_check(convert_fault_result(tbl_load_read, result, mc), mc, load_end, 0);
    if (result == mc->local[4].i) {
        mc->local[2].i = 0;
    } else {
        mc->local[2].i++;
        zulibc::printf("load_sync_read: not equal size, specify=%xH result=%xH\n", mc->local[4].u,
                       static_cast<u_int>(result));
    }
    return MC_NEXT_NOW;
}

int load_close(McObj* mc) { return McClose(mc->descriptor, mc); }

int load_sync_close(McObj* mc) {
    int result = 0;
    int r = mc_wait(mc, MC_FUNC_CLOSE, &result);
    if (r != MC_NEXT_NOW) return r;
    if (result < 0) return problem_check(convert_fault_result(tbl_load_close, result, mc), mc, load_end, 0);
    mc->open_fd = -1;
    return MC_NEXT_NOW;
}

int load_nextfile(McObj* mc) {
    int shorts = mc->local[2].i;
    if (shorts == 0) {
        mc->n_entry++;
        if (load_is_multi(mc)) mc->local[5].p = static_cast<zuMcFileData*>(mc->local[5].p) + 1;
        return step_distance(mc, load_filename);
    }
    if (shorts <= 3) return step_distance(mc, load_open);
    return problem_check(ZU_MC_FILEBROKEN, mc, load_end, 0);
}

int load_end(McObj* mc) {
    if (!close_left_open(mc)) return MC_STAY;
    mc_result_code(mc, mc->code ? mc->code : ZU_MC_OK);
    return MC_FINISH;
}

const McStepFunc load_func[] = {getinfo_sub,  load_sync_getinfo, root_dir,      sync_root_dir,   load_getdir,
                                load_sync_getdir, load_filename, load_open_pre, load_open,       load_sync_open,
                                load_seek,    load_sync_seek,    load_read,     load_sync_read,  load_close,
                                load_sync_close, load_nextfile,  load_end,      nullptr};
static_assert(sizeof load_func / sizeof load_func[0] == 18 + 1);

// ---- Delete -----------------------------------------------------------------------------

int delete_end(McObj* mc);
int delete_deldir(McObj* mc);
int delete_delete_loop(McObj* mc);

int delete_sync_getinfo(McObj* mc) { return sync_getinfo_sub(mc, 0, delete_end); }

int delete_getdir(McObj* mc) {
    mc->maxent = TBL_ENTRIES;
    const zuMcFile* file = static_cast<const zuMcFile*>(mc->file);
    return McGetDir(mc->slot.port, mc->slot.slot, file->name, 0, TBL_ENTRIES,
                    static_cast<sceMcTblGetDir*>(mc->local[2].p), mc);
}

int delete_sync_getdir(McObj* mc) {
    int result = 0;
    int r = mc_wait(mc, MC_FUNC_GETDIR, &result);
    if (r != MC_NEXT_NOW) return r;
    if (result < 0) return problem_check(convert_fault_result(tbl_delete_getdir, result, mc), mc, delete_end, 0);
    if (result == 0) return problem_check(ZU_MC_NOFILE, mc, delete_end, 0);
    const sceMcTblGetDir& e = static_cast<sceMcTblGetDir*>(mc->local[2].p)[0];
    // A 31-character entry name does not fit "/" + name in the 32-byte field.
    if (!path_join(mc->dir_name, NAME_SIZE, {{"/"}, {e.EntryName, NAME_SIZE}}))
        return problem_check(ZU_MC_FATAL, mc, delete_end, 0);
    if (!(e.AttrFile & ATTR_SUBDIR)) return step_distance(mc, delete_deldir);
    return MC_NEXT_NOW;
}

int delete_getfile(McObj* mc) {
    if (!path_join(d.local_path, PATH_SIZE, {{mc->dir_name, NAME_SIZE}, {"/*"}}))
        return problem_check(ZU_MC_FATAL, mc, delete_end, 0);
    mc->maxent = TBL_ENTRIES;
    return McGetDir(mc->slot.port, mc->slot.slot, d.local_path, 0, TBL_ENTRIES,
                    static_cast<sceMcTblGetDir*>(mc->local[2].p), mc);
}

int delete_sync_getfile(McObj* mc) {
    int result = 0;
    int r = mc_wait(mc, MC_FUNC_GETDIR, &result);
    if (r != MC_NEXT_NOW) return r;
    if (result < 0) return problem_check(convert_fault_result(tbl_delete_getfile, result, mc), mc, delete_end, 0);
    mc->n_entry = result < mc->local[3].i ? result : mc->local[3].i;
    return MC_NEXT_NOW;
}

int delete_delete_pre(McObj* mc) {
    mc->local[1].i = 0;
    return MC_NEXT_NOW;
}

int delete_delete_loop(McObj* mc) {
    const sceMcTblGetDir* table = static_cast<const sceMcTblGetDir*>(mc->local[2].p);
    while (mc->local[1].i < mc->n_entry) {
        const char* name = table[mc->local[1].i].EntryName;
        if (!name_eq(name, NAME_SIZE, ".", SIZE_MAX) && !name_eq(name, NAME_SIZE, "..", SIZE_MAX)) break;
        mc->local[1].i++;
    }
    if (mc->local[1].i >= mc->n_entry) return step_distance(mc, delete_deldir);
    if (!path_join(d.local_path, PATH_SIZE, {{mc->dir_name, NAME_SIZE}, {"/"}, {table[mc->local[1].i].EntryName, NAME_SIZE}}))
        return problem_check(ZU_MC_FATAL, mc, delete_end, 0);
    mc->local[4].p = d.local_path;
    return MC_NEXT_NOW;
}

int delete_delete(McObj* mc) {
    return McDelete(mc->slot.port, mc->slot.slot, static_cast<const char*>(mc->local[4].p), mc);
}

int delete_sync_delete(McObj* mc) {
    int result = 0;
    int r = mc_wait(mc, MC_FUNC_DELETE, &result);
    if (r != MC_NEXT_NOW) return r;
    if (result < 0) return problem_check(convert_fault_result(tbl_delete, result, mc), mc, delete_end, 0);
    return MC_NEXT_NOW;
}

int delete_nextfile(McObj* mc) {
    mc->local[1].i++;
    return step_distance(mc, delete_delete_loop);
}

int delete_deldir(McObj* mc) { return McDelete(mc->slot.port, mc->slot.slot, mc->dir_name, mc); }

int delete_sync_deldir(McObj* mc) {
    int result = 0;
    int r = mc_wait(mc, MC_FUNC_DELETE, &result);
    if (r != MC_NEXT_NOW) return r;
    if (result < 0) return problem_check(convert_fault_result(tbl_delete, result, mc), mc, delete_end, 0);
    return MC_NEXT_NOW;
}

int delete_end(McObj* mc) {
    mc_result_code(mc, mc->code ? mc->code : ZU_MC_OK);
    return MC_FINISH;
}

const McStepFunc delete_func[] = {getinfo_sub,        delete_sync_getinfo, root_dir,           sync_root_dir,
                                  delete_getdir,      delete_sync_getdir,  delete_getfile,      delete_sync_getfile,
                                  delete_delete_pre,  delete_delete_loop,  delete_delete,       delete_sync_delete,
                                  delete_nextfile,    delete_deldir,       delete_sync_deldir,  delete_end,
                                  nullptr};
static_assert(sizeof delete_func / sizeof delete_func[0] == 16 + 1);

// ---- Rename -------------------------------------------------------------------------------

int rename_end(McObj* mc);
int rename_loop(McObj* mc);

int rename_sync_getinfo(McObj* mc) { return sync_getinfo_sub(mc, 0, rename_end); }

int rename_make_checker(McObj* mc) {
    u_int plan;
    if (mc->file_name[0] == 0)
        plan = 2;
    else if (std::strcmp(mc->file_name, mc->dir_name) == 0 && !check_ignore(mc->ignore, ZU_MC_IGNORE_FILEONLY))
        plan = 1 | 2;
    else
        plan = 1;
    mc->local[0].u = plan;
    mc->local[1].i = 0;
    return MC_NEXT_NOW;
}

int rename_loop(McObj* mc) {
    for (int bit = mc->local[1].i; bit <= 2; bit++) {
        if (mc->local[0].u & (1u << bit)) {
            mc->local[1].i = bit;
            return MC_NEXT_NOW;
        }
    }
    return step_distance(mc, rename_end);
}

int rename_rename(McObj* mc) {
    bool ok;
    const char* new_name = mc->rename;
    switch (mc->local[1].i) {
    case 0:
        ok = path_join(d.local_path, PATH_SIZE, {{"/"}, {mc->dir_name, NAME_SIZE}, {"/"}, {mc->file_name, NAME_SIZE}});
        break;
    case 1:
        ok = path_join(d.local_path, PATH_SIZE, {{"/"}, {mc->dir_name, NAME_SIZE}});
        break;
    default:
        ok = path_join(d.local_path, PATH_SIZE, {{"/"}, {mc->dir_name, NAME_SIZE}, {"/"}, {mc->rename, NAME_SIZE}});
        new_name = mc->file_name;
        break;
    }
    if (!ok) return problem_check(ZU_MC_FATAL, mc, rename_end, 0);
    return McRename(mc->slot.port, mc->slot.slot, d.local_path, new_name, mc);
}

int rename_sync_rename(McObj* mc) {
    int result = 0;
    int r = mc_wait(mc, MC_FUNC_RENAME, &result);
    if (r != MC_NEXT_NOW) return r;
    if (result > 0) result = -4;
    if (result == 0) return MC_NEXT_NOW;
    int code = convert_fault_result(tbl_rename, result, mc);
    if (code == ZU_MC_NOFILE && mc->local[1].i == 1) {
        // The directory kept its name after its file took the new one: the
        // file gets its old name back.
        mc->local[2].i = code;
        if (mc->local[0].u & 1) mc->local[0].u |= 4;
        zulibc::printf("rename_sync_rename: back to org_name: checker=%xH\n", mc->local[0].u);
        return MC_NEXT_NOW;
    }
    return problem_check(code, mc, rename_end, 0);
}

int rename_loop_end(McObj* mc) {
    mc->local[1].i++;
    return step_distance(mc, rename_loop);
}

int rename_end(McObj* mc) {
    int code = mc->local[2].i ? mc->local[2].i : mc->code;
    mc_result_code(mc, code ? code : ZU_MC_OK);
    return MC_FINISH;
}

const McStepFunc rename_func[] = {getinfo_sub,   rename_sync_getinfo, rename_make_checker, rename_loop,
                                  rename_rename, rename_sync_rename,  rename_loop_end,     rename_end,
                                  nullptr};
static_assert(sizeof rename_func / sizeof rename_func[0] == 8 + 1);

// ---- Watch machine -----------------------------------------------------------------------

int serv_SearchCardStart(McObj*) {
    McEnv& env = d.mc_env;
    if (!env.card || env.n_card <= 0) return MC_STAY;
    return zuMcSearchCard(env.watch_slot, &env.result) ? MC_NEXT : MC_STAY;
}

int serv_SearchCardSync(McObj*) {
    if (d.mc_env.result.code == 0) return MC_STAY;
    zuMcFreeResult(&d.mc_env.result);
    return MC_NEXT_NOW;
}

int serv_SearchCardFree(McObj*) { return d.mc_env.watch == 1 ? -2 : MC_NEXT_NOW; }

int serv_Nothing(McObj*) { return d.mc_env.watch == 0 ? MC_STAY : -3; }

const McStepFunc step_func_1[] = {serv_SearchCardStart, serv_SearchCardSync, serv_SearchCardFree, serv_Nothing, nullptr};
static_assert(sizeof step_func_1 / sizeof step_func_1[0] == 4 + 1);

void McStepServer() {
    McEnv& env = d.mc_env;
    for (;;) {
        int r = step_func_1[env.step](nullptr);
        if (r == MC_NEXT) {
            env.step++;
            break;
        }
        if (r == MC_NEXT_NOW) {
            env.step++;
            continue;
        }
        if (r == MC_STAY || r == MC_FINISH) break;
        env.step += r;
    }
}

void McObjServer() {
    McObj* mc = &d.mc_obj;
    if (mc->func && mc->func(mc) == MC_FINISH) mc->func = nullptr;
}

}  // namespace

// ---- Start-up and frame ----------------------------------------------------------------

void zuMcInit(int n_card, int watch) { zuMcInit2(nullptr, n_card, watch); }

void zuMcInit2(zuMcInfo* card, int n_card, int watch) {
    for (;;) {
        int r = sceMcInit();
        if (r == 0) break;
        switch (r) {
        case -120:
            zulibc::printf("sceMcInit: old mcserv.irx\n");
            break;
        case -121:
            zulibc::printf("sceMcInit: old mcman.irx\n");
            break;
        case -101:
            zulibc::printf("sceMcInit: error\n");
            break;
        default:
            zulibc::printf("sceMcInit: unknown code %d\n", r);
            break;
        }
    }
    std::memset(&d.mc_obj, 0, sizeof d.mc_obj);
    d.mc_obj.open_fd = -1;
    std::memset(&d.mc_env, 0, sizeof d.mc_env);
    if (n_card <= 0) return;
    if (!card) {
        card = static_cast<zuMcInfo*>(std::malloc(sizeof(zuMcInfo) * static_cast<size_t>(n_card)));
        if (!card) EeHalt("zuMcInit2: no memory for %d card records", n_card);
        d.mc_env.card_malloc = 1;
    }
    for (int i = 0; i < n_card; i++) {
        std::memset(&card[i], 0, sizeof card[i]);
        card[i].slot = zuNotAssignedSlot();
        card[i].type = ZU_MC_TYPE_NONE;
        card[i].format = ZU_MC_FORMAT_NONE;
    }
    zuMcAssignSlot(card, n_card, 1);
    d.mc_env.card = card;
    d.mc_env.n_card = n_card;
    d.mc_env.watch = watch;
    d.mc_env.watch_slot = zuNotAssignedSlot();
}

void zuMcQuit() {
    McObj* mc = &d.mc_obj;
    int cmd = 0, result = 0;
    sceMcSync(0, &cmd, &result);
    // An operation still running would go on over released records: it ends
    // here, and what it held open on the card is closed.
    if (mc->func) {
        if (mc->open_fd >= 0 && sceMcClose(mc->open_fd) == 0) sceMcSync(0, &cmd, &result);
        mc_result_code(mc, ZU_MC_FATAL);
        mc->func = nullptr;
        mc->open_fd = -1;
    }
    d.mc_env.n_card = 0;
    d.mc_env.step = 0;
    if (d.mc_env.card_malloc) std::free(d.mc_env.card);
    d.mc_env.card = nullptr;
    d.mc_env.card_malloc = 0;
}

void zuMcWatchMode(int watch) { d.mc_env.watch = watch; }

void zuMcWatchSlot(zuPadSlot slot) { d.mc_env.watch_slot = slot; }

void zuMcWatchModeSlot(int watch, zuPadSlot slot) {
    zuMcWatchMode(watch);
    zuMcWatchSlot(slot);
}

void zuMcServer() {
    McStepServer();
    McObjServer();
}

int zuMcBusy() {
    if (d.mc_env.watch == 1) return 1;
    return d.mc_obj.func ? 1 : 0;
}

// ---- Results ------------------------------------------------------------------------------

int zuMcGetResult(zuMcResult* result) { return result ? result->code : ZU_MC_OK; }

int zuMcGetResultNumber(zuMcResult* result) { return result ? result->number : 0; }

void* zuMcGetResultPointer(zuMcResult* result) { return result ? result->pointer : nullptr; }

void zuMcFreeResult(zuMcResult* result) {
    if (!result || !(result->status & 1)) return;
    zuFree(result->pointer);
    result->status &= ~1;
}

// ---- Card records ------------------------------------------------------------------------

int zuMcInfoNumber() { return d.mc_env.card ? d.mc_env.n_card : 0; }

zuMcInfo* zuMcInfoAddressByNumber(int n) {
    if (!d.mc_env.card || n < 0 || n >= d.mc_env.n_card) return nullptr;
    return &d.mc_env.card[n];
}

zuMcInfo* zuMcInfoAddress(zuPadSlot slot) {
    if (slot_is_unassigned(slot) || !d.mc_env.card) return nullptr;
    for (int i = 0; i < d.mc_env.n_card; i++) {
        zuMcInfo* info = &d.mc_env.card[i];
        if (info->slot.port == slot.port && info->slot.slot == slot.slot) return info;
    }
    return nullptr;
}

zuPadSlot zuMcInfoSlot(zuMcInfo* info) { return info ? info->slot : zuNotAssignedSlot(); }

int zuMcInfoType(zuPadSlot slot) {
    const zuMcInfo* info = zuMcInfoAddress(slot);
    return info ? info->type : 0;
}

int zuMcInfoFree(zuPadSlot slot) {
    const zuMcInfo* info = zuMcInfoAddress(slot);
    return info ? info->free : 0;
}

int zuMcInfoFormat(zuPadSlot slot) {
    const zuMcInfo* info = zuMcInfoAddress(slot);
    return info ? info->format : static_cast<int>(ZU_MC_FORMAT_NONE);
}

int zuMcInfoChange(zuPadSlot slot) {
    zuMcInfo* info = zuMcInfoAddress(slot);
    if (!info) return 0;
    int change = info->status & (ZU_MC_STATUS_LOST | ZU_MC_STATUS_NEW);
    info->status &= ~(ZU_MC_STATUS_LOST | ZU_MC_STATUS_NEW);
    return change;
}

void zuMcAssignSlot(zuMcInfo* card, int n_card, int mode) {
    if (!card) card = d.mc_env.card;
    if (!card || n_card <= 0) return;
    // Two ports with one slot counted on each: at most two records get a slot.
    static const int slot_data[MC_PORTS] = {1, 1};
    zuPadSlot slots[MC_PORTS];
    int n = n_card < MC_PORTS ? n_card : MC_PORTS;
    zuPadAssignSlotSub(slots, n, MC_PORTS, mode, slot_data);
    for (int i = 0; i < n_card; i++) card[i].slot = i < n ? slots[i] : zuNotAssignedSlot();
}

// ---- File sets ---------------------------------------------------------------------------

void zuMcSetFile(zuMcFile* file, const char* name, zuMcFileData* data, int n_data) {
    if (!file) return;
    set_name(file->name, SET_NAME_SIZE, name);
    file->data = data;
    file->n_data = n_data;
}

void zuMcSetFileData(zuMcFileData* filedata, const char* name, void* data, int size) {
    if (!filedata) return;
    set_name(filedata->name, SET_NAME_SIZE, name);
    filedata->data = data;
    filedata->size = size;
}

void zuMcSetFileDataAddress(zuMcFileData* filedata, void* data) {
    if (filedata) filedata->data = data;
}

void zuMcSetFileDataSize(zuMcFileData* filedata, int size) {
    if (filedata) filedata->size = size;
}

void zuMcSetFileDataName(zuMcFileData* filedata, const char* name) {
    if (filedata) set_name(filedata->name, SET_NAME_SIZE, name);
}

void zuMcSetNumberFileAddress(zuMcFile* file, int number, void* data) {
    if (zuMcFileData* f = search_number_file(file, number)) f->data = data;
}

void zuMcSetNumberFileSize(zuMcFile* file, int number, int size) {
    if (zuMcFileData* f = search_number_file(file, number)) f->size = size;
}

const char* zuMcFileName(zuMcFile* file) { return file ? file->name : nullptr; }

int zuMcFileSizeWithType(zuMcFile* file, int type) {
    return need_block_by_type(file, type == 0 ? ZU_MC_TYPE_MC2 : type, 0, 0, 1);
}

int zuMcFileSize(zuMcFile* file, zuPadSlot slot) { return zuMcFileSizeWithType(file, zuMcInfoType(slot)); }

const char* NumberFileString(int number) { return CodeConvert(number_file_text, number); }

// ---- Icon description ----------------------------------------------------------------------

void zuMcDefaultIconSys(sceMcIconSys* icon, const char* title, int turn) {
    if (!icon) return;
    static const int bg_color[4][4] = {{255, 255, 255, 0}, {255, 0, 0, 0}, {0, 255, 0, 0}, {255, 0, 255, 0}};
    static const float light_dir[3][4] = {{1, 1, 0, 0}, {-1, -1, -1, 0}, {0, 0, 1, 0}};
    static const float light_color[3][4] = {{1, 1, 1, 1}, {0.5f, 0.5f, 0.5f, 1}, {0.3f, 0.3f, 0.3f, 1}};
    static const float ambient[4] = {1, 1, 1, 0};
    std::memset(icon, 0, sizeof *icon);
    std::memcpy(icon->Head, "PS2D", 4);
    icon->OffsLF = static_cast<unsigned short>(turn);
    icon->TransRate = 88;
    std::memcpy(icon->BgColor, bg_color, sizeof bg_color);
    std::memcpy(icon->LightDir, light_dir, sizeof light_dir);
    std::memcpy(icon->LightColor, light_color, sizeof light_color);
    std::memcpy(icon->Ambient, ambient, sizeof ambient);
    set_name(icon->TitleName, TITLE_SIZE, title);
    set_name(icon->FnameView, ICON_NAME_SIZE, mc_common_file_name[2]);
    set_name(icon->FnameCopy, ICON_NAME_SIZE, mc_common_file_name[3]);
    set_name(icon->FnameDel, ICON_NAME_SIZE, mc_common_file_name[4]);
}

void zuMcSetIconFileName(sceMcIconSys* icon, int kind, const char* name) {
    if (!icon) return;
    switch (kind) {
    case ZU_MC_VIEWICON:
        set_name(icon->FnameView, ICON_NAME_SIZE, name);
        break;
    case ZU_MC_COPYICON:
        set_name(icon->FnameCopy, ICON_NAME_SIZE, name);
        break;
    case ZU_MC_DELETEICON:
        set_name(icon->FnameDel, ICON_NAME_SIZE, name);
        break;
    default:
        break;
    }
}

const char* zuMcIconFileName(int n) { return n >= 1 && n <= 4 ? mc_common_file_name[n] : nullptr; }

// ---- Debug texts ---------------------------------------------------------------------------

const char* zuMcTypeString(int type) { return CodeConvert(type_text, type); }

const char* zuMcFormatString(int format) { return CodeConvert(format_text, format); }

const char* zuMcResultCodeString(int code) { return CodeConvert(result_code_text, code); }

void zuMcPrintTblGetDir(const sceMcTblGetDir* table, int n) {
    zulibc::printf("TblGetDir\n");
    if (!table || n <= 0) {
        zulibc::printf(" <no_file>\n");
        return;
    }
    for (int i = 0; i < n; i++) {
        const sceMcTblGetDir& e = table[i];
        char name[NAME_SIZE + 1];
        std::memcpy(name, e.EntryName, NAME_SIZE);
        name[NAME_SIZE] = 0;
        zulibc::printf(" create=%d.%d.%d.%d.%02d.%02d modify=%d.%d.%d.%d.%02d.%02d size=%d[byte] attr=%xH name=%s\n",
                       e._Create.Year, e._Create.Month, e._Create.Day, e._Create.Hour, e._Create.Min, e._Create.Sec,
                       e._Modify.Year, e._Modify.Month, e._Modify.Day, e._Modify.Hour, e._Modify.Min, e._Modify.Sec,
                       static_cast<int>(e.FileSizeByte), e.AttrFile, name);
    }
}

// ---- Operations ----------------------------------------------------------------------------

int zuMcSearchCard(zuPadSlot slot, zuMcResult* result) {
    McObj* mc = &d.mc_obj;
    if (mc->func) return 0;
    mc_result_clear(result);
    mc_obj_init(mc, zuNotAssignedSlot(), result, nullptr, 0, searchcard_func);
    mc->local[0].h[0] = slot.port;
    mc->local[0].h[1] = slot.slot;
    mc->local[2].i = d.mc_env.n_card;
    mc->local[4].p = d.mc_env.card;
    return 1;
}

int zuMcFormat(zuMcFile* file, zuPadSlot slot, zuMcResult* result, u_int ignore) {
    McObj* mc = &d.mc_obj;
    if (mc->func) return 0;
    mc_result_clear(result);
    mc_obj_init(mc, slot, result, file, ignore, format_func);
    return 1;
}

int zuMcGetDir(const char* name, zuPadSlot slot, zuMcResult* result, u_int ignore) {
    if (!zuMcGetDir2(name, slot, result, ignore, d.local_tblgetdir, TBL_ENTRIES)) return 0;
    d.mc_obj.local[5].i = 0;
    return 1;
}

int zuMcGetDir2(const char* name, zuPadSlot slot, zuMcResult* result, u_int ignore, sceMcTblGetDir* table,
                int n_table) {
    McObj* mc = &d.mc_obj;
    if (mc->func) return 0;
    mc_result_clear(result);
    mc_obj_init(mc, slot, result, name ? name : "/*", ignore, getdir_func);
    if (check_ignore(ignore, ZU_MC_IGNORE_NEXTFILE)) mc->nextfile = 1;
    mc->local[3].p = table;
    mc->local[4].i = n_table;
    mc->local[5].i = 1;
    return 1;
}

int zuMcSave(zuMcFile* file, zuPadSlot slot, zuMcResult* result, u_int ignore) {
    McObj* mc = &d.mc_obj;
    if (mc->func) return 0;
    mc_result_clear(result);
    mc_obj_init(mc, slot, result, file, ignore, savefile_func);
    mc->local[6].p = d.local_tblgetdir;
    mc->local[7].i = 0;
    if (!file_set_ok(file, 0, file ? file->n_data : 0) ||
        !path_join(mc->dir_name, NAME_SIZE, {{"/"}, {file->name, SET_NAME_SIZE}}))
        return mc_obj_fail(mc, save_file_end);
    return 1;
}

int zuMcNeedBlock(zuMcFile* file, zuPadSlot slot, zuMcResult* result) {
    return zuMcSave(file, slot, result, ZU_MC_IGNORE_NEEDBLOCK);
}

int zuMcLoad(zuMcFile* file, zuPadSlot slot, zuMcResult* result, int file_no) {
    bool ok = file_set_ok(file, file_no, 1);
    return zuMcLoad2(file, slot, result, file_no, ok ? file->data[file_no].data : nullptr, 0,
                     ok ? file->data[file_no].size : 0);
}

int zuMcLoad2(zuMcFile* file, zuPadSlot slot, zuMcResult* result, int file_no, void* read_pointer, int offset,
              int size) {
    if (!file_set_ok(file, file_no, 1)) return zuMcLoadSub(nullptr, nullptr, nullptr, slot, result, -1, nullptr, 0, 0, 0);
    return zuMcLoadSub(file->name, file->data[file_no].name, nullptr, slot, result, 1, read_pointer, offset, size, 0);
}

int zuMcLoad3(const char* dir_name, const char* file_name, zuPadSlot slot, zuMcResult* result, void* read_pointer,
              int offset, int size) {
    return zuMcLoadSub(dir_name, file_name, nullptr, slot, result, 1, read_pointer, offset, size, 0);
}

int zuMcLoads(zuMcFile* file, zuPadSlot slot, zuMcResult* result, u_int ignore) {
    return zuMcLoads2(file, slot, result, ignore, 0, file ? file->n_data : 0);
}

int zuMcLoads2(zuMcFile* file, zuPadSlot slot, zuMcResult* result, u_int ignore, int file_no, int n_file) {
    if (!file_set_ok(file, file_no, n_file))
        return zuMcLoadSub(nullptr, nullptr, nullptr, slot, result, -1, nullptr, 0, 0, ignore);
    return zuMcLoadSub(file->name, nullptr, file->data + file_no, slot, result, n_file, nullptr, 0, 0, ignore);
}

// `n_file` below 0 marks arguments that name no file; the load then ends with "FATAL".
int zuMcLoadSub(const char* dir_name, const char* file_name, zuMcFileData* data, zuPadSlot slot,
                zuMcResult* result, int n_file, void* read_pointer, int offset, int size, u_int ignore) {
    McObj* mc = &d.mc_obj;
    if (mc->func) return 0;
    mc_result_clear(result);
    mc_obj_init(mc, slot, result, nullptr, ignore, load_func);
    mc->pointer = read_pointer;
    mc->offset = offset;
    mc->size = size;
    if (n_file < 0 || !dir_name || !path_join(mc->dir_name, NAME_SIZE, {{"/"}, {dir_name}}))
        return mc_obj_fail(mc, load_end);
    if (!data) {
        if (!name_copy(mc->file_name, NAME_SIZE, file_name)) return mc_obj_fail(mc, load_end);
        mc->local[1].i = 1;
    } else {
        mc->local[5].p = data;
        mc->local[1].i = n_file;
    }
    return 1;
}

int zuMcDelete(zuMcFile* file, zuPadSlot slot, zuMcResult* result, u_int ignore) {
    McObj* mc = &d.mc_obj;
    if (mc->func) return 0;
    mc_result_clear(result);
    mc_obj_init(mc, slot, result, file, ignore, delete_func);
    mc->local[2].p = d.local_tblgetdir;
    mc->local[3].i = TBL_ENTRIES;
    if (!file || field_len(file->name, SET_NAME_SIZE) < 0) return mc_obj_fail(mc, delete_end);
    return 1;
}

int zuMcRename(const char* dir_name, const char* file_name, const char* new_name, zuPadSlot slot,
               zuMcResult* result, u_int flag) {
    McObj* mc = &d.mc_obj;
    if (mc->func) return 0;
    mc_result_clear(result);
    mc_obj_init(mc, slot, result, nullptr, flag, rename_func);
    if (!name_copy(mc->dir_name, NAME_SIZE, dir_name) || !name_copy(mc->file_name, NAME_SIZE, file_name) ||
        !name_copy(mc->rename, NAME_SIZE, new_name))
        return mc_obj_fail(mc, rename_end);
    return 1;
}
