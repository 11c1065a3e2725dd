#include "src/sys/s_task.h"

#include <cstring>
#include <initializer_list>

#include "platform/dma/libdma.h"
#include "platform/ee/ee_kernel.h"
#include "platform/gs/gif.h"
#include "platform/gs/gs_lib.h"
#include "platform/pkt/libpkt.h"
#include "src/sys/s_buf.h"
#include "src/sys/s_vsync.h"
#include "zu/libc/zu_libc.h"
#include "zu/sys/zu_system.h"

namespace {

constexpr int THREAD_STACK_SIZE = 4096;
constexpr int SEMA_MAX = 100;
constexpr int MERGE_MAX = 8;
constexpr u_int GIF_STAT_IMT = 1u << 2;
// Ring slots a vertical-blank event may not take: the DMA-end events of the
// two channels with handlers must always find room.
constexpr int DMA_EVENT_RESERVE = 2;

struct Task {
    Task* next;
    u_char type;
    u_char chno;
    u_char tte;
    u_char buf_flag;
    union {
        struct {
            void* data;
            u_short sadr;
            u_short qwc;
        } send;
        struct {
            Task* wait;
        } sync;
        struct {
            Task* sync;
        } wait;
        struct {
            void (*func)(void*);
            void* data;
        } funcp;
        struct {
            void (*func)(u_int);
            u_int data;
        } funcu;
        struct {
            int (*func)(void*, int);
            void* data;
        } vsync;
    } u;
};

struct Channel {
    Task* head;
    Task* tail;
    sceDmaChan* chan;
    int busy;   // a send of this queue is being transferred
};

struct Order {
    int queue[TASK_CHANNEL_MAX];
    int windex;   // written by the interrupt handlers
    int rindex;   // read by the task thread
    int count;
    int dropped;
};

struct TaskWork {
    u_char thread_stack[THREAD_STACK_SIZE];
    Task task[TASK_MAX];
    Channel channel[TASK_CHANNEL_MAX];
    Order order;
    Task* free_task;
    int thread_id;
    int dmac_vif0_hid;
    int dmac_vif1_hid;
    int dmac_gif_hid;
    int work_sema;
    int thread_sema;
    int count;
    int active_flag;
    int accept_flag;
};

TaskWork d;

// Fixed flush packets, built once.
alignas(16) u_long128 flush_vif1_packet[8];
alignas(16) u_long128 flush_gif_packet[20];
bool flush_packets_built;

void build_flush_packets() {
    sceVif1Packet v;
    sceVif1PkInit(&v, flush_vif1_packet);
    sceVif1PkCnt(&v, 0);
    sceVif1PkAddCode(&v, VIF_CODE_FLUSHA);
    for (int i = 0; i < 17; i++) sceVif1PkAddCode(&v, VIF_CODE_NOP);
    sceVif1PkEnd(&v, 0);
    sceVif1PkTerminate(&v);

    sceGifPacket g;
    sceGifPkInit(&g, flush_gif_packet);
    sceGifPkCnt(&g, 0, 0, 0);
    sceGifPkOpenGifTag(&g, PkGifTag(0x1000000000008000ull, 0xe));
    for (int i = 0; i < 16; i++) sceGifPkAddGsAD(&g, 0x7f, 0);
    sceGifPkCloseGifTag(&g);
    sceGifPkEnd(&g, 0, 0, 0);
    sceGifPkTerminate(&g);
    flush_packets_built = true;
}

bool valid_channel(int chno) { return chno >= 0 && chno < TASK_CHANNEL_MAX; }

void pop(Channel& c) {
    Task* t = c.head;
    c.head = t->next;
    if (!c.head) c.tail = nullptr;
    t->next = d.free_task;
    d.free_task = t;
}

void append(int chno, Task* t) {
    Channel& c = d.channel[chno];
    t->next = nullptr;
    t->chno = static_cast<u_char>(chno);
    if (c.tail) c.tail->next = t;
    else c.head = t;
    c.tail = t;
}

// Takes a node with the work lock held; when none is left the lock is let go
// until the task thread has returned some.
Task* take_node() {
    while (!d.free_task) {
        zulibc::printf("task overflow.\n");
        zuSignalSema(d.work_sema);
        EeSpin();
        zuWaitSema(d.work_sema);
    }
    Task* t = d.free_task;
    d.free_task = t->next;
    std::memset(t, 0, sizeof *t);
    return t;
}

void free_buffer(void* p) { BufFree(p); }

// The END tag that closes the chain of a pool packet, or null when the chain
// holds a tag merging cannot follow or runs past its pool block.
sceDmaTag* find_end(void* packet) {
    size_t rest = static_cast<size_t>(BufBlockRest(packet));
    u_char* p = static_cast<u_char*>(EeUncached(packet));
    for (size_t at = 0; at + 16 <= rest;) {
        sceDmaTag* tag = reinterpret_cast<sceDmaTag*>(p + at);
        switch (DmaTagId(tag)) {
        case DMA_CNT:
            at += 16 * (size_t{tag->qwc} + 1);
            break;
        case DMA_REF:
        case DMA_REFS:
            at += 16;
            break;
        case DMA_END:
            return tag;
        default:
            return nullptr;
        }
    }
    return nullptr;
}

// Joins up to 8 following VIF1 sends to the head's chain by turning each
// chain's END tag into a NEXT tag to the next packet.
void merge_chains(Task* head) {
    Task* cur = head;
    void* cur_packet = head->u.send.data;
    for (int merged = 0; merged < MERGE_MAX; merged++) {
        Task* f = cur->next;
        if (!f || f->type != TASK_SEND || f->tte != head->tte) return;
        sceDmaTag* end = find_end(cur_packet);
        if (!end) return;
        void* packet = f->u.send.data;
        end->next = EeAddr(packet);
        DmaTagSetId(end, DMA_NEXT);
        if (!f->buf_flag) {
            f->type = TASK_NONE;
            return;
        }
        f->type = TASK_FUNCP;
        f->buf_flag = 0;
        f->u.funcp.func = free_buffer;
        f->u.funcp.data = packet;
        cur = f;
        cur_packet = packet;
    }
}

// Runs a channel from its head until something has to wait. The caller
// holds the work lock.
void run_channel(int chno) {
    Channel& c = d.channel[chno];
    while (Task* t = c.head) {
        switch (t->type) {
        case TASK_SEND:
            if (c.busy) return;
            if (chno == TASK_CHANNEL_VIF1 && t->buf_flag) merge_chains(t);
            c.chan->chcr.TTE = t->tte & 1;
            c.busy = 1;
            sceDmaSend(c.chan, t->u.send.data);
            return;
        case TASK_SYNC: {
            Task* w = t->u.sync.wait;
            w->u.wait.sync = nullptr;
            if (d.channel[w->chno].head == w) run_channel(w->chno);
            pop(c);
            break;
        }
        case TASK_WAIT:
            if (t->u.wait.sync) return;
            pop(c);
            break;
        case TASK_FUNCP:
            if (t->u.funcp.func) t->u.funcp.func(t->u.funcp.data);
            pop(c);
            break;
        case TASK_FUNCU:
            if (t->u.funcu.func) t->u.funcu.func(t->u.funcu.data);
            pop(c);
            break;
        case TASK_VSYNC:
            if (!t->u.vsync.func || t->u.vsync.func(t->u.vsync.data, 0)) return;
            pop(c);
            break;
        case TASK_SENDN:
            return;
        default:
            pop(c);
            break;
        }
    }
}

// A DMA-end event: the head send is finished. An end with no send of ours
// running (a direct send on the channel) is not ours to act on.
void* transfer_ended(int chno) {
    Channel& c = d.channel[chno];
    Task* t = c.head;
    if (!c.busy || !t || t->type != TASK_SEND) return nullptr;
    c.busy = 0;
    void* release = t->buf_flag ? t->u.send.data : nullptr;
    pop(c);
    run_channel(chno);
    return release;
}

void vertical_blank() {
    Channel& c = d.channel[TASK_CHANNEL_VSYNC];
    Task* t = c.head;
    if (!t || t->type != TASK_VSYNC) return;
    if (t->u.vsync.func && t->u.vsync.func(t->u.vsync.data, 1)) return;
    pop(c);
    run_channel(TASK_CHANNEL_VSYNC);
}

void task_thread(void*) {
    for (;;) {
        zuWaitSema(d.thread_sema);
        zuWaitSema(d.work_sema);
        d.count += 1;
        void* release = nullptr;
        if (d.order.count > 0) {
            int chno = d.order.queue[d.order.rindex];
            d.order.rindex = (d.order.rindex + 1) % TASK_CHANNEL_MAX;
            d.order.count--;
            if (chno < TASK_CHANNEL_VSYNC) release = transfer_ended(chno);
            else vertical_blank();
        }
        zuSignalSema(d.work_sema);
        BufFree(release);
    }
}

// Interrupt side. The ring never overwrites a pending event: a vertical blank
// that finds it (nearly) full is dropped, the next one polls again.
void post_event(int chno) {
    Order& o = d.order;
    int limit = chno == TASK_CHANNEL_VSYNC ? TASK_CHANNEL_MAX - DMA_EVENT_RESERVE : TASK_CHANNEL_MAX;
    if (o.count >= limit) {
        o.dropped++;
        return;
    }
    o.queue[o.windex] = chno;
    o.windex = (o.windex + 1) % TASK_CHANNEL_MAX;
    o.count++;
    zuiSignalSema(d.thread_sema);
}

int dmac_handler(int channel) {
    post_event(channel);
    return 0;
}

void vsync_hook(void*) { post_event(TASK_CHANNEL_VSYNC); }

bool queues_empty() {
    for (const Channel& c : d.channel)
        if (c.head) return false;
    return true;
}

void add_runnable(int chno, Task* t) {
    append(chno, t);
    if (d.channel[chno].head == t) run_channel(chno);
}

void check_channel(const char* who, int chno) {
    if (!valid_channel(chno)) EeHalt("%s: no task channel %d", who, chno);
}

}  // namespace

