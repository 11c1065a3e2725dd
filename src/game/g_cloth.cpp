/*
 * Simulates cloth on a character's skeleton as grids of particles joined by springs, then turns
 * the solved positions back into bone matrices. gClothAddCharacter checks a parameter block, takes
 * a slot in the shared work cs and has cs_ClothObjInit build the particles, springs and collision
 * shapes. Once a frame gClothExec updates the gusts and steps the slots one after another; the
 * matrices and wind in cs belong to the cloth being stepped, so steps of two cloths must not be
 * mixed. CS_FLAG_STABLE asks the next completed step to restart from the bones' pose. gClothInit
 * must run first.
 */
#include "src/game/g_cloth.h"

#include <cmath>
#include <cstring>

#include "platform/ee/ee_printf.h"
#include "platform/vu0/libvu0.h"
#include "src/game/sys/g_dt.h"
#include "src/map3d/skelton.h"
#include "src/sys/s_dar.h"
#include "src/sys/s_model.h"
#include "zu/sys/zu_memory.h"
#include "zu/vu0/zu_vu0.h"
#include "zu/vu0/zu_vu0quaternion.h"

// A slot of cs.cloth is free when its scp is null. scmat, wind_local_mat, wind_now, wind_work,
// deltat and FrameRate are scratch values, written anew for the cloth or object being solved.
CS_WORK cs;

