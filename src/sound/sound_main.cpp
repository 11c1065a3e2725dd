/*
 * Turns the game's sound requests into four-word commands for the sound driver on the IOP and
 * keeps the EE's picture of what the driver has loaded. Requests gather in a fill block;
 * Sd_MainFunc moves them step by step into a call block and sends that by an RPC that does not
 * wait. The driver's reply brings back its bank labels, stream status and open transfer blocks,
 * and the check functions run after the send settle the EE's own labels and states against it.
 * Volumes, the effect fade, both tables and the link itself live in one work block, `d`.
 * Sd_Init_EESound must run first: command blocks go out once the driver has accepted the path sent
 * there.
 */
#include "src/sound/sound_main.h"

#include <cstring>

#include "platform/ee/ee_kernel.h"
#include "platform/ee/ee_printf.h"
#include "platform/ee/ee_sif_dma.h"
#include "src/game/slg/slg_sound.h"
#include "src/game/sys/g_dt.h"

// The bank number is the index here and also the label the driver reports for a loaded block, so
// the included entries must stay in bank order.
const NHVAGINFO g_sstrstrNHVagInfo[SD_BANK_MAX] = {
#include "src/sound/sound_vag_info.inc"
};

namespace {

constexpr u_int SD_SERVER = 0;
constexpr u_int SD_CALL_NOWAIT = 1;
constexpr int SD_PATH_SIZE = 64;
constexpr char SD_PATH[] = "\\SD.BIN;1";
constexpr int SD_EVENT_BANK_FIRST = 1;
constexpr int SD_EVENT_BANK_LAST = 37;
// Sd_GetMemoryBlockNo_FromCallNo gives this when no loaded bank holds the call. It fails
// valid_block, so it cannot be taken for a real block.
constexpr u_int SD_NO_BLOCK = 1023;

// Command words.
constexpr u_int COM_STOP_SE = 0x00000000;
// Bit 22 (0x00400000) separates the stream form of a command from the effect form: a stop is
// 0x00000000 for an effect and 0x00400000 for a stream.
constexpr u_int COM_STOP_STREAM = 0x00400000;
constexpr u_int COM_STOP_ALL_SE = 0x10000000;
constexpr u_int COM_STOP_ALL_STREAM = 0x10400000;
constexpr u_int COM_CLOSE_BANK = 0x20000000;
constexpr u_int COM_DEBUG = 0x30000000;
constexpr u_int COM_LOAD_BANK = 0x40000000;
constexpr u_int COM_RESET = 0x50000000;
constexpr u_int COM_CLOSE_TRANS = 0x60000000;
constexpr u_int COM_OPEN_TRANS = 0x70000000;
// The low 16 bits are left clear for the call number: effect 2500 (0x9C4) goes out as 0x800009C4.
constexpr u_int COM_PLAY_SE = 0x80000000;
constexpr u_int COM_PLAY_STREAM = 0x80400000;
constexpr u_int COM_PLAY_STREAM_STANDBY = 0x8A400000;
constexpr u_int COM_PLAY_TRANS = 0xA0000000;
constexpr u_int COM_PAUSE_STREAM = 0xC0400000;
constexpr u_int COM_FADE_STREAM = 0xC1400000;
constexpr u_int COM_RESUME_STREAM = 0xC2400000;
constexpr u_int COM_OUTPUT_MODE = 0xC3000000;
constexpr u_int COM_START_STANDBY = 0xC6400000;
constexpr u_int COM_SE_MASTER = 0xC7000000;
constexpr u_int COM_SE_VOLUME = 0xC8000000;
constexpr u_int COM_STREAM_VOLUME = 0xC8400000;
constexpr u_int COM_REVERB = 0xCE000000;
constexpr u_int COM_MEDIA = 0xE0000000;
constexpr u_int CLOSE_BANK_EXTRA = 2;

// Which words a duplicate check compares.
constexpr int MATCH_COM = 1, MATCH_AUDIO = 2, MATCH_BLOCK = 4;

// Stream volume factors.
constexpr float STR_FACTOR_VOICE = 0.68f;
constexpr float STR_FACTOR_BGM = 0.78f;
constexpr float STR_FACTOR_VOICE_LOUD = 0.787402f;   // 100 / 127
constexpr float STR_FACTOR_BGM_LOUD = 0.897638f;     // 114 / 127
// Just below 1, so with truncation a full product ends one short: master 127 and volume 127 give
// 126, not 127.
constexpr float SE_FACTOR_FULL = 0.99999994f;
constexpr float SE_FACTOR_GAME = 0.86f;
constexpr float SE_FACTOR_GAME_LOUD = 0.905512f;     // 115 / 127
// Masters up to this value take the lower factor and those above it the loud one, so the level
// jumps at the border: a voice stream at volume 127 gets 68 with master 100 and 79 with master
// 101.
constexpr int MASTER_LOUD = 100;

// A signed amount added to the requested volume of one stream call, before master and factor are
// applied. Sd_GetEachStrVol looks it up.
struct StrCorrection {
    u_short call;
    short k;
};

// Streams whose recorded level needs a correction.
constexpr StrCorrection str_corrections[] = {
    {376, -7},    {378, -10},   {576, 10},    {582, -30},   {595, -24},   {621, -10},   {776, -3},    {941, -18},
    {1012, -4},   {1174, -30},  {1296, 10},   {1297, -4},   {1298, -12},  {1368, -18},  {1369, -10},  {1381, -3},
    {1392, -3},   {1398, -4},   {1400, -7},   {1405, -6},   {1408, -24},  {1409, -7},   {1412, -12},  {1414, -10},
    {1421, -12},  {1422, -10},  {1423, -16},  {1424, -18},  {1425, -6},   {1426, -20},  {1427, -4},   {1428, 10},
    {1429, 10},   {1430, -24},  {1431, 10},   {1432, 10},   {1433, 55},   {1434, 10},   {1444, -7},   {1445, -16},
    {1543, 10},   {1544, -18},  {1622, -10},  {1623, -6},   {1624, -7},   {1626, -10},  {1627, -4},   {1740, -20},
    {1805, -54},  {1806, -10},  {1807, -4},   {1809, -6},   {1989, -24},  {1991, -20},  {1992, -12},  {1993, -4},
    {2062, -10},  {2063, -10},  {2134, -7},   {2188, -6},   {2189, -10},  {2190, -7},   {2323, 15},   {2397, 30},
};
static_assert(sizeof str_corrections / sizeof str_corrections[0] == 64);

// Everything the link remembers. It starts zeroed as static data, so `started` is false until
// Sd_Init_EESound has run.
struct Work {
    sceSifClientData client;
    NHCOMMUNICATE area;
    // The path call returns before the driver has read the path, so the text must stay in place
    // after Sd_SetPath ends and cannot be a local. All 64 bytes are sent.
    alignas(64) char path[SD_PATH_SIZE];
    NHAUDIO_T audio;
    NHSEFADE fade;
    NHEELOAD_INFO load;
    bool started;   // the client was brought up
};

// Shared between the main loop and the two completion functions, which run in interrupt context.
// SD_FLAG_MAY_SEND is the handover between them: while it is clear, a call is under way or the
// link is not open yet.
Work d;

NHSENDDATA& fill_block() { return d.area.m_strNHSendResult.m_strNHSendData; }
// Belongs to the running RPC while SD_FLAG_MAY_SEND is clear, so new commands go to the fill block
// instead.
NHSENDDATA& call_block() { return d.area.m_strNHSendResult.m_strNHCallData; }
NHRECRESULT& reply() { return d.area.m_strNHRecResult; }

bool valid_block(int block) { return block >= 0 && block < eVAB_BLOCK_MAX; }
bool valid_trans_block(int block) { return block >= 0 && block < SD_TRANS_BLOCK_MAX; }
bool valid_bank(int bank) { return bank >= 0 && bank < SD_BANK_MAX; }
bool event_bank(u_int bank) { return bank >= SD_EVENT_BANK_FIRST && bank <= SD_EVENT_BANK_LAST; }

// Three 10-bit labels share a word, lowest block in the lowest bits: block 7 is in word 2, bits 10
// to 19.
u_int label_of(const u_int* words, int block) { return words[block / 3] >> (10 * (block % 3)) & 0x3FF; }

void put_label(u_int* words, int block, u_int label) {
    u_int shift = 10 * static_cast<u_int>(block % 3);
    words[block / 3] = (words[block / 3] & ~(0x3FFu << shift)) | (label & 0x3FF) << shift;
}

// The EE's label runs ahead of the driver's: it changes as soon as a load or close is queued,
// while driver_label changes when a reply arrives.
u_int ee_label(int block) { return label_of(d.area.m_uistrLoadStetEeLook, block); }
u_int driver_label(int block) { return label_of(reply().m_uistrLoadStetas, block); }

// Left volume goes in bits 24-31, right in 16-23 and pan in the low half: 100, 100 and a pan of 64
// make 0x64640040. Stream commands pass a pan of 0 when they need the low byte for a fade time.
u_int volume_word(int l, int r, int pan) {
    return static_cast<u_int>(l & 0xFF) << 24 | static_cast<u_int>(r & 0xFF) << 16 | static_cast<u_int>(pan & 0xFFFF);
}

// Fade times fill one byte of the audio word.
u_int fade_time(int fade) { return fade < 0 ? 0 : fade > 255 ? 255 : static_cast<u_int>(fade); }

// A computed volume as a byte: truncated, and kept within 0..255 so that an
// overlarge product cannot wrap round to a quiet one.
int volume_byte(float v) {
    // Written as a negated test so that a NaN also gives 0 instead of reaching the cast.
    if (!(v > 0.0f)) return 0;
    if (v >= 255.0f) return 255;
    return static_cast<int>(v);
}

// Whether the fill block holds a command whose chosen words are these.
bool queued(int match, u_int com, u_int audio, u_int block) {
    // Commands already moved to the call block are not searched, so the same request made after
    // the next Sd_QueueOut is queued again. Words left out of `match` are ignored, whatever is
    // passed for them.
    const NHSENDDATA& f = fill_block();
    for (u_int i = 0; i < f.m_uiNowComNum && i < SD_QUEUE_MAX; i++) {
        const NHQ& q = f.m_strNHQ[i];
        if ((match & MATCH_COM) && q.m_uiComandetc != com) continue;
        if ((match & MATCH_AUDIO) && q.m_uiAudioetc != audio) continue;
        if ((match & MATCH_BLOCK) && q.m_uiMemBlocketc != block) continue;
        return true;
    }
    return false;
}

// Returns 0 when the fill block is full, and the command is then dropped. Callers that change a
// label or state along with the command must test this first.
int queue(u_int com, u_int audio, u_int block, u_int extra = 0) {
    return Sd_QueueIn(&d.area, com, audio, block, extra);
}

// Goes by the driver's labels, not the EE's, so an effect can be found only after a reply has
// shown its bank as loaded.
int se_block(u_int se) {
    int block = static_cast<int>(SD_NO_BLOCK);
    Sd_GetMemoryBlockNo_FromCallNo(se, &block);
    return block;
}

// One number carries either a condition of the block (-10 to -1) or the character ID in it, with
// flag bits added while it waits to be opened and once it is open.
int trans_state(int block) { return d.load.m_strNHEeLoadTransIopInfo.m_uistrTransIopInfo[block]; }
void set_trans_state(int block, int state) { d.load.m_strNHEeLoadTransIopInfo.m_uistrTransIopInfo[block] = state; }

// Both top bits are compared because a condition such as -1 has both set; a test of one bit would
// take it for an open block.
bool trans_open(int state) { return (static_cast<u_int>(state) & 0xC0000000u) == SD_TRANS_OPEN; }

// The character of a block's state, without the open bit.
u_int trans_chara(int state) { return static_cast<u_int>(state) & ~SD_TRANS_OPEN; }

// States -10 to -1 are the block's own conditions, not a character.
bool trans_holds_chara(int state) { return state < -10 || state >= 0; }

// The transfer block whose character's voice range holds `call`, or -1.
int trans_block_of_call(u_int call) {
    // The lowest matching block wins, and both ends of the range count. The open bit is not tested
    // here, so Sd_PlayEETrans checks it before playing.
    for (int b = 0; b < SD_TRANS_BLOCK_MAX; b++) {
        int s = trans_state(b);
        if (!trans_holds_chara(s)) continue;
        u_short lo = 0, hi = 0;
        if (!SlgSound_GetVoiceCallNoRange(static_cast<int>(trans_chara(s)), &lo, &hi)) continue;
        if (call >= lo && call <= hi) return b;
    }
    return -1;
}

// Starts the DMA of one transfer into its block: 0, or -8 when the DMA
// cannot be queued.
int start_trans_dma(int block, u_int ee_addr, u_int chara) {
    NHEELOAD_INFO& l = d.load;
    sceSifDmaData dma{ee_addr, l.m_strNHEeLoadTransIopInfo.m_uistrTransIopAdd[block], SD_TRANS_BLOCK_SIZE, 0};
    unsigned int id = sceSifSetDma(&dma, 1);
    // An ID of 0 means the transfer was not accepted. Nothing has been changed yet, so the caller
    // can try the same block again.
    if (id == 0) return -8;
    // The ID is kept because Sd_CheckEETransDmaFin_All polls it. There is room for the entry:
    // Sd_TransSdData keeps the two waiting lists together within SD_TRANS_BLOCK_MAX.
    l.m_strstrNHEeLoadTransDInfo[l.m_uiNowDmaFinWaitNum] =
        NHEELOAD_DINFO{static_cast<int>(id), chara, static_cast<u_int>(block)};
    l.m_uiNowDmaFinWaitNum++;
    set_trans_state(block, SD_TRANS_DMA);
    return 0;
}

}  // namespace