void TaskInit() {
    std::memset(&d, 0, sizeof d);
    d.work_sema = zuCreateSema(SEMA_MAX, 1, 0);
    d.thread_sema = zuCreateSema(SEMA_MAX, 0, 0);
    for (int i = TASK_MAX - 1; i >= 0; i--) {
        d.task[i].next = d.free_task;
        d.free_task = &d.task[i];
    }
    for (int i = 0; i < TASK_CHANNEL_MAX; i++) d.channel[i].chan = sceDmaGetChan(i);
    if (!flush_packets_built) build_flush_packets();
    d.thread_id = zuCreateThread(task_thread, d.thread_stack, THREAD_STACK_SIZE, TASK_THREAD_PRIORITY, 0);
    zuStartThread(d.thread_id, nullptr);
}

void TaskQuit() {
    zuTerminateDeleteThread(d.thread_id);
    zuDeleteSema(d.thread_sema);
    zuDeleteSema(d.work_sema);
}

void TaskAddDmaSend(int chno, int tte, void* packet, int buf_flag) {
    // Only the VIF1 and GIF channels have end handlers; a send elsewhere
    // would never be seen to end.
    if (chno != TASK_CHANNEL_VIF1 && chno != TASK_CHANNEL_GIF) EeHalt("TaskAddDmaSend: channel %d", chno);
    zuWaitSema(d.work_sema);
    Task* t = take_node();
    t->type = TASK_SEND;
    t->tte = static_cast<u_char>(tte);
    t->buf_flag = static_cast<u_char>(buf_flag);
    t->u.send.data = packet;
    add_runnable(chno, t);
    zuSignalSema(d.work_sema);
}

