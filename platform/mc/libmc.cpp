/*
 * Carries out memory-card requests for two slots, one at a time. Each sceMc call except sceMcInit
 * and sceMcSync packs its arguments into a Request, which issue() parks in the shared state h with
 * the vertical blank it is due at. sceMcSync waits or tests for that moment, empties the register
 * and runs execute(), which tries injected faults first and then picks the information, descriptor
 * or path handler on top of the McCard functions. Path and descriptor work needs an earlier
 * information request, because it compares the card now in the slot with the one recorded there.
 */
#include "platform/mc/libmc.h"

#include <cstring>
#include <utility>

#include "platform/ee/ee_kernel.h"
#include "platform/ee/ee_log.h"
#include "platform/mc/mc_card.h"

namespace {

constexpr size_t PATH_MAX_LEN = 1023;

// Which card a slot holds; a change of any part is a change of card.
struct CardId {
    bool present;
    bool formatted;
    uint64_t dev, ino;
    // Raised by pulling, inserting and unformatting, so a card can count as another one even when
    // dev and ino stay the same.
    unsigned gen;
};

struct Request {
    bool active = false;
    int func = 0;
    int port = 0;
    int slot = 0;
    // A bad name does not refuse the request: it is registered as usual and finishes with
    // MC_RES_NOENTRY when collected.
    bool names_ok = true;
    std::string name;
    std::string name2;
    int mode = 0;
    int maxent = 0;
    sceMcTblGetDir* table = nullptr;
    int* type = nullptr;
    int* free = nullptr;
    int* format = nullptr;
    int fd = -1;
    void* rbuf = nullptr;
    const void* wbuf = nullptr;
    // Bytes asked for a read or write; a seek carries its offset here.
    int size = 0;
    sceMcTblGetDir info = {};
    uint32_t due = 0;
};

struct Fault {
    int func;
    int result;
    int count;
    int skip;
};

// Everything the library remembers between calls, apart from what the McCard functions keep.
// Assigning a fresh HostWork restores the defaults, as McHostReset does.
struct HostWork {
    Request req;
    int latency = 1;
    bool pulled[2] = {false, false};
    int type[2] = {MC_TYPE_MC2, MC_TYPE_MC2};
    unsigned gen[2] = {0, 0};
    bool seen_known[2] = {false, false};   // the card an information request last reported
    CardId seen[2] = {};
    std::vector<Fault> faults;
    int short_io[MC_FUNC_MAX] = {};
    int refuse = 0;
    bool listing_valid = false;             // position of the last listing, for mode 1
    int listing_slot = 0;
    std::string listing_pattern;
    int listing_next = 0;
    std::vector<McHostRecord> history;
    int count[MC_FUNC_MAX] = {};
};

HostWork h;

// Port 0 and port 1 each have one slot; multitap slots are always empty.
int host_slot(int port, int slot) { return (port == 0 || port == 1) && slot == 0 ? port : -1; }

CardId card_id(int slot) {
    McCardProbe p = McCardProbeSlot(slot);
    CardId id{p.present && !h.pulled[slot], p.formatted, p.dev, p.ino, h.gen[slot]};
    // An empty slot gets one fixed identity, so two looks at it compare equal whatever gen has
    // become.
    if (!id.present) id = CardId{false, false, 0, 0, 0};
    return id;
}

bool same_card(const CardId& a, const CardId& b) {
    return a.present == b.present && a.formatted == b.formatted && a.dev == b.dev && a.ino == b.ino && a.gen == b.gen;
}

// Accepts at most 1023 characters: strnlen looks at no more than 1024 bytes, so an overlong or
// unterminated name is rejected without reading on. Null is rejected too.
bool copy_name(const char* s, std::string& out) {
    if (!s || strnlen(s, PATH_MAX_LEN + 1) > PATH_MAX_LEN) return false;
    out = s;
    return true;
}

int issue(Request& r) {
    // Tested before the injected refusals, so a call turned away by a registered request does not
    // use up one of them.
    if (h.req.active) return -1;
    if (h.refuse > 0) {
        h.refuse--;
        return -1;
    }
    r.active = true;
    // Fixed at issue time; a later latency change affects later requests. With latency 1 a request
    // issued at blank 100 can be collected from blank 101.
    r.due = EeVblankCount() + static_cast<uint32_t>(h.latency);
    h.req = std::move(r);
    return 0;
}

// The first entry for the function decides alone, even when it merely skips, so several faults for
// one function run one after another. With skip 1 and count 2 the first request passes, the next
// two are forced, and the entry is then removed.
bool take_fault(int func, int* result) {
    for (size_t i = 0; i < h.faults.size(); i++) {
        Fault& f = h.faults[i];
        if (f.func != func) continue;
        if (f.skip > 0) {
            f.skip--;
            return false;
        }
        *result = f.result;
        // Erasing shifts the vector and ends the life of f, so the result is copied out before and
        // the loop is left right after.
        if (--f.count <= 0) h.faults.erase(h.faults.begin() + static_cast<long>(i));
        return true;
    }
    return false;
}

bool take_short(int func) {
    if (h.short_io[func] <= 0) return false;
    h.short_io[func]--;
    return true;
}

void put_info(const Request& r, int type, int free, int format) {
    if (r.type) *r.type = type;
    if (r.free) *r.free = free;
    if (r.format) *r.format = format;
}

void card_info(const Request& r, int slot, const CardId& id) {
    int free = McCardFree(slot);
    if (free < 0) free = 0;
    // Other types report 8-KB units: 8000 free clusters become 1000, rounded down.
    if (h.type[slot] != MC_TYPE_MC2) free /= 8;
    put_info(r, h.type[slot], free, id.formatted ? 1 : 0);
}

// The comparison has to read h.seen before the end of the function overwrites it. An absent card
// is recorded as well, so a card that appears later differs from it and is reported as new.
int do_getinfo(const Request& r) {
    int slot = host_slot(r.port, r.slot);
    // Every card operation of the game begins here: what changed on the host
    // since the last one is read again.
    if (slot >= 0) McCardRefresh(slot);
    CardId id = slot < 0 ? CardId{} : card_id(slot);
    if (!id.present) {
        put_info(r, MC_TYPE_NONE, 0, 0);
        if (slot >= 0) {
            h.seen_known[slot] = true;
            h.seen[slot] = id;
        }
        return MC_RES_NOCARD;
    }
    int res = h.seen_known[slot] && same_card(h.seen[slot], id) ? MC_RES_OK
              : id.formatted                                    ? -1
                                                                : -2;
    // A card seen anew may carry staged copies of a run that crashed. They
    // are no card entries, so they are removed before the card is read for
    // its space and what is read stays for the operation's requests.
    if (res != MC_RES_OK) McCardCleanTemps(slot);
    card_info(r, slot, id);
    h.seen_known[slot] = true;
    h.seen[slot] = id;
    return res;
}

// Path requests need the card that the last information request reported.
int path_check(int slot, int func) {
    // The order decides which error wins: no card, then a changed card, then an unformatted one,
    // which formatting alone may pass.
    if (slot < 0) return MC_RES_NOCARD;
    CardId id = card_id(slot);
    if (!id.present) return MC_RES_NOCARD;
    if (!h.seen_known[slot] || !same_card(h.seen[slot], id)) return MC_RES_CHANGED;
    if (!id.formatted && func != MC_FUNC_FORMAT) return MC_RES_UNFORMAT;
    return MC_RES_OK;
}

// The slot comes from the descriptor, not from the request. If the card is gone or is not the one
// last reported, the open files of that slot are dropped together and this request fails.
int do_file(const Request& r) {
    bool dead = false;
    int slot = McCardFileSlot(r.fd, &dead);
    if (slot < 0) return MC_RES_NOENTRY;
    CardId id = card_id(slot);
    if (!dead && (!id.present || !h.seen_known[slot] || !same_card(h.seen[slot], id))) {
        McCardDropFiles(slot);
        dead = true;
    }
    if (dead) {
        // A close on a dead descriptor still reaches McCardClose, but the caller gets the card
        // error instead of its result.
        if (r.func == MC_FUNC_CLOSE) McCardClose(r.fd);
        return id.present ? MC_RES_CHANGED : MC_RES_NOCARD;
    }
    switch (r.func) {
    case MC_FUNC_CLOSE:
        return McCardClose(r.fd);
    case MC_FUNC_READ:
        // take_short uses up one injected short transfer here, so a read that failed the card
        // checks above leaves the count alone.
        return McCardRead(r.fd, r.rbuf, r.size, take_short(MC_FUNC_READ));
    case MC_FUNC_WRITE:
        return McCardWrite(r.fd, r.wbuf, r.size, take_short(MC_FUNC_WRITE));
    default:
        return McCardSeek(r.fd, r.size, r.mode);
    }
}

int do_path(const Request& r) {
    int slot = host_slot(r.port, r.slot);
    int res = path_check(slot, r.func);
    if (res != MC_RES_OK) return res;
    if (!r.names_ok) return MC_RES_NOENTRY;
    switch (r.func) {
    case MC_FUNC_OPEN:
        return McCardOpen(slot, r.name, r.mode);
    case MC_FUNC_MKDIR:
        return McCardMkdir(slot, r.name);
    case MC_FUNC_GETDIR: {
        int start = 0;
        // Mode 1 continues only for the same slot and pattern as the last listing; otherwise it
        // starts at entry 0. After a call that returned 10 entries the next one starts at 10, and
        // if that returns 4 the position becomes 14. A failed listing leaves the position as it
        // was.
        if (r.mode == 1 && h.listing_valid && h.listing_slot == slot && h.listing_pattern == r.name)
            start = h.listing_next;
        int n = McCardGetDir(slot, r.name, start, r.maxent, r.table);
        if (n >= 0) {
            h.listing_valid = true;
            h.listing_slot = slot;
            h.listing_pattern = r.name;
            h.listing_next = start + n;
        }
        return n;
    }
    case MC_FUNC_SETFILEINFO:
        return McCardSetInfo(slot, r.name, r.info, static_cast<unsigned>(r.mode));
    case MC_FUNC_DELETE:
        return McCardDelete(slot, r.name);
    case MC_FUNC_FORMAT:
        res = McCardFormat(slot);
        // Formatting keeps the card in the slot: the next information request
        // reports the same card.
        if (res == MC_RES_OK) h.seen[slot] = card_id(slot);
        return res;
    case MC_FUNC_GETENTSPACE:
        return McCardEntSpace(slot, r.name);
    case MC_FUNC_RENAME:
        return McCardRename(slot, r.name, r.name2);
    default:
        return MC_RES_NOENTRY;
    }
}

int execute(const Request& r) {
    int forced = 0;
    if (take_fault(r.func, &forced)) {
        // A forced information result still fills the caller's outputs. Results 0, -1 and -2 imply
        // a card, so its real figures are given if one is present; anything else reports type
        // none. h.seen stays untouched, so later requests are still checked against the card
        // recorded before.
        if (r.func == MC_FUNC_GETINFO) {
            int slot = host_slot(r.port, r.slot);
            CardId id{};
            if (slot >= 0 && forced >= -2 && forced <= 0) id = card_id(slot);
            if (id.present)
                card_info(r, slot, id);
            else
                put_info(r, MC_TYPE_NONE, 0, 0);
        }
        return forced;
    }
    switch (r.func) {
    case MC_FUNC_GETINFO:
        return do_getinfo(r);
    case MC_FUNC_CLOSE:
    case MC_FUNC_READ:
    case MC_FUNC_WRITE:
    case MC_FUNC_SEEK:
        return do_file(r);
    default:
        return do_path(r);
    }
}

Request path_request(int func, int port, int slot, const char* name) {
    Request r;
    r.func = func;
    r.port = port;
    r.slot = slot;
    r.names_ok = copy_name(name, r.name);
    return r;
}

Request fd_request(int func, int fd) {
    Request r;
    r.func = func;
    r.fd = fd;
    return r;
}

}  // namespace