// ---- Link -----------------------------------------------------------------------------

int Sd_Init_EESound() {
    std::memset(&d.client, 0, sizeof d.client);
    // Must come before Sd_InitEESoundLoadTrans_Info, which writes all ones into the open reports
    // inside this area. Cleared afterwards, they would read 0, and Sd_CheckEETransLoadStet would
    // take that as character 0 reported.
    Sd_InitCommunicate(&d.area);
    Sd_InitAudio();
    Sd_InitSeFade();
    Sd_BindRpc(&d.client);
    Sd_InitEESoundLoadTrans_Info();
    std::memset(d.path, 0, sizeof d.path);
    // The size counts the terminating zero, and the clear above leaves the rest of the 64 bytes
    // sent as zeros.
    std::memcpy(d.path, SD_PATH, sizeof SD_PATH);
    d.started = true;
    // The result says whether the path call was started. The link opens later, in
    // Sd_SendPathdEndFunc.
    return Sd_SetPath(&d.area, &d.client, d.path);
}

// Also clears `started`, so Sd_MainFunc does nothing and Sd_CheckResetPermit gives 0 until
// Sd_Init_EESound runs again.
void Sd_Quit_EESound() { std::memset(static_cast<void*>(&d), 0, sizeof d); }

void Sd_InitCommunicate(NHCOMMUNICATE* area) {
    std::memset(static_cast<void*>(area), 0, sizeof *area);
    // Three words hold nine labels, and all ones makes each read 0x3FF. Zero would read as bank 0
    // loaded in every block.
    for (int i = 0; i < 3; i++) {
        area->m_strNHRecResult.m_uistrLoadStetas[i] = 0xFFFFFFFFu;
        area->m_uistrLoadStetEeLook[i] = 0xFFFFFFFFu;
    }
    area->m_strNHRecResult.m_uiIopMovieBufAddres = 0xFFFFFFFFu;
    area->m_vpRecAdres = &area->m_strNHRecResult;
    area->m_uiRecDataSize = sizeof(NHRECRESULT);
    area->m_strNHSendResult.m_pvEndFuncParam = &area->m_strNHRecResult;
    area->m_ucCommuniStetasFlag = 0x03;
    area->m_uiLoadBlockOneLastLoadVari = eSD_LOADBLOCK_ONE_LAST_NONE;
}

int Sd_BindRpc(sceSifClientData* client) {
    // A bind can succeed before the driver has registered its server, leaving `serve` null, so
    // both are tested. The loop has no limit: it waits here until the driver is up.
    for (;;) {
        if (sceSifBindRpc(client, SD_SERVER, 0) >= 0 && client->serve) return 1;
        EeSpin();
    }
}