void TaskAddFuncP(int chno, void (*func)(void*), void* data) {
    check_channel("TaskAddFuncP", chno);
    zuWaitSema(d.work_sema);
    Task* t = take_node();
    t->type = TASK_FUNCP;
    t->u.funcp.func = func;
    t->u.funcp.data = data;
    add_runnable(chno, t);
    zuSignalSema(d.work_sema);
}

void TaskAddFuncU(int chno, void (*func)(u_int), u_int data) {
    check_channel("TaskAddFuncU", chno);
    zuWaitSema(d.work_sema);
    Task* t = take_node();
    t->type = TASK_FUNCU;
    t->u.funcu.func = func;
    t->u.funcu.data = data;
    add_runnable(chno, t);
    zuSignalSema(d.work_sema);
}

void TaskAddSync(int chno0, int chno1) {
    check_channel("TaskAddSync", chno0);
    check_channel("TaskAddSync", chno1);
    zuWaitSema(d.work_sema);
    if (d.channel[chno0].head) {
        Task* wait = take_node();
        Task* sync = take_node();
        if (d.channel[chno0].head) {
            wait->type = TASK_WAIT;
            wait->u.wait.sync = sync;
            sync->type = TASK_SYNC;
            sync->u.sync.wait = wait;
            append(chno1, wait);
            add_runnable(chno0, sync);
        } else {
            // The channel emptied while we waited for nodes.
            wait->next = sync;
            sync->next = d.free_task;
            d.free_task = wait;
        }
    }
    zuSignalSema(d.work_sema);
}

