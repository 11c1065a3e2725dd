#include "zu/mc/zu_mc.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "zu/libc/zu_libc.h"
#include "zu/mc/zu_mc_internal.h"
#include "zu/sys/zu_memory.h"

namespace zumc {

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
static const char* CodeConvert(const CodeText (&table)[N], int code) {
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
static int field_len(const char* s, size_t size) {
    if (!s) return 0;
    size_t n = strnlen(s, size);
    return n < size ? static_cast<int>(n) : -1;
}

// Copies `src` (read within `src_size` bytes) into `dest` of `dest_size`
// bytes; false, with `dest` emptied, when it does not fit.
bool name_copy(char* dest, size_t dest_size, const char* src, size_t src_size) {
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
static void set_name(char* dest, size_t size, const char* name) {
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

static int clamp_blocks(int64_t n) { return n > INT32_MAX ? INT32_MAX : static_cast<int>(n); }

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

static zuMcFileData* search_number_file(zuMcFile* file, int number) {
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
static bool file_set_ok(const zuMcFile* file, int first, int count) {
    if (!file || field_len(file->name, SET_NAME_SIZE) < 0) return false;
    if (first < 0 || count < 0 || file->n_data < 0 || first > file->n_data || count > file->n_data - first) return false;
    if (count > 0 && !file->data) return false;
    for (int i = first; i < first + count; i++)
        if (field_len(file->data[i].name, SET_NAME_SIZE) < 0) return false;
    return true;
}

// ---- Operation object --------------------------------------------------------------------

bool check_ignore(u_int ignore, u_int bits) { return (ignore & bits) == bits; }

static void mc_result_clear(zuMcResult* result) {
    if (!result) return;
    result->code = 0;
    result->pointer = nullptr;
    result->status = 0;
}

// Every operation ends here. What its requests changed is kept only now, and
// only when it succeeded: a save that fails part way is put back whole,
// and one the host will not keep fails.
void mc_result_code(McObj* mc, int code) {
    if (McHostEndOperation(mc->slot.port, mc->slot.slot, code == ZU_MC_OK) != 0 && code == ZU_MC_OK)
        code = ZU_MC_FATAL;
    if (mc->result) mc->result->code = code;
}

static int table_index(const McStepFunc* table, McStepFunc f) {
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

static int mc_obj_main_sub(McObj* mc, const McStepFunc* table) {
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

static int mc_obj_main(McObj* mc) { return mc_obj_main_sub(mc, mc->func_table); }

static void mc_obj_init(McObj* mc, zuPadSlot slot, zuMcResult* result, const void* file, u_int ignore,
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
static int mc_obj_fail(McObj* mc, McStepFunc last) {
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

// ---- Watch machine -----------------------------------------------------------------------

static int serv_SearchCardStart(McObj*) {
    McEnv& env = d.mc_env;
    if (!env.card || env.n_card <= 0) return MC_STAY;
    return zuMcSearchCard(env.watch_slot, &env.result) ? MC_NEXT : MC_STAY;
}

static int serv_SearchCardSync(McObj*) {
    if (d.mc_env.result.code == 0) return MC_STAY;
    zuMcFreeResult(&d.mc_env.result);
    return MC_NEXT_NOW;
}

static int serv_SearchCardFree(McObj*) { return d.mc_env.watch == 1 ? -2 : MC_NEXT_NOW; }

static int serv_Nothing(McObj*) { return d.mc_env.watch == 0 ? MC_STAY : -3; }

const McStepFunc step_func_1[] = {serv_SearchCardStart, serv_SearchCardSync, serv_SearchCardFree, serv_Nothing, nullptr};
static_assert(sizeof step_func_1 / sizeof step_func_1[0] == 4 + 1);

static void McStepServer() {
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

static void McObjServer() {
    McObj* mc = &d.mc_obj;
    if (mc->func && mc->func(mc) == MC_FINISH) mc->func = nullptr;
}

}  // namespace zumc

using namespace zumc;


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
    mc_obj_init(mc, zuNotAssignedSlot(), result, nullptr, 0, mc_searchcard_steps.table);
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
    mc_obj_init(mc, slot, result, file, ignore, mc_format_steps.table);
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
    mc_obj_init(mc, slot, result, name ? name : "/*", ignore, mc_getdir_steps.table);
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
    mc_obj_init(mc, slot, result, file, ignore, mc_save_steps.table);
    mc->local[6].p = d.local_tblgetdir;
    mc->local[7].i = 0;
    if (!file_set_ok(file, 0, file ? file->n_data : 0) ||
        !path_join(mc->dir_name, NAME_SIZE, {{"/"}, {file->name, SET_NAME_SIZE}}))
        return mc_obj_fail(mc, mc_save_steps.end);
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
    mc_obj_init(mc, slot, result, nullptr, ignore, mc_load_steps.table);
    mc->pointer = read_pointer;
    mc->offset = offset;
    mc->size = size;
    if (n_file < 0 || !dir_name || !path_join(mc->dir_name, NAME_SIZE, {{"/"}, {dir_name}}))
        return mc_obj_fail(mc, mc_load_steps.end);
    if (!data) {
        if (!name_copy(mc->file_name, NAME_SIZE, file_name)) return mc_obj_fail(mc, mc_load_steps.end);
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
    mc_obj_init(mc, slot, result, file, ignore, mc_delete_steps.table);
    mc->local[2].p = d.local_tblgetdir;
    mc->local[3].i = TBL_ENTRIES;
    if (!file || field_len(file->name, SET_NAME_SIZE) < 0) return mc_obj_fail(mc, mc_delete_steps.end);
    return 1;
}

int zuMcRename(const char* dir_name, const char* file_name, const char* new_name, zuPadSlot slot,
               zuMcResult* result, u_int flag) {
    McObj* mc = &d.mc_obj;
    if (mc->func) return 0;
    mc_result_clear(result);
    mc_obj_init(mc, slot, result, nullptr, flag, mc_rename_steps.table);
    if (!name_copy(mc->dir_name, NAME_SIZE, dir_name) || !name_copy(mc->file_name, NAME_SIZE, file_name) ||
        !name_copy(mc->rename, NAME_SIZE, new_name))
        return mc_obj_fail(mc, mc_rename_steps.end);
    return 1;
}