// Takes effect at once, without a request. Forgetting the seen cards makes the next information
// request report a present card as new, and path requests answer MC_RES_CHANGED until then.
int sceMcInit() {
    int forced = 0;
    if (take_fault(MC_FUNC_INIT, &forced)) return forced;
    for (int s = 0; s < 2; s++) h.seen_known[s] = false;
    return 0;
}

int sceMcGetInfo(int port, int slot, int* type, int* free, int* format) {
    Request r;
    r.func = MC_FUNC_GETINFO;
    r.port = port;
    r.slot = slot;
    r.type = type;
    r.free = free;
    r.format = format;
    return issue(r);
}

int sceMcOpen(int port, int slot, const char* name, int mode) {
    Request r = path_request(MC_FUNC_OPEN, port, slot, name);
    r.mode = mode;
    return issue(r);
}

int sceMcClose(int fd) {
    Request r = fd_request(MC_FUNC_CLOSE, fd);
    return issue(r);
}

int sceMcRead(int fd, void* buffer, int size) {
    Request r = fd_request(MC_FUNC_READ, fd);
    // Only the pointer is kept, and it is used when sceMcSync collects the request, so the buffer
    // must stay valid until then. The same holds for write data, the listing table and the
    // information outputs.
    r.rbuf = buffer;
    r.size = size;
    return issue(r);
}

