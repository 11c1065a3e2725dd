/*
 * Runs memory card work as engine processes: a public call allocates a record, start hands it to a
 * new process, and step functions follow one another until quit posts the outcome and frees the
 * record. The caller learns at once only whether the process began; the outcome comes as a
 * G_MC_PROCESS_MESSAGE with error and number packed into one int. Steps that use the card wait
 * while the card layer is busy and try again when it refuses a request. The room check and the
 * creation of a save run other operations as child processes and wait for their messages.
 */
#include "src/game/mc/g_mc_process.h"

#include <cstring>

#include "src/game/mc/g_mc_data.h"
#include "src/game/mc/g_mc2_file.h"
#include "src/game/slg/mc/g_mc_util.h"
#include "src/nr/nr_allocator.h"
#include "src/nr/nr_helper.h"
#include "src/sys/s_dar.h"
#include "src/sys/s_data.h"
#include "src/game/g_flag.h"
#include "zu/libc/zu_libc.h"
#include "zu/libc/zu_sprintf.h"
#include "zu/sys/zu_memory.h"

namespace GMc {
namespace Process {

// The number goes into the upper 16 bits and the error into the lower 16. The mask keeps a
// negative error from spilling into the number: error -2 with number 3 gives 0x0003FFFE.
int SetResult(int error, int no) {
    return static_cast<int>((static_cast<u_int>(no) << 16) | (static_cast<u_int>(error) & 0xFFFF));
}
// The cast to short brings the sign back: 0xFFFE reads as -2 again. Both halves must therefore fit
// into a signed 16-bit value.
int GetResultError(int r) { return static_cast<short>(r & 0xFFFF); }
int GetResultNo(int r) { return r >> 16; }

NRProcessStatType StepIdle(NRProcessType* p) {
    NR::ProcessHelperBase* h = NR::ProcessHelperBase::GetHelperInstance(p);
    return h ? h->ProcessExit() : NR_PROCESS_STAT_EXIT;
}

// Takes messages off the queue until one matches both type and sender. Messages passed over on the
// way are lost, later ones stay queued, and *p_data is written only when the result is true.
bool StepMessage(NR::ProcessHelperBase* h, int type, int from, int* p_data) {
    NRMessageDataType_ msg;
    while (h->PopMessage(&msg)) {
        if (msg.type == type && msg.from == from) {
            *p_data = msg.d.i;
            return true;
        }
    }
    return false;
}

namespace {

template <class D>
using Helper = NR::ProcessHelper<D*>;

zuPadSlot slot_of(int port) { return zuPadSlot{static_cast<short>(port), 0}; }

// Creates the process for record `d` (taken over: freed when refused).
template <class D>
bool start(D* d, int id, int prio, NRProcessProcType proc, NRbool pause_accept) {
    // The outcome goes to whichever process is running now, so a public call must be made from the
    // process that will wait for the message.
    d->called_pid = NRMainGetRunningProcessID();
    NRProcessDataType_ data{};
    data.id = id;
    data.priority = prio;
    // An id already in use is refused. No message follows a refusal, so the false returned here is
    // the caller's only notice, and the record is already gone by then.
    if (NRProcessFind(id) || !NR::ProcessHelperCreate<D*>(&data, proc, d, 0, pause_accept)) {
        d->~D();
        zuFree(d);
        return false;
    }
    return true;
}

template <class D>
D* enter(NRProcessType* p, NRProcessProcType step, Helper<D>** h) {
    // Each step passes its own function here and leaves through idle when it gets null.
    return StepEnter(p, step, h);
}

NRProcessStatType idle(NRProcessType* p) { return StepIdle(p); }

// Sends the outcome to the caller, frees the record and ends the process.
template <class D>
NRProcessStatType quit(Helper<D>* h, D* d, int result) {
    // Records without a zu_result, those of the room check and of file creation, skip this line at
    // compile time.
    if constexpr (requires { d->zu_result; }) zuMcFreeResult(&d->zu_result);
    NRMessageUnionDataType w{};
    w.i = result;
    // The message has to go out before the record is destroyed, because called_pid is read from
    // it. After quit a step must not touch d again.
    NRMessageSend(G_MC_PROCESS_MESSAGE, d->called_pid, &w);
    d->~D();
    zuFree(d);
    return h->ProcessExitAndDestroy();
}

// The card code of a finished operation, 0 while it runs.
int finished(zuMcResult* r) { return zuMcBusy() ? 0 : zuMcGetResult(r); }

// ---- Check::CardInfo ---------------------------------------------------------

struct CardInfoData_ {
    int called_pid;
    int port;
    int result;
    // Belongs to the caller and is written when the search ends, so it must stay valid until the
    // outcome message arrives.
    zuMcInfo* p_buf;
    int count;
    zuMcResult zu_result;
};

NRProcessStatType CardInfoWait(NRProcessType* p);

NRProcessStatType CardInfoSearch(NRProcessType* p) {
    Helper<CardInfoData_>* h;
    CardInfoData_* d = enter(p, CardInfoSearch, &h);
    // The card layer is shared, so a request waits here until whatever is running has finished.
    if (!d || zuMcBusy()) return idle(p);
    d->zu_result = {};
    // When the search is refused the step function stays the same, and the request is made again
    // on a later run. The other card requests below work the same way.
    if (zuMcSearchCard(slot_of(d->port), &d->zu_result)) NRProcessSetProc(p, CardInfoWait);
    return h->ProcessExit();
}

NRProcessStatType CardInfoWait(NRProcessType* p) {
    Helper<CardInfoData_>* h;
    CardInfoData_* d = enter(p, CardInfoWait, &h);
    if (!d) return idle(p);
    // 0 stands for "still running", so each waiting step tests for it before it compares the code
    // with ZU_MC_OK.
    const int code = finished(&d->zu_result);
    if (code == 0) return h->ProcessExit();
    // Copied before the result is freed. Without a result pointer the caller's buffer keeps what
    // it held.
    if (const auto* info = static_cast<const zuMcInfo*>(zuMcGetResultPointer(&d->zu_result))) *d->p_buf = *info;
    zuMcFreeResult(&d->zu_result);
    // An unformatted report is confirmed by up to three searches.
    if (d->p_buf->type == ZU_MC_TYPE_MC2 && d->p_buf->format == ZU_MC_FORMAT_NO && d->count < 2) {
        // count runs 0, 1, 2: the reports at 0 and 1 each start another search, and the third
        // report is accepted as it is.
        d->count++;
        return CardInfoSearch(p);
    }
    return quit(h, d, SetResult(code, d->port));
}

// ---- Find: number searches ---------------------------------------------------

struct FindData_ {
    int called_pid;
    int port;
    // FindNext raises this before it looks, so it starts one below the first number to be tried.
    int current_no;
    bool is_free_file;
    char str[256];
    zuMcResult zu_result;
    int result;
};

// The number most recently asked for, by whichever search asked last. It keeps its value after the
// search ends and is -1 before the first one.
int CurrentNo_ = -1;
sceMcTblGetDir LastFound_{};

struct AllData_ {
    int num;
    sceMcTblGetDir* p_tbl;
};
// The table is a heap block owned here. It outlives the process that filled it, until FreeResult
// or the next Find::All::Exec.
AllData_ All_{0, nullptr};

NRProcessStatType FindList(NRProcessType* p);
NRProcessStatType FindWait(NRProcessType* p);

NRProcessStatType FindNext(NRProcessType* p) {
    Helper<FindData_>* h;
    FindData_* d = enter(p, FindNext, &h);
    if (!d) return idle(p);
    d->current_no++;
    // G_MC_INTERRUPT_FILENO is let through even beyond the limit, so a search started one below it
    // looks at exactly that number. A search that runs out reports ZU_MC_NOFILE with number -1.
    if (d->current_no >= G_MC_FILE_NUM && d->current_no != G_MC_INTERRUPT_FILENO)
        return quit(h, d, SetResult(ZU_MC_NOFILE, -1));
    return FindList(p);
}

NRProcessStatType FindList(NRProcessType* p) {
    Helper<FindData_>* h;
    FindData_* d = enter(p, FindList, &h);
    if (!d || zuMcBusy()) return idle(p);
    // A save is recognised by the icon.sys in its folder. Number 7 asks for the prefix followed by
    // "07/icon.sys".
    zulibc::sprintf(d->str, "%s%02d/%s", Util::GetPrefix(), d->current_no, "icon.sys");
    d->zu_result = {};
    if (!zuMcGetDir(d->str, slot_of(d->port), &d->zu_result, 0)) return h->ProcessExit();
    CurrentNo_ = d->current_no;
    NRProcessSetProc(p, FindWait);
    return h->ProcessExit();
}

NRProcessStatType FindWait(NRProcessType* p) {
    Helper<FindData_>* h;
    FindData_* d = enter(p, FindWait, &h);
    if (!d) return idle(p);
    const int code = finished(&d->zu_result);
    if (code == 0) return h->ProcessExit();
    // ZU_MC_NOFILE is an ordinary answer here and counts as zero entries below. Other errors end
    // the whole search.
    if (code != ZU_MC_OK && code != ZU_MC_NOFILE) return quit(h, d, SetResult(code, 0));
    const int n = code == ZU_MC_OK ? zuMcGetResultNumber(&d->zu_result) : 0;
    const auto* tbl = static_cast<const sceMcTblGetDir*>(zuMcGetResultPointer(&d->zu_result));
    bool found;
    if (d->is_free_file) {
        found = n == 0;
    } else {
        // The size must match as well. A folder whose icon.sys has another size is thus neither an
        // existing save nor a free number, and both kinds of search pass over it.
        found = n > 0 && tbl && tbl[0].FileSizeByte == G_MC_ICON_SYS_SIZE;
        // tbl points into the card result, so the entry is copied before that is freed.
        if (found) LastFound_ = tbl[0];
    }
    zuMcFreeResult(&d->zu_result);
    if (found) return quit(h, d, SetResult(ZU_MC_OK, d->current_no));
    // Goes straight on to the next number in the same run.
    return FindNext(p);
}

bool find_start(int port, int id, int prio, int no, bool is_free_file) {
    FindData_* d = NR::ZuMallocNew<FindData_>();
    d->port = port;
    d->current_no = no;
    d->is_free_file = is_free_file;
    d->zu_result = {};
    return start(d, id, prio, FindNext, 1);
}

// ---- Find::All ---------------------------------------------------------------

struct AllProcData_ {
    int called_pid;
    int port;
    char str[64];
    zuMcResult zu_result;
};

NRProcessStatType AllWait(NRProcessType* p) {
    Helper<AllProcData_>* h;
    AllProcData_* d = enter(p, AllWait, &h);
    if (!d) return idle(p);
    const int code = finished(&d->zu_result);
    if (code == 0) return h->ProcessExit();
    // A card with no saves is a success with a count of 0, not an error.
    if (code == ZU_MC_NOFILE) return quit(h, d, SetResult(ZU_MC_OK, 0));
    if (code != ZU_MC_OK) return quit(h, d, SetResult(code, 0));
    const int n = zuMcGetResultNumber(&d->zu_result);
    const auto* tbl = static_cast<const sceMcTblGetDir*>(zuMcGetResultPointer(&d->zu_result));
    if (n > 0 && tbl) {
        // quit frees the card result, so the entries move into a block of their own that Result
        // can still read afterwards.
        All_.p_tbl = static_cast<sceMcTblGetDir*>(zuMalloc(n * static_cast<int>(sizeof(sceMcTblGetDir))));
        std::memcpy(All_.p_tbl, tbl, static_cast<size_t>(n) * sizeof(sceMcTblGetDir));
        All_.num = n;
    }
    // Exec emptied All_ beforehand, so this is 0 when nothing was copied.
    return quit(h, d, SetResult(ZU_MC_OK, All_.num));
}

NRProcessStatType AllList(NRProcessType* p) {
    Helper<AllProcData_>* h;
    AllProcData_* d = enter(p, AllList, &h);
    if (!d || zuMcBusy()) return idle(p);
    // Each ? stands for one character, so this lists the folders of all two-digit numbers in a
    // single request.
    zulibc::sprintf(d->str, "%s??", Util::GetPrefix());
    d->zu_result = {};
    if (zuMcGetDir(d->str, slot_of(d->port), &d->zu_result, 0)) NRProcessSetProc(p, AllWait);
    return h->ProcessExit();
}

// ---- Load --------------------------------------------------------------------

struct LoadData_ {
    int called_pid;
    // The caller's buffer. It must hold a whole GMcFileType_ and stay valid until the outcome
    // message.
    GMcFileType_* p_file_buf;
    int port;
    int no;
    zuMcResult zu_result;
    char dirname[64];
    char filename[64];
    int result;
    int step;   // 0 icon description, 1 icon, 2 data file
};

constexpr const char* LOAD_LIST_NAME_[2] = {"icon.sys", "vell.ico"};
constexpr u_int LOAD_LIST_SIZE_[2] = {G_MC_ICON_SYS_SIZE, G_MC_ICON_DATA_SIZE};

NRProcessStatType LoadWait(NRProcessType* p);

// Works through three steps, returning here from LoadWait after each of the first two. Steps 0 and
// 1 only list a file to check its size; step 2 reads the data file.
NRProcessStatType LoadStart(NRProcessType* p) {
    Helper<LoadData_>* h;
    LoadData_* d = enter(p, LoadStart, &h);
    if (!d || zuMcBusy()) return idle(p);
    d->zu_result = {};
    zulibc::sprintf(d->dirname, "%s%02d", Util::GetPrefix(), d->no);
    int ok;
    if (d->step < 2) {
        zulibc::sprintf(d->filename, "%s/%s", d->dirname, LOAD_LIST_NAME_[d->step]);
        ok = zuMcGetDir(d->filename, slot_of(d->port), &d->zu_result, 0);
    } else {
        // The data file bears the same name as its folder.
        zulibc::sprintf(d->filename, "%s%02d", Util::GetPrefix(), d->no);
        ok = zuMcLoad3(d->dirname, d->filename, slot_of(d->port), &d->zu_result, d->p_file_buf, 0,
                       static_cast<int>(sizeof(GMcFileType_)));
    }
    if (ok) NRProcessSetProc(p, LoadWait);
    return h->ProcessExit();
}

NRProcessStatType LoadWait(NRProcessType* p) {
    Helper<LoadData_>* h;
    LoadData_* d = enter(p, LoadWait, &h);
    if (!d) return idle(p);
    int code = finished(&d->zu_result);
    if (code == 0) return h->ProcessExit();
    if (d->step < 2) {
        const auto* tbl = static_cast<const sceMcTblGetDir*>(zuMcGetResultPointer(&d->zu_result));
        // A file that is missing from the listing or has the wrong size marks the save as broken,
        // before any data is read into the buffer.
        if (code == ZU_MC_OK &&
            (zuMcGetResultNumber(&d->zu_result) < 1 || !tbl || tbl[0].FileSizeByte != LOAD_LIST_SIZE_[d->step]))
            code = ZU_MC_FILEBROKEN;
        if (code != ZU_MC_OK) return quit(h, d, SetResult(code, d->no));
        zuMcFreeResult(&d->zu_result);
        d->step++;
        NRProcessSetProc(p, LoadStart);
        return h->ProcessExit();
    }
    // The contents are checked after reading, so a rejected save has already replaced what the
    // buffer held. Callers must go by the message, not by the buffer.
    if (code == ZU_MC_OK && !Load::IsValidFile(d->p_file_buf, d->no)) code = ZU_MC_FILEBROKEN;
    return quit(h, d, SetResult(code, d->no));
}

// ---- Check::SavePossibility -----------------------------------------------------

struct CapacityData_ {
    int called_pid;
    int port_org;   // 0 or 1, or 2 for both slots
    int port;       // the slot being examined
    // One packed outcome per slot, indexed by port. The first must be kept while the second slot
    // is examined, because the final answer may need both.
    int result[2];
    zuMcInfo mc_info;
    int id;         // the process's own id: its children are id + 1
    int prio;
};

NRProcessStatType CapacityWaitInfo(NRProcessType* p);
NRProcessStatType CapacityWaitList(NRProcessType* p);

bool child_outcome(NR::ProcessHelperBase* h, int child, int* p_r) {
    return StepMessage(h, G_MC_PROCESS_MESSAGE, child, p_r);
}

NRProcessStatType CapacityInfo(NRProcessType* p) {
    Helper<CapacityData_>* h;
    CapacityData_* d = enter(p, CapacityInfo, &h);
    if (!d) return idle(p);
    // The child runs under the next id and writes into mc_info of this record, which therefore has
    // to live until the child's message has come.
    if (Check::CardInfo(d->port, d->id + 1, d->prio + 1, &d->mc_info)) NRProcessSetProc(p, CapacityWaitInfo);
    return h->ProcessExit();
}

// The outcome once the slot being examined is settled.
NRProcessStatType CapacitySettle(NRProcessType* p, Helper<CapacityData_>* h, CapacityData_* d) {
    // With both slots asked for, port 1 is examined first and port 0 only if port 1 has no usable
    // card or no room. Any other outcome on port 1, an unformatted card included, is final at
    // once.
    const int code = GetResultError(d->result[d->port]);
    const bool nothing = code == ZU_MC_NOCARD || code == ZU_MC_NOUSE || code == ZU_MC_NOFREE;
    if (d->port_org == 2 && d->port == 1 && nothing) {
        d->port = 0;
        return CapacityInfo(p);
    }
    if (d->port_org == 2 && d->port == 0) {
        // These names count slots from 1, the array from 0: slot1 is port 0.
        const int slot1 = GetResultError(d->result[0]);
        const int slot2 = GetResultError(d->result[1]);
        // A full card tells the player more than an absent one: with port 0 empty and port 1 full,
        // the answer is port 1's ZU_MC_NOFREE.
        if ((slot1 == ZU_MC_NOCARD || slot1 == ZU_MC_NOUSE) && slot2 == ZU_MC_NOFREE) return quit(h, d, d->result[1]);
        // Number 2 says that both cards are full.
        if (slot1 == ZU_MC_NOFREE && slot2 == ZU_MC_NOFREE) return quit(h, d, SetResult(ZU_MC_NOFREE, 2));
        return quit(h, d, d->result[0]);
    }
    return quit(h, d, d->result[d->port]);
}

NRProcessStatType CapacityWaitInfo(NRProcessType* p) {
    Helper<CapacityData_>* h;
    CapacityData_* d = enter(p, CapacityWaitInfo, &h);
    int r;
    // The message only signals that mc_info is filled; the verdict below comes from its fields.
    if (!d || !child_outcome(h, d->id + 1, &r)) return idle(p);
    const zuMcInfo& info = d->mc_info;
    int code = ZU_MC_OK;
    // For a formatted card, free space exactly equal to the need is enough.
    if (info.type == ZU_MC_TYPE_NONE) code = ZU_MC_NOCARD;
    else if (info.type == ZU_MC_TYPE_MC1 || info.type == ZU_MC_TYPE_PDA) code = ZU_MC_NOUSE;
    else if (info.type == ZU_MC_TYPE_MC2 && info.format == ZU_MC_FORMAT_YES)
        code = info.free < Util::GetMcNeedSize() ? ZU_MC_NOFREE : ZU_MC_OK;
    else if (info.type == ZU_MC_TYPE_MC2) code = ZU_MC_UNFORMAT;
    d->result[d->port] = SetResult(code, d->port);
    // Only a full card needs the second look at its saves; other outcomes are settled now.
    if (code != ZU_MC_NOFREE) return CapacitySettle(p, h, d);
    // An earlier save already on the card can be overwritten: that is room.
    if (Find::All::Exec(d->port, d->id + 1, d->prio + 1)) NRProcessSetProc(p, CapacityWaitList);
    return h->ProcessExit();
}

NRProcessStatType CapacityWaitList(NRProcessType* p) {
    Helper<CapacityData_>* h;
    CapacityData_* d = enter(p, CapacityWaitList, &h);
    int r;
    if (!d || !child_outcome(h, d->id + 1, &r)) return idle(p);
    // If the listing fails, the slot is examined again from the start, since the card may have
    // changed meanwhile.
    if (GetResultError(r) != ZU_MC_OK) return CapacityInfo(p);
    // The number in this outcome is the count of saves found. The listing also replaced the shared
    // Find::All result, so entries read from it earlier are no longer valid.
    if (GetResultNo(r) > 0) d->result[d->port] = SetResult(ZU_MC_OK, d->port);
    return CapacitySettle(p, h, d);
}

bool capacity_start(int port_org, int id, int prio) {
    CapacityData_* d = NR::ZuMallocNew<CapacityData_>();
    d->port_org = port_org;
    d->port = port_org == 2 ? 1 : port_org;
    d->id = id;
    d->prio = prio;
    return start(d, id, prio, CapacityInfo, 0);
}

// ---- Save, new file, format ----------------------------------------------------

struct SaveData_ {
    int called_pid;
    int port;
    int no;
    bool is_enable_overwrite;
    zuMcResult zu_result;
    // The file description, its data list and the icon record live here, not on SaveStart's stack,
    // because the save goes on over later steps.
    zuMcFile zu_file;
    zuMcFileData zu_file_data[3];
    sceMcIconSys zu_iconsys;
    void* p_icondata;
    int result;
};

constexpr u_int SAVE_ICON_ARCHIVE_NO_ = 20955;
constexpr int SAVE_ICON_DATA_ID_ = 16;
constexpr u_int CLEARED_GAME_FLAG_ = 2104;

NRProcessStatType SaveWait(NRProcessType* p) {
    Helper<SaveData_>* h;
    SaveData_* d = enter(p, SaveWait, &h);
    if (!d) return idle(p);
    const int code = finished(&d->zu_result);
    if (code == 0) return h->ProcessExit();
    return quit(h, d, SetResult(code, d->no));
}

NRProcessStatType SaveStart(NRProcessType* p) {
    Helper<SaveData_>* h;
    SaveData_* d = enter(p, SaveStart, &h);
    if (!d || zuMcBusy()) return idle(p);
    d->p_icondata = DarDataAddress(SAVE_ICON_ARCHIVE_NO_);
    // Second source for the icon model, used when the archive yields none.
    if (!d->p_icondata) d->p_icondata = DataAddress(SAVE_ICON_DATA_ID_);
    // What gets saved is the shared buffer as it stands when this step runs. It must be filled by
    // then, and a load into the same buffer would replace it.
    auto* file = static_cast<GMcFileType_*>(GMcDataGet());
    // Comes before the edits below, so that nothing it writes can undo version and is_2nd.
    GMc2FileSetHeader(file, static_cast<int>(sizeof(*file)), d->no);
    GMcHeadaerType_ header;
    std::memcpy(&header, file->header, sizeof(header));
    header.version = 6;
    header.is_2nd = gFlagGetValue(CLEARED_GAME_FLAG_) ? 1 : 0;
    std::memcpy(file->header, &header, sizeof(header));
    // Without an icon model there is nothing to write.
    if (!d->p_icondata ||
        !Util::InitZuFile(&d->zu_file, d->zu_file_data, &d->zu_iconsys, d->p_icondata, file, d->no))
        return quit(h, d, SetResult(ZU_MC_FATAL, d->no));
    d->zu_result = {};
    // A broken save may be replaced in either case, an existing one only when the caller allowed
    // overwriting.
    const u_int ignore = d->is_enable_overwrite ? ZU_MC_IGNORE_EXIST | ZU_MC_IGNORE_BROKEN : ZU_MC_IGNORE_BROKEN;
    if (zuMcSave(&d->zu_file, slot_of(d->port), &d->zu_result, ignore)) NRProcessSetProc(p, SaveWait);
    return h->ProcessExit();
}

// Fixed child ids: while the search of one CreateNewFile runs, a second one is refused its own and
// ends with ZU_MC_FATAL.
constexpr int CREATE_FIND_ID_ = 0x100100;
constexpr int CREATE_SAVE_ID_ = 0x100101;

struct CreateData_ {
    int called_pid;
    int port;
    int no;
    int result;
    int prio;
};

NRProcessStatType CreateWaitSave(NRProcessType* p) {
    Helper<CreateData_>* h;
    CreateData_* d = enter(p, CreateWaitSave, &h);
    if (!d) return idle(p);
    NRMessageDataType_ msg;
    while (h->PopMessage(&msg)) {
        // The save's outcome is passed on unchanged, so the caller finds the new save's number in
        // it.
        if (msg.type == G_MC_PROCESS_MESSAGE && msg.from == CREATE_SAVE_ID_) return quit(h, d, msg.d.i);
        zulibc::printf("message: type=0x%x, from=0x%x\n", msg.type, msg.from);
    }
    return h->ProcessExit();
}

NRProcessStatType CreateWaitFind(NRProcessType* p) {
    Helper<CreateData_>* h;
    CreateData_* d = enter(p, CreateWaitFind, &h);
    int r;
    if (!d || !child_outcome(h, CREATE_FIND_ID_, &r)) return idle(p);
    // Having no free number arrives here too, as ZU_MC_NOFILE with number -1, and goes to the
    // caller as it is.
    if (GetResultError(r) != ZU_MC_OK) return quit(h, d, r);
    d->no = GetResultNo(r);
    // The number was just found free, so overwriting stays forbidden.
    if (!Save::Exec(d->port, CREATE_SAVE_ID_, d->prio + 1, d->no, false))
        return quit(h, d, SetResult(ZU_MC_FATAL, -1));
    NRProcessSetProc(p, CreateWaitSave);
    return h->ProcessExit();
}

NRProcessStatType CreateFind(NRProcessType* p) {
    Helper<CreateData_>* h;
    CreateData_* d = enter(p, CreateFind, &h);
    if (!d) return idle(p);
    if (!Find::FirstFreeNo(d->port, CREATE_FIND_ID_, d->prio + 1)) return quit(h, d, SetResult(ZU_MC_FATAL, -1));
    NRProcessSetProc(p, CreateWaitFind);
    return h->ProcessExit();
}

struct FormatData_ {
    int called_pid;
    int port;
    int result;
    zuMcResult zu_result;
};

NRProcessStatType FormatWait(NRProcessType* p) {
    Helper<FormatData_>* h;
    FormatData_* d = enter(p, FormatWait, &h);
    if (!d) return idle(p);
    const int code = finished(&d->zu_result);
    if (code == 0) return h->ProcessExit();
    return quit(h, d, SetResult(code, d->port));
}

NRProcessStatType FormatStart(NRProcessType* p) {
    Helper<FormatData_>* h;
    FormatData_* d = enter(p, FormatStart, &h);
    if (!d || zuMcBusy()) return idle(p);
    d->zu_result = {};
    if (zuMcFormat(nullptr, slot_of(d->port), &d->zu_result, 0)) NRProcessSetProc(p, FormatWait);
    return h->ProcessExit();
}

// Guards saving as well as loading: the ordinary range plus the one number kept outside it.
bool valid_load_no(int no) { return (no >= G_MC_FILENO_MIN && no <= G_MC_FILENO_MAX) || no == G_MC_INTERRUPT_FILENO; }

}  // namespace

bool Check::CardInfo(int port, int id, int prio, zuMcInfo* p_buf) {
    if (!p_buf) return false;
    CardInfoData_* d = NR::ZuMallocNew<CardInfoData_>();
    d->port = port;
    d->p_buf = p_buf;
    d->zu_result = {};
    return start(d, id, prio, CardInfoSearch, 1);
}

bool Check::SavePossibility(int port, int id, int prio) {
    // Other ports are refused here because the port indexes result[2], and 2 would mean both
    // slots.
    return (port == 0 || port == 1) && capacity_start(port, id, prio);
}

bool Check::SavePossibility(int id, int prio) { return capacity_start(2, id, prio); }

// Starts from -1, so number 0 is the first one tried.
bool Find::FirstFreeNo(int port, int id, int prio) { return find_start(port, id, prio, -1, true); }
// no itself is left out: after 4 the search begins at 5.
bool Find::NextFreeNo(int port, int id, int prio, int no) { return find_start(port, id, prio, no, true); }
bool Find::FirstExistNo(int port, int id, int prio) { return find_start(port, id, prio, -1, false); }
bool Find::NextExistNo(int port, int id, int prio, int no) { return find_start(port, id, prio, no, false); }
int Find::GetCheckingNo() { return CurrentNo_; }
// Points at shared storage that the next successful search for an existing save overwrites.
// Searches for a free number leave it alone.
const sceMcTblGetDir* Find::LastFoundFileMcTbl() { return &LastFound_; }

bool Find::All::Exec(int port, int id, int prio) {
    // Tested before FreeResult, so that a call refused for its id does not throw away the earlier
    // list.
    if (NRProcessFind(id)) return false;
    FreeResult();
    AllProcData_* d = NR::ZuMallocNew<AllProcData_>();
    d->port = port;
    d->zu_result = {};
    return start(d, id, prio, AllList, 1);
}

int Find::All::ResultNum() { return All_.num; }

// Null outside the list. The pointer lasts until the list is freed or a new one is requested.
const sceMcTblGetDir* Find::All::Result(int i) { return i >= 0 && i < All_.num ? &All_.p_tbl[i] : nullptr; }

bool Find::All::FreeResult() {
    zuFree(All_.p_tbl);
    // The reset makes ResultNum 0 and Result null, and keeps a second call from freeing the same
    // block again.
    All_ = {0, nullptr};
    return true;
}

bool Load::To(GMcFileType_* p_buf, int port, int id, int prio, int no) {
    if (!p_buf || !valid_load_no(no)) return false;
    LoadData_* d = NR::ZuMallocNew<LoadData_>();
    d->p_file_buf = p_buf;
    d->port = port;
    d->no = no;
    d->zu_result = {};
    d->step = 0;
    return start(d, id, prio, LoadStart, 1);
}

bool Load::Exec(int port, int id, int prio, int no) {
    return To(static_cast<GMcFileType_*>(GMcDataGet()), port, id, prio, no);
}

bool Load::IsValidFile(const GMcFileType_* p_file, int no) {
    GMcHeadaerType_ header;
    std::memcpy(&header, p_file->header, sizeof(header));
    // The number in the header must match the one asked for: a save with header number 3 lying in
    // folder 05 is rejected even if its data is intact.
    return header.region == 1 && header.no == no && GMc2FileIsIntact(p_file, static_cast<int>(sizeof(*p_file)));
}

bool Save::Exec(int port, int id, int prio, int no, bool is_enable_overwrite) {
    if (!valid_load_no(no)) return false;
    SaveData_* d = NR::ZuMallocNew<SaveData_>();
    d->port = port;
    d->no = no;
    d->is_enable_overwrite = is_enable_overwrite;
    d->zu_result = {};
    return start(d, id, prio, SaveStart, 1);
}

bool Save::CreateNewFile(int port, int id, int prio) {
    CreateData_* d = NR::ZuMallocNew<CreateData_>();
    d->port = port;
    d->no = -1;
    // Kept because both children are started at one above this priority.
    d->prio = prio;
    return start(d, id, prio, CreateFind, 0);
}

bool Format::Exec(int port, int id, int prio) {
    FormatData_* d = NR::ZuMallocNew<FormatData_>();
    d->port = port;
    d->zu_result = {};
    return start(d, id, prio, FormatStart, 1);
}

}  // namespace Process
}  // namespace GMc
