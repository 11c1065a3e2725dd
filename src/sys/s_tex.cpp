#include "src/sys/s_tex.h"

#include <cstdio>

#include <cstring>

#include "platform/ee/ee_printf.h"
#include "src/sys/s_dar.h"
#include "src/sys/s_tex_cbuf.h"
#include "src/sys/s_tex_fake.h"
#include "src/sys/s_tex_graph.h"
#include "src/sys/s_tex_load.h"
#include "src/sys/s_tex_tbuf.h"
#include "src/sys/s_tex_tmp.h"
#include "src/sys/s_updater.h"
#include "zu/libc/zu_libc.h"
#include "zu/libc/zu_missing.h"

namespace {

struct Node {
    Node* next;
    u_int no;
    TexHeader* tex;
};

struct TexWork {
    Node node[TEX_NODE_MAX];
    Node* free_list;
    Node* hash_table[TEX_HASH_SIZE];
};

TexWork tex_work;

constexpr int UPDATER_ORDER_TEX = 4;

Node*& bucket(u_int no) { return tex_work.hash_table[no & (TEX_HASH_SIZE - 1)]; }

int Updater(void*) {
    TexGraphDel();
    TexTmpExecPost();
    return 0;
}

u_long reg_field(u_long v, int shift) { return v << shift; }

}  // namespace

void TexInit() {
    std::memset(&tex_work, 0, sizeof(tex_work));
    TexFakeInit();
    TexCBufInit();
    TexTBufInit();
    TexTmpInit();
    TexGraphInit();
    for (int i = 0; i < TEX_NODE_MAX - 1; i++) tex_work.node[i].next = &tex_work.node[i + 1];
    tex_work.node[TEX_NODE_MAX - 1].next = nullptr;
    tex_work.free_list = &tex_work.node[0];
    for (Node*& h : tex_work.hash_table) h = nullptr;
    RTexInit();
}

void TexQuit() {
    for (Node*& head : tex_work.hash_table) {
        while (head) {
            Node* n = head;
            zulibc::printf("TexQuit: tex %d (%p) not deleted\n", n->no, static_cast<void*>(n->tex));
            // TexDel unlinks the node; a header whose number changed since it
            // was added would not be found, so unlink it here in that case.
            if (TexDel(n->tex) != 0 || head == n) {
                head = n->next;
                n->next = tex_work.free_list;
                tex_work.free_list = n;
            }
        }
    }
    RTexQuit();
    TexGraphQuit();
    TexTmpQuit();
    TexTBufQuit();
    TexCBufQuit();
    TexFakeQuit();
}

void TexExec() {
    UpdaterRegister(UPDATER_ORDER_TEX, Updater, nullptr);
    TexTmpExecPre();
    TexGraphAdd();
}

int TexAdd(void* data) {
    TexHeader* hp = static_cast<TexHeader*>(data);
    if (!hp) return 1;
    // Refusals name the archive entry (or, for data outside archives, the
    // texture number) rather than a host address.
    // Entry numbers take all 32 bits: whether the data are an entry is asked
    // of the archive layer, not read from the number's sign.
    const bool entry = DarDataIsEntry(data);
    char name[48];
    if (entry) std::snprintf(name, sizeof name, "entry %u", static_cast<u_int>(DarDataNoAt(data)));
    else std::snprintf(name, sizeof name, "texture data");
    // Headers are read as words and images sent by DMA in quadwords; an
    // archive entry must also hold its header and every quadword it names.
    if (reinterpret_cast<uintptr_t>(data) % 16 != 0) {
        scePrintf("TexAdd: %s: not aligned to 16 bytes\n", name);
        return 1;
    }
    if (entry) {
        const u64 size = DarDataSizeAt(data);
        if (size < sizeof(TexHeader)) {
            scePrintf("TexAdd: %s: %llu bytes hold no texture header\n", name, static_cast<unsigned long long>(size));
            return 1;
        }
        if ((hp->tqwc && u64{hp->tex_offset} + u64{hp->tqwc} * 16 > size) ||
            (hp->cqwc && u64{hp->col_offset} + u64{hp->cqwc} * 16 > size)) {
            scePrintf("TexAdd: %s: texture %u: image or CLUT outside its %llu-byte entry\n", name, hp->no,
                      static_cast<unsigned long long>(size));
            return 1;
        }
    }
    if (hp->no == 0) {
        zulibc::printf("TexAdd: %s: no=0\n", name);
        return 1;
    }
    Node* n = tex_work.free_list;
    if (!n) {
        zulibc::printf("TexAdd: %s: texture %u: registry full\n", name, hp->no);
        return 1;
    }
    tex_work.free_list = n->next;
    n->no = hp->no;
    n->tex = hp;
    n->next = bucket(hp->no);
    bucket(hp->no) = n;
    return 0;
}