// The link stays shut from the path call until the driver has accepted the
// path: command blocks must not go out under the path's function number.
int Sd_SetPath(NHCOMMUNICATE* area, sceSifClientData* client, char* path) {
    area->m_ucCommuniStetasFlag &= static_cast<u_char>(~SD_FLAG_MAY_SEND);
    area->m_strNHSendResult.m_uiCom = SD_COM_SET_PATH;
    // The call returns at once, and the end function set below carries on when the driver answers.
    area->m_strNHSendResult.m_uiMode = SD_CALL_NOWAIT;
    area->m_vpSendAdres = path;
    area->m_uiSendDataSize = SD_PATH_SIZE;
    area->m_strNHSendResult.m_pvEndFunc = Sd_SendPathdEndFunc;
    area->m_strNHSendResult.m_pvEndFuncParam = &area->m_strNHRecResult;
    return Sd_CallIopFunc(client, area);
}

int Sd_QueueIn(NHCOMMUNICATE* area, u_int com, u_int audio, u_int block, u_int extra) {
    NHSENDDATA& f = area->m_strNHSendResult.m_strNHSendData;
    // A full block refuses the command and leaves those already waiting as they are.
    if (f.m_uiNowComNum >= SD_QUEUE_MAX) return 0;
    NHQ& q = f.m_strNHQ[f.m_uiNowComNum];
    std::memset(&q, 0, sizeof q);
    q.m_uiComandetc = com;
    q.m_uiAudioetc = audio;
    q.m_uiMemBlocketc = block;
    q.m_uiNANIKA = extra;
    f.m_uiNowComNum++;
    return 1;
}

// The fill block's commands go after those still in the call block, up to
// the 64 a block holds; the rest wait in the fill block. A call that cannot
// be made leaves the link open, so the next step tries again.
int Sd_QueueOut() {
    NHCOMMUNICATE& a = d.area;
    // A shut link counts as success: the commands stay in the fill block until the running call
    // has completed.
    if (!(a.m_ucCommuniStetasFlag & SD_FLAG_MAY_SEND)) return 1;
    NHSENDDATA& fill = fill_block();
    NHSENDDATA& call = call_block();
    // Normally 0, since the completion empties the call block. It is more when the last call could
    // not be made, and those older commands must keep their place in front.
    u_int have = call.m_uiNowComNum < SD_QUEUE_MAX ? call.m_uiNowComNum : SD_QUEUE_MAX;
    u_int waiting = fill.m_uiNowComNum < SD_QUEUE_MAX ? fill.m_uiNowComNum : SD_QUEUE_MAX;
    // With 10 commands left over and 60 waiting, 54 are taken and 6 stay behind.
    u_int take = waiting < SD_QUEUE_MAX - have ? waiting : SD_QUEUE_MAX - have;
    std::memcpy(&call.m_strNHQ[have], &fill.m_strNHQ[0], take * sizeof(NHQ));
    call.m_uiNowComNum = have + take;
    // Source and destination overlap when more stay than are taken, so this has to be memmove. In
    // the example above entries 54 to 59 move to 0 to 5, and 6 to 59 are cleared next.
    std::memmove(&fill.m_strNHQ[0], &fill.m_strNHQ[take], (waiting - take) * sizeof(NHQ));
    std::memset(&fill.m_strNHQ[waiting - take], 0, take * sizeof(NHQ));
    fill.m_uiNowComNum = waiting - take;
    // Covers just the entries in use. There is no test for an empty block: a call goes out even
    // with no command, and its reply is what keeps the driver's labels and stream status fresh.
    a.m_uiSendDataSize = sizeof(NHQ) * call.m_uiNowComNum + 64;
    // Cleared before the call, because the completion interrupt can arrive before Sd_CallIopFunc
    // returns. Clearing it afterwards could wipe the flag that interrupt had just set and leave
    // the link shut.
    a.m_ucCommuniStetasFlag &= static_cast<u_char>(~SD_FLAG_MAY_SEND);
    if (Sd_CallIopFunc(&d.client, &a)) return 1;
    a.m_ucCommuniStetasFlag |= SD_FLAG_MAY_SEND;
    return 0;
}

int Sd_CallIopFunc(sceSifClientData* client, NHCOMMUNICATE* area) {
    // Nonzero while an earlier call on this client is still running; its packet must not be
    // reused, so the new call is refused.
    if (sceSifCheckStatRpc(&client->rpcd)) return 0;
    // Writes the data cache back to memory, since the transfer to the IOP reads memory and would
    // otherwise miss the latest commands.
    FlushCache(0);
    NHSENDRESULT& s = area->m_strNHSendResult;
    int rc = sceSifCallRpc(client, s.m_uiCom, s.m_uiMode, area->m_vpSendAdres, static_cast<int>(area->m_uiSendDataSize),
                           area->m_vpRecAdres, static_cast<int>(area->m_uiRecDataSize), s.m_pvEndFunc,
                           s.m_pvEndFuncParam);
    // 1 means the call was started, not that the driver has answered. The answer reaches the end
    // function.
    return rc >= 0 ? 1 : 0;
}

// Completion of the path call, in interrupt context.
void Sd_SendPathdEndFunc(void* param) {
    // The form of FlushCache that may be called from an interrupt handler.
    iFlushCache(0);
    NHRECRESULT* r = static_cast<NHRECRESULT*>(param);
    // With any other answer the link stays shut, and commands gather in the fill block until it is
    // full.
    if (r->m_uiRecResult != SD_COM_SET_PATH_OK) return;
    // The driver's transfer area address arrives with this reply, so the block addresses can be
    // worked out from here on.
    Sd_InitEESoundLoadTrans_Adres();
    NHCOMMUNICATE& a = d.area;
    a.m_strNHSendResult.m_uiCom = SD_COM_SET_COM;
    a.m_strNHSendResult.m_uiMode = SD_CALL_NOWAIT;
    // From now on the call block is sent instead of the path, with its own function number and end
    // function. All of that must be in place before the link opens below.
    a.m_vpSendAdres = &a.m_strNHSendResult.m_strNHCallData;
    a.m_uiRecDataSize = sizeof(NHRECRESULT);
    a.m_strNHSendResult.m_pvEndFunc = Sd_SendComandEndFunc;
    // These first commands just go into the fill block; the next Sd_QueueOut sends them.
    Sd_SetIopDebugMes(0);
    Sd_SetReverb(4, 0);
    Sd_SetMedia(0);
    // Once bank 0 is in this block, Sd_LoadSe answers a further load for it with MISS_STAY_BLOCK.
    Sd_LoadSe(eVAB_BLOCK_JYOCYUU_DEF, 0);
    a.m_ucCommuniStetasFlag |= SD_FLAG_MAY_SEND;
}

// Completion of a command block, in interrupt context.
void Sd_SendComandEndFunc(void* param) {
    iFlushCache(0);
    NHRECRESULT* r = static_cast<NHRECRESULT*>(param);
    // Any other answer leaves the link shut and the commands in the call block.
    if (r->m_uiRecResult != SD_COM_SET_COM_OK) return;
    // Setting the flag before the call block is emptied does no harm, because the main loop cannot
    // run until this handler returns.
    d.area.m_ucCommuniStetasFlag |= SD_FLAG_MAY_SEND;
    r->m_uiRecResult = 0;
    NHSENDDATA& call = call_block();
    std::memset(call.m_strNHQ, 0, sizeof call.m_strNHQ);
    call.m_uiNowComNum = 0;
}

int Sd_MainFunc() {
    if (!d.started) return 0;
    // Runs first, so commands queued by the checks below go out in a later step, not in this one.
    Sd_QueueOut();
    Sd_CheckEETransDmaFin_All();
    // Sees the states as the previous step left them: a block that Sd_CheckEETransLoadStet frees
    // below gets its waiting transfer started in the next step.
    Sd_CheckEETransDmaStart_All();
    Sd_CheckNormalLoadStet();
    Sd_CheckEETransLoadStet();
    Sd_CheckSeFadeOutStart();
    return 0;
}

void Sd_AllSeOff() { queue(COM_STOP_ALL_SE, 0, 0); }
void Sd_AllStreamOff() { queue(COM_STOP_ALL_STREAM, 0, 0); }

void Sd_AllSoundOff() {
    Sd_AllStreamOff();
    Sd_AllSeOff();
}

