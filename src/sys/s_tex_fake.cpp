/*
 * Keeps a stack of substitutions per texture number, telling whose image and whose CLUT are drawn
 * in its place. A used Node holds the number and a list of SubNodes, newest level first, and
 * TexFakeApply reads just the first of them. Raising the level stores nothing until a number is
 * set there; lowering it drops the entries above the new level and so uncovers the older ones.
 * Both node kinds come from fixed pools that TexFakeInit must chain before use.
 */
#include "src/sys/s_tex_fake.h"

#include <cstring>

#include "zu/libc/zu_libc.h"

namespace {

struct SubNode {
    SubNode* next;
    u_int level;
    u_int tno;
    u_int cno;
};

struct Node {
    Node* next;
    u_int no;
    SubNode* sub_list;
};

struct TexFakeWork {
    SubNode sub_node[TEX_FAKE_SUB_MAX];
    Node node[TEX_FAKE_NODE_MAX];
    SubNode* free_sub;
    Node* free_list;
    Node* used_list;
    u_int level;
};

TexFakeWork fake_work;

void init_work() {
    std::memset(&fake_work, 0, sizeof(fake_work));
    // The last entry keeps the null next left by memset, which ends the free chain.
    for (int i = 0; i < TEX_FAKE_SUB_MAX - 1; i++) fake_work.sub_node[i].next = &fake_work.sub_node[i + 1];
    for (int i = 0; i < TEX_FAKE_NODE_MAX - 1; i++) fake_work.node[i].next = &fake_work.node[i + 1];
    fake_work.free_sub = &fake_work.sub_node[0];
    fake_work.free_list = &fake_work.node[0];
    fake_work.used_list = nullptr;
    fake_work.level = 0;
}

SubNode* take_sub() {
    SubNode* s = fake_work.free_sub;
    if (s) fake_work.free_sub = s->next;
    return s;
}

void give_sub(SubNode* s) {
    s->next = fake_work.free_sub;
    fake_work.free_sub = s;
}

Node* find_node(u_int no) {
    for (Node* n = fake_work.used_list; n; n = n->next)
        if (n->no == no) return n;
    return nullptr;
}

// Drops the entries of levels above the current one; true when the stack
// became empty.
bool PopOne(Node* n) {
    while (n->sub_list && n->sub_list->level > fake_work.level) {
        SubNode* s = n->sub_list;
        n->sub_list = s->next;
        give_sub(s);
    }
    return n->sub_list == nullptr;
}

void SetFake(u_int no, u_int t, u_int c) {
    if (no == 0) return;
    Node* n = find_node(no);
    if (n) {
        // A used node has at least one entry, because TexFakePop frees the node once its stack is
        // empty, so s is not null here.
        SubNode* s = n->sub_list;
        if (s->level == fake_work.level) {
            if (t) s->tno = t;
            if (c) s->cno = c;
        } else {
            // First change at this level: the older entry stays below for the pop, and a half
            // passed as 0 is inherited from it.
            SubNode* ns = take_sub();
            if (!ns) {
                zulibc::printf("TexFakeSet: no free entry for %d\n", no);
                return;
            }
            ns->level = fake_work.level;
            ns->tno = t ? t : s->tno;
            ns->cno = c ? c : s->cno;
            ns->next = s;
            n->sub_list = ns;
        }
        SubNode* f = n->sub_list;
        // An entry equal to the one below adds nothing. With (7, 5) below and (9, 5) on top,
        // setting the image back to 7 makes both equal, and the top goes back to the pool.
        if (f->next && f->next->tno == f->tno && f->next->cno == f->cno) {
            n->sub_list = f->next;
            give_sub(f);
        }
        return;
    }
    // A number mapped to itself is already the answer when no node exists.
    if ((t == 0 || t == no) && (c == 0 || c == no)) return;
    // Both pools are checked before either is touched, so a failure leaves no half-built node.
    if (!fake_work.free_list || !fake_work.free_sub) {
        zulibc::printf("TexFakeSet: no free entry for %d\n", no);
        return;
    }
    n = fake_work.free_list;
    fake_work.free_list = n->next;
    SubNode* s = take_sub();
    s->level = fake_work.level;
    s->tno = t ? t : no;
    s->cno = c ? c : no;
    s->next = nullptr;
    n->no = no;
    n->sub_list = s;
    n->next = fake_work.used_list;
    fake_work.used_list = n;
}

}  // namespace

void TexFakeInit() { init_work(); }
void TexFakeQuit() { init_work(); }
void TexFakeReset() { fake_work.level = 0; }
void TexFakePush() { fake_work.level++; }

void TexFakePop() {
    // Lowered first, so that entries of the level being left count as above the current one in
    // PopOne.
    fake_work.level--;
    for (Node** pp = &fake_work.used_list; *pp;) {
        Node* n = *pp;
        if (PopOne(n)) {
            *pp = n->next;
            // pp stays where it is, because *pp already names the following node.
            n->no = 0;
            n->next = fake_work.free_list;
            fake_work.free_list = n;
        } else {
            pp = &n->next;
        }
    }
}

void TexFakeSet(u_int no, u_int fake_no) {
    u_int f = fake_no ? fake_no : no;
    SetFake(no, f, f);
}
void TexFakeSetT(u_int no, u_int tno) { SetFake(no, tno, 0); }
void TexFakeSetC(u_int no, u_int cno) { SetFake(no, 0, cno); }
void TexFakeSetBoth(u_int no, u_int tno, u_int cno) { SetFake(no, tno ? tno : no, cno ? cno : no); }

void TexFakeApply(u_int no, u_int* tp, u_int* cp) {
    u_int t = no, c = no;
    Node** head = &fake_work.used_list;
    for (Node** pp = head; *pp; pp = &(*pp)->next) {
        Node* n = *pp;
        if (n->no == no) {
            // A hit moves to the front, so repeated lookups of one number end early.
            if (n != *head) {
                *pp = n->next;
                n->next = *head;
                *head = n;
            }
            t = n->sub_list->tno;
            c = n->sub_list->cno;
            break;
        }
    }
    if (tp) *tp = t;
    if (cp) *cp = c;
}

u_int TexFakeApplyT(u_int no) {
    u_int t;
    TexFakeApply(no, &t, nullptr);
    return t;
}

u_int TexFakeApplyC(u_int no) {
    u_int c;
    TexFakeApply(no, nullptr, &c);
    return c;
}

u_int TexFakeLevel() { return fake_work.level; }

int TexFakeCount() {
    int c = 0;
    for (Node* n = fake_work.used_list; n; n = n->next) c++;
    return c;
}