int sceMcWrite(int fd, const void* buffer, int size) {
    Request r = fd_request(MC_FUNC_WRITE, fd);
    r.wbuf = buffer;
    r.size = size;
    return issue(r);
}

int sceMcSeek(int fd, int offset, int mode) {
    Request r = fd_request(MC_FUNC_SEEK, fd);
    r.size = offset;
    r.mode = mode;
    return issue(r);
}

int sceMcMkdir(int port, int slot, const char* name) {
    Request r = path_request(MC_FUNC_MKDIR, port, slot, name);
    return issue(r);
}

int sceMcGetDir(int port, int slot, const char* name, unsigned mode, int maxent, sceMcTblGetDir* table) {
    Request r = path_request(MC_FUNC_GETDIR, port, slot, name);
    r.mode = static_cast<int>(mode);
    r.maxent = maxent;
    r.table = table;
    return issue(r);
}

int sceMcDelete(int port, int slot, const char* name) {
    Request r = path_request(MC_FUNC_DELETE, port, slot, name);
    return issue(r);
}

int sceMcFormat(int port, int slot) {
    Request r = path_request(MC_FUNC_FORMAT, port, slot, "");
    return issue(r);
}

int sceMcGetEntSpace(int port, int slot, const char* path) {
    Request r = path_request(MC_FUNC_GETENTSPACE, port, slot, path);
    return issue(r);
}