// Master volumes and the running fade go back to their starting values as well. The blocks marked
// here become empty again in Sd_CheckNormalLoadStet, once the driver reports them empty.
void Sd_Reset() {
    // Queued ahead of the reset so that the stops come before it in the block.
    Sd_AllSoundOff();
    Sd_InitSeFade();
    Sd_InitAudio();
    d.area.m_uiLoadBlockOneLastLoadVari = eSD_LOADBLOCK_ONE_LAST_NONE;
    // The blocks wait for the driver's report only when the reset goes out.
    if (!queue(COM_RESET, 0, 0)) return;
    for (int b = eVAB_BLOCK_YOMIKAW_DEF_1; b <= eVAB_BLOCK_YOMIKAW_DEF_8; b++)
        put_label(d.area.m_uistrLoadStetEeLook, b, SD_LABEL_RESET);
}

// A client that was never started has nothing to wait for.
int Sd_CheckResetPermit() {
    if (!d.started) return 0;
    // 0 permits the reset; -1 means a bank load or a voice transfer is still under way.
    return Sd_CheckNormalLoadProcess() == 0 && Sd_CheckEETransProcess() == 0 ? 0 : -1;
}

void Sd_SetIopDebugMes(int on) { queue(COM_DEBUG | (on ? 1u : 0u), 0, 0); }

void Sd_SetReverb(int type, int depth) {
    // Type in bits 8-15 and depth in bits 0-7, so type 4 with depth 0 is 0x400.
    queue(COM_REVERB, static_cast<u_int>(type & 0xFF) << 8 | static_cast<u_int>(depth & 0xFF), 0);
}

void Sd_SetMedia(int media) { queue(COM_MEDIA | (static_cast<u_int>(media) & 0xFFFF), 0, 0); }

NHCOMMUNICATE* Sd_GetNHComuniAdres() { return &d.area; }

u_int Sd_GetIopMovieBufAddres() { return reply().m_uiIopMovieBufAddres; }

// ---- Streams ----------------------------------------------------------------------------

int Sd_CheckStrChannelNo(int ch) { return static_cast<u_int>(ch) < STR_CHANNEL_MAX ? 1 : 0; }

int Sd_CheckStrCollNo(u_int) { return 1; }

// Gives -1 for a bad channel, 1 when the command was queued, and 0 when it was already waiting or
// the fill block was full.
int Sd_PlayStream(u_int call, int ch, int, int standby) {
    if (!Sd_CheckStrChannelNo(ch)) return -1;
    u_int com = (standby ? COM_PLAY_STREAM_STANDBY : COM_PLAY_STREAM) | (call & 0xFFFF);
    // An immediate play already waiting is not repeated. The command word holds the call number
    // but not the channel, so the channel plays no part in this test. Standby requests skip it.
    if (!standby && queued(MATCH_COM, com, 0, 0)) return 0;
    // The call's own correction comes first, then master and factor. Call 376 (-7) on the voice
    // channel with master 127 goes 127, 120, 94.
    int v = Sd_GetPlayVol_Str(ch, Sd_GetEachStrVol(127, call));
    // Remembered so that later fades, resumes and master changes can apply the same call's
    // correction.
    d.audio.m_uistrStrNowPlayBgmNo[ch] = call;
    return queue(com, volume_word(v, v, 0), static_cast<u_int>(ch));
}

int Sd_PlayStream_Pan(u_int call, int ch, int, int pan, int standby) {
    if (!Sd_CheckStrChannelNo(ch)) return -1;
    u_int com = (standby ? COM_PLAY_STREAM_STANDBY : COM_PLAY_STREAM) | (call & 0xFFFF);
    if (!standby && queued(MATCH_COM, com, 0, 0)) return 0;
    int l = 0, r = 0;
    // The pan is split into two volumes before scaling, so master and factor act on both sides
    // alike. The pan itself is not sent: the low half of the word stays 0.
    Sd_GetLRVolFromPanVol(pan, Sd_GetEachStrVol(127, call), &l, &r);
    l = Sd_GetPlayVol_Str(ch, l);
    r = Sd_GetPlayVol_Str(ch, r);
    d.audio.m_uistrStrNowPlayBgmNo[ch] = call;
    return queue(com, volume_word(l, r, 0), static_cast<u_int>(ch));
}

int Sd_StopStream(int ch, int fade) {
    if (!Sd_CheckStrChannelNo(ch)) return -1;
    // The time is cut to one byte, so a fade of 300 goes out as 255.
    queue(COM_STOP_STREAM, fade_time(fade), static_cast<u_int>(ch));
    return 0;
}

int Sd_PauseStream_Ch_Fade(int ch, int fade) {
    if (!Sd_CheckStrChannelNo(ch)) return -1;
    // The status comes from the driver's last reply, so a standby request that is still queued
    // does not show here yet.
    if (Sd_GetStreamStetas(ch) == SD_STR_STETAS_STANDBY) return -1;
    queue(COM_PAUSE_STREAM, fade_time(fade), static_cast<u_int>(ch));
    return 0;
}

int Sd_PauseKaijyoStream_Ch_Fade(int ch, int fade, int vol) {
    if (!Sd_CheckStrChannelNo(ch)) return -1;
    if (Sd_GetStreamStetas(ch) == SD_STR_STETAS_STANDBY) return -1;
    int v = Sd_GetPlayVol_Str(ch, Sd_GetEachStrVol(vol, d.audio.m_uistrStrNowPlayBgmNo[ch]));
    // The pan half is 0, which leaves its low byte free for the fade: volumes of 94 and a fade of
    // 30 give 0x5E5E001E.
    queue(COM_RESUME_STREAM, volume_word(v, v, 0) | fade_time(fade), static_cast<u_int>(ch));
    return 0;
}

int Sd_GetStreamStetas(int ch) {
    if (!Sd_CheckStrChannelNo(ch)) return -1;
    // One status byte per channel, channel 0 in the lowest: channel 2 is read from bits 16 to 23.
    return static_cast<int>(reply().m_uiStrStetas >> (8 * ch) & 0xFF);
}

int Sd_StandbyOffStream(int ch) {
    if (!Sd_CheckStrChannelNo(ch)) return -1;
    // A channel that is not on standby is left alone, and the result is still 0.
    if (Sd_GetStreamStetas(ch) == SD_STR_STETAS_STANDBY) queue(COM_START_STANDBY, 0, static_cast<u_int>(ch));
    return 0;
}

int Sd_SetStrFade(int ch, int fade, int lvol, int rvol) {
    if (!Sd_CheckStrChannelNo(ch)) return -1;
    u_int call = d.audio.m_uistrStrNowPlayBgmNo[ch];
    int l = Sd_GetPlayVol_Str(ch, Sd_GetEachStrVol(lvol, call));
    int r = Sd_GetPlayVol_Str(ch, Sd_GetEachStrVol(rvol, call));
    u_int audio = volume_word(l, r, 0) | fade_time(fade);
    // The command word is not compared: a waiting command with the same audio word for the same
    // channel number is enough to leave this one out.
    if (!queued(MATCH_AUDIO | MATCH_BLOCK, 0, audio, static_cast<u_int>(ch)))
        queue(COM_FADE_STREAM, audio, static_cast<u_int>(ch));
    return 0;
}

// ---- Master volumes and output ----------------------------------------------------------

void Sd_SetStrMVol(int ch, int m) {
    if (Sd_CheckStrChannelNo(ch)) d.audio.m_ucstrStrMVol[ch] = static_cast<u_char>(m);
}

int Sd_GetStrMVol(int ch) { return Sd_CheckStrChannelNo(ch) ? d.audio.m_ucstrStrMVol[ch] : 0; }

int Sd_SetStrMVolAndChangePlayStrVol(int ch, int m) {
    if (!Sd_CheckStrChannelNo(ch)) return -1;
    Sd_SetStrMVol(ch, m);
    // Worked out from 127, so the stream goes to its full level under the new master. A lower
    // level set earlier by Sd_SetStrFade is not kept.
    int v = Sd_GetPlayVol_Str(ch, Sd_GetEachStrVol(127, d.audio.m_uistrStrNowPlayBgmNo[ch]));
    Sd_ChangeStreamVol2(ch, v);
    return 0;
}

// Sends `vol` as it is, so the caller must already have applied correction, master and factor.
int Sd_ChangeStreamVol2(int ch, int vol) {
    if (!Sd_CheckStrChannelNo(ch)) return -1;
    u_int audio = volume_word(vol, vol, SD_PAN_CENTRE);
    if (!queued(MATCH_AUDIO | MATCH_BLOCK, 0, audio, static_cast<u_int>(ch)))
        queue(COM_STREAM_VOLUME, audio, static_cast<u_int>(ch));
    return 0;
}

