/*
 * Answers the sound driver's remote calls from a simulation held in the one object drv. A call
 * first runs the state on to the current clock, then loads the data file or works through a block
 * of commands, and ends by packing labels and states into a fixed 64-byte reply. There are no
 * timers: loads and streams store the time they finish, and advance compares it with the clock
 * when a call or a time-dependent query comes in. Commands take effect only once a path call has
 * loaded the data, and SdDrvInstall must have registered the server before calls can arrive.
 */
#include "platform/sound/sd_driver.h"

#include <cstdio>
#include <cstring>

#include "platform/cdvd/cd_disc.h"
#include "platform/ee/ee_kernel.h"
#include "platform/ee/ee_log.h"
#include "platform/ee/ee_sif_rpc.h"
#include "platform/sound/sd_data.h"

namespace {

constexpr unsigned int FNO_SET_PATH = 0;
constexpr unsigned int FNO_SET_COM = 1;
constexpr uint32_t REPLY_PATH_OK = 2;
constexpr uint32_t REPLY_COM_OK = 3;
constexpr int REPLY_SIZE = 64;
constexpr int HEADER_SIZE = 64;
constexpr int COMMAND_SIZE = 64;
constexpr uint64_t kMaxDataFile = 1u << 20;
constexpr int64_t kNsPerSector = 1000000;                 // bank loads: 1 ms per sector
// Integer arithmetic gives 33,366,700 ns, about 33.4 ms.
constexpr int64_t kPrepareNs = 2 * 1000000000LL * 100 / 5994;   // two vertical blanks at 59.94 Hz
// Has to be tested for before any comparison with the clock, since -1 would look like a time long
// past.
constexpr int64_t kNever = -1;

struct Channel {
    int status;
    int number;
    bool standby;       // waits in standby once prepared
    int64_t ready_at;   // end of preparation
    int64_t ends_at;    // kNever for a looping stream
    // Also holds the full length from the play command until the stream starts, when it is turned
    // into ends_at.
    int64_t remaining;  // play time left while paused (kNever: loops)
    int vol[2];
};

// A bank on its way into a block. The block's label stays empty until done_at has passed, and only
// then takes the bank number.
struct Load {
    bool busy;
    int bank;
    int64_t done_at;
};

struct Driver {
    bool running;
    bool data_loaded;
    std::string data_error;
    SdData data;
    int label[SD_DRV_BLOCKS];
    Load load[SD_DRV_BLOCKS];
    Channel ch[SD_DRV_CHANNELS];
    // -1 while the block is closed, otherwise the value it was opened with.
    int32_t trans[SD_DRV_TRANS_BLOCKS];
    int queue_use;
    int debug_mes, reverb_type, reverb_depth, media, output_mode, se_master;

    std::vector<SdDrvCommand> log;
    int path_calls;
    int blocks;