int sceMcRename(int port, int slot, const char* name, const char* new_name) {
    Request r = path_request(MC_FUNC_RENAME, port, slot, name);
    // Both names must be acceptable; the second is not copied when the first has failed.
    r.names_ok = r.names_ok && copy_name(new_name, r.name2);
    return issue(r);
}

int sceMcSetFileInfo(int port, int slot, const char* name, const char* info, unsigned flags) {
    Request r = path_request(MC_FUNC_SETFILEINFO, port, slot, name);
    r.mode = static_cast<int>(flags);
    // Copies a whole 64-byte entry now, so the caller may reuse its record after the call. Null is
    // handled like a bad name.
    if (info)
        std::memcpy(&r.info, info, sizeof r.info);
    else
        r.names_ok = false;
    return issue(r);
}

int sceMcSync(int mode, int* cmd, int* result) {
    if (!h.req.active) {
        if (cmd) *cmd = 0;
        return -1;
    }
    // The signed difference keeps the test right when the blank counter wraps: with due 2 and the
    // counter at 0xFFFFFFFF it is -3, still pending.
    auto pending = [] { return static_cast<int32_t>(EeVblankCount() - h.req.due) < 0; };
    if (mode == 0) {
        while (pending()) EeSpin();
    } else if (pending()) {
        if (cmd) *cmd = h.req.func;
        return 0;
    }
    // The register is emptied before the work runs, so a new request can be issued as soon as this
    // call returns.
    Request r = std::move(h.req);
    h.req = Request();
    int res = execute(r);
    // Descriptor requests carry no name, so the history shows them as "fd N".
    bool by_fd = r.func == MC_FUNC_CLOSE || r.func == MC_FUNC_READ || r.func == MC_FUNC_WRITE || r.func == MC_FUNC_SEEK;
    McHostRecord rec{r.func, r.port, by_fd ? "fd " + std::to_string(r.fd) : r.name, r.mode,
                     r.func == MC_FUNC_GETDIR ? r.maxent : r.size, res};
    EeLogAppend(h.history, rec);
    if (r.func >= 0 && r.func < MC_FUNC_MAX) h.count[r.func]++;
    if (cmd) *cmd = r.func;
    if (result) *result = res;
    return 1;
}