void Sd_SetSeMVol(int m) { d.audio.m_ucSeMVol = static_cast<u_char>(m); }

int Sd_GetSeMVol() { return d.audio.m_ucSeMVol; }

int Sd_SetSeMVolAndChangePlaySeVol(int m) {
    Sd_SetSeMVol(m);
    Sd_ChangeSeVol2();
    return 0;
}

// The driver rescales what plays in every loaded block, so it gets the EE's
// labels along with the new master volume.
int Sd_ChangeSeVol2() {
    // The master sits in bits 4 to 11: 127 gives 0xC70007F0.
    u_int com = COM_SE_MASTER | static_cast<u_int>(d.audio.m_ucSeMVol) << 4;
    const u_int* w = d.area.m_uistrLoadStetEeLook;
    // The three label words fill the audio, block and extra words, so this command has no room for
    // further values.
    if (!queued(MATCH_COM, com, 0, 0)) queue(com, w[0], w[1], w[2]);
    return 0;
}

int Sd_SetSteMono(int mode) {
    d.audio.m_cSteMono = static_cast<signed char>(mode);
    // Goes through int so that the sign is kept: a mode of -1 is sent as 0xFFFFFFFF.
    u_int audio = static_cast<u_int>(static_cast<int>(d.audio.m_cSteMono));
    if (!queued(MATCH_COM | MATCH_AUDIO, COM_OUTPUT_MODE, audio, 0)) queue(COM_OUTPUT_MODE, audio, 0);
    return 0;
}

int Sd_GetSteMono() { return d.audio.m_cSteMono; }

int Sd_InitAudio() {
    d.audio.m_ucstrStrMVol[VOICE_CH] = 127;
    // 100 is the highest master that still takes the lower factor in Sd_GetPlayVol_Str.
    d.audio.m_ucstrStrMVol[BGM_0_CH] = 100;
    d.audio.m_ucstrStrMVol[BGM_1_CH] = 100;
    d.audio.m_ucSeMVol = 127;
    d.audio.m_cSteMono = 2;
    d.audio.m_uistrStrNowPlayBgmNo[VOICE_CH] = 0;
    // No stream yet. The value cannot equal a 16-bit call number, so no correction is applied for
    // it.
    d.audio.m_uistrStrNowPlayBgmNo[BGM_0_CH] = 0xFFFFFFFFu;
    d.audio.m_uistrStrNowPlayBgmNo[BGM_1_CH] = 0xFFFFFFFFu;
    return 0;
}

int Sd_InitSeFade() {
    d.fade = NHSEFADE{};
    return 0;
}

// ---- Effects -------------------------------------------------------------------------------

int Sd_PlaySe(u_int se, int vol) {
    u_int com = COM_PLAY_SE | (se & 0xFFFF);
    // The same effect asked for twice before the fill block is moved out plays once, with the
    // volume of the first request.
    if (queued(MATCH_COM, com, 0, 0)) return 0;
    int block = se_block(se);
    // With no loaded bank holding the effect, the request is dropped and the result is the same 0.
    if (block == static_cast<int>(SD_NO_BLOCK)) return 0;
    int v = Sd_GetPlayVol_JustVariety(se, vol);
    queue(com, volume_word(v, v, SD_PAN_CENTRE), static_cast<u_int>(block));
    return 0;
}

int Sd_PlaySe_Pan(u_int se, int vol, int pan) {
    u_int com = COM_PLAY_SE | (se & 0xFFFF);
    if (queued(MATCH_COM, com, 0, 0)) return 0;
    int block = se_block(se);
    if (block == static_cast<int>(SD_NO_BLOCK)) return 0;
    int l = 0, r = 0;
    Sd_GetLRVolFromPanVol(pan, vol, &l, &r);
    l = Sd_GetPlayVol_JustVariety(se, l);
    r = Sd_GetPlayVol_JustVariety(se, r);
    // Sent along with the two volumes already split by pan, and held within 0..127.
    int p = pan < 0 ? 0 : pan > 127 ? 127 : pan;
    queue(com, volume_word(l, r, p), static_cast<u_int>(block));
    return 0;
}

int Sd_StopSe(u_int se) {
    int block = se_block(se);
    if (block != static_cast<int>(SD_NO_BLOCK)) queue(COM_STOP_SE | (se & 0xFFFF), 0, static_cast<u_int>(block));
    return 0;
}

int Sd_ChangeSeVol(int vol, u_int se) {
    int v = Sd_GetPlayVol_JustVariety(se, vol);
    u_int audio = volume_word(v, v, SD_PAN_CENTRE);
    // A play of this effect already waiting with the same volumes makes the change needless.
    if (queued(MATCH_COM | MATCH_AUDIO, COM_PLAY_SE | (se & 0xFFFF), audio, 0)) return 0;
    queue(COM_SE_VOLUME | (se & 0xFFFF), audio, static_cast<u_int>(se_block(se)));
    return 0;
}

// Applies no master or factor, unlike Sd_ChangeSeVol. The fade calls it with a volume that
// Sd_GetPlayVol_SeGame has already scaled; scaling again would make it too quiet.
int Sd_ChangeSeVol3(int vol, u_int se) {
    int l = 0, r = 0;
    Sd_GetLRVolFromPanVol(SD_PAN_CENTRE, vol, &l, &r);
    queue(COM_SE_VOLUME | (se & 0xFFFF), volume_word(l, r, SD_PAN_CENTRE), static_cast<u_int>(se_block(se)));
    return 0;
}

int Sd_FadeOutSe(u_int se, int time) {
    NHSEFADE& f = d.fade;
    // One fade runs at a time; a second request is refused until the first has ended.
    if (f.m_cPlayStop == 1) return -1;
    // The fade starts from the full game level, not from the volume the effect was played with:
    // 115 when the master is 127.
    int vol = Sd_GetPlayVol_SeGame(127);
    f.m_uiCollNo = se;
    f.m_iVol = vol;
    f.m_iSendFrameCount = 0;
    f.m_fAllCounter = 0.0f;
    if (vol < time) {
        // One step every time / vol frames.
        f.m_cSendFadeQNum = 1;
        // The volume is 0 when the effect master is 0, hence the guard on the division. Otherwise
        // a volume of 115 over 300 frames gives 300 / 115 = 2, a step every second frame.
        f.m_iSendFrameTime = vol > 0 ? time / vol : 0;
        f.m_iFadeTime = time;
    } else if (time > 0 && vol / time < 9) {
        // Whole steps per frame: 115 over 30 frames gives 3, so the volume reaches 0 in the 39th
        // frame and the stop comes after that.
        f.m_cSendFadeQNum = static_cast<signed char>(vol / time);
        f.m_iSendFrameTime = 1;
        f.m_iFadeTime = time;
    } else {
        // Taken for a time of 0 or less, and for one so short that nine or more steps a frame
        // would be needed. Eight is the limit, as each step queues a command of its own.
        f.m_cSendFadeQNum = 8;
        f.m_iSendFrameTime = 1;
        f.m_iFadeTime = vol / 8;
    }
    f.m_cPlayStop = 1;
    return 0;
}

void Sd_CheckSeFadeOutStart() {
    NHSEFADE& f = d.fade;
    if (f.m_cPlayStop != 1) return;
    // The bank has gone from the driver, so there is nothing left to fade. The fade is dropped
    // without a stop command.
    if (se_block(f.m_uiCollNo) == static_cast<int>(SD_NO_BLOCK)) {
        Sd_InitSeFade();
        return;
    }
    // Game time is gathered until it amounts to a whole frame, so the fade keeps its speed when
    // steps are shorter than a frame. What is over one frame is dropped.
    f.m_fAllCounter += gGetDT();
    if (gGetTtoF(f.m_fAllCounter) < 1) return;
    f.m_fAllCounter = 0.0f;
    if (f.m_iFadeTime > 0) f.m_iFadeTime--;
    // Both must have run out: a fade whose volume reaches 0 early waits for its time, and one
    // whose time ends early goes on down to 0.
    if (f.m_iVol <= 0 && f.m_iFadeTime <= 0) {
        Sd_StopSe(f.m_uiCollNo);
        // The effect number is kept, so Sd_CheckSeFadeOutFin can answer 0 for this effect
        // afterwards.
        f.m_cPlayStop = 0;
        return;
    }
    if (f.m_iSendFrameCount > 0) f.m_iSendFrameCount--;
    if (f.m_iSendFrameCount == 0) {
        for (int i = 0; i < f.m_cSendFadeQNum && f.m_iVol > 0; i++) {
            f.m_iVol--;
            Sd_ChangeSeVol3(f.m_iVol, f.m_uiCollNo);
        }
        f.m_iSendFrameCount = f.m_iSendFrameTime;
    }
}