    int force_status[SD_DRV_CHANNELS];
    // Needs a flag of its own because -1, which means no override in the other forced fields, is a
    // real transfer state.
    bool force_trans_on[SD_DRV_TRANS_BLOCKS];
    int32_t force_trans[SD_DRV_TRANS_BLOCKS];
    int force_queue_use;
};

Driver drv;

uint32_t get32(const unsigned char* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

void put32(unsigned char* p, uint32_t v) { std::memcpy(p, &v, 4); }

void clear_controls() {
    // Zero would count as a forced status, so the zeroed object is not enough and this must run
    // before states are reported.
    for (int& s : drv.force_status) s = -1;
    for (bool& on : drv.force_trans_on) on = false;
    drv.force_queue_use = -1;
}

// The state after power-on or a new data file: everything empty and silent.
void clear_state() {
    for (int& l : drv.label) l = SD_DRV_LABEL_EMPTY;
    for (Load& l : drv.load) l = Load{};
    for (Channel& c : drv.ch) c = Channel{SD_DRV_STR_STOP, -1, false, 0, 0, 0, {0, 0}};
    for (int32_t& t : drv.trans) t = -1;
    drv.queue_use = 0;
}

// Binary search for the first number not below the wanted one; it depends on the ascending order
// the parser enforces. Returns null when the stream is not in the data.
const SdDataStream* find_stream(int number) {
    const std::vector<SdDataStream>& s = drv.data.streams;
    size_t lo = 0, hi = s.size();
    while (lo < hi) {
        size_t mid = (lo + hi) / 2;
        if (s[mid].number < number) lo = mid + 1;
        else hi = mid;
    }
    return lo < s.size() && s[lo].number == number ? &s[lo] : nullptr;
}

// Runs the driver's work on to `now`: finished loads, prepared and ended streams.
void advance(int64_t now) {
    for (int b = 0; b < SD_DRV_BLOCKS; b++) {
        Load& l = drv.load[b];
        if (l.busy && now >= l.done_at) {
            drv.label[b] = l.bank;
            l.busy = false;
        }
    }
    for (Channel& c : drv.ch) {
        if (c.status == SD_DRV_STR_PREPARE && now >= c.ready_at) {
            if (c.standby) {
                c.status = SD_DRV_STR_STANDBY;
            } else {
                c.status = SD_DRV_STR_PLAY;
                // Counted from ready_at and not from now, so a late poll does not lengthen the
                // stream. A 2 s stream requested at time 0 ends at 2,033,366,700 ns; if the first
                // poll comes at 3 s, it passes from prepare through play to stop in this one pass.
                c.ends_at = c.remaining == kNever ? kNever : c.ready_at + c.remaining;
            }
        }
        if (c.status == SD_DRV_STR_PLAY && c.ends_at != kNever && now >= c.ends_at) c.status = SD_DRV_STR_STOP;
    }
}

bool bank_holds(int blk, uint32_t se) {
    if (blk < 0 || blk >= SD_DRV_BLOCKS) return false;
    int bank = drv.label[blk];
    // Labels from 1019 up are states and not banks, so this comparison also turns away a block
    // without a loaded bank.
    if (bank >= static_cast<int>(drv.data.banks.size())) return false;
    const SdDataBank& b = drv.data.banks[static_cast<size_t>(bank)];
    return se >= b.min_call && se <= b.max_call;
}

// Only the status changes; the number and volumes of each channel remain readable.
void stop_streams() {
    for (Channel& c : drv.ch) c.status = SD_DRV_STR_STOP;
}

// One stream command on channel `ch`; false when the driver cannot act on it.
bool stream_command(uint32_t op, uint32_t com, uint32_t audio, int ch, int64_t now) {
    if (ch < 0 || ch >= SD_DRV_CHANNELS) return false;
    Channel& c = drv.ch[ch];
    switch (op) {
    case 0x00:   // stop (the fade is not heard on the host)
        c.status = SD_DRV_STR_STOP;
        return true;
    case 0x80:
    case 0x8A: {
        const SdDataStream* s = find_stream(static_cast<int>(com & 0xFFFF));
        // Number and volumes are stored before the lookup result is checked, so a channel in error
        // still shows which stream was asked for. The left volume is the top byte of audio and the
        // right the next: 0x7F400000 gives 127 and 64.
        c.number = static_cast<int>(com & 0xFFFF);
        c.vol[0] = static_cast<int>(audio >> 24 & 0xFF);
        c.vol[1] = static_cast<int>(audio >> 16 & 0xFF);
        if (!s) {
            c.status = SD_DRV_STR_ERROR;
            return false;
        }
        c.status = SD_DRV_STR_PREPARE;
        c.standby = op == 0x8A;
        c.ready_at = now + kPrepareNs;
        c.remaining = s->flags & SD_STREAM_LOOPS ? kNever : int64_t{s->length_ms} * 1000000;
        return true;
    }
    case 0xC0:   // pause
        // When paused during preparation, remaining still holds the full length, so a later resume
        // plays the stream from its start without waiting out the rest of the preparation.
        if (c.status == SD_DRV_STR_PLAY) {
            c.remaining = c.ends_at == kNever ? kNever : c.ends_at - now;
        } else if (c.status != SD_DRV_STR_PREPARE) {
            return false;
        }
        c.status = SD_DRV_STR_PAUSE;
        return true;
    case 0xC2:   // resume
        if (c.status != SD_DRV_STR_PAUSE) return false;
        c.status = SD_DRV_STR_PLAY;
        c.ends_at = c.remaining == kNever ? kNever : now + c.remaining;
        // Resume takes one volume byte for both sides, unlike play and the volume commands.
        c.vol[0] = c.vol[1] = static_cast<int>(audio >> 24 & 0xFF);
        return true;
    case 0xC6:   // start a stream waiting in standby
        if (c.status != SD_DRV_STR_STANDBY) return false;
        c.status = SD_DRV_STR_PLAY;
        c.ends_at = c.remaining == kNever ? kNever : now + c.remaining;
        return true;
    case 0xC1:   // fade to L/R
    case 0xC8:   // volume
        c.vol[0] = static_cast<int>(audio >> 24 & 0xFF);
        c.vol[1] = static_cast<int>(audio >> 16 & 0xFF);
        return true;
    default:
        return false;
    }
}

bool command(const uint32_t w[4], int64_t now) {
    uint32_t com = w[0], audio = w[1], block = w[2];
    uint32_t op = com >> 24;
    // Bit 22 separates stream commands from effect and system commands, so the same top byte can
    // mean different things on either side. For streams the third word is the channel, except for
    // stop all, which ignores it.
    if (com & 0x00400000) {
        if (op == 0x10) {
            stop_streams();
            return true;
        }
        return stream_command(op, com, audio, static_cast<int>(block), now);
    }
    int blk = static_cast<int>(block & 0xF);
    switch (op) {
    case 0x00:   // stop effect
        return bank_holds(static_cast<int>(block), com & 0xFFFF);
    case 0x10:   // stop all effects
        return true;
    case 0x20:   // close the bank of a block
        if (block >> 4 > 2 || blk >= SD_DRV_BLOCKS) return false;
        drv.label[blk] = SD_DRV_LABEL_EMPTY;
        drv.load[blk] = Load{};
        return true;
    case 0x30:
        drv.debug_mes = static_cast<int>(com & 1);
        return true;
    case 0x40: {   // load a bank
        // The word packs the block in bits 0 to 3, the bank in bits 4 to 13 and the first sector
        // above. Bank 5 at sector 15 into block 2 is 0x3C052. The sector must match the bank's
        // record, or the command is refused and the block keeps what it has.
        uint32_t bank = block >> 4 & 0x3FF, sector = block >> 14;
        if (blk >= SD_DRV_BLOCKS || bank >= drv.data.banks.size() || drv.data.banks[bank].sector != sector)
            return false;
        // Emptied at once, so effects of the old bank are refused while the new one loads. A load
        // already under way for this block is replaced.
        drv.label[blk] = SD_DRV_LABEL_EMPTY;
        drv.load[blk] = Load{true, static_cast<int>(bank), now + kNsPerSector * drv.data.banks[bank].sectors};
        return true;
    }
    case 0x50:   // reset: the replaceable blocks empty, all sound stops
        // Block 0 is left alone, along with any load still running into it.
        for (int b = 1; b < SD_DRV_BLOCKS; b++) {
            drv.label[b] = SD_DRV_LABEL_EMPTY;
            drv.load[b] = Load{};
        }
        stop_streams();
        return true;
    case 0x60:   // close a transfer block
        if (block >= SD_DRV_TRANS_BLOCKS) return false;
        drv.trans[block] = -1;
        return true;
    case 0x70:   // open the voice data transferred into a block
        if (blk >= SD_DRV_TRANS_BLOCKS) return false;
        // After the shift the value has at most 28 bits, so it cannot turn negative and be taken
        // for a closed block.
        drv.trans[blk] = static_cast<int32_t>(block >> 4);
        return true;
    case 0x80:   // play an effect
    case 0xC8:   // change the volume of a playing effect
        return bank_holds(static_cast<int>(block), com & 0xFFFF);
    case 0xA0:   // play transferred voice
        // Plays only if the block is open with the same value the command names.
        return blk < SD_DRV_TRANS_BLOCKS && drv.trans[blk] >= 0 && drv.trans[blk] == static_cast<int32_t>(block >> 4);
    case 0xC3:
        drv.output_mode = static_cast<int>(audio);
        return true;
    case 0xC7:
        drv.se_master = static_cast<int>(com >> 4 & 0xFF);
        return true;
    case 0xCE:
        drv.reverb_type = static_cast<int>(audio >> 8 & 0xFF);
        drv.reverb_depth = static_cast<int>(audio & 0xFF);
        return true;
    case 0xE0:
        drv.media = static_cast<int>(com & 0xFFFF);
        return true;
    default:
        return false;
    }
}

// Refused commands are logged as well, with done false. The call number in drv.blocks shows which
// commands came in together.
void log_command(const uint32_t w[4], bool done) {
    EeLogAppend(drv.log, SdDrvCommand{drv.blocks, {w[0], w[1], w[2], w[3]}, done});
}

// Reads the data file named by the path from the disc in the drive.
bool load_data(const char* path) {
    CdDiscRefresh();
    const CdDiscFile* f = CdDiscFind(path);
    if (!f) {
        drv.data_error = std::string("'") + path + "' is not on the disc";
        return false;
    }
    // Checked before the buffer is allocated, so the file's size cannot demand more than about 1
    // MiB.
    if (f->size > kMaxDataFile) {
        drv.data_error = std::string("'") + path + "' is too large";
        return false;
    }
    uint32_t sectors = static_cast<uint32_t>((f->size + CD_SECTOR_SIZE - 1) / CD_SECTOR_SIZE);
    std::vector<unsigned char> bytes(size_t{sectors} * CD_SECTOR_SIZE);
    if (sectors && !CdDiscRead(f->lsn, sectors, bytes.data())) {
        drv.data_error = std::string("'") + path + "' cannot be read";
        return false;
    }
    SdData data;
    std::string error;
    // The buffer is rounded up to whole sectors, but the parser gets the file's true size because
    // it insists on an exact length.
    if (!SdDataParse(bytes.data(), static_cast<size_t>(f->size), data, error)) {
        drv.data_error = std::string("'") + path + "' is damaged: " + error;
        return false;
    }
    // Replaced only after a full parse. On failure the old data stays here, but serve marks it as
    // not loaded and no command reaches it.
    drv.data = std::move(data);
    drv.data_error.clear();
    return true;
}

// A forced status changes only what is reported; the simulated channel runs on underneath.
int reported_status(int ch) { return drv.force_status[ch] >= 0 ? drv.force_status[ch] : drv.ch[ch].status; }

int32_t reported_trans(int tb) { return drv.force_trans_on[tb] ? drv.force_trans[tb] : drv.trans[tb]; }

void reply(unsigned char* out, int size, uint32_t result) {
    unsigned char r[REPLY_SIZE] = {};
    put32(r, result);
    for (int w = 0; w < 3; w++) {
        uint32_t word = 0;
        // Three labels of 10 bits go into each word, nine in all. Labels 0, 5 and 12 give
        // 0xC01400.
        for (int k = 0; k < 3; k++) word |= static_cast<uint32_t>(drv.label[3 * w + k] & 0x3FF) << (10 * k);
        put32(r + 4 + 4 * w, word);
    }
    uint32_t status = 0;
    for (int c = 0; c < SD_DRV_CHANNELS; c++) status |= static_cast<uint32_t>(reported_status(c) & 0xFF) << (8 * c);
    put32(r + 16, status);
    put32(r + 20, SD_DRV_TRANS_AREA);
    // Starts at byte 24 and must end before the queue count at byte 44, which leaves room for five
    // blocks.
    for (int tb = 0; tb < SD_DRV_TRANS_BLOCKS; tb++) put32(r + 24 + 4 * tb, static_cast<uint32_t>(reported_trans(tb)));
    put32(r + 44, static_cast<uint32_t>(drv.force_queue_use >= 0 ? drv.force_queue_use : drv.queue_use));
    put32(r + 60, SD_DRV_MOVIE_BUF);
    // A shorter receive buffer gets just the front of the reply, and the rest of a longer one is
    // not written.
    if (out && size > 0) std::memcpy(out, r, static_cast<size_t>(size < REPLY_SIZE ? size : REPLY_SIZE));
}

// Serves one call, in interrupt context.
void serve(unsigned int fno, const void* send, int ssize, void* receive, int rsize) {
    const unsigned char* in = static_cast<const unsigned char*>(send);
    int64_t now = EeClockNow();
    // Runs before the commands, so they act on the state as of now; the whole block shares this
    // one time.
    advance(now);
    uint32_t result = 0;
    if (fno == FNO_SET_PATH) {
        drv.path_calls++;
        char path[65] = {};
        // At most 64 bytes are copied into a zeroed array of 65. A shorter path is thus ended by
        // the fill, while 64 bytes without a zero are rejected below.
        if (in && ssize > 0) std::memcpy(path, in, static_cast<size_t>(ssize < 64 ? ssize : 64));
        bool terminated = std::memchr(path, 0, 64) != nullptr;
        drv.data_loaded = terminated ? load_data(path) : false;
        if (!terminated) drv.data_error = "the path has no end within 64 bytes";
        // Done after a failed load too, and before the reply, which therefore reports empty blocks
        // and stopped streams.
        clear_state();
        if (drv.data_loaded) result = REPLY_PATH_OK;
        else std::fprintf(stderr, "sound driver: %s; the sound stays off\n", drv.data_error.c_str());
    } else if (fno == FNO_SET_COM && in && ssize >= HEADER_SIZE) {
        drv.blocks++;
        uint32_t count = get32(in);
        // Counts whole commands only: 202 bytes sent leave 138 after the header, which is room for
        // 2. The size test above keeps this from going negative.
        uint32_t room = static_cast<uint32_t>((ssize - HEADER_SIZE) / COMMAND_SIZE);
        if (count > room) count = room;
        if (count > SD_DRV_MAX_COMMANDS) count = SD_DRV_MAX_COMMANDS;
        drv.queue_use = static_cast<int>(count);
        for (uint32_t i = 0; i < count; i++) {
            uint32_t w[4];
            // Only the first four words of each 64-byte command are used.
            for (int k = 0; k < 4; k++) w[k] = get32(in + HEADER_SIZE + COMMAND_SIZE * i + 4 * k);
            // Without data the commands are still logged, as not done, and the call is answered
            // with REPLY_COM_OK all the same.
            log_command(w, drv.data_loaded && command(w, now));
        }
        result = REPLY_COM_OK;
    }
    reply(static_cast<unsigned char*>(receive), rsize, result);
}

}  // namespace

void SdDrvInstall() {
    // A repeated call keeps the running state and only makes sure the server is registered. The
    // log and the call counters are not cleared here but in SdDrvReset.
    if (!drv.running) {
        drv.running = true;
        drv.data_loaded = false;
        drv.data = SdData{};
        drv.data_error = "no data file yet";
        clear_state();
        clear_controls();
    }
    if (!EeSifRpcHasServer(SD_DRIVER_SERVER)) EeSifRpcAddServer(SD_DRIVER_SERVER, serve);
}

void SdDrvReset() {
    if (EeSifRpcHasServer(SD_DRIVER_SERVER)) EeSifRpcRemoveServer(SD_DRIVER_SERVER);
    drv.running = false;
    drv.data_loaded = false;
    drv.data = SdData{};
    drv.log.clear();
    drv.path_calls = 0;
    drv.blocks = 0;
    clear_state();
    clear_controls();
}

const std::vector<SdDrvCommand>& SdDrvLog() { return drv.log; }
void SdDrvClearLog() { drv.log.clear(); }
int SdDrvPathCalls() { return drv.path_calls; }
int SdDrvBlocksTaken() { return drv.blocks; }
bool SdDrvDataLoaded() { return drv.data_loaded; }
const std::string& SdDrvDataError() { return drv.data_error; }

int SdDrvBlockLabel(int blk) {
    if (blk < 0 || blk >= SD_DRV_BLOCKS) return -1;
    // Brings the state up to date first, so a load that has finished since the last call already
    // shows.
    advance(EeClockNow());
    return drv.label[blk];
}

int SdDrvStreamStatus(int ch) {
    if (ch < 0 || ch >= SD_DRV_CHANNELS) return -1;
    advance(EeClockNow());
    return reported_status(ch);
}

int SdDrvStreamNumber(int ch) { return ch >= 0 && ch < SD_DRV_CHANNELS ? drv.ch[ch].number : -1; }

int SdDrvStreamVolume(int ch, int side) {
    return ch >= 0 && ch < SD_DRV_CHANNELS && (side == 0 || side == 1) ? drv.ch[ch].vol[side] : -1;
}

int32_t SdDrvTransState(int tb) { return tb >= 0 && tb < SD_DRV_TRANS_BLOCKS ? reported_trans(tb) : -1; }

void SdDrvHoldReplies(bool hold) { EeSifRpcHold(SD_DRIVER_SERVER, hold); }

void SdDrvForceStreamStatus(int ch, int status) {
    // Cut to the one byte the reply has for each channel; a negative status lifts the override.
    if (ch >= 0 && ch < SD_DRV_CHANNELS) drv.force_status[ch] = status < 0 ? -1 : status & 0xFF;
}

void SdDrvForceTransState(int tb, int32_t state, bool on) {
    if (tb < 0 || tb >= SD_DRV_TRANS_BLOCKS) return;
    // Passing false for on brings back the simulated state, whatever value is stored beside it.
    drv.force_trans_on[tb] = on;
    drv.force_trans[tb] = state;
}

void SdDrvForceQueueUse(int use) { drv.force_queue_use = use < 0 ? -1 : use; }