namespace {

constexpr float PI = 3.14159265f;
constexpr float UNIT_SCALE = 0.1f;       // parameter-block units to simulation units
// Time steps shorter than this count as paused. The test also keeps FrameRate, which is 1 /
// deltat, at or below 10000.
constexpr float PAUSE_DT = 0.0001f;
constexpr float WIND_SWING_SPEED = 0.15707963f;  // pi / 20 per second
constexpr float OWN_WIND_STRONG = 490.0f;
constexpr float WIND_MIN = 5.0f;
constexpr float SPEED_MAX = 250.0f;
// In simulation units: a root bone that moves farther than this between two steps is taken as a
// jump, and the cloth is reset instead of being dragged along.
constexpr float RESET_DISTANCE = 10.0f;
constexpr int GROUND_NONE_VALUE = 5000;
constexpr int FUNC_HEEL_R = 5;
constexpr int FUNC_HEEL_L = 6;
// Multiples of the slow wind angle that gClothWindSwing sums. One turn of that angle takes 40
// seconds, so these swing with periods of 10, about 5.7, about 3.1 and 2 seconds.
constexpr float freq_mul[4] = {4.0f, 7.0f, 13.0f, 20.0f};

// Per-model parameters: coordinate mode (negative = unchanged) and ground
// (GROUND_NONE_VALUE = no ground, 0 = unchanged, else a height).
struct ModelParameter {
    int model_id;
    int coord;
    int ground;
};
constexpr ModelParameter model_parameter[] = {{0, -1, GROUND_NONE_VALUE}};

// ---- vectors ----

zuFVec V(float x, float y, float z, float w = 0.0f) { return zuFVec{x, y, z, w}; }
// The result's w is 0 here and in Sub and Mul, whatever the operands held. Code that keeps
// something in w, such as a length or the 1 of a position, must set it again afterwards.
zuFVec Add(const zuFVec& a, const zuFVec& b) { return V(a.x + b.x, a.y + b.y, a.z + b.z); }
zuFVec Sub(const zuFVec& a, const zuFVec& b) { return V(a.x - b.x, a.y - b.y, a.z - b.z); }
zuFVec Mul(const zuFVec& a, float k) { return V(a.x * k, a.y * k, a.z * k); }
float Dot(const zuFVec& a, const zuFVec& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
zuFVec Cross(const zuFVec& a, const zuFVec& b) {
    return V(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}
float Len(const zuFVec& a) { return std::sqrt(Dot(a, a)); }
// A quotient by zero counts as zero: a zero vector stays zero.
float Div(float a, float b) { return b != 0.0f ? a / b : 0.0f; }
zuFVec Norm(const zuFVec& a) { return Mul(a, Div(1.0f, Len(a))); }

// Maps a position, so the translation row counts; whatever p.w holds is replaced by 1. Dir is the
// counterpart for directions and leaves the translation out.
zuFVec Point(const zuMat& m, const zuFVec& p) {
    zuFVec out;
    zuFVec q = V(p.x, p.y, p.z, 1.0f);
    zuVu0ApplyMatrixXYZ1(&out, &m, &q);
    return out;
}
zuFVec Dir(const zuMat& m, const zuFVec& p) {
    zuFVec out;
    zuVu0ApplyMatrixXYZ0(&out, &m, &p);
    out.w = 0.0f;
    return out;
}
zuFVec Pos(const zuMat& m) { return V(m.v[3].x, m.v[3].y, m.v[3].z, 1.0f); }

// a mapped by b: apply a, then b.
zuMat Then(const zuMat& a, const zuMat& b) {
    zuMat out;
    zuVu0MulMatrix(&out, &b, &a);
    return out;
}
// For a matrix that only rotates and translates this is the inverse rotation. The translation is
// dropped, since row 3 comes from the unit matrix.
zuMat Transpose3(const zuMat& m) {
    zuMat t = cs.uniMat;
    for (int i = 0; i < 3; i++)
        for (int j = 0; j < 3; j++) t.m[i][j] = m.m[j][i];
    return t;
}
zuMat RotY(float a) {
    zuMat m;
    sceVu0RotMatrixY(m.m, cs.uniMat.m, a);
    return m;
}
// Heading about the y axis, read from the matrix's z axis row; an untilted RotY(a) gives back a.
float Yaw(const zuMat& m) { return std::atan2(m.m[2][0], m.m[2][2]); }
float WrapPi(float a) {
    while (a > PI) a -= 2.0f * PI;
    while (a <= -PI) a += 2.0f * PI;
    return a;
}

// The bone's world matrix from its local rotation, its local translation and
// its parent.
void RebuildBone(zuSkelton* sk) {
    // Reads local_q and local_t, not local_m, and takes the parent's matrix as it stands. Parents
    // must therefore be rebuilt before their children.
    zuMat r;
    zuQuatToMat(&r, &sk->local_q);
    if (sk->parent) {
        zuMulMatrixTrans(&sk->m, &r, &sk->local_t, &sk->parent->m);
    } else {
        sk->m = r;
        sk->m.v[3] = V(sk->local_t.x, sk->local_t.y, sk->local_t.z, 1.0f);
    }
}

// A null scp matches the first free slot, which is how gClothAddCharacter finds room. FindCloth
// screens null out so that an ordinary lookup can't land on a free slot.
CS_CLOTH* WorkOf(const SubCharacter* scp) {
    for (CS_CLOTH& c : cs.cloth)
        if (c.scp == scp) return &c;
    return nullptr;
}

// The cloth of a character; none for null.
CS_CLOTH* FindCloth(const SubCharacter* scp) { return scp ? WorkOf(scp) : nullptr; }

// ---- block allocator ----

int Align16(int n) { return (n + 15) & ~15; }

// Opens one zeroed block from which cs_Alloc cuts pieces until cs_AllocEnd. alloc_count counts
// blocks and not pieces, so one cs_Free balances the whole set-up.
void* cs_AllocStart(int size) {
    cs.alloc_top = static_cast<u8*>(zuCalloc(1, size > 0 ? size : 16));
    cs.alloc_ptr = cs.alloc_top;
    cs.alloc_size = size;
    if (cs.alloc_top) cs.alloc_count++;
    return cs.alloc_top;
}

// Inside an open block this hands out the next piece, rounded up to 16 bytes, or null when the
// block is used up. With no block open each call is an allocation of its own. Pieces of a block
// must not be freed singly.
void* cs_Alloc(int size) {
    size = Align16(size);
    if (!cs.alloc_top) {
        void* p = zuCalloc(1, size);
        if (p) cs.alloc_count++;
        return p;
    }
    if (cs.alloc_ptr + size > cs.alloc_top + cs.alloc_size) return nullptr;
    void* p = cs.alloc_ptr;
    cs.alloc_ptr += size;
    return p;
}

// Closes the block without freeing it; the caller keeps the start pointer and owns the memory.
void cs_AllocEnd() {
    cs.alloc_top = cs.alloc_ptr = nullptr;
    cs.alloc_size = 0;
}

void cs_Free(void* p) {
    if (!p) return;
    zuFree(p);
    cs.alloc_count--;
}

// ---- parameter block layout ----

template <class T>
T Read(const u8* base, u32 off) {
    // Copying the bytes lets a value be read from an offset that isn't aligned for its type.
    T v;
    std::memcpy(&v, base + off, sizeof v);
    return v;
}

// Byte offsets of the parts of one object record, counted from the start of the parameter block.
struct ObjectView {
    CL_OBJHEAD head;
    u32 entries;  // offset of the u x v particle entries
    u32 ends;     // offset of the u end lengths
    u32 parm;     // offset of the CL_OBJPARM
    u32 next;     // offset after the record
};

// The object record at `off`, or false when it does not fit in `size`.
bool ObjectAt(const u8* p, u32 size, u32 off, ObjectView* o) {
    // The first test must come before the subtraction, which would wrap round for a size smaller
    // than the head.
    if (size < sizeof(CL_OBJHEAD) || off > size - sizeof(CL_OBJHEAD)) return false;
    o->head = Read<CL_OBJHEAD>(p, off);
    const int u = o->head.u, v = o->head.v;
    // A chain needs its fixed top row and the end row made at set-up, and a
    // spring names its particles by one byte.
    if (u < 1 || v < 2 || u * v > CS_OBJ_PARTICLE_MAX) return false;
    const u32 uv = static_cast<u32>(u * v);
    o->entries = off + sizeof(CL_OBJHEAD);
    // Two bytes of padding follow an even number of entries and none an odd one: 12 entries take
    // 24 + 2 = 26 bytes, 15 take 30. Either way the lengths start 2 bytes past a multiple of 4
    // from the entries.
    o->ends = o->entries + 2 * uv + ((uv & 1) ? 0 : 2);
    o->parm = o->ends + 4 * static_cast<u32>(u);
    o->next = o->parm + sizeof(CL_OBJPARM);
    return o->next <= size;
}

// Entries run down a column before moving to the next, the same c * v + r order as pObjPos.
u16 Entry(const u8* p, const ObjectView& o, int c, int r) {
    return Read<u16>(p, o.entries + 2 * static_cast<u32>(c * o.head.v + r));
}

// The last row has no bone of its own, so its bone bits serve as a mark: zero means the column has
// a CL_CTRL record at the end of the block. BuildObject applies the same test when it sets
// pInt[c].num.
bool HasControl(const u8* p, const ObjectView& o, int c) {
    return (Entry(p, o, c, o.head.v - 1) & CL_POS_BONE_MASK) == 0;
}

int SpringReserve(const CL_OBJHEAD& h) { return cs_nSpring(h.u, h.v, h.type); }

// Must add up what cs_ClothObjInit allocates, piece by piece and with the same rounding; a new
// cs_Alloc there needs its size here, or the block runs out. The block must have passed
// cs_CheckParam, because ObjectAt gets no real limit and its result is not looked at.
int cs_CalcWorkSize(const u8* p) {
    const CL_HEAD head = Read<CL_HEAD>(p, 0);
    int size = Align16(head.nObject * static_cast<int>(sizeof(CS_OBJ)));
    u32 off = sizeof(CL_HEAD);
    for (int i = 0; i < head.nObject; i++) {
        ObjectView o;
        ObjectAt(p, ~0u, off, &o);
        size += Align16(o.head.u * o.head.v * static_cast<int>(sizeof(CS_OBJ_POS)));
        size += Align16(o.head.u * static_cast<int>(sizeof(CS_INT)));
        // One made bone for the end row of each column, each allocated and rounded separately.
        size += o.head.u * Align16(sizeof(zuSkelton));
        size += Align16(SpringReserve(o.head) * static_cast<int>(sizeof(CS_SPRING)));
        off = o.next;
    }
    size += Align16(head.nCollision * static_cast<int>(sizeof(CS_COLID)));
    size += head.nCollision * (Align16(sizeof(zuSkelton)) + Align16(sizeof(CS_SPHERE_DATA)));
    return size;
}

// ---- set-up ----

void cs_ReadParameter(CS_OBJ* o, const CL_OBJHEAD& h, const CL_OBJPARM& prm) {
    o->gravity = V(0.0f, prm.g_y * UNIT_SCALE, 0.0f);
    o->wind = V(prm.wind_x * UNIT_SCALE, prm.wind_y * UNIT_SCALE, prm.wind_z * UNIT_SCALE);
    // w keeps the strength of the object's own wind, which cs_CalcWind compares with
    // OWN_WIND_STRONG.
    o->wind.w = Len(o->wind);
    o->num_u = h.u;
    o->num_v = h.v;
    o->num_uv = static_cast<s16>(h.u * h.v);
    o->objtype = h.type;
    o->colflag = h.col_flag;
    o->Initflag = h.init_flag;
    o->sp_damping = prm.sp_damping;
    o->vi_damping = prm.vi_damping;
    o->structK = prm.structK;
    o->shearK = prm.shearK;
    o->flexK = prm.flexK;
    o->mass = prm.mass;
    o->air_regist = prm.air_regist;
    o->k_roughness = prm.k_roughness;
    o->lose = prm.lose;
    o->m_int = prm.int_rate;
}

// Takes the rest length from the particles' present positions, so those and the locks must be set
// first. move_type records which ends are free to move; CS_POS_LOCK and CS_POS_LOCK2 both count as
// held. Springs beyond the reserved number are dropped.
void AddSpring(CS_OBJ* o, int reserved, int a, int b, int type) {
    if (o->nSpring >= reserved) return;
    CS_SPRING& s = o->pSpring[o->nSpring++];
    const CS_OBJ_POS& p1 = o->pObjPos[a];
    const CS_OBJ_POS& p2 = o->pObjPos[b];
    s.rest = Len(Sub(p2.nowpos, p1.nowpos));
    s.num1 = static_cast<u8>(a);
    s.num2 = static_cast<u8>(b);
    s.type = static_cast<u8>(type);
    s.move_type = static_cast<u8>((p1.lock == CS_POS_FREE ? CS_SPRING_A : 0) | (p2.lock == CS_POS_FREE ? CS_SPRING_B : 0));
}

// Joins each particle to its neighbours one step away (struct), diagonally (share) and two steps
// away (flex). cs_FixElongation later walks the springs in the order made here, column by column
// and from the top row down, so changing the loops changes the solved shape.
void cs_InitSpring(CS_OBJ* o, int reserved) {
    const int u = o->num_u, v = o->num_v;
    // A closed grid of one column would join each particle to itself beyond
    // the springs reserved for it.
    const bool closed = o->objtype == CS_OBJTYPE_CLOSE && u >= 2;
    auto at = [v](int c, int r) { return c * v + r; };
    o->nSpring = 0;
    for (int c = 0; c < u; c++) {
        const int c1 = c < u - 1 ? c + 1 : (closed ? 0 : -1);
        // A closed grid wraps round: with 6 columns, column 4 pairs with 0 and column 5 with 1. An
        // open grid has no partner there and gets -1.
        const int c2 = c < u - 2 ? c + 2 : (closed ? (c + 2) % u : -1);
        for (int r = 0; r < v; r++) {
            if (c1 >= 0) AddSpring(o, reserved, at(c, r), at(c1, r), CS_SPRING_STRUCT);
            if (r < v - 1) AddSpring(o, reserved, at(c, r), at(c, r + 1), CS_SPRING_STRUCT);
            if (r >= 1 && c1 >= 0) AddSpring(o, reserved, at(c, r), at(c1, r - 1), CS_SPRING_SHARE);
            if (r < v - 1 && c1 >= 0) AddSpring(o, reserved, at(c, r), at(c1, r + 1), CS_SPRING_SHARE);
            if (c2 >= 0) AddSpring(o, reserved, at(c, r), at(c2, r), CS_SPRING_FLEX);
            if (r < v - 2) AddSpring(o, reserved, at(c, r), at(c, r + 2), CS_SPRING_FLEX);
        }
    }
}

// Makes a bone that this code reaches through its own pointers and rebuilds itself. The parent's
// matrix must be current, because the world matrix is computed at once.
zuSkelton* NewBone(zuSkelton* parent, const zuMat& local_rot, const zuFVec& t) {
    zuSkelton* sk = static_cast<zuSkelton*>(cs_Alloc(sizeof(zuSkelton)));
    if (!sk) return nullptr;
    sk->parent = parent;
    sk->local_m = local_rot;
    sk->local_m.v[3] = V(t.x, t.y, t.z, 1.0f);
    sk->local_t = V(t.x, t.y, t.z, 1.0f);
    zuVu0MatToQuat(&sk->local_q, &local_rot);
    RebuildBone(sk);
    return sk;
}

// Decides at build time whether object i is simulated. CS_CALC_OBJ_PART goes by the record's own
// init_flag, CS_CALC_OBJ_PART2 by bit i of calc_obj, which the caller has to fill in before the
// build.
bool ObjectSimulated(const CS_CLOTH* cl, int i, u16 init_flag) {
    switch (cl->calc_obj_type) {
        case CS_CALC_OBJ_OFF:
            return false;
        case CS_CALC_OBJ_PART:
            return init_flag != 0;
        case CS_CALC_OBJ_PART2:
            return (cl->calc_obj >> i) & 1;
        default:
            return true;
    }
}

// Builds one grid: bones and locks first, then rest positions, then springs, as each stage reads
// the one before. On false the caller releases the whole block, so nothing is undone here.
bool BuildObject(CS_CLOTH* cl, CS_OBJ* o, int i, const u8* p, const ObjectView& ov, zuAnime3d* ap, u32* mask) {
    cs_ReadParameter(o, ov.head, Read<CL_OBJPARM>(p, ov.parm));
    const bool sim = ObjectSimulated(cl, i, ov.head.init_flag);
    // The shift stays in range because cs_CheckParam allows at most 32 objects.
    if (sim) *mask |= 1u << i;
    const int u = o->num_u, v = o->num_v;
    o->pObjPos = static_cast<CS_OBJ_POS*>(cs_Alloc(o->num_uv * static_cast<int>(sizeof(CS_OBJ_POS))));
    o->pInt = static_cast<CS_INT*>(cs_Alloc(u * static_cast<int>(sizeof(CS_INT))));
    if (!o->pObjPos || !o->pInt) return false;
    for (int c = 0; c < u; c++) {
        for (int r = 0; r < v; r++) {
            const u16 e = Entry(p, ov, c, r);
            const int bone = e & CL_POS_BONE_MASK;
            CS_OBJ_POS& q = o->pObjPos[c * v + r];
            q.number = static_cast<u16>(c * v + r);
            // Every row but the last names a bone of the animation. ObjectAt guarantees at least
            // two rows, so the end row always has a bone above it to hang from.
            if (r < v - 1) {
                if (bone >= ap->sk_num) {
                    scePrintf("gClothAddCharacter: cloth object %d names bone %d of %d\n", i, bone, ap->sk_num);
                    return false;
                }
                zuSkelton* sk = GetNthSkeleton(ap->top, bone);
                // The solver rebuilds bones from local_q, so it has to agree with the local matrix
                // from the start.
                zuVu0MatToQuat(&sk->local_q, &sk->local_m);
                // Writing 0 matters as much as 1: after a change of selection the rebuild unmarks
                // the bones of objects no longer simulated.
                sk->untouchable = sim ? 1 : 0;
                q.pSk = sk;
            } else {
                const float len = Read<float>(p, ov.ends + 4 * static_cast<u32>(c)) * UNIT_SCALE;
                // The end particle has no bone in the model, so one is made at the given length
                // along the x axis of the last real bone. That gives this bone something to point
                // at.
                q.pSk = NewBone(o->pObjPos[c * v + r - 1].pSk, cs.uniMat, V(len, 0.0f, 0.0f));
                if (!q.pSk) return false;
                q.alloc = 1;
                o->pInt[c].num = bone == 0 ? 1 : 0;
            }
            // The top row is fixed to its bones. A lower particle with the CL_POS_LOCK2 bit moves
            // rigidly with the root bone, unless its bone number is CL_POS_NO_BONE; the rest are
            // free.
            if (r == 0)
                q.lock = CS_POS_LOCK;
            else
                q.lock = ((e & CL_POS_LOCK2) && bone != CL_POS_NO_BONE) ? CS_POS_LOCK2 : CS_POS_FREE;
        }
    }
    zuMat inv_root;
    sceVu0InversMatrix(inv_root.m, cl->pSktop->m.m);
    for (int k = 0; k < o->num_uv; k++) {
        CS_OBJ_POS& q = o->pObjPos[k];
        q.nowpos = q.prepos = Pos(q.pSk->m);
        // The rest place relative to the root bone, from which cs_CalcClothPre positions
        // CS_POS_LOCK2 particles.
        q.localpos = Point(inv_root, q.nowpos);
        // w has a separate use: the bone's distance from its parent, which cs_CalcClothMatrix
        // needs when it moves the bone below a locked one.
        q.localpos.w = Len(q.pSk->local_t);
    }
    const int reserved = SpringReserve(ov.head);
    o->pSpring = static_cast<CS_SPRING*>(cs_Alloc(reserved * static_cast<int>(sizeof(CS_SPRING))));
    if (!o->pSpring && reserved > 0) return false;
    cs_InitSpring(o, reserved);
    return true;
}

// Hangs a collision shape on a bone of the animation through a made bone that holds the shape's
// offset and its rotation about x, then y, then z.
bool BuildColid(CS_COLID* cd, const CL_COL& rec, zuAnime3d* ap) {
    if (rec.sk < 0 || rec.sk >= ap->sk_num) {
        scePrintf("gClothAddCharacter: collision shape names bone %d of %d\n", rec.sk, ap->sk_num);
        return false;
    }
    zuMat r;
    sceVu0RotMatrixX(r.m, cs.uniMat.m, rec.rot_x);
    sceVu0RotMatrixY(r.m, r.m, rec.rot_y);
    sceVu0RotMatrixZ(r.m, r.m, rec.rot_z);
    const zuFVec t = V(rec.trans_x * UNIT_SCALE, rec.trans_y * UNIT_SCALE, rec.trans_z * UNIT_SCALE);
    cd->pColSk = NewBone(GetNthSkeleton(ap->top, rec.sk), r, t);
    cd->pinfo = static_cast<CS_SPHERE_DATA*>(cs_Alloc(sizeof(CS_SPHERE_DATA)));
    if (!cd->pColSk || !cd->pinfo) return false;
    cd->type = static_cast<u16>(rec.type);
    cd->skId = static_cast<u16>(rec.sk);
    cd->rot = V(rec.rot_x, rec.rot_y, rec.rot_z);
    // Equal centres make the shape's speed zero until it has really moved.
    cd->nowCenter = cd->preCenter = Pos(cd->pColSk->m);
    CS_SPHERE_DATA& s = *cd->pinfo;
    s.fUpRadious = rec.r_up * UNIT_SCALE;
    s.fDwRadious = rec.r_down * UNIT_SCALE;
    s.fHeight = rec.height * UNIT_SCALE;
    s.fHeight1 = -s.fHeight / 2.0f;
    s.fHeight2 = s.fHeight / 2.0f;
    // The radius at height y from the middle is fSlope * y + fSep. With radii 3 up and 5 down and
    // a height of 10, the slope is -0.2 and fSep 4, giving 3 at y = 5 and 5 at y = -5. A height of
    // zero gives slope 0.
    s.fSlope = Div(s.fUpRadious - s.fDwRadious, s.fHeight);
    s.fSep = (s.fUpRadious + s.fDwRadious) / 2.0f;
    return true;
}

// Null when the model has no such bone; cs_CalcGroundHeight copes with that.
zuSkelton* FuncBone(SubCharacter* scp, zuAnime3d* ap, int func) {
    const int n = SCGetModelFuncSkeletonNo(scp, func);
    return n >= 0 && n < ap->sk_num ? GetNthSkeleton(ap->top, n) : nullptr;
}

// Builds everything for a slot whose scp, data, data_size and object selection are set and whose
// data passed cs_CheckParam. One running offset reads the objects, then the collision shapes, then
// the control points, so the three loops must stay in this order. On failure the block is freed
// and pObj is null, but the rest of the slot is left for the caller to clear.
int cs_ClothObjInit(CS_CLOTH* cl) {
    const u8* p = static_cast<const u8*>(cl->data);
    SubCharacter* scp = cl->scp;
    zuAnime3d* ap = SCAnime3d(scp);
    if (!ap || !ap->top || ap->sk_num <= 0) return CS_ERROR;
    const CL_HEAD head = Read<CL_HEAD>(p, 0);
    if (!cs_AllocStart(cs_CalcWorkSize(p))) return CS_ERROR;
    void* block = cs.alloc_top;
    bool ok = true;
    cl->nObj = head.nObject;
    cl->nColid = head.nCollision;
    // This must stay the first piece cut from the block: pObj is then the block's start, and
    // FreeWork and Rebuild free everything through it.
    cl->pObj = static_cast<CS_OBJ*>(cs_Alloc(head.nObject * static_cast<int>(sizeof(CS_OBJ))));
    // Rest positions and spring lengths are measured from the bone matrices below, so these two
    // calls have to come before any bone is read.
    SCSetRelativeMatrices(scp, 1);
    SCReconstructSkeletonMatrices(scp);
    cl->pSktop = ap->top;
    cl->sk_num = ap->sk_num;
    u32 mask = 0;
    u32 off = sizeof(CL_HEAD);
    for (int i = 0; ok && i < head.nObject; i++) {
        ObjectView ov;
        ObjectAt(p, cl->data_size, off, &ov);
        ok = BuildObject(cl, &cl->pObj[i], i, p, ov, ap, &mask);
        off = ov.next;
    }
    if (ok) cl->pColid = static_cast<CS_COLID*>(cs_Alloc(head.nCollision * static_cast<int>(sizeof(CS_COLID))));
    for (int k = 0; ok && k < head.nCollision; k++, off += sizeof(CL_COL))
        ok = BuildColid(&cl->pColid[k], Read<CL_COL>(p, off), ap);
    for (int i = 0; ok && i < cl->nObj; i++) {
        CS_OBJ& o = cl->pObj[i];
        for (int c = 0; ok && c < o.num_u; c++) {
            // Control records exist only for marked columns, object by object and column by
            // column. Skipping an unmarked column without moving the offset keeps later records in
            // step.
            if (!o.pInt[c].num) continue;
            const CL_CTRL ctrl = Read<CL_CTRL>(p, off);
            off += sizeof(CL_CTRL);
            if (ctrl.sk < 0 || ctrl.sk >= ap->sk_num) {
                scePrintf("gClothAddCharacter: control point names bone %d of %d\n", ctrl.sk, ap->sk_num);
                ok = false;
                break;
            }
            o.pInt[c].pSk = GetNthSkeleton(ap->top, ctrl.sk);
            o.pInt[c].pos = V(ctrl.trans_x * UNIT_SCALE, ctrl.trans_y * UNIT_SCALE, ctrl.trans_z * UNIT_SCALE, 1.0f);
        }
    }
    cs_AllocEnd();
    if (!ok) {
        // The bones visited before the fault go back to the animation.
        int b = 0;
        for (zuSkelton* sk = ap->top; sk && b < ap->sk_num; sk = sk->next, b++) sk->untouchable = 0;
        cs_Free(block);
        cl->pObj = nullptr;
        cl->pColid = nullptr;
        return CS_ERROR;
    }
    // Replaces the requested selection with the objects actually marked in BuildObject;
    // cs_CalcClothOne goes by these bits.
    cl->calc_obj = mask;
    cl->heel_r = FuncBone(scp, ap, FUNC_HEEL_R);
    cl->heel_l = FuncBone(scp, ap, FUNC_HEEL_L);
    // The first step then starts from the bones with no speed, as there is no earlier step to
    // continue from.
    cl->flag |= CS_FLAG_STABLE;
    // The object's own wind is given for this heading; cs_CalcWindFrame turns it by how far the
    // root has turned since.
    cl->rot_y = Yaw(cl->pSktop->m);
    return CS_SUCCESS;
}

// Frees the whole block through its first piece. Clearing the slot sets scp to null, which is what
// makes it free again.
void FreeWork(CS_CLOTH* cl) {
    cs_Free(cl->pObj);
    std::memset(cl, 0, sizeof *cl);
}

// Builds again from the kept data pointer, with the slot's settings unchanged. pObj is cleared
// first because cs_ClothObjInit can fail before setting it. A failed rebuild gives up the slot, so
// the character then has no cloth.
void Rebuild(CS_CLOTH* cl) {
    cs_Free(cl->pObj);
    cl->pObj = nullptr;
    if (cs_ClothObjInit(cl) != CS_SUCCESS) std::memset(cl, 0, sizeof *cl);
}

// ---- solver ----

void cs_CalcCoordMatrix(CS_CLOTH* cl) {
    // scmat takes the bones' space to the space the cloth is solved in, which decides what motion
    // it feels. CS_COORD_WORLD includes the character's travel and turning, CS_COORD_WORLD_ROT the
    // turning alone. CS_COORD_LOCAL_SK takes out the root bone's position and heading as well,
    // leaving its tilt. The default solves in the bones' own space.
    const zuMat& root = cl->pSktop->m;
    switch (cl->calc_coord) {
        case CS_COORD_WORLD:
            cs.scmat = cl->scp->mat;
            break;
        case CS_COORD_WORLD_ROT:
            cs.scmat = cl->scp->mat;
            cs.scmat.v[3] = V(0.0f, 0.0f, 0.0f, 1.0f);
            break;
        case CS_COORD_LOCAL_SK: {
            zuMat m = RotY(Yaw(root));
            m.v[3] = Pos(root);
            sceVu0InversMatrix(cs.scmat.m, m.m);
            break;
        }
        default:
            cs.scmat = cs.uniMat;
            break;
    }
}

// Needs scmat from cs_CalcCoordMatrix. Brings both winds into the solving space: the object's own
// wind turns with the root bone, while the common wind is given in world axes and is turned back
// by the character's rotation for the two local modes.
void cs_CalcWindFrame(CS_CLOTH* cl) {
    const zuMat& root = cl->pSktop->m;
    cs.wind_local_mat = Then(RotY(WrapPi(Yaw(root) - cl->rot_y)), cs.scmat);
    if (cs.wind.w > 0.0f) {
        zuFVec w = V(cs.wind.x, cs.wind.y, cs.wind.z);
        const zuMat back = Transpose3(cl->scp->mat);
        if (cl->calc_coord == CS_COORD_LOCAL) w = Dir(back, w);
        if (cl->calc_coord == CS_COORD_LOCAL_SK) w = Dir(cs.scmat, Dir(back, w));
        cs.wind_now = w;
        // Dir clears w, so the speed is put back by hand.
        cs.wind_now.w = cs.wind.w;
        cs.wind_normal = Norm(w);
    } else {
        cs.wind_now = V(0.0f, 0.0f, 0.0f);
        cs.wind_normal = V(0.0f, 0.0f, 0.0f);
    }
}

// Heights are points on the y axis carried through scmat, so ground_y can be compared directly
// with particle positions. CS_GROUND_CHARA_LOCAL first takes off the character's own height: 20
// with the character at 15 becomes 5.
void cs_CalcGroundHeight(CS_CLOTH* cl) {
    switch (cl->ground_mode) {
        case CS_GROUND_SCENE:
            cl->ground_y = Point(cs.scmat, V(0.0f, cs.ground_height, 0.0f)).y;
            break;
        case CS_GROUND_CHARA:
            cl->ground_y = Point(cs.scmat, V(0.0f, cl->ground_height, 0.0f)).y;
            break;
        case CS_GROUND_CHARA_LOCAL:
            cl->ground_y = Point(cs.scmat, V(0.0f, cl->ground_height - cl->scp->pos.y, 0.0f)).y;
            break;
        case CS_GROUND_AUTO:
            if (cl->heel_l && cl->heel_r) {
                const float l = Point(cs.scmat, Pos(cl->heel_l->m)).y;
                const float r = Point(cs.scmat, Pos(cl->heel_r->m)).y;
                // y grows downwards here, so the larger value is the lower heel, the one taken as
                // standing on the ground.
                cl->ground_y = l > r ? l : r;
            } else {
                cl->ground_y = cs.scmat.m[3][1];
            }
            break;
        default:
            break;
    }
}

// Asks for a reset when the root bone turned more than 90 degrees or jumped since the last step,
// as the springs would otherwise be flung across the gap. It must run before cs_CalcColidPosition
// and cs_CalcClothPre, which read the flag. CS_FLAG_DISABLE_STABLE doesn't hold this back; that
// bit affects gClothStabilize alone.
void cs_CalcClothMoveCheck(CS_CLOTH* cl) {
    const zuMat& root = cl->pSktop->m;
    const zuFVec fwd = Dir(cs.scmat, V(root.m[2][0], root.m[2][1], root.m[2][2]));
    if (Dot(fwd, cl->prevec) < 0.0f) cl->flag |= CS_FLAG_STABLE;
    cl->prevec = fwd;
    const zuFVec p = Point(cs.scmat, Pos(root));
    if (Len(Sub(p, cl->prepos)) > RESET_DISTANCE) cl->flag |= CS_FLAG_STABLE;
    cl->prepos = p;
}

// Keeps the previous centre so that cs_CalcColid can derive the shape's speed. On a reset both
// centres are equal, so a jump of the character gives the cloth no push.
void cs_CalcColidPosition(CS_CLOTH* cl) {
    const bool reset = cl->flag & CS_FLAG_STABLE;
    for (int k = 0; k < cl->nColid; k++) {
        CS_COLID& cd = cl->pColid[k];
        RebuildBone(cd.pColSk);
        cd.preCenter = cd.nowCenter;
        cd.nowCenter = Point(cs.scmat, Pos(cd.pColSk->m));
        if (reset) cd.preCenter = cd.nowCenter;
    }
}

// Saves the last step's state and moves the held particles to where the skeleton now has them. On
// a reset the free ones also return to their bones, with zero speed. Walking each column from the
// top lets a bone use a parent that was rebuilt just before it.
void cs_CalcClothPre(CS_CLOTH* cl, CS_OBJ* o) {
    const bool reset = cl->flag & CS_FLAG_STABLE;
    for (int k = 0; k < o->num_uv; k++) {
        CS_OBJ_POS& q = o->pObjPos[k];
        if (!reset) {
            q.prepos = q.nowpos;
            q.prevel = q.nowvel;
        }
        if (q.lock == CS_POS_LOCK || (reset && q.lock == CS_POS_FREE)) {
            RebuildBone(q.pSk);
            q.nowpos = Point(cs.scmat, Pos(q.pSk->m));
        } else if (q.lock == CS_POS_LOCK2) {
            q.nowpos = Point(cs.scmat, Point(cl->pSktop->m, q.localpos));
        }
        if (reset) {
            q.prepos = q.nowpos;
            q.prevel = V(0.0f, 0.0f, 0.0f);
        }
    }
}

// Combines the object's own wind with the common one. A strong own wind admits the common wind
// only as far as they agree in direction: at 60 degrees half of it is added, and from 90 degrees
// on none.
void cs_CalcWind(CS_OBJ* o) {
    const zuFVec own = Dir(cs.wind_local_mat, V(o->wind.x, o->wind.y, o->wind.z));
    zuFVec w;
    if (o->wind.w > OWN_WIND_STRONG) {
        const float d = Dot(Norm(own), cs.wind_normal);
        w = cs.wind.w > 0.0f && d > 0.0f ? Add(own, Mul(cs.wind_now, d)) : own;
    } else {
        w = Add(own, cs.wind_now);
    }
    // Gusts scale the wind: wind_amp 0 leaves it alone, 0.2 makes it 1.6 times as strong and -0.2
    // brings it down to 0.4.
    w = Mul(w, std::fabs(3.0f * cs.wind_amp + 1.0f));
    const float l = Len(w);
    // A zero w means no wind at all, so cs_CalcClothMain skips the normals and cs_CalcVelocities
    // the wind force.
    w.w = l >= WIND_MIN ? l : 0.0f;
    cs.wind_work = w;
}

// A normal is the sum of cross products of neighbouring edges, so larger faces weigh more. The
// pairs go round the particle in one direction, which makes their products add up instead of
// cancelling.
void cs_CalcNormal(CS_OBJ* o) {
    const int u = o->num_u, v = o->num_v;
    CS_OBJ_POS* pp = o->pObjPos;
    for (int c = 0; c < u; c++) {
        for (int r = 0; r < v; r++) {
            const zuFVec& p = pp[c * v + r].nowpos;
            const bool hu = r > 0, hd = r < v - 1, hl = c > 0, hr = c < u - 1;
            const zuFVec up = hu ? Sub(pp[c * v + r - 1].nowpos, p) : zuFVec{};
            const zuFVec dn = hd ? Sub(pp[c * v + r + 1].nowpos, p) : zuFVec{};
            const zuFVec lf = hl ? Sub(pp[(c - 1) * v + r].nowpos, p) : zuFVec{};
            const zuFVec rt = hr ? Sub(pp[(c + 1) * v + r].nowpos, p) : zuFVec{};
            zuFVec n = V(0.0f, 0.0f, 0.0f);
            bool pair = false;
            if (hr && hu) n = Add(n, Cross(rt, up)), pair = true;
            if (hu && hl) n = Add(n, Cross(up, lf)), pair = true;
            if (hl && hd) n = Add(n, Cross(lf, dn)), pair = true;
            if (hd && hr) n = Add(n, Cross(dn, rt)), pair = true;
            if (!pair) {
                if (v < 2) continue;  // a single row has no chain direction
                const zuFVec e = Norm(hd ? dn : Mul(up, -1.0f));
                // A single column has no faces. The double product leaves the part of the wind at
                // right angles to the chain, so the wind can still push it. This is why
                // cs_CalcWind must run first.
                n = Cross(e, Cross(cs.wind_work, e));
            }
            pp[c * v + r].normal = Norm(n);
        }
    }
}

// Adds up the spring forces, then gets the new velocity from the last one. A spring of rest length
// 2 stretched to 3 with stiffness 10 pulls each end towards the other with a force of 10; a
// compressed one pushes them apart.
void cs_CalcVelocities(CS_OBJ* o) {
    CS_OBJ_POS* pp = o->pObjPos;
    for (int k = 0; k < o->num_uv; k++) pp[k].FSpring = V(0.0f, 0.0f, 0.0f);
    for (int s = 0; s < o->nSpring; s++) {
        const CS_SPRING& sp = o->pSpring[s];
        if (sp.move_type == CS_SPRING_NONE) continue;
        const float k = sp.type == CS_SPRING_STRUCT ? o->structK : sp.type == CS_SPRING_SHARE ? o->shearK : o->flexK;
        const zuFVec d = Sub(pp[sp.num2].nowpos, pp[sp.num1].nowpos);
        const float l = Len(d);
        const zuFVec f = Mul(d, Div(k * (l - sp.rest), l));
        pp[sp.num1].FSpring = Add(pp[sp.num1].FSpring, f);
        pp[sp.num2].FSpring = Sub(pp[sp.num2].FSpring, f);
    }
    // A mass of zero gives h = 0, so the particles keep their previous velocity.
    const float h = Div(cs.deltat, o->mass);
    const bool wind = cs.wind_work.w > 0.0f;
    for (int k = 0; k < o->num_uv; k++) {
        CS_OBJ_POS& q = pp[k];
        if (q.lock != CS_POS_FREE) continue;
        // Gravity is multiplied by the mass because h divides by it again, which makes the fall
        // independent of the mass.
        zuFVec f = Add(Mul(o->gravity, o->mass), Mul(q.FSpring, 1.0f - h * o->sp_damping));
        // The wind acts along the normal, in proportion to its speed relative to the particle, so
        // cloth moving with the wind is pushed less and edge-on cloth not at all.
        if (wind) f = Add(f, Mul(q.normal, o->vi_damping * Dot(q.normal, Sub(cs.wind_work, q.prevel))));
        q.nowvel = Add(q.prevel, Mul(f, h * o->lose));
    }
}

// The drag is a share of the previous velocity: with air_regist 0.1, a previous speed of 10 and a
// new one of 12 give 11. It applies per step and is not scaled by the time step.
void cs_CalcAirRegist(CS_OBJ* o) {
    for (int k = 0; k < o->num_uv; k++) {
        CS_OBJ_POS& q = o->pObjPos[k];
        if (q.lock == CS_POS_FREE) q.nowvel = Sub(q.nowvel, Mul(q.prevel, o->air_regist));
    }
}

float Clamp(float x, float lo, float hi) { return x < lo ? lo : x > hi ? hi : x; }

// Moves on from prepos with the new velocity. The limit holds for each axis separately, so a
// diagonal speed can be higher than SPEED_MAX.
void cs_CalcClothPosition(CS_OBJ* o) {
    for (int k = 0; k < o->num_uv; k++) {
        CS_OBJ_POS& q = o->pObjPos[k];
        if (q.lock != CS_POS_FREE) continue;
        q.nowvel = V(Clamp(q.nowvel.x, -SPEED_MAX, SPEED_MAX), Clamp(q.nowvel.y, -SPEED_MAX, SPEED_MAX),
                     Clamp(q.nowvel.z, -SPEED_MAX, SPEED_MAX));
        q.nowpos = Add(q.prepos, Mul(q.nowvel, cs.deltat));
        // Add left w at 0, and a position needs 1.
        q.nowpos.w = 1.0f;
    }
}

// Pulls `next` towards the straight continuation `dir` of the segment above
// by (1 - cos of the bend) x rate; bends of 90 degrees or more stay.
void Straighten(const zuFVec& dir, const zuFVec& from, zuFVec* next, float rate) {
    // dir must have unit length. A segment of length 2 bent by 60 degrees has c = 0.5, so at rate
    // 1 it goes half-way to the straight point and ends up about 1.73 long; the length is not
    // kept.
    const zuFVec d = Sub(*next, from);
    const float l = Len(d);
    const float c = Div(Dot(dir, d), l);
    if (c > 0.0f) {
        const zuFVec corr = Mul(Sub(Mul(dir, l), d), (1.0f - c) * rate);
        next->x += corr.x;
        next->y += corr.y;
        next->z += corr.z;
    }
}

// Treats the line from a control point on a bone to the top particle as the segment above row 0,
// and straightens the first segment against it. Columns without a control point are left to hang
// freely from the top.
void cs_CalcLimit2(CS_OBJ* o) {
    const int v = o->num_v;
    for (int c = 0; c < o->num_u; c++) {
        const CS_INT& ci = o->pInt[c];
        if (!ci.num || !ci.pSk) continue;
        CS_OBJ_POS* col = &o->pObjPos[c * v];
        const zuFVec pc = Point(cs.scmat, Point(ci.pSk->m, ci.pos));
        const zuFVec n = Norm(Sub(col[0].nowpos, pc));
        Straighten(n, col[0].nowpos, &col[1].nowpos, o->m_int);
    }
}

// Straightens each segment against the one above it, from row 1 down, using positions already
// corrected in this pass. Once a particle meets the ground the rest of its column is left alone,
// so that cloth can fold on the floor instead of being held in line.
void cs_CalcLimit(CS_CLOTH* cl, CS_OBJ* o) {
    const int v = o->num_v;
    const bool ground = cl->ground_mode != CS_GROUND_NONE;
    const float gy = cl->ground_y;
    for (int c = 0; c < o->num_u; c++) {
        CS_OBJ_POS* col = &o->pObjPos[c * v];
        if (ground && col[1].nowpos.y > gy) {
            col[1].nowpos.y = gy;
            continue;
        }
        zuFVec dir = Norm(Sub(col[1].nowpos, col[0].nowpos));
        for (int r = 1; r <= v - 2; r++) {
            Straighten(dir, col[r].nowpos, &col[r + 1].nowpos, o->m_int);
            if (r < v - 2) dir = Norm(Sub(col[r + 1].nowpos, col[r].nowpos));
            if (ground && col[r + 1].nowpos.y > gy) {
                col[r + 1].nowpos.y = gy;
                break;
            }
        }
    }
}

// Changes x, y and z only; Add would reset the w of a position.
void Move(zuFVec* p, const zuFVec& d) {
    p->x += d.x;
    p->y += d.y;
    p->z += d.z;
}

// Shortens struct and share springs that are longer than at rest and leaves slack ones. Stretched
// from 2 to 3, two free ends move 0.5 each, while a single free end moves the full 1. It is one
// pass in spring order, so a later spring can stretch an earlier one slightly again.
void cs_FixElongation(CS_OBJ* o) {
    CS_OBJ_POS* pp = o->pObjPos;
    for (int s = 0; s < o->nSpring; s++) {
        const CS_SPRING& sp = o->pSpring[s];
        if (sp.type == CS_SPRING_FLEX || sp.move_type == CS_SPRING_NONE) continue;
        const zuFVec d = Sub(pp[sp.num2].nowpos, pp[sp.num1].nowpos);
        const float l = Len(d);
        const float e = l - sp.rest;
        if (e <= 0.0f) continue;
        const zuFVec u = Mul(d, Div(1.0f, l));
        switch (sp.move_type) {
            case CS_SPRING_AB:
                Move(&pp[sp.num1].nowpos, Mul(u, e / 2.0f));
                Move(&pp[sp.num2].nowpos, Mul(u, -e / 2.0f));
                break;
            case CS_SPRING_A:
                Move(&pp[sp.num1].nowpos, Mul(u, e));
                break;
            case CS_SPRING_B:
                Move(&pp[sp.num2].nowpos, Mul(u, -e));
                break;
        }
    }
    for (int k = 0; k < o->num_uv; k++) {
        CS_OBJ_POS& q = pp[k];
        // Takes the velocity from the distance really covered, so that the corrections to the
        // positions carry over into the next step.
        if (q.lock == CS_POS_FREE) q.nowvel = Mul(Sub(q.nowpos, q.prepos), cs.FrameRate);
    }
}

// Moves p out of the sphere (c, radius); false when it was outside or at the
// very centre, where no direction is defined.
bool PushOutOfSphere(zuFVec* p, const zuFVec& c, float radius) {
    // A point 1 from the centre of a sphere of radius 2 goes to distance 2 in the same direction.
    const zuFVec d = Sub(*p, c);
    const float l = Len(d);
    if (l >= radius || l == 0.0f) return false;
    const zuFVec np = Add(c, Mul(d, radius / l));
    p->x = np.x;
    p->y = np.y;
    p->z = np.z;
    return true;
}

// Works in the shape's own axes: a tapered tube along y with a sphere at each end. Beyond an end
// the point is pushed away from that end's centre; in between it moves straight out from the axis
// and keeps its height. A point exactly on the axis stays, having no direction to go.
bool PushOutOfCylinder(zuFVec* p, const zuMat& m, const CS_SPHERE_DATA& s) {
    zuMat inv;
    sceVu0InversMatrix(inv.m, m.m);
    zuFVec lp = Point(inv, *p);
    bool moved;
    if (lp.y < s.fHeight1) {
        moved = PushOutOfSphere(&lp, V(0.0f, s.fHeight1, 0.0f), s.fDwRadious);
    } else if (lp.y > s.fHeight2) {
        moved = PushOutOfSphere(&lp, V(0.0f, s.fHeight2, 0.0f), s.fUpRadious);
    } else {
        const float r = s.fSlope * lp.y + s.fSep;
        const float l = std::sqrt(lp.x * lp.x + lp.z * lp.z);
        moved = l < r && l > 0.0f;
        if (moved) {
            lp.x *= r / l;
            lp.z *= r / l;
        }
    }
    if (!moved) return false;
    const zuFVec wp = Point(m, lp);
    p->x = wp.x;
    p->y = wp.y;
    p->z = wp.z;
    return true;
}

void cs_CalcColid(CS_CLOTH* cl, CS_OBJ* o) {
    // With colflag 0 the object ignores the first shape in the list; the others still count.
    for (int k = o->colflag ? 0 : 1; k < cl->nColid; k++) {
        const CS_COLID& cd = cl->pColid[k];
        if (cd.type != CS_COLID_SPHERE && cd.type != CS_COLID_CYLINDER) continue;
        // A particle that was pushed out takes on the shape's own speed times k_roughness. This
        // replaces its velocity, so 0 leaves it at rest and 1 makes it move along with the shape.
        const zuFVec vel = Mul(Sub(cd.nowCenter, cd.preCenter), cs.FrameRate * o->k_roughness);
        const zuMat m = Then(cd.pColSk->m, cs.scmat);
        for (int i = 0; i < o->num_uv; i++) {
            CS_OBJ_POS& q = o->pObjPos[i];
            if (q.lock != CS_POS_FREE) continue;
            const bool moved = cd.type == CS_COLID_SPHERE ? PushOutOfSphere(&q.nowpos, cd.nowCenter, cd.pinfo->fDwRadious)
                                                         : PushOutOfCylinder(&q.nowpos, m, *cd.pinfo);
            if (moved) q.nowvel = vel;
        }
    }
}

void cs_CalcGround(CS_CLOTH* cl, CS_OBJ* o) {
    if (cl->ground_mode == CS_GROUND_NONE) return;
    for (int k = 0; k < o->num_uv; k++) {
        CS_OBJ_POS& q = o->pObjPos[k];
        if (q.lock == CS_POS_FREE && q.nowpos.y > cl->ground_y) q.nowpos.y = q.prepos.y = cl->ground_y;
    }
}

// The order matters. Normals need the wind and velocities need the normals; the straightening
// works on positions that have just been moved. cs_FixElongation recomputes every free particle's
// velocity, so it must come before cs_CalcColid, which overwrites some of them. The ground comes
// last, so a push from a shape can't leave a free particle below it.
void cs_CalcClothMain(CS_CLOTH* cl, CS_OBJ* o) {
    cs_CalcWind(o);
    if (cs.wind_work.w > 0.0f) cs_CalcNormal(o);
    cs_CalcVelocities(o);
    cs_CalcAirRegist(o);
    cs_CalcClothPosition(o);
    if (o->m_int > 0.0f) {
        // These limits keep the row indexes valid: the first pass touches row 1, the second starts
        // from two segments in a column.
        if (o->num_v >= 2) cs_CalcLimit2(o);
        if (o->num_v >= 3) cs_CalcLimit(cl, o);
    }
    cs_FixElongation(o);
    cs_CalcColid(cl, o);
    cs_CalcGround(cl, o);
}

// Turns the solved positions into bone matrices. Each column goes from the top down, because a
// joint's place depends on the parent matrix rebuilt one row earlier. Bones of CS_POS_LOCK2
// particles are not changed here.
void cs_CalcClothMatrix(CS_OBJ* o) {
    const int v = o->num_v;
    const zuFVec x_axis = V(1.0f, 0.0f, 0.0f);
    for (int c = 0; c < o->num_u; c++) {
        CS_OBJ_POS* col = &o->pObjPos[c * v];
        for (int r = 0; r <= v - 2; r++) {
            zuSkelton* sk = col[r].pSk;
            zuFVec j;
            zuMat rt;
            if (sk->parent) {
                j = Point(cs.scmat, Point(sk->parent->m, sk->local_t));
                rt = Transpose3(Then(sk->parent->m, cs.scmat));
            } else {
                j = Point(cs.scmat, sk->local_t);
                rt = Transpose3(cs.scmat);
            }
            // The direction to the next particle, in the parent's axes, because local_q is
            // relative to the parent.
            const zuFVec d = Dir(rt, Sub(col[r + 1].nowpos, j));
            const zuFVec dn = Norm(d);
            // A next particle exactly at the joint gives no direction: the
            // bone keeps its rotation.
            if (dn.x == 0.0f && dn.y == 0.0f && dn.z == 0.0f) continue;
            if (col[r].lock == CS_POS_FREE) {
                // The bones of a chain point along their x axis, so the rotation that takes x to
                // the wanted direction aims the bone at the next particle.
                zuQuatFromVector(&sk->local_q, &x_axis, &dn);
                zuQuatToMat(&sk->local_m, &sk->local_q);
                sk->local_m.v[3] = sk->local_t;
                RebuildBone(sk);
            } else if (col[r].lock == CS_POS_LOCK) {
                // A fixed top bone keeps its rotation, so the next bone's offset is moved instead.
                // The conjugate brings the direction into the top bone's axes, and localpos.w
                // keeps the offset at its original length.
                zuSkelton* next = col[r + 1].pSk;
                zuQuat conj;
                zuVu0QuatConjugate(&conj, &sk->local_q);
                zuFVec t;
                const zuFVec scaled = Mul(dn, col[r + 1].localpos.w);
                zuVu0ApplyQuat(&t, &conj, &scaled);
                next->local_t = V(t.x, t.y, t.z, 1.0f);
            }
        }
        // The end bone has no next particle to aim at and only follows the bone above it.
        RebuildBone(col[v - 1].pSk);
    }
}

// Steps one slot. The early returns leave CS_FLAG_STABLE set, so a reset asked for while the cloth
// is paused or hidden takes place in the first step that completes.
void cs_CalcClothOne(CS_CLOTH* cl) {
    SubCharacter* scp = cl->scp;
    if (!scp) return;
    // A deleted character, or one whose skeleton was replaced (a model of
    // another bone count), no longer owns the bones the cloth points at.
    zuAnime3d* ap = SCAnime3d(scp);
    if (!IsSCValid(scp) || !ap || ap->top != cl->pSktop || ap->sk_num != cl->sk_num) {
        FreeWork(cl);
        return;
    }
    switch (cl->calc_mode) {
        case CS_CALC_OFF:
            return;
        case CS_CALC_ON:
            if (!IsSCAnimeRunning(scp)) return;
            if (!SCGetDisplaySwitch(scp)) {
                // Nothing is solved while the character is hidden, so its last positions are out
                // of date when it appears again and must not be continued from.
                cl->flag |= CS_FLAG_STABLE;
                return;
            }
            break;
        case CS_CALC_ALWAYS:
            SCSetAnimeMatrixUpdate(scp);
            break;
        default:
            break;
    }
    cs.deltat = gGetDT() * cl->anime_speed;
    // A stopped cloth clock would divide by zero below.
    if (!(cs.deltat >= PAUSE_DT)) return;
    // Used to turn distances covered in one step into speeds.
    cs.FrameRate = 1.0f / cs.deltat;
    cs_CalcCoordMatrix(cl);
    cs_CalcWindFrame(cl);
    cs_CalcGroundHeight(cl);
    cs_CalcClothMoveCheck(cl);
    cs_CalcColidPosition(cl);
    for (int i = 0; i < cl->nObj; i++) {
        if (!((cl->calc_obj >> i) & 1)) continue;
        CS_OBJ* o = &cl->pObj[i];
        cs_CalcClothPre(cl, o);
        cs_CalcClothMain(cl, o);
        cs_CalcClothMatrix(o);
    }
    // Cleared only after all selected objects have seen it, as each of them has to reset.
    cl->flag &= static_cast<u8>(~CS_FLAG_STABLE);
}

// Brings an angle into -pi to pi in a fixed number of steps: 1.75 turns leave 0.75, which becomes
// -0.25, or -pi / 2. WrapPi instead loops once for each turn.
float WrapTurn(float a) {
    float t = a / (2.0f * PI);
    t -= std::floor(t);
    if (t > 0.5f) t -= 1.0f;
    return t * 2.0f * PI;
}

}  // namespace

// ---- module ----

void zuQuatFromVector(zuQuat* q, const zuFVec* a, const zuFVec* b) { zuVu0QuatFromVector(q, a, b); }
void zuQuatToMat(zuMat* m, const zuQuat* q) { zuVu0QuatToMat(m, q); }

// Room to reserve for the springs cs_InitSpring makes, exact for an open grid. A closed one gets
// two more than are used: 4 columns of 5 rows reserve 102 and fill 100. Change both together, as
// AddSpring drops whatever goes beyond this number.
int cs_nSpring(int u, int v, int type) {
    int n = (u - 1) * v + (v - 1) * u + 2 * (u - 1) * (v - 1);
    if (u >= 2) n += (u - 2) * v;
    if (v >= 2) n += (v - 2) * u;
    if (type == CS_OBJTYPE_CLOSE && u >= 2) n += v + 2 * v + 2 * v;
    return n;
}

// Returns the bytes the block uses, or 0 when it is malformed or longer than size. The set-up
// reads the block by offset without further size checks and relies on this. Bone numbers are not
// tested here; they are compared with the skeleton's bone count during the build.
u32 cs_CheckParam(const void* cloth_param, u32 size) {
    const u8* p = static_cast<const u8*>(cloth_param);
    if (!p || size < sizeof(CL_HEAD)) return 0;
    const CL_HEAD head = Read<CL_HEAD>(p, 0);
    // calc_obj holds one bit per object.
    if (head.nObject < 0 || head.nObject > 32 || head.nCollision < 0) return 0;
    u32 off = sizeof(CL_HEAD);
    u32 controls = 0;
    for (int i = 0; i < head.nObject; i++) {
        ObjectView o;
        if (!ObjectAt(p, size, off, &o)) return 0;
        for (int c = 0; c < o.head.u; c++) controls += HasControl(p, o, c) ? 1 : 0;
        off = o.next;
    }
    // Summed in 64 bits so that a huge collision count can't wrap round to a small total that
    // seems to fit.
    const u64 end = off + static_cast<u64>(head.nCollision) * sizeof(CL_COL) + static_cast<u64>(controls) * sizeof(CL_CTRL);
    return end <= size ? static_cast<u32>(end) : 0;
}

// The rotation helpers start from uniMat, so no cloth can be built before this. It clears the
// slots without freeing their blocks; to start over, call gClothQuit first.
void gClothInit() {
    std::memset(&cs, 0, sizeof cs);
    cs.default_coord = CS_COORD_LOCAL;
    sceVu0UnitMatrix(cs.uniMat.m);
    cs.scmat0 = cs.scmat = cs.wind_local_mat = cs.uniMat;
}

void gClothQuit() {
    for (CS_CLOTH& c : cs.cloth)
        if (c.scp) gClothDelCharacter(c.scp);
}

// A character can have one cloth, so a second call for it returns CS_ERROR, as does a full table.
// The block is kept by pointer and read again on each rebuild, so it must stay in memory as long
// as the cloth does.
int gClothAddCharacter(SubCharacter* scp, void* cloth_param) {
    if (!scp || !cloth_param || FindCloth(scp)) return CS_ERROR;
    CS_CLOTH* cl = WorkOf(nullptr);  // the first free work
    if (!cl) return CS_ERROR;
    // The block is an entry of the character's data: its counts and offsets
    // must stay inside the entry.
    const u32 size = DarDataSizeAt(cloth_param);
    if (!cs_CheckParam(cloth_param, size)) {
        scePrintf("gClothAddCharacter: cloth data of %u bytes refused\n", size);
        return CS_ERROR;
    }
    std::memset(cl, 0, sizeof *cl);
    cl->scp = scp;
    cl->data = cloth_param;
    cl->data_size = size;
    cl->calc_mode = CS_CALC_ON;
    cl->calc_obj_type = CS_CALC_OBJ_ON;
    cl->calc_obj = 0;
    cl->ground_mode = CS_GROUND_SCENE;
    cl->calc_coord = static_cast<s8>(cs.default_coord);
    cl->anime_speed = 1.0f;
    // Comes after the defaults because it overrides some of them.
    gClothSetModelParameter(cl, static_cast<int>(scp->chara_id));
    if (cs_ClothObjInit(cl) != CS_SUCCESS) {
        std::memset(cl, 0, sizeof *cl);
        return CS_ERROR;
    }
    return CS_SUCCESS;
}

int gClothDelCharacter(SubCharacter* scp) {
    CS_CLOTH* cl = FindCloth(scp);
    if (!cl) return CS_ERROR;
    FreeWork(cl);
    return CS_SUCCESS;
}

// Models without an entry in the table keep their settings. Model 0 gets no ground, and its
// negative coord leaves the coordinate mode as it was.
void gClothSetModelParameter(CS_CLOTH* cl, int model_id) {
    for (const ModelParameter& mp : model_parameter) {
        if (mp.model_id != model_id) continue;
        if (mp.coord >= 0) cl->calc_coord = static_cast<s8>(mp.coord);
        if (mp.ground == GROUND_NONE_VALUE) {
            cl->ground_mode = CS_GROUND_NONE;
        } else if (mp.ground != 0) {
            cl->ground_height = static_cast<float>(mp.ground);
            cl->ground_mode = CS_GROUND_CHARA;
        }
        return;
    }
}

void gClothSetCalcMode(SubCharacter* scp, int mode) {
    if (CS_CLOTH* cl = FindCloth(scp)) cl->calc_mode = static_cast<s8>(mode);
}

void gClothSetCalcCoord(SubCharacter* scp, int coord) {
    CS_CLOTH* cl = FindCloth(scp);
    if (!cl) return;
    cl->calc_coord = static_cast<s8>(coord);
    // The stored positions belong to the old space and would look like a jump in the new one.
    cl->flag |= CS_FLAG_STABLE;
}

// Read when a cloth is added; those already present keep their mode.
void gClothSetDefaultCalcCoord(int coord) { cs.default_coord = static_cast<s16>(coord); }

void gClothStabilize(SubCharacter* scp) {
    CS_CLOTH* cl = FindCloth(scp);
    if (cl && !(cl->flag & CS_FLAG_DISABLE_STABLE)) cl->flag |= CS_FLAG_STABLE;
}

void gClothStabilizeEnable(SubCharacter* scp, int flag) {
    CS_CLOTH* cl = FindCloth(scp);
    if (!cl) return;
    if (flag)
        cl->flag &= static_cast<u8>(~CS_FLAG_DISABLE_STABLE);
    else
        cl->flag |= CS_FLAG_DISABLE_STABLE;
}

// Which bones are marked as cloth is settled during the build, hence the rebuild. Choosing
// CS_CALC_OBJ_PART2 here selects no objects, as calc_obj is cleared; gClothSetCalcObject sets the
// bits as well.
void gClothSelectCalcObject(SubCharacter* scp, int type) {
    CS_CLOTH* cl = FindCloth(scp);
    if (!cl || cl->calc_obj_type == type) return;
    cl->calc_obj_type = static_cast<s8>(type);
    cl->calc_obj = 0;
    Rebuild(cl);
}

// Bit i selects object i, so 5 simulates objects 0 and 2. Asking again for the selection already
// in force costs no rebuild and no reset.
void gClothSetCalcObject(SubCharacter* scp, u_int flag) {
    CS_CLOTH* cl = FindCloth(scp);
    if (!cl || (cl->calc_obj_type == CS_CALC_OBJ_PART2 && cl->calc_obj == flag)) return;
    cl->calc_obj_type = CS_CALC_OBJ_PART2;
    cl->calc_obj = flag;
    Rebuild(cl);
}

// Scales the time step of this cloth alone. A speed of 0 freezes it, since the step falls below
// PAUSE_DT.
void gClothSetAnimeSpeed(SubCharacter* scp, float speed) {
    if (CS_CLOTH* cl = FindCloth(scp)) cl->anime_speed = speed;
}

void gClothSetGroundMode(SubCharacter* scp, int mode) {
    if (CS_CLOTH* cl = FindCloth(scp)) cl->ground_mode = static_cast<s8>(mode);
}

// A character without cloth reports CS_GROUND_SCENE, the mode a new cloth starts from.
int gClothGetGroundMode(SubCharacter* scp) {
    CS_CLOTH* cl = FindCloth(scp);
    return cl ? static_cast<int>(cl->ground_mode) : static_cast<int>(CS_GROUND_SCENE);
}

// Also switches the mode, since the height would have no effect under CS_GROUND_SCENE.
void gClothSetGroundHeight(SubCharacter* scp, float y) {
    CS_CLOTH* cl = FindCloth(scp);
    if (!cl) return;
    cl->ground_height = y;
    cl->ground_mode = CS_GROUND_CHARA;
}

void gClothSetLocalGroundHeight(SubCharacter* scp, float y) {
    CS_CLOTH* cl = FindCloth(scp);
    if (!cl) return;
    cl->ground_height = y;
    cl->ground_mode = CS_GROUND_CHARA_LOCAL;
}

// One height shared by all cloths in CS_GROUND_SCENE mode, read at each step.
void gClothSetSceneGroundHeight(float y) { cs.ground_height = y; }

// Angle 0 blows along +z and pi / 2 along +x. The speed is in simulation units, without the
// UNIT_SCALE applied to winds from a parameter block. w keeps the strength, and 0 turns this wind
// off.
void gClothSetWind(float dir, float speed) {
    cs.wind = V(std::sin(dir) * speed, 0.0f, std::cos(dir) * speed);
    cs.wind.w = Len(cs.wind);
}

void gClothSetWindVector(zuFVec* wind) {
    if (!wind) return;
    cs.wind = V(wind->x, wind->y, wind->z);
    cs.wind.w = Len(cs.wind);
}

// The sum of the four sines stays within about 0.52 either way, as each is divided by its
// frequency: 1/4 + 1/7 + 1/13 + 1/20. Slow swings are thus the strongest.
void gClothWindSwing() {
    cs.wind_theta = WrapPi(cs.wind_theta + gGetDT() * WIND_SWING_SPEED);
    float amp = 0.0f;
    for (float f : freq_mul) amp += std::sin(WrapTurn(f * cs.wind_theta)) / f;
    cs.wind_amp = amp;
}

// The gusts advance once a frame, before the cloths, so all of them feel the same gust.
void gClothExec() {
    if (gGetDT() < PAUSE_DT) return;
    gClothWindSwing();
    for (CS_CLOTH& cl : cs.cloth) cs_CalcClothOne(&cl);
}

void gClothDebug() {}