// 1 while this effect is fading, 0 once its fade has ended, -1 when the fade record holds another
// effect.
int Sd_CheckSeFadeOutFin(u_int se) { return d.fade.m_uiCollNo != se ? -1 : d.fade.m_cPlayStop; }

// ---- Volume formulas -------------------------------------------------------------------------

int Sd_GetPlayVol_Str(int ch, int vol) {
    if (!Sd_CheckStrChannelNo(ch)) return 0;
    int m = d.audio.m_ucstrStrMVol[ch];
    float factor = m <= MASTER_LOUD ? (ch == VOICE_CH ? STR_FACTOR_VOICE : STR_FACTOR_BGM)
                                    : (ch == VOICE_CH ? STR_FACTOR_VOICE_LOUD : STR_FACTOR_BGM_LOUD);
    int v = volume_byte(static_cast<float>(m) * static_cast<float>(vol) * factor / 127.0f);
    // Positive corrections can push the product past the range: call 1433 (+55) on a BGM channel
    // with master 127 goes 182, then 163, and is cut to 127.
    return v >= 128 ? 127 : v;
}

int Sd_GetEachStrVol(int vol, u_int call) {
    for (const StrCorrection& c : str_corrections) {
        if (c.call != call) continue;
        // The result is kept to a byte. With the largest correction in the table, +55, volumes up
        // to 200 stay below the wrap at 256.
        if (c.k > 0) return (vol + c.k) & 0xFF;
        // Held at 0 so that a quiet request cannot turn negative: with -54, a volume of 127
        // becomes 73 and one of 40 becomes 0.
        return vol < -c.k ? 0 : vol + c.k;
    }
    return vol;
}

// The call number decides which master applies: voice effects follow the voice stream's master,
// the other two classes the effect master.
int Sd_GetPlayVol_JustVariety(u_int se, int vol) {
    if (se >= 1 && se <= 24) return Sd_GetPlayVol_SeSys(vol);
    if ((se >= 2500 && se <= 2835) || (se >= 5000 && se <= 5279)) return Sd_GetPlayVol_SeVoice(vol);
    return Sd_GetPlayVol_SeGame(vol);
}

int Sd_GetPlayVol_SeSys(int vol) {
    return volume_byte(static_cast<float>(d.audio.m_ucSeMVol) * static_cast<float>(vol) * SE_FACTOR_FULL / 127.0f);
}

int Sd_GetPlayVol_SeVoice(int vol) {
    return volume_byte(static_cast<float>(d.audio.m_ucstrStrMVol[VOICE_CH]) * static_cast<float>(vol) *
                       SE_FACTOR_FULL / 127.0f);
}

int Sd_GetPlayVol_SeGame(int vol) {
    int s = d.audio.m_ucSeMVol;
    // As with the streams, the level jumps above master 100: a volume of 127 gives 86 at master
    // 100, 91 at 101 and 115 at 127.
    float f = s <= MASTER_LOUD ? SE_FACTOR_GAME : SE_FACTOR_GAME_LOUD;
    return volume_byte(static_cast<float>(s) * static_cast<float>(vol) * f / 127.0f);
}

void Sd_GetLRVolFromPanVol(int pan, int vol, int* lvol, int* rvol) {
    // The side the sound leans to keeps the full volume and the other falls off towards 0. With
    // volume 100, a pan of 32 gives left 100 and right 50; a pan of 96 gives left 48 and right
    // 100. Pans beyond 0 or 127 silence the far side completely.
    if (pan < SD_PAN_CENTRE) {
        *lvol = vol;
        *rvol = static_cast<int>(static_cast<float>(vol) * static_cast<float>(pan < 0 ? 0 : pan) / 64.0f);
    } else {
        *rvol = vol;
        *lvol = static_cast<int>(static_cast<float>(vol) * static_cast<float>(pan > 127 ? 0 : 127 - pan) / 64.0f);
    }
}

// ---- Banks ------------------------------------------------------------------------------------

int Sd_LoadSe(int block, int bank) {
    if (!valid_bank(bank)) return -1;
    NHCOMMUNICATE& a = d.area;
    u_int* ee = a.m_uistrLoadStetEeLook;
    // Event banks and the other banks exclude each other, so the kind loaded last decides which
    // blocks stand in the way and which miss code is returned.
    bool after_event = a.m_uiLoadBlockOneLastLoadVari == eSD_LOADBLOCK_ONE_LAST_IBENT;
    // An event bank needs all the blocks from DEF_1 to DEF_8 empty; the first one that is not ends
    // the load.
    if (event_bank(static_cast<u_int>(bank))) {
        for (int b = eVAB_BLOCK_YOMIKAW_DEF_1; b <= eVAB_BLOCK_YOMIKAW_DEF_8; b++) {
            u_int label = ee_label(b);
            if (label == SD_LABEL_EMPTY) continue;
            if (after_event) return label == SD_LABEL_CLOSING ? IBENT_CLOSING : IBENT_MISS_OTHER_IBENT;
            return label == SD_LABEL_CLOSING ? ENEMY_CLOSING : IBENT_MISS_ENEMY_OR_ATTA;
        }
        // The caller's block is ignored for event banks, which have this one place.
        block = eVAB_BLOCK_YOMIKAE_IBENT;
    } else {
        if (after_event) {
            // While the last load was an event bank, its block must be empty again before another
            // kind may load.
            u_int one = ee_label(eVAB_BLOCK_YOMIKAE_IBENT);
            if (one == SD_LABEL_LOADING) return ENEMY_OR_ATTA_MISS_IBENT;
            if (one != SD_LABEL_EMPTY) return one == SD_LABEL_CLOSING ? IBENT_CLOSING : ENEMY_OR_ATTA_MISS_IBENT_OPEN;
        }
        // -1 asks for the first block the EE holds as empty.
        if (block == -1) {
            for (int b = 0; b < eVAB_BLOCK_MAX && block < 0; b++)
                if (ee_label(b) == SD_LABEL_EMPTY) block = b;
            if (block < 0) return ENEMY_OR_ATTA_MISS_FULL;
        } else if (block == eVAB_BLOCK_JYOCYUU_DEF) {
            if (ee_label(0) == 0) return MISS_STAY_BLOCK;
        } else if (!valid_block(block)) {
            return ENEMY_OR_ATTA_MISS_CHOOSE;
        } else {
            // Loads under way, blocks being freed and loaded banks each get their own refusal. An
            // empty block gets past all three tests.
            u_int label = ee_label(block);
            if (label == SD_LABEL_LOADING || label == SD_LABEL_LOAD_WAIT) return ENEMY_OR_ATTA_MISS_RESERVE;
            if (label == SD_LABEL_RESET || label == SD_LABEL_CLOSING) return ENEMY_CLOSING;
            if (label < SD_LABEL_RESET)
                return event_bank(label) ? ENEMY_OR_ATTA_MISS_IBENT_OPEN : ENEMY_OR_ATTA_MISS_ENEMY_OPEN;
        }
    }
    // A load that finds the command block full changes nothing: a label left
    // at "loading" for a command never sent would wait for ever.
    u_int word = g_sstrstrNHVagInfo[bank].uiHDSectaNo << 14 | static_cast<u_int>(bank) << 4 | static_cast<u_int>(block);
    // The word holds the block in bits 0-3, the bank in 4-13 and the disc sector from bit 14 up:
    // sector 1000, bank 5 and block 2 make 0xFA0052.
    if (!queue(COM_LOAD_BANK, 0, word)) return ENEMY_OR_ATTA_MISS_FULL;
    Sd_SetLoadStet(block, SD_LABEL_LOADING, ee);
    a.m_uiLoadBlockOneLastLoadVari =
        event_bank(static_cast<u_int>(bank)) ? eSD_LOADBLOCK_ONE_LAST_IBENT : eSD_LOADBLOCK_ONE_LAST_ENEMY_OR_ATTA;
    return block;
}