int TexDel(void* data) {
    TexHeader* hp = static_cast<TexHeader*>(data);
    if (!hp) return 1;
    // Found by address, so that a header the registry refused (too short,
    // misaligned) is never read.
    for (Node*& head : tex_work.hash_table) {
        for (Node** pp = &head; *pp; pp = &(*pp)->next) {
            Node* n = *pp;
            if (n->tex != hp) continue;
            TexTBufRemove(n->no);
            TexCBufRemove(n->no);
            *pp = n->next;
            n->next = tex_work.free_list;
            n->no = 0;
            n->tex = nullptr;
            tex_work.free_list = n;
            return 0;
        }
    }
    zulibc::printf("TexDel(%p): not registered\n", data);
    return 1;
}

TexHeader* TexRegistered(u_int no) {
    Node*& head = bucket(no);
    for (Node** pp = &head; *pp; pp = &(*pp)->next) {
        Node* n = *pp;
        if (n->no == no) {
            if (n != head) {
                *pp = n->next;
                n->next = head;
                head = n;
            }
            return n->tex;
        }
    }
    return nullptr;
}

// Every path from a texture number to its header comes here, so that a
// number nobody registered is reported whichever screen asks for it.
TexHeader* TexAddress(u_int no) {
    TexHeader* hp = TexRegistered(no);
    if (!hp && no != 0) zuMissing("texture 0x%04x", no);
    return hp;
}

int TexCount() {
    int c = 0;
    for (Node* h : tex_work.hash_table)
        for (; h; h = h->next) c++;
    return c;
}

int TexW(const TexHeader* hp) { return hp->w; }
int TexH(const TexHeader* hp) { return hp->h; }
int TexTBW(const TexHeader* hp) { return hp->tbw; }
int TexTPSM(const TexHeader* hp) { return hp->tpsm; }
int TexTW(const TexHeader* hp) { return hp->tw; }
int TexTH(const TexHeader* hp) { return hp->th; }
int TexCPSM(const TexHeader* hp) { return hp->cpsm; }

u_long TexRegSCISSOR(u_int no) {
    const TexHeader* hp = TexAddress(no);
    if (!hp) return 0;
    // SCAX0 0, SCAX1 bits 16-26, SCAY0 0, SCAY1 bits 48-58
    return reg_field((hp->w - 1u) & 0x7ff, 16) | reg_field((hp->h - 1u) & 0x7ff, 48);
}

u_long TexRegTRXREG(u_int no) {
    const TexHeader* hp = TexAddress(no);
    if (!hp) return 0;
    return reg_field(hp->w & 0xfffu, 0) | reg_field(hp->h & 0xfffu, 32);
}

u_long TexRegXYOFFSET(u_int no, int dx, int dy) {
    const TexHeader* hp = TexAddress(no);
    if (!hp) return 0;
    u_long ofx = static_cast<u_int>((2048 - hp->w / 2) * 16 + dx) & 0xffffu;
    u_long ofy = static_cast<u_int>((2048 - hp->h / 2) * 16 + dy) & 0xffffu;
    return ofx | (ofy << 32);
}

u_long TexRegCLAMP(u_int no, int u_flag, int v_flag) {
    const TexHeader* hp = TexAddress(no);
    if (!hp) return 0;
    u_long v = 0;
    if (u_flag) v |= 2ul | reg_field((hp->w - 1u) & 0x3ff, 14);           // WMS, MAXU
    if (v_flag) v |= (2ul << 2) | reg_field((hp->h - 1u) & 0x3ff, 34);    // WMT, MAXV
    return v;
}

u_long TexRegTEX0(u_int no) {
    u_int t = no, c = no;
    TexFakeApply(no, &t, &c);
    const u_long tex0 = TexTBufRegTEX0(t) | TexCBufRegTEX0(c);
    // Not resident: the look-up reports the number if nobody registered it.
    if (tex0 == 0) TexAddress(t);
    return tex0;
}

u_long TexRegFRAME(u_int no) {
    const TexHeader* hp = TexAddress(no);
    if (!hp) return 0;
    u_long fbp = (TexTBufBaseAddress(no) / TEX_PAGE_WORDS) & 0x1ff;
    return fbp | reg_field(hp->tbw & 0x3fu, 16) | reg_field(hp->tpsm & 0x3fu, 24);
}

u_long TexRegZBUF(u_int no) {
    const TexHeader* hp = TexAddress(no);
    if (!hp) return 0;
    u_long zbp = (TexTBufBaseAddress(no) / TEX_PAGE_WORDS) & 0x1ff;
    return zbp | reg_field(hp->tpsm & 0xfu, 24);
}

int TexLock(u_int no) {
    TexCBufLock(no);
    TexTBufLock0(no);
    return 0;
}

void TexUnlock(u_int no) {
    TexCBufUnlock(no);
    TexTBufUnlock(no);
}