// ---- Host extensions -------------------------------------------------------------------

void McHostReset() {
    h = HostWork();
    McCardReset();
}

void McHostSetLatency(int frames) { h.latency = frames < 1 ? 1 : frames; }

void McHostSetClock(const sceMcStDateTime& now) { McCardSetClock(now); }

sceMcStDateTime McHostNow() { return McCardNow(); }

void McHostSetCapacity(int slot, int clusters) { McCardSetCapacity(slot & 1, clusters); }

// Pulling and inserting each raise gen, so the same directory put back is still seen as another
// card. The listing position is dropped for both slots, since there is one.
void McHostPullCard(int slot) {
    slot &= 1;
    h.pulled[slot] = true;
    h.gen[slot]++;
    h.listing_valid = false;
    McCardDropFiles(slot);
}

void McHostInsertCard(int slot) {
    slot &= 1;
    h.pulled[slot] = false;
    h.gen[slot]++;
}

void McHostSetCardType(int slot, int type) { h.type[slot & 1] = type; }

int McHostUnformat(int slot) {
    slot &= 1;
    int r = McCardUnformat(slot);
    // With gen raised, the next information request reports a new unformatted card rather than the
    // known one.
    if (r == MC_RES_OK) h.gen[slot]++;
    return r;
}

// Ends the operation with keep at once, since no game operation surrounds it. Unlike the request
// it leaves h.seen alone, so a card last seen unformatted is next reported as new.
int McHostFormat(int slot) {
    const int r = McCardFormat(slot & 1);
    return r != MC_RES_OK ? r : McCardEndOperation(slot & 1, true);
}

int McHostEndOperation(int port, int slot, bool keep) {
    const int s = host_slot(port, slot);
    return s < 0 ? MC_RES_OK : McCardEndOperation(s, keep);
}

void McHostForceResult(int func, int result, int count, int skip) {
    // Entries queue behind earlier ones for the same function; a count of 0 or less adds nothing,
    // and a negative skip counts as 0.
    if (count > 0) h.faults.push_back({func, result, count, skip < 0 ? 0 : skip});
}

void McHostShortTransfer(int func, int count) {
    // Replaces the remaining count instead of adding to it; functions other than read and write
    // are ignored.
    if (func == MC_FUNC_READ || func == MC_FUNC_WRITE) h.short_io[func] = count;
}

void McHostRefuseRequests(int count) { h.refuse = count; }

const std::vector<McHostRecord>& McHostHistory() { return h.history; }

// Clears the per-function counts too, so McHostCount starts again from 0 along with the history.
void McHostClearHistory() {
    h.history.clear();
    for (int& c : h.count) c = 0;
}

int McHostCount(int func) { return func >= 0 && func < MC_FUNC_MAX ? h.count[func] : 0; }

int McHostOpenFiles() { return McCardOpenFiles(); }

int McHostPendingFunc() { return h.req.active ? h.req.func : -1; }