int Sd_CloseVagChooseBlock(int block, int size) {
    if (!valid_block(block)) return -1;
    u_int label = ee_label(block);
    // Labels from SD_LABEL_RESET up are conditions, not banks, so there is nothing loaded to
    // close.
    if (label >= SD_LABEL_RESET) return 0;
    u_int max = 0, min = 0;
    Sd_GetSeMaxMinCallNo(static_cast<int>(label), &max, &min);
    // The driver is given the bank's call range, highest in the upper half and lowest in the
    // lower. If the command does not fit, the label stays as it was and the close can be asked for
    // again.
    if (!queue(COM_CLOSE_BANK, max << 16 | (min & 0xFFFF),
               static_cast<u_int>(size & 0xF) << 4 | static_cast<u_int>(block), CLOSE_BANK_EXTRA))
        return 0;
    // The block is not free yet: Sd_CheckNormalLoadStet marks it empty once the driver reports it
    // so.
    put_label(d.area.m_uistrLoadStetEeLook, block, SD_LABEL_CLOSING);
    return 0;
}

int Sd_CloseVag_EnemyAll() {
    for (int b = eVAB_BLOCK_YOMIKAW_DEF_1; b <= eVAB_BLOCK_YOMIKAW_DEF_8; b++)
        Sd_CloseVagChooseBlock(b, eVAB_BLOCK_SIZE_YOMIKAE_ENEMY);
    return 0;
}

int Sd_CloseVag_Ibent_Map() {
    if (ee_label(eVAB_BLOCK_YOMIKAE_IBENT) < SD_LABEL_RESET)
        Sd_CloseVagChooseBlock(eVAB_BLOCK_YOMIKAE_IBENT, eVAB_BLOCK_SIZE_YOMIKAE_IBENT);
    return 0;
}

int Sd_CheckNormalLoadFin(int block, int bank) {
    if (!valid_block(block)) return -1;
    // Asks the driver's report rather than the EE's label, so 0 means that the driver itself names
    // this bank in the block.
    return driver_label(block) == static_cast<u_int>(bank) ? 0 : -1;
}

int Sd_CheckNormalLoadProcess() {
    // Only SD_LABEL_LOADING counts as busy; blocks that are closing, resetting or waiting to load
    // do not hold up Sd_CheckResetPermit.
    for (int b = eVAB_BLOCK_YOMIKAW_DEF_1; b <= eVAB_BLOCK_YOMIKAW_DEF_8; b++)
        if (ee_label(b) == SD_LABEL_LOADING) return -1;
    return 0;
}

int Sd_GetVagLabel_ChooseBlock(int block, u_int* label) {
    *label = valid_block(block) ? ee_label(block) : SD_LABEL_EMPTY;
    return 0;
}

void Sd_SetLoadStet(int block, u_int label, u_int* words) {
    if (!valid_block(block)) return;
    u_int now = label_of(words, block);
    // The driver may still report the old bank here. Under the plain loading label,
    // Sd_CheckNormalLoadStet would take that old report for the new bank, so the load waits until
    // the block is seen empty.
    if (label == SD_LABEL_LOADING && (now == SD_LABEL_CLOSING || now == SD_LABEL_RESET)) label = SD_LABEL_LOAD_WAIT;
    put_label(words, block, label);
}

// Sums up a block as one flag: 0x80000000 holds a bank, 0x2000000 is being freed, 0x4000000 has a
// load coming, and 0 is none of these.
u_int Sd_CheckUwagaki(int block) {
    if (!valid_block(block)) return 0;
    u_int label = ee_label(block);
    if (label < SD_LABEL_RESET) return 0x80000000u;
    if (label == SD_LABEL_RESET || label == SD_LABEL_CLOSING) return 0x2000000u;
    if (label == SD_LABEL_LOAD_WAIT || label == SD_LABEL_LOADING) return 0x4000000u;
    return 0;
}

// A label the driver reports that names no bank of the table counts as no
// bank: the table must not be read past its end.
int Sd_GetMemoryBlockNo_FromCallNo(u_int se, int* block) {
    *block = static_cast<int>(SD_NO_BLOCK);
    // Both ends of a bank's call range count, and the lowest block wins if two ranges overlap.
    for (int b = 0; b < eVAB_BLOCK_MAX; b++) {
        u_int label = driver_label(b);
        if (label >= SD_BANK_MAX) continue;
        const NHVAGINFO& v = g_sstrstrNHVagInfo[label];
        if (se >= v.uiMinCallNo && se <= v.uiMaxCallNo) {
            *block = b;
            break;
        }
    }
    return 0;
}

int Sd_GetSeMaxMinCallNo(int bank, u_int* max, u_int* min) {
    // The outputs are left untouched for a bad bank, so callers set them beforehand.
    if (!valid_bank(bank)) return -1;
    *max = g_sstrstrNHVagInfo[bank].uiMaxCallNo;
    *min = g_sstrstrNHVagInfo[bank].uiMinCallNo;
    return 0;
}

int Sd_TESTLOAD_EE(int, u_int) { return 1; }

void Sd_CheckNormalLoadStet() {
    u_int* ee = d.area.m_uistrLoadStetEeLook;
    for (int b = 0; b < eVAB_BLOCK_MAX; b++) {
        // Each call takes a block one change further at most: a waiting load first becomes loading
        // and takes the bank number in a later call.
        u_int e = ee_label(b), dl = driver_label(b);
        if (e == SD_LABEL_LOAD_WAIT && dl == SD_LABEL_EMPTY) put_label(ee, b, SD_LABEL_LOADING);
        else if ((e == SD_LABEL_RESET || e == SD_LABEL_CLOSING) && dl == SD_LABEL_EMPTY)
            put_label(ee, b, SD_LABEL_EMPTY);
        else if (e == SD_LABEL_LOADING && dl < SD_LABEL_CLOSING) put_label(ee, b, dl);
    }
}

// ---- Voice transfer -----------------------------------------------------------------------------

int Sd_TransSdData_ToIOP(void* data, u_int chara) {
    NHEELOAD_INFO& l = d.load;
    // Counts both lists together, because an entry of the start list moves over to the finish list
    // when its DMA begins.
    if (l.m_uiNowDmaFinWaitNum + l.m_uiNowDmaStartWaitNum >= SD_TRANS_BLOCK_MAX) return -7;
    if (reply().m_uiIopSysQUseNo >= SD_QUEUE_USE_LIMIT) return -5;
    // Blocks are used in turn. The counter moves on only when a transfer is accepted, so a refused
    // call meets the same block next time.
    int block = static_cast<int>(l.m_uiIopTransBlockManag % SD_TRANS_BLOCK_MAX);
    int s = trans_state(block);
    u_int ee_addr = EeAddr(data);
    if (s == SD_TRANS_FREE) {
        if (start_trans_dma(block, ee_addr, chara) != 0) return -8;
    } else if (s == -3) {
        return -3;
    } else if (s == SD_TRANS_DMA) {
        return -4;
    } else if (s == SD_TRANS_CLOSING) {
        return -2;
    } else if (s < 0) {
        return -6;
    } else if (trans_open(s)) {
        // Without its close the block would never come free for the transfer.
        Sd_CloseVagChooseMikataBlock(block);
        // Still not closing means the close command found no room in the queue. Nothing has been
        // noted down, so the caller can repeat the call.
        if (trans_state(block) != SD_TRANS_CLOSING) return -5;
        // Only the address is kept, not the data: the caller's buffer must stay unchanged until
        // the block is free and the copy has finished.
        l.m_strNHEeLoadTransWaitQ[l.m_uiNowDmaStartWaitNum] = NHEELOAD_WAIT{chara, ee_addr, static_cast<u_int>(block)};
        l.m_uiNowDmaStartWaitNum++;
    } else {
        // The data has arrived but the driver has not yet opened the block, so it can neither be
        // closed nor overwritten.
        scePrintf("BlockNo%d is CharaID(x)%x Dma Only Fin.But Open is no fin yet.\n", block, static_cast<u_int>(s));
        return -9;
    }
    l.m_uiIopTransBlockManag = (l.m_uiIopTransBlockManag + 1) % SD_TRANS_BLOCK_MAX;
    // Tells which block was taken, not that the voices are ready; Sd_CheckDmaAndOpenFin answers
    // that.
    return block;
}