void TaskAddVSync(int (*func)(void*, int), void* data) {
    zuWaitSema(d.work_sema);
    Task* t = take_node();
    t->type = TASK_VSYNC;
    t->u.vsync.func = func;
    t->u.vsync.data = data;
    append(TASK_CHANNEL_VSYNC, t);
    zuSignalSema(d.work_sema);
}

void TaskAddFlushVif1() { TaskAddDmaSend(TASK_CHANNEL_VIF1, 1, flush_vif1_packet, 0); }
void TaskAddFlushGif() { TaskAddDmaSend(TASK_CHANNEL_GIF, 0, flush_gif_packet, 0); }

void TaskStart() {
    d.active_flag = 1;
    sceGsSyncPath(0, 0);
    d.count = 0;
    d.dmac_vif1_hid = AddDmacHandler(TASK_CHANNEL_VIF1, dmac_handler, 0);
    d.dmac_gif_hid = AddDmacHandler(TASK_CHANNEL_GIF, dmac_handler, 0);
    u_int stat = EeDmaStatRead();
    u_int write = 0;
    for (int ch : {TASK_CHANNEL_VIF1, TASK_CHANNEL_GIF}) {
        if (!(stat & (1u << (16 + ch)))) write |= 1u << (16 + ch);
        write |= 1u << ch;
    }
    EeDmaStatWrite(write);
    // A send queued while paused started at once, but no handler saw it end
    // and its status bit was just cleared: the paths are idle, so finish it
    // here, or its queue would wait for ever.
    void* release[2] = {};
    zuWaitSema(d.work_sema);
    for (int ch : {TASK_CHANNEL_VIF1, TASK_CHANNEL_GIF})
        if (d.channel[ch].busy && !d.channel[ch].chan->chcr.STR) release[ch - 1] = transfer_ended(ch);
    zuSignalSema(d.work_sema);
    BufFree(release[0]);
    BufFree(release[1]);
    VSyncCallbackAttach(vsync_hook, nullptr);
    EeGifStatWrite(EeGifStatRead() | GIF_STAT_IMT);
}

void TaskPause() {
    d.active_flag = 0;
    for (;;) {
        zuWaitSema(d.work_sema);
        bool empty = queues_empty();
        zuSignalSema(d.work_sema);
        if (empty) break;
        EeSpin();
    }
    if (d.dmac_vif1_hid > 0) zuRemoveDmacHandler(TASK_CHANNEL_VIF1, d.dmac_vif1_hid);
    if (d.dmac_gif_hid > 0) zuRemoveDmacHandler(TASK_CHANNEL_GIF, d.dmac_gif_hid);
    d.dmac_vif1_hid = d.dmac_gif_hid = 0;
    VSyncCallbackDetach(vsync_hook);
    EeGifStatWrite(EeGifStatRead() & ~GIF_STAT_IMT);
}

int TaskIsRunning() { return d.active_flag; }
void TaskSetAcceptFlag(int flag) { d.accept_flag = flag; }

int TaskQueueLength(int chno) {
    if (!valid_channel(chno)) return 0;
    int n = 0;
    for (Task* t = d.channel[chno].head; t; t = t->next) n++;
    return n;
}

int TaskWakeups() { return d.count; }
int TaskDroppedEvents() { return d.order.dropped; }
