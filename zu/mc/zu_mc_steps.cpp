// The memory-card operations' step tables: the requests each step makes, the
// waits for their answers, and what a platform failure means at each of them.
#include <cstdint>
#include <cstring>

#include "zu/libc/zu_libc.h"
#include "zu/mc/zu_mc.h"
#include "zu/mc/zu_mc_internal.h"
#include "zu/sys/zu_memory.h"

namespace zumc {

namespace {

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
// is still there; the answer replaces the result of an information request
// or a read (nothing read), and fails any other request (McSync).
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
    if (*result == 0 || *result == -1 || *result == -2) {
        // The card is there again, but a request it did not answer was not
        // done: a change was not made (and the card layer has put back what
        // the operation had changed), a seek may not have moved. That request
        // fails. An information request takes the new answer as its own, and
        // a read takes it as a short read of nothing, which is read again.
        if (func_no != MC_FUNC_GETINFO && func_no != MC_FUNC_READ) *result = -1;
        return MC_NEXT_NOW;
    }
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
// A request the card refuses (-5) is its refusal at every step: the card is
// there and says so, never "no card". A request that writes and finds no
// room (-3) is a full card at every step that writes.
//                                          0   -1  -2  -3  -4  -5  -6 -7 -8 -9 -10
const FaultTable tbl_save_getdir =        {0,  F,  UF, F,  F,  NP, F,  F, F, F, NC};
const FaultTable tbl_save_entspace =      {0,  CH, UF, F,  F,  NP, F,  F, F, F, NC};
const FaultTable tbl_save_makedir =       {0,  CH, UF, NF, F,  NP, F,  F, F, F, NC};
const FaultTable tbl_save_getfile =       {0,  F,  UF, F,  F,  NP, BR, F, F, F, NC};
const FaultTable tbl_save_open =          {0,  CH, UF, NF, F,  NP, F,  F, F, F, NC};
const FaultTable tbl_save_write =         {0,  F,  UF, NF, F,  NP, F,  F, F, F, NC};
const FaultTable tbl_save_close =         {0,  F,  UF, NF, F,  NP, F,  F, F, F, NC};
const FaultTable tbl_save_rmdir =         {0,  F,  UF, NF, F,  NP, F,  F, F, F, NC};
const FaultTable tbl_load_getdir =        {0,  F,  UF, F,  NO, NP, F,  F, F, F, NC};
const FaultTable tbl_load_open =          {0,  CH, UF, NF, NO, NP, F,  F, F, F, NC};
const FaultTable tbl_seek =               {0,  F,  UF, F,  F,  NP, F,  F, F, F, NC};
const FaultTable tbl_load_read =          {0,  F,  UF, BR, F,  NP, F,  F, F, F, NC};
const FaultTable tbl_load_close =         {0,  F,  UF, F,  F,  NP, F,  F, F, F, NC};
const FaultTable tbl_format = {ZU_MC_OK,    F,  F,  NF, F,  NP, F,  F, F, F, F};
const FaultTable tbl_getdir_count =       {0,  F,  UF, F,  NO, NP, F,  F, F, F, NC};
const FaultTable tbl_getdir_final =       {0,  CH, UF, NO, NO, NP, F,  F, F, F, NC};
const FaultTable tbl_delete_getdir =      {0,  F,  UF, F,  NO, NP, F,  F, F, F, NC};
const FaultTable tbl_delete_getfile =     {0,  F,  UF, F,  NO, NP, F,  F, F, F, NC};
const FaultTable tbl_delete =             {0,  F,  UF, NF, F,  NP, F,  F, F, F, NC};
const FaultTable tbl_rename =             {0,  F,  UF, NF, NO, NP, F,  F, F, F, NC};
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

}  // namespace

const McSteps mc_searchcard_steps = {searchcard_func, search_card_end};
const McSteps mc_format_steps = {format_func, format_end};
const McSteps mc_getdir_steps = {getdir_func, getdir_end};
const McSteps mc_save_steps = {savefile_func, save_file_end};
const McSteps mc_load_steps = {load_func, load_end};
const McSteps mc_delete_steps = {delete_func, delete_end};
const McSteps mc_rename_steps = {rename_func, rename_end};

}  // namespace zumc