int Sd_PlayEETrans(u_int call, int vol) {
    int block = trans_block_of_call(call);
    if (block < 0) return -1;
    int s = trans_state(block);
    if (!trans_open(s)) return -1;
    u_int com = COM_PLAY_TRANS | (call & 0xFFFF);
    if (queued(MATCH_COM, com, 0, 0)) return 0;
    int v = Sd_GetPlayVol_SeVoice(vol);
    // The character goes above bit 4 and the block in the low four bits.
    queue(com, volume_word(v, v, SD_PAN_CENTRE), trans_chara(s) << 4 | static_cast<u_int>(block));
    return 0;
}

// The block is closed whether or not its character has voice call numbers:
// without the close the driver would keep it open, and the block would stay
// closing for ever.
int Sd_CloseVagChooseMikataBlock(int block) {
    if (!valid_trans_block(block)) return 0;
    int s = trans_state(block);
    // A block under one of the -10 to -1 conditions holds no character, so there is nothing to
    // close.
    if (!trans_holds_chara(s)) return 0;
    u_short lo = 0, hi = 0;
    if (!SlgSound_GetVoiceCallNoRange(static_cast<int>(trans_chara(s)), &lo, &hi)) lo = hi = 0;
    // The state changes only if the command was queued; Sd_TransSdData looks at it afterwards to
    // learn whether the close went in.
    if (queue(COM_CLOSE_TRANS, u_int{hi} << 16 | lo, static_cast<u_int>(block)))
        set_trans_state(block, SD_TRANS_CLOSING);
    return 0;
}

int Sd_CheckDmaAndOpenFin(int block, u_int chara) {
    if (!valid_trans_block(block)) return -1;
    // Compares the character and the open bit together, so a block holding the right character
    // still gives -1 until it is open.
    return static_cast<u_int>(trans_state(block)) == (chara | SD_TRANS_OPEN) ? 1 : -1;
}

int Sd_GetMikataLoadBlockNo_FromCollNo(u_int call) { return trans_block_of_call(call); }

int Sd_GetMikataLoadCharaID_FromBlockNo(int block) {
    if (!valid_trans_block(block)) return -1;
    int s = trans_state(block);
    // The state is returned whole, so for an open block the open bit is still in it.
    return trans_holds_chara(s) ? s : -1;
}

int Sd_CheckIopFreeTransBlock_ChoseBlock(int block) { return valid_trans_block(block) ? trans_state(block) : -1; }

void Sd_InitEESoundLoadTrans_Info() {
    NHEELOAD_INFO& l = d.load;
    l.m_uiNowDmaFinWaitNum = 0;
    l.m_uiNowDmaStartWaitNum = 0;
    l.m_uiIopTransBlockManag = 0;
    for (int b = 0; b < SD_TRANS_BLOCK_MAX; b++) {
        l.m_strNHEeLoadTransWaitQ[b] = NHEELOAD_WAIT{0xFFFFFFFFu, 0, 0xFFFFFFFFu};
        l.m_strstrNHEeLoadTransDInfo[b] = NHEELOAD_DINFO{-1, 0xFFFFFFFFu, 0};
        set_trans_state(b, SD_TRANS_FREE);
        // Reads as -1 when taken as an int, which Sd_CheckEETransLoadStet does not count as a
        // reported character.
        reply().m_uiIopEESdDOpneInfo[b] = 0xFFFFFFFFu;
    }
}

void Sd_InitEESoundLoadTrans_Adres() {
    u_int area = reply().m_uiIopEESoundDataTransRecAdd;
    for (int b = 0; b < SD_TRANS_BLOCK_MAX; b++) {
        // The blocks lie one after another in the driver's area, each SD_TRANS_BLOCK_SIZE long.
        d.load.m_strNHEeLoadTransIopInfo.m_uistrTransIopAdd[b] = area + SD_TRANS_BLOCK_SIZE * static_cast<u_int>(b);
        set_trans_state(b, SD_TRANS_FREE);
    }
}

int Sd_CheckEETransProcess() {
    const NHEELOAD_INFO& l = d.load;
    int s = trans_state(0);
    // 0, nothing under way, needs both lists empty and block 0 either free or open.
    if (l.m_uiNowDmaFinWaitNum == 0 && l.m_uiNowDmaStartWaitNum == 0 && (s == SD_TRANS_FREE || trans_open(s))) return 0;
    return -1;
}

void Sd_CheckEETransIopJyoukyou() {}

// A finished DMA whose open command finds the queue full stays on the list
// for the next frame, so the block is never left unopened.
void Sd_CheckEETransDmaFin_All() {
    NHEELOAD_INFO& l = d.load;
    u_int i = 0;
    while (i < l.m_uiNowDmaFinWaitNum) {
        NHEELOAD_DINFO& e = l.m_strstrNHEeLoadTransDInfo[i];
        // A negative status means the DMA is over. The order of the two tests matters: the open
        // command must not be queued while the copy is still running.
        if (sceSifDmaStat(static_cast<unsigned int>(e.m_iDmaQueueID)) >= 0 ||
            !queue(COM_OPEN_TRANS, 0, e.m_uiCharaID << 4 | e.m_uiTargetLoadBlockNo)) {
            i++;
            continue;
        }
        set_trans_state(static_cast<int>(e.m_uiTargetLoadBlockNo),
                        static_cast<int>(e.m_uiCharaID | SD_TRANS_WAIT_OPEN));
        // Closes the gap so that the entries stay in order. `e` points into the list and now names
        // the next entry, and `i` stays put so that this entry is looked at too.
        for (u_int k = i + 1; k < l.m_uiNowDmaFinWaitNum; k++)
            l.m_strstrNHEeLoadTransDInfo[k - 1] = l.m_strstrNHEeLoadTransDInfo[k];
        l.m_uiNowDmaFinWaitNum--;
        l.m_strstrNHEeLoadTransDInfo[l.m_uiNowDmaFinWaitNum] = NHEELOAD_DINFO{-1, 0xFFFFFFFFu, 0};
    }
}

int Sd_CheckEETransDmaStart_All() {
    NHEELOAD_INFO& l = d.load;
    u_int i = 0;
    while (i < l.m_uiNowDmaStartWaitNum) {
        NHEELOAD_WAIT& w = l.m_strNHEeLoadTransWaitQ[i];
        int block = static_cast<int>(w.m_uiCloseWaitBlockNo);
        // This block has not been freed yet. Later entries are still tried, so one slow close does
        // not hold back the others.
        if (!valid_trans_block(block) || trans_state(block) != SD_TRANS_FREE) {
            i++;
            continue;
        }
        // The entry stays in the list, so the transfer is tried again in the next step.
        if (start_trans_dma(block, w.m_uiTransEeAdres, w.m_uiCharaID) != 0) return -8;
        for (u_int k = i + 1; k < l.m_uiNowDmaStartWaitNum; k++)
            l.m_strNHEeLoadTransWaitQ[k - 1] = l.m_strNHEeLoadTransWaitQ[k];
        l.m_uiNowDmaStartWaitNum--;
        l.m_strNHEeLoadTransWaitQ[l.m_uiNowDmaStartWaitNum] = NHEELOAD_WAIT{0xFFFFFFFFu, 0, 0xFFFFFFFFu};
    }
    return 0;
}

void Sd_CheckEETransLoadStet() {
    for (int b = 0; b < SD_TRANS_BLOCK_MAX; b++) {
        int s = trans_state(b);
        int dr = static_cast<int>(reply().m_uiIopEESdDOpneInfo[b]);
        // The driver's values -4 to -1 are conditions; anything else names a character.
        bool reported = dr >= 0 || dr < -4;
        if (s == -3 || s == SD_TRANS_FREE) {
            if (reported) set_trans_state(b, dr);
        } else if (s == SD_TRANS_CLOSING) {
            // The old character may still be reported for a while after the close is queued, so
            // the block is freed only on -1.
            if (dr == -1) set_trans_state(b, SD_TRANS_FREE);
        } else if (s < SD_TRANS_DMA) {
            // The driver has opened the block: its character is stored with the open bit, which
            // Sd_PlayEETrans requires.
            if (reported) set_trans_state(b, static_cast<int>(static_cast<u_int>(dr) | SD_TRANS_OPEN));
        }
    }
}
