/*
 * Plays keyframed animations on a linked list of bones. A frame is a stream of 4-bit codes and
 * variable-length bone data, so it can only be found by walking the frames before it or through a
 * seek table. Decoding fills each bone's target pose and may start a complement, a counted fade
 * from an older pose; the player then mixes the saved base pose with the decoded one and builds
 * matrices from parent to child. The player's base_frame, next_frame, timer and frame_top must
 * move together, since the stream position is meaningful only with the frame numbers. Time step,
 * scratch bones and seek buffer are shared by all players in one work block.
 */
#include "src/map3d/anime.h"

#include <cmath>
#include <cstring>

#include "platform/vu0/libvu0.h"
#include "platform/ee/ee_printf.h"
#include "src/map3d/skelton.h"
#include "src/sys/s_dar.h"
#include "zu/sys/zu_memory.h"
#include "zu/vu0/zu_vu0quaternion.h"

namespace {

constexpr float kPi = 3.1415925f;
constexpr float kPi2 = 6.283185f;
constexpr float kInvPi2 = 0.15915494f;
constexpr float kHalfPi = 1.5707964f;
// Angles in radians and translation differences up to this size count as no difference when a
// blend is set up.
constexpr float kEps = 5e-6f;
constexpr int kMaxBlendFrames = 32768;  // one counter step per frame at least

// One bone's state during a deferred 16-bit seek: what the decoded frames
// left for it, in raw stream form, converted once at the end.
struct TMP_SKELETON {
    u8 flags;      // TMP_ROOT, TMP_UNTOUCHABLE
    u8 key;
    u8 comp;
    u8 got;        // TMP_GOT_* items received
    u16 c_count;
    u16 c_delta;
    s16 r[3];
    s16 axis[4];   // x, y, z, angle
    u8 t[12];      // raw translation target: 3 floats (root) or 3 halves
    u8 s[12];      // raw complement start
    u8 pad[18];
};
static_assert(sizeof(TMP_SKELETON) == 64);

// The first two values belong in TMP_SKELETON::flags and the rest in got, so the repeated bit
// values do not clash.
enum : u8 {
    TMP_ROOT = 0x1,
    TMP_UNTOUCHABLE = 0x2,
    TMP_GOT_R = 0x1,
    TMP_GOT_T = 0x2,
    TMP_GOT_S = 0x4,        // s holds raw data
    TMP_GOT_S_LOCAL = 0x8,  // start = the bone's translation target before the seek
    TMP_GOT_C = 0x10,
    TMP_GOT_ANY = 0x20,     // some key other than TYPE_NOP was decoded
};

// Longer skeletons are sought frame by frame through the ordinary decoder.
constexpr int kTmpSkeletonMax = 256;

struct AnimeWork {
    float fps;
    // Frames to advance per zuExecAnime3d call, before the player's own speed is multiplied in.
    float timer_add;
    s16 exec_type;
    s16 tmp_n_skeleton;
    // When 0, the player shows the base frame's pose without mixing in the next one.
    s16 interpolation_flag;
    zuSkelton dummy;     // stands in for bones beyond the array
    zuSkelton scratch;   // receives the data of untouchable bones
    TMP_SKELETON tmp[kTmpSkeletonMax];
};

// A deferred seek fills tmp from its start, so one seek must be finished before another begins.
AnimeWork work;

// ---- stream reading ----

u16 Read16(const u8* p) {
    // Copied by bytes because stream items follow each other without padding: after a 6-byte
    // rotation the next word may sit at an address that is not a multiple of four.
    u16 v;
    std::memcpy(&v, p, 2);
    return v;
}

// 32-bit items of the 16-bit streams are two halves, low first: the same
// bytes as a little-endian word.
u32 Read32(const u8* p) {
    u32 v;
    std::memcpy(&v, p, 4);
    return v;
}

float ReadF(const u8* p) {
    float v;
    std::memcpy(&v, p, 4);
    return v;
}

// Radians per raw unit. In ANIME_VERSION_SF a raw 4096 is one radian; in the other 16-bit version
// 16384 is half of kPi. The float version stores radians and does not use the scale.
float AngleScale(int version) { return version == ANIME_VERSION_SF ? 1.0f / 4096.0f : kPi / 32768.0f; }

// Root translations are three floats in each version; the other bones have three 16-bit halves
// unless the version is ANIME_VERSION_F.
int TransSize(int version, bool root) { return version == ANIME_VERSION_F || root ? 12 : 6; }

void TransFromRaw(zuFVec* t, const u8* p, int version, bool root) {
    if (version == ANIME_VERSION_F || root) {
        *t = zuFVec{ReadF(p), ReadF(p + 4), ReadF(p + 8), 0.0f};
    } else {
        *t = zuFVec{zuSFtoF(Read16(p)), zuSFtoF(Read16(p + 2)), zuSFtoF(Read16(p + 4)), 0.0f};
    }
}

void RotFromAngles(zuQuat* q, float x, float y, float z) {
    zuFVec r{x, y, z, 0.0f};
    zuVu0RotQuatXYZ_(q, &r);
}

// Brings an angle into the half turn either side of zero by keeping only the fraction of a turn.
// Three quarters of a turn gives f = 0.75, then -0.25, so the result is minus a quarter turn.
float WrapAngle(float a) {
    float f = a * kInvPi2 - std::floor(a * kInvPi2);
    if (f > 0.5f) f -= 1.0f;
    return f * kPi2;
}

const u8* StreamStart(const zuAnime3d* ap) { return reinterpret_cast<const u8*>(ap->anime) + sizeof(AnimeDataOld); }

int Frames(const zuAnime3d* ap) { return ap->anime->frames; }

int Version(const zuAnime3d* ap) { return ap->anime->flags & ANIME_FLAG_VERSION; }

// Takes either file form: an extended file is known by the id in its first word and carries the
// header behind a prefix.
AnimeDataOld* Header(void* data) {
    AnimeData* ext = static_cast<AnimeData*>(data);
    if (ext->id == ANIME_DATA_ID) return &ext->param;
    return static_cast<AnimeDataOld*>(data);
}

// Keeps a short key history: bit 0 is the newest frame's flag and older ones move up. Bit 6 stays
// set once reached, so a byte that has seen a key stays nonzero until it is cleared. From 0x01, a
// frame without a key gives 0x02 and one with a key gives 0x03.
void UpdateKey(zuAnime3d* ap, int i, int code) {
    if (!ap->key) return;
    u8 b = ap->key[i];
    ap->key[i] = static_cast<u8>((b & 0x40) | ((b << 1) & 0x7E) | ((code & ANIME_KEY_FLAG) ? 1 : 0));
}

// Decodes one frame of any version into the bones.
const u8* DecodeFrame(zuAnime3d* ap, const u8* p, int version) {
    u32 codes = 0;
    int i = 0;
    float ascale = AngleScale(version);
    bool wide = version == ANIME_VERSION_F;
    for (zuSkelton* sk = ap->top; sk && i < ap->sk_num; sk = sk->next, i++) {
        // One word holds the codes of eight bones, and the next word comes after those bones'
        // data. Bone 10 takes bits 8 to 11 of the second word.
        if ((i & 7) == 0) {
            codes = Read32(p);
            p += 4;
        }
        int code = static_cast<int>((codes >> ((i & 7) * 4)) & 0xF);
        UpdateKey(ap, i, code);
        int type = code & 7;
        // Such a bone has no data in this frame and keeps its pose, but its key history has
        // already moved on.
        if (type == TYPE_NOP || type > TYPE_ROT_TRANS_COMP_TRANS) continue;
        sk->change = 1;
        bool root = sk->parent == nullptr;
        // The data of an untouchable bone must still be read to keep p in step, so it lands in a
        // bone nobody displays.
        zuSkelton* d = sk->untouchable ? &work.scratch : sk;
        int ts = TransSize(version, root);
        // Without a start translation in the stream, the fade starts from the target held so far.
        // This must come before local_t is overwritten below.
        if (type == TYPE_ROT_COMP || type == TYPE_ROT_TRANS_COMP) d->src_t = d->local_t;
        if (type == TYPE_ROT_TRANS_COMP_TRANS) {
            TransFromRaw(&d->src_t, p, version, root);
            p += ts;
        }
        if (type == TYPE_ROT_TRANS || type == TYPE_ROT_TRANS_COMP || type == TYPE_ROT_TRANS_COMP_TRANS) {
            TransFromRaw(&d->local_t, p, version, root);
            p += ts;
        }
        // One translation serves as both start and target, so only the rotation fades.
        if (type == TYPE_ROT_COMP_TRANS) {
            TransFromRaw(&d->local_t, p, version, root);
            d->src_t = d->local_t;
            p += ts;
        }
        if (wide) {
            RotFromAngles(&d->local_q, ReadF(p), ReadF(p + 4), ReadF(p + 8));
            p += 12;
        } else {
            RotFromAngles(&d->local_q, static_cast<s16>(Read16(p)) * ascale, static_cast<s16>(Read16(p + 2)) * ascale,
                          static_cast<s16>(Read16(p + 4)) * ascale);
            p += 6;
        }
        // Types up to TYPE_ROT_TRANS carry no complement and end a running one. comp may stay set
        // until the next countup, which does no harm: a count of 0 makes calc_quaternion return
        // the local pose.
        if (type <= TYPE_ROT_TRANS) {
            d->c_count = 0;
            continue;
        }
        if (wide) {
            d->axis = zuFVec{ReadF(p), ReadF(p + 4), ReadF(p + 8), ReadF(p + 12)};
            d->c_delta = Read16(p + 16);
            // Only 18 bytes are read; the 16-bit delta occupies a four-byte slot.
            p += 20;
        } else {
            // The axis components are signed fractions of 32768, while the angle in w uses the
            // version's angle scale.
            constexpr float k = 1.0f / 32768.0f;
            d->axis = zuFVec{static_cast<s16>(Read16(p)) * k, static_cast<s16>(Read16(p + 2)) * k,
                             static_cast<s16>(Read16(p + 4)) * k, static_cast<s16>(Read16(p + 6)) * ascale};
            d->c_delta = Read16(p + 8);
            p += 10;
        }
        // 32768 stands for the whole fade and c_delta is what one frame takes off it: a delta of
        // 4096 ends the fade after eight frames.
        d->c_count = 32768;
        d->comp = 1;
    }
    return p;
}

// CheckVersion gives no null here, because zuSetAnime3d refuses data whose version has no decoder.
const u8* Decode(zuAnime3d* ap, const u8* p) { return CheckVersion(Version(ap))(ap, p); }

// Moves the bones' complements on by dt frames and, with key_clear, wipes the key history. comp is
// set from the count before it is lowered, so a bone that reaches 0 in this call loses comp in the
// next one.
void skeleton_countup(zuAnime3d* ap, int key_clear, float dt) {
    int i = 0;
    for (zuSkelton* sk = ap->top; sk && i < ap->sk_num; sk = sk->next, i++) {
        if (key_clear && ap->key) ap->key[i] = 0;
        if (sk->c_count == 0) {
            sk->comp = 0;
            continue;
        }
        sk->comp = 1;
        float d = sk->c_delta * dt;
        // Compared first because c_count is unsigned and must not wrap below zero.
        if (d >= sk->c_count)
            sk->c_count = 0;
        else
            sk->c_count = static_cast<u16>(static_cast<int>(sk->c_count - d));
    }
}

// Gives the bone's pose part way through its complement. u is the share still left of the old
// pose: a count of 8192 gives 0.25, so the translation is a quarter src_t and three quarters
// local_t.
void calc_quaternion(const zuSkelton* sk, zuQuat* q, zuFVec* p) {
    float u = sk->c_count / 32768.0f;
    float v = 1.0f - u;
    *p = zuFVec{sk->src_t.x * u + sk->local_t.x * v, sk->src_t.y * u + sk->local_t.y * v,
                sk->src_t.z * u + sk->local_t.z * v, sk->src_t.w * u + sk->local_t.w * v};
    float a = WrapAngle(sk->axis.w * u);
    zuQuat r;
    // CalcComplementQuaternion stores the angle negated, so the minus turns it back. At u = 1 the
    // product is the old rotation, at u = 0 it is local_q.
    zuVu0QuatFromAxisRot_(&r, &sk->axis, -a);
    zuVu0MulQuat(q, &sk->local_q, &r);
}

// Stores the decoded pose, complement included, as the base that ReconstructInter mixes from. It
// has to run before the next frame is decoded over local_q and local_t.
void save_current_matrix(zuAnime3d* ap) {
    int i = 0;
    for (zuSkelton* sk = ap->top; sk && i < ap->sk_num; sk = sk->next, i++) {
        // ReconstructInter does not mix untouchable bones, so they need no base pose.
        if (sk->untouchable) continue;
        if (sk->comp) {
            calc_quaternion(sk, &sk->base_q, &sk->base_t);
        } else {
            sk->base_q = sk->local_q;
            sk->base_t = sk->local_t;
        }
    }
}

// Builds the bones' matrices from a mix of base pose (t = 0) and decoded pose (t = 1). Parents
// must come before their children in the list, as a child uses its parent's matrix and change flag
// from this same pass. With force, bones without new data are rebuilt too.
void ReconstructInter(zuAnime3d* ap, int force, float t) {
    int k = 0;
    for (zuSkelton* sk = ap->top; sk && k < ap->sk_num; sk = sk->next, k++) {
        int dirty = force ? 1 : sk->change;
        zuQuat q = sk->local_q;
        zuFVec p = sk->local_t;
        if (sk->comp && !sk->untouchable) {
            calc_quaternion(sk, &q, &p);
            dirty = 1;
        }
        if (t < 1.0f && !sk->untouchable) {
            zuQuat iq;
            zuVu0InterQuat_(&iq, &sk->base_q, &q, t);
            q = iq;
            float u = 1.0f - t;
            p = zuFVec{p.x * t + sk->base_t.x * u, p.y * t + sk->base_t.y * u, p.z * t + sk->base_t.z * u,
                       p.w * t + sk->base_t.w * u};
            dirty = 1;
        }
        zuMat r;
        zuVu0QuatToMat_(&r, &q);
        // The hook may replace the rotation of an untouchable bone at any time, so its matrix is
        // rebuilt on each call.
        if (sk->untouchable) {
            dirty = 1;
            if (ap->hook) {
                zuMat out = r;
                ap->hook(&out, ap, sk, sk->untouchable);
                r = out;
            }
        }
        if (ap->hook2) {
            zuMat out = r;
            // The second hook's matrix counts only when it returns nonzero; otherwise r stays as
            // it was.
            if (ap->hook2(&out, ap, &r, k)) {
                r = out;
                dirty = 1;
            }
        }
        // A moved parent moves its children, even those that got no data themselves.
        if (dirty || (sk->parent && sk->parent->change)) {
            if (sk->parent) {
                zuMulMatrixTrans(&sk->m, &r, &p, &sk->parent->m);
            } else {
                sk->m = r;
                sk->m.v[3] = zuFVec{p.x, p.y, p.z, 1.0f};
            }
            sk->change = 1;
        }
    }
    // Cleared in a second pass, because children further down the list still read their parent's
    // flag during the first.
    k = 0;
    for (zuSkelton* sk = ap->top; sk && k < ap->sk_num; sk = sk->next, k++) sk->change = 0;
}

// Keeps the pose of the current decoded frame in backup_q and src_t, the starting point for a
// blend. It must run before the new animation is decoded into the bones.
void BackupQuaternion(zuAnime3d* ap) {
    int i = 0;
    for (zuSkelton* sk = ap->top; sk && i < ap->sk_num; sk = sk->next, i++) {
        if (sk->c_count != 0) {
            // Writing into src_t while it is also an input works because calc_quaternion computes
            // the whole vector before storing it.
            calc_quaternion(sk, &sk->backup_q, &sk->src_t);
        } else {
            sk->backup_q = sk->local_q;
            sk->src_t = sk->local_t;
        }
    }
}

// Gives each bone a complement that leads from the backed-up pose to the newly decoded one,
// replacing what the first frame may have set. The caller must pass frames from 1 to
// kMaxBlendFrames.
void CalcComplementQuaternion(zuAnime3d* ap, int frames) {
    // Rounded up so that the fade ends within the given frames: for 10 frames the delta is 3277,
    // and ten steps make 32770. Rounded down, 3276 would leave 8 over.
    u16 d = static_cast<u16>((32768 + frames - 1) / frames);
    int i = 0;
    for (zuSkelton* sk = ap->top; sk && i < ap->sk_num; sk = sk->next, i++) {
        zuQuat c, diff;
        // diff is the turn that leads from the new rotation back to the old one, so local_q times
        // diff gives backup_q.
        zuVu0QuatConjugate(&c, &sk->local_q);
        zuVu0MulQuat(&diff, &c, &sk->backup_q);
        // Rounding can push w a hair past 1, where the arc cosine fails.
        if (diff.w > 1.0f) diff.w = 1.0f;
        if (diff.w < -1.0f) diff.w = -1.0f;
        zuFVec axis;
        float angle;
        zuVu0QuatToAxisRot(&axis, &angle, &diff);
        // Takes the shorter way round: three quarters of a turn becomes a quarter turn the other
        // way.
        if (angle > kPi)
            angle -= kPi2;
        else if (angle < -kPi)
            angle += kPi2;
        if (std::fabs(angle) > kEps) {
            sk->c_count = 32768;
            sk->c_delta = d;
            // Negated because calc_quaternion applies the angle with a minus.
            sk->axis = zuFVec{axis.x, axis.y, axis.z, -angle};
        } else if (std::fabs(sk->local_t.x - sk->src_t.x) > kEps || std::fabs(sk->local_t.y - sk->src_t.y) > kEps ||
                   std::fabs(sk->local_t.z - sk->src_t.z) > kEps) {
            // The rotation already matches, so a zero angle about an arbitrary unit axis keeps the
            // count running for the translation alone.
            sk->c_count = 32768;
            sk->c_delta = d;
            sk->axis = zuFVec{0.0f, 0.0f, 1.0f, 0.0f};
        } else {
            sk->c_count = 0;
        }
    }
}

// ---- bounds of archive entries ----

// End of the frame at p as the decoders read it for this skeleton, or null
// when it would run past `end`.
const u8* FrameEnd(const zuAnime3d* ap, const u8* p, const u8* end, int version) {
    // The walk and the sizes must match DecodeFrame exactly; a change to the stream layout has to
    // be made in both, and in ff_execSF for its version.
    u32 codes = 0;
    int i = 0;
    bool wide = version == ANIME_VERSION_F;
    for (const zuSkelton* sk = ap->top; sk && i < ap->sk_num; sk = sk->next, i++) {
        if ((i & 7) == 0) {
            if (end - p < 4) return nullptr;
            codes = Read32(p);
            p += 4;
        }
        int type = static_cast<int>((codes >> ((i & 7) * 4)) & 7);
        if (type == TYPE_NOP || type > TYPE_ROT_TRANS_COMP_TRANS) continue;
        long ts = TransSize(version, sk->parent == nullptr);
        // Adds up one bone's data. In a 16-bit version a child of type TYPE_ROT_TRANS_COMP_TRANS
        // takes 6 for rotation, 6 + 6 for two translations and 10 for the complement, 28 bytes; a
        // root takes 40.
        long n = wide ? 12 : 6;
        if (type == TYPE_ROT_TRANS_COMP_TRANS) n += ts;
        if (type == TYPE_ROT_TRANS || type == TYPE_ROT_TRANS_COMP || type == TYPE_ROT_TRANS_COMP_TRANS ||
            type == TYPE_ROT_COMP_TRANS)
            n += ts;
        if (type > TYPE_ROT_TRANS) n += wide ? 20 : 10;
        // Measures the space left before moving p, so the pointer is never formed beyond end.
        if (end - p < n) return nullptr;
        p += n;
    }
    return p;
}

// Whether `frames` frames from byte `from` of the data stay inside it.
bool FramesFit(const zuAnime3d* ap, const u8* data, u64 size, u64 from, int frames) {
    // A start exactly at the end is let through, as it fits when there are no frames to read.
    if (from > size) return false;
    const u8* p = data + from;
    for (int f = 0; f < frames && p; f++) p = FrameEnd(ap, p, data + size, Version(ap));
    return p != nullptr;
}

// Every read the player can make of an archive entry of `size` bytes: the
// frame stream from its start and from each frame of the seek table.
const char* AnimeEntryFault(const zuAnime3d* ap, const u8* data, u64 size) {
    // Returns the name of the first part that does not fit, or null. It reads the version, the
    // header position and the skeleton from ap, so these must be set beforehand.
    const u64 stream = static_cast<u64>(StreamStart(ap) - data);
    if (!FramesFit(ap, data, size, stream, Frames(ap))) return "frame stream";
    // The same conditions as in GetNearestImmFrame: without them the table is not read, so its
    // bounds do not matter.
    if (!ap->ext || !(ap->anime->flags & ANIME_FLAG_IMM_FRAMES)) return nullptr;
    const u64 sub = Read32(data + offsetof(AnimeData, sub));
    if (sub == 0) return nullptr;
    if (sub % 4 != 0 || sub + sizeof(AnimeDataSub) > size) return "seek record";
    const u64 tab_ofs = Read32(data + sub);
    if (tab_ofs == 0) return nullptr;
    // The table's position is relative to the seek record, not to the start of the file. Sums are
    // 64-bit so that 32-bit offsets cannot wrap.
    const u64 tab = sub + tab_ofs;
    if (tab % 4 != 0 || tab + offsetof(ImmFrames, tab) > size) return "seek table";
    const u64 n = Read16(data + tab);
    if (tab + offsetof(ImmFrames, tab) + n * sizeof(ImmFrameTab) > size) return "seek table";
    for (u64 k = 0; k < n; k++) {
        const u8* e = data + tab + offsetof(ImmFrames, tab) + k * sizeof(ImmFrameTab);
        const int frame = Read16(e);
        // Frame offsets are signed and count from the seek record, so they can point to stream
        // data ahead of it.
        const s64 at = static_cast<s64>(sub) + static_cast<s32>(Read32(e + offsetof(ImmFrameTab, ofs)));
        // A seek can carry on playing to the end, so the remaining frames must fit too, not just
        // the one named.
        if (at < 0 || !FramesFit(ap, data, size, static_cast<u64>(at), Frames(ap) - frame)) return "seek frame";
    }
    return nullptr;
}

// An animation from an archive is played only when it lies inside its
// entry for the skeleton it drives; a refusal is said once and the
// animation is taken as no data.
bool AnimeEntryUsable(zuAnime3d* ap, const void* data) {
    // Data that is not an archive entry has no known size and is accepted without these checks.
    if (!DarDataIsEntry(data)) return true;
    const char* fault = AnimeEntryFault(ap, static_cast<const u8*>(data), DarDataSizeAt(data));
    if (!fault) return true;
    scePrintf("zuSetAnime3d: animation %p: %s outside its %u-byte entry\n", data, fault, DarDataSizeAt(data));
    return false;
}

// is_ok = 0 makes the play, seek and blend calls return early. The skeleton and its key array
// stay.
void SetNoData(zuAnime3d* ap) {
    ap->is_ok = 0;
    ap->frame_top = nullptr;
    ap->anime = nullptr;
    ap->ext = 0;
}

// An archive entry must hold the header it is read as, at a word address.
bool EntryHoldsHeader(const void* data) {
    if (!DarDataIsEntry(data)) return true;
    const u_int size = DarDataSizeAt(data);
    // The size test stands before the read of the id, which needs four bytes. An entry too small
    // for the extended form is accepted if its first word is not the id.
    const bool ok = reinterpret_cast<uintptr_t>(data) % 4 == 0 && size >= sizeof(AnimeDataOld) &&
                    (size >= sizeof(AnimeData) || Read32(static_cast<const u8*>(data)) != ANIME_DATA_ID);
    if (!ok) scePrintf("zuSetAnime3d: animation %p: no header in its %u-byte entry\n", data, size);
    return ok;
}

// Nearest immediate frame at or below `frame`; its data position goes to *p.
int GetNearestImmFrame(const zuAnime3d* ap, int frame, const u8** p) {
    *p = StreamStart(ap);
    // Each early return below leaves *p at the start of the stream, which belongs to the returned
    // frame 0.
    const AnimeDataOld* h = ap->anime;
    if (!ap->ext || !(h->flags & ANIME_FLAG_IMM_FRAMES)) return 0;
    const u8* base = reinterpret_cast<const u8*>(h) - offsetof(AnimeData, param);
    const AnimeData* ext = reinterpret_cast<const AnimeData*>(base);
    if (ext->id != ANIME_DATA_ID || ext->sub == 0) return 0;
    const u8* sub = base + ext->sub;
    u32 tab_ofs = reinterpret_cast<const AnimeDataSub*>(sub)->imm_frame_tab;
    if (tab_ofs == 0) return 0;
    const ImmFrames* imm = reinterpret_cast<const ImmFrames*>(sub + tab_ofs);
    // Binary search for the last entry not past `frame`, so the table must be in ascending order.
    // With entries 0, 30 and 60, frame 45 first finds 30, then rejects 60 and returns 30.
    int lo = 0, hi = imm->frames - 1, found = -1;
    while (lo <= hi) {
        int mid = (lo + hi) / 2;
        if (imm->tab[mid].frame <= frame) {
            found = mid;
            lo = mid + 1;
        } else {
            hi = mid - 1;
        }
    }
    if (found < 0) return 0;
    *p = sub + imm->tab[found].ofs;
    return imm->tab[found].frame;
}

// ---- deferred 16-bit seek ----

void ff_initSF(zuAnime3d* ap) {
    int i = 0;
    // As the frame decoder, only the bones the list holds read data.
    for (zuSkelton* sk = ap->top; sk && i < ap->sk_num; sk = sk->next, i++) {
        TMP_SKELETON& t = work.tmp[i];
        std::memset(&t, 0, sizeof t);
        t.flags = static_cast<u8>((sk->parent ? 0 : TMP_ROOT) | (sk->untouchable ? TMP_UNTOUCHABLE : 0));
        // Starts from the bone's own history, so the flags of the sought frames shift into it as
        // they would in UpdateKey.
        t.key = ap->key ? ap->key[i] : 0;
        // Carried over because a key without a complement leaves comp alone, as in DecodeFrame.
        t.comp = static_cast<u8>(sk->comp);
        t.c_count = sk->c_count;
        t.c_delta = sk->c_delta;
    }
    work.tmp_n_skeleton = static_cast<s16>(i);
}

// Reads one frame as DecodeFrame does for this version but only keeps the raw items, so the
// conversion to quaternions is done once per seek instead of once per frame. Later frames
// overwrite earlier ones.
const u8* ff_execSF(zuAnime3d*, const u8* p) {
    u32 codes = 0;
    for (int i = 0; i < work.tmp_n_skeleton; i++) {
        TMP_SKELETON& t = work.tmp[i];
        if ((i & 7) == 0) {
            codes = Read32(p);
            p += 4;
        }
        int code = static_cast<int>((codes >> ((i & 7) * 4)) & 0xF);
        t.key = static_cast<u8>((t.key & 0x40) | ((t.key << 1) & 0x7E) | ((code & ANIME_KEY_FLAG) ? 1 : 0));
        int type = code & 7;
        if (type == TYPE_NOP || type > TYPE_ROT_TRANS_COMP_TRANS) continue;
        int ts = TransSize(ANIME_VERSION_SF, t.flags & TMP_ROOT);
        // Untouchable bones consume their data but keep none of it.
        bool keep = !(t.flags & TMP_UNTOUCHABLE);
        // The fade starts from the target before this frame. If the seek has already read one, its
        // raw bytes are copied; if not, the start is marked to come from the bone itself. This
        // must precede the copy into t.t below, and the two start flags exclude each other.
        if (type == TYPE_ROT_COMP || type == TYPE_ROT_TRANS_COMP) {
            if (t.got & TMP_GOT_T) {
                std::memcpy(t.s, t.t, sizeof t.s);
                t.got = static_cast<u8>((t.got | TMP_GOT_S) & ~TMP_GOT_S_LOCAL);
            } else {
                t.got = static_cast<u8>((t.got | TMP_GOT_S_LOCAL) & ~TMP_GOT_S);
            }
        }
        if (type == TYPE_ROT_TRANS_COMP_TRANS) {
            std::memcpy(t.s, p, ts);
            t.got = static_cast<u8>((t.got | TMP_GOT_S) & ~TMP_GOT_S_LOCAL);
            p += ts;
        }
        if (type == TYPE_ROT_TRANS || type == TYPE_ROT_TRANS_COMP || type == TYPE_ROT_TRANS_COMP_TRANS ||
            type == TYPE_ROT_COMP_TRANS) {
            std::memcpy(t.t, p, ts);
            t.got |= TMP_GOT_T;
            if (type == TYPE_ROT_COMP_TRANS) {
                std::memcpy(t.s, p, ts);
                t.got = static_cast<u8>((t.got | TMP_GOT_S) & ~TMP_GOT_S_LOCAL);
            }
            p += ts;
        }
        for (int k = 0; k < 3; k++) t.r[k] = static_cast<s16>(Read16(p + 2 * k));
        t.got |= TMP_GOT_R;
        p += 6;
        if (type <= TYPE_ROT_TRANS) {
            t.c_count = 0;
        } else {
            for (int k = 0; k < 4; k++) t.axis[k] = static_cast<s16>(Read16(p + 2 * k));
            t.c_delta = Read16(p + 8);
            t.c_count = 32768;
            t.comp = 1;
            t.got |= TMP_GOT_C;
            p += 10;
        }
        // For an untouchable bone only the note that a key was seen survives.
        t.got = keep ? static_cast<u8>(t.got | TMP_GOT_ANY) : static_cast<u8>(TMP_GOT_ANY);
    }
    return p;
}

void ff_finishSF(zuAnime3d* ap) {
    float ascale = AngleScale(ANIME_VERSION_SF);
    constexpr float k = 1.0f / 32768.0f;
    int i = 0;
    for (zuSkelton* sk = ap->top; sk && i < work.tmp_n_skeleton; sk = sk->next, i++) {
        const TMP_SKELETON& t = work.tmp[i];
        if (ap->key) ap->key[i] = t.key;
        bool root = t.flags & TMP_ROOT;
        // Set before untouchable bones are skipped, since the frame decoder marks them as changed
        // too.
        if (t.got & TMP_GOT_ANY) sk->change = 1;
        if (t.flags & TMP_UNTOUCHABLE) continue;
        // Must come before local_t is replaced two lines down, as the start is the value from
        // before the seek.
        if (t.got & TMP_GOT_S_LOCAL) sk->src_t = sk->local_t;
        if (t.got & TMP_GOT_S) TransFromRaw(&sk->src_t, t.s, ANIME_VERSION_SF, root);
        if (t.got & TMP_GOT_T) TransFromRaw(&sk->local_t, t.t, ANIME_VERSION_SF, root);
        if (t.got & TMP_GOT_R) RotFromAngles(&sk->local_q, t.r[0] * ascale, t.r[1] * ascale, t.r[2] * ascale);
        if (t.got & TMP_GOT_C) {
            sk->axis = zuFVec{t.axis[0] * k, t.axis[1] * k, t.axis[2] * k, t.axis[3] * ascale};
            sk->c_delta = t.c_delta;
        }
        // A bone that met no data in the whole seek keeps its running complement.
        if (t.got & TMP_GOT_ANY) {
            sk->c_count = t.c_count;
            sk->comp = static_cast<char>(t.comp);
        }
    }
}

// Decodes frames from the nearest immediate frame up to `last` and returns
// the position after it.
const u8* SeekDecode(zuAnime3d* ap, int last) {
    const u8* p;
    int from = GetNearestImmFrame(ap, last, &p);
    // Both ends count: from an immediate frame 15 to a last frame 20, six frames are decoded.
    int count = last - from + 1;
    // The deferred path exists for one version only, and seeks under four frames go straight
    // through the decoder.
    if (Version(ap) == ANIME_VERSION_SF && work.exec_type == ANIME_EXEC_TYPE1 && count >= 4 &&
        ap->sk_num <= kTmpSkeletonMax) {
        ff_initSF(ap);
        for (int f = 0; f < count; f++) p = ff_execSF(ap, p);
        ff_finishSF(ap);
        return p;
    }
    for (int f = 0; f < count; f++) p = Decode(ap, p);
    return p;
}

// The reverse of Header: returns the pointer that zuSetAnime3d takes, with the prefix when there
// is one.
void* DataOf(const zuAnime3d* ap) {
    AnimeDataOld* h = ap->anime;
    u8* base = reinterpret_cast<u8*>(h) - offsetof(AnimeData, param);
    // An extended file's header sits behind the 8-byte prefix.
    if (ap->ext) return base;
    return h;
}

void StartBlend(zuAnime3d* ap, int frames) {
    CalcComplementQuaternion(ap, frames);
    // The player's own counter must not end before the bones' counters. For 8 frames the delta is
    // exactly 4096 and eight steps end it. For 10 frames it is rounded down to 3276, so at steps
    // of one frame the bones finish on the tenth step and the player on the eleventh.
    ap->c_count = static_cast<u16>(32768 % frames ? 32769 : 32768);
    ap->c_delta = static_cast<u16>(32768 / frames);
    ap->is_comp = 1;
}

}  // namespace

// ---- quaternion helpers ----

void sincos(float x, float* s, float* c) {
    // cos x = sin(pi/2 - |x|), by its odd Taylor polynomial of degree 9.
    float y = kHalfPi - std::fabs(x);
    float y2 = y * y;
    float cv = y * (1.0f + y2 * (-1.0f / 6.0f + y2 * (1.0f / 120.0f + y2 * (-1.0f / 5040.0f + y2 * (1.0f / 362880.0f)))));
    // Near x = 0 the polynomial comes out slightly above 1, which would make r negative and the
    // square root invalid. The sign of the sine is taken from x, so x must lie within half a turn
    // of zero.
    float r = 1.0f - cv * cv;
    float sv = std::sqrt(r > 0.0f ? r : 0.0f);
    *c = cv;
    *s = x < 0.0f ? -sv : sv;
}

// Builds the product z, y, x from half angles. Wrapping first keeps the half angles within a
// quarter turn, where the polynomial in sincos is accurate.
void zuVu0RotQuatXYZ_(zuQuat* q, const zuFVec* rot) {
    float sx, cx, sy, cy, sz, cz;
    sincos(WrapAngle(rot->x) * 0.5f, &sx, &cx);
    sincos(WrapAngle(rot->y) * 0.5f, &sy, &cy);
    sincos(WrapAngle(rot->z) * 0.5f, &sz, &cz);
    zuQuat qx{sx, 0.0f, 0.0f, cx}, qy{0.0f, sy, 0.0f, cy}, qz{0.0f, 0.0f, sz, cz}, t;
    zuVu0MulQuat(&t, &qz, &qy);
    zuVu0MulQuat(q, &t, &qx);
}

void zuVu0QuatFromAxisRot_(zuQuat* q, const zuFVec* axis, float r) {
    float s, c;
    sincos(WrapAngle(r) * 0.5f, &s, &c);
    zuQuat t{axis->x * s, axis->y * s, axis->z * s, c};
    // A 16-bit axis and the approximated sine and cosine leave the length slightly off 1.
    zuVu0QuatNormalize(q, &t);
}

void zuVu0InterQuat_(zuQuat* q, const zuQuat* from, const zuQuat* to, float t) { zuVu0InterQuat(q, from, to, t); }

void zuVu0QuatToMat_(zuMat* m, const zuQuat* q) { zuVu0QuatToMat(m, q); }

// Joins rotation and translation into one local matrix, translation in the last row, and
// multiplies it with the parent's. Working on a copy leaves the caller's rotation untouched.
void zuMulMatrixTrans(zuMat* out, const zuMat* rot, const zuFVec* t, const zuMat* parent) {
    zuMat local = *rot;
    local.v[0].w = local.v[1].w = local.v[2].w = 0.0f;
    local.v[3] = zuFVec{t->x, t->y, t->z, 1.0f};
    sceVu0MulMatrix(out->m, parent->m, local.m);
}

// ---- module ----

int zuInitAnime3d() {
    work.fps = 29.97f;
    // With a step of 0 a started player stays on its frame until zuAnime3dSetDT or zuAnime3dSetDF
    // is called.
    work.timer_add = 0.0f;
    work.exec_type = ANIME_EXEC_TYPE1;
    work.tmp_n_skeleton = 0;
    work.interpolation_flag = 1;
    return 0;
}

void zuAnime3dSetFPS(float fps) { work.fps = fps; }
// Uses the rate set at this moment: at 29.97 a dt of 0.1 gives 2.997 frames. A later
// zuAnime3dSetFPS does not change the step until this is called again.
void zuAnime3dSetDT(float dt) { work.timer_add = work.fps * dt; }
void zuAnime3dSetDF(float df) { work.timer_add = df; }
void zuAnime3dSetExecType(int type) { work.exec_type = static_cast<s16>(type); }
void zuAnime3dSetInterpolationFlag(int flag) { work.interpolation_flag = flag != 0; }

void zuAnime3dSetSkeleton(zuAnime3d* ap, zuSkelton* top, int n) {
    // The player owns the key array, so key must be null or a block from an earlier call when this
    // is first used. The bones are not freed here.
    if (ap->key) zuFree(ap->key);
    ap->top = top;
    ap->sk_num = static_cast<s16>(n > 0 ? n : 0);
    ap->key = n > 0 ? static_cast<u8*>(zuCalloc(n, 1)) : nullptr;
    // The frames' lengths depend on the skeleton: the data is checked again.
    if (ap->is_ok && ap->anime && !AnimeEntryUsable(ap, DataOf(ap))) SetNoData(ap);
}

void zuAnime3dResetSkeleton(zuAnime3d* ap) {
    ap->top = nullptr;
    ap->sk_num = 0;
    if (ap->key) zuFree(ap->key);
    ap->key = nullptr;
}

zuSkelton* zuGetAnime3dSkelton(zuAnime3d* ap, int n) {
    if (n >= 0 && n < ap->sk_num && ap->top) return GetNthSkeleton(ap->top, n);
    // Callers get a usable bone even for a bad index, but it is one object shared by all players,
    // so nothing kept in it is reliable.
    return &work.dummy;
}

int zuAnime3dIsKey2(zuAnime3d* ap, int n, int key_mode) {
    if (!ap->key || n < 0 || n >= ap->sk_num) return 0;
    u8& b = ap->key[n];
    int r;
    // ANIME_KEY_TRIGGER asks for a key on the newest frame and ANIME_KEY_TRIGGER2 for one since
    // the last clear; both wipe the history, so the same key is reported once. Other modes only
    // look at the newest frame.
    switch (key_mode) {
        case ANIME_KEY_TRIGGER:
            r = b & 1;
            b = 0;
            break;
        case ANIME_KEY_TRIGGER2:
            r = b != 0;
            b = 0;
            break;
        default:
            r = b & 1;
            break;
    }
    return r;
}

int zuGetAnime3dLoopFlag(const void* data) {
    if (!data) return 0;
    return Header(const_cast<void*>(data))->flags & ANIME_FLAG_LOOP;
}

int zuGetAnime3dFrames(const void* data) {
    if (!data) return 1;
    return Header(const_cast<void*>(data))->frames;
}

int zuAnime3dIsSame(const zuAnime3d* ap, const void* data) {
    if (!data) return ap->anime == nullptr;
    // The player holds the inner header, so an extended file must go through Header before
    // comparing.
    return ap->anime == Header(const_cast<void*>(data));
}

zuAnime3dDecoder CheckVersion(int ver) {
    switch (ver & ANIME_FLAG_VERSION) {
        case ANIME_VERSION_F:
            return Exec;
        case ANIME_VERSION_FF:
            return ExecFF;
        case ANIME_VERSION_SF:
            return ExecSF;
        default:
            return nullptr;
    }
}

const u8* Exec(zuAnime3d* ap, const u8* p) { return DecodeFrame(ap, p, ANIME_VERSION_F); }
const u8* ExecFF(zuAnime3d* ap, const u8* p) { return DecodeFrame(ap, p, ANIME_VERSION_FF); }
const u8* ExecSF(zuAnime3d* ap, const u8* p) { return DecodeFrame(ap, p, ANIME_VERSION_SF); }

// Binds data to the player without decoding a frame. Returns the loop flag bits, so 0 can mean
// either refused data or an animation that does not loop; is_ok tells them apart.
int zuSetAnime3d(zuAnime3d* ap, void* data) {
    AnimeDataOld* h = data && EntryHoldsHeader(data) ? Header(data) : nullptr;
    // Data without a decoder or without frames could not be played: it is
    // taken as no data.
    if (!h || !CheckVersion(h->flags) || h->frames == 0) {
        SetNoData(ap);
        return 0;
    }
    ap->is_comp = 0;
    ap->is_ok = 1;
    ap->speed = 1.0f;
    // -1 marks a player that has not started: the next zuExecAnime3d begins at frame 0 whatever
    // the time step.
    ap->timer = -1.0f;
    ap->anime = h;
    ap->ext = static_cast<char>(h != data);
    ap->frame_top = StreamStart(ap);
    // Done after the fields are set because the check reads version, header and stream start from
    // the player.
    if (!AnimeEntryUsable(ap, data)) {
        SetNoData(ap);
        return 0;
    }
    return h->flags & ANIME_FLAG_LOOP;
}

// Rewinds a player whose timer has passed 0; others are left alone. Marking the bones as changed
// makes the next call rebuild their matrices.
void zuResetAnime3d(zuAnime3d* ap) {
    if (!ap->is_ok || !(ap->timer > 0.0f)) return;
    ap->timer = -1.0f;
    ap->is_comp = 0;
    ap->frame_top = StreamStart(ap);
    int i = 0;
    for (zuSkelton* sk = ap->top; sk && i < ap->sk_num; sk = sk->next, i++) sk->change = 1;
}

// Advances the player by one time step and updates the bones' matrices. Returns 1 without data or
// when an animation played once has reached its end, and 0 while a blend runs.
int zuExecAnime3d(zuAnime3d* ap, int do_loop) {
    if (!ap->is_ok) return 1;
    float dt = work.timer_add * ap->speed;
    if (ap->is_comp) {
        float step = ap->c_delta * dt;
        if (ap->c_count <= step) {
            ap->c_count = 0;
            ap->is_comp = 0;
            // The blend led to base_frame, so normal play continues from there, still within this
            // call.
            ap->timer = ap->base_frame;
        } else {
            ap->c_count = static_cast<u16>(static_cast<int>(ap->c_count - step));
        }
        // Clears the keys as well, so no old animation's key is reported during a blend.
        skeleton_countup(ap, 1, dt);
        if (ap->is_comp) {
            ReconstructInter(ap, 0, 1.0f);
            return 0;
        }
    }

    const int F = Frames(ap);
    const u8* start = StreamStart(ap);
    float t = ap->timer;
    float inc;
    if (t == -1.0f) {
        // With both at -1, the loops below decode frame 0 first.
        ap->base_frame = ap->next_frame = -1;
        t = 0.0f;
        inc = 1.0f;
    } else {
        inc = dt;
        t += inc;
    }
    int result = 0;
    int at_end = 0;

    if (do_loop) {
        // Drops whole cycles but leaves one, so the branch below still sees the end. With F = 10,
        // t = 35.5 loses 20 and becomes 15.5.
        if (t >= 2.0f * F) t -= static_cast<float>((static_cast<int>(t) / F - 1) * F);
        if (t >= F) {
            // Finish the cycle so that complements and keys run their course,
            // then start over.
            const u8* p = ap->frame_top;
            while (ap->next_frame < F) {
                skeleton_countup(ap, 0, 1.0f);
                ap->next_frame++;
                // The last step only counts: frame F does not exist in the stream.
                if (ap->next_frame < F) p = Decode(ap, p);
            }
            ap->next_frame = ap->base_frame = -1;
            t -= F;
            ap->frame_top = start;
        }
    } else {
        // Reports the end one step early: with F = 10 and steps of 1, t = 9 already gives 1.
        result = t + inc >= F;
        if (t >= F) {
            // Keeps the timer inside the animation. Large steps are pinned to the last frame;
            // small ones are undone, so 9.5 + 0.5 with F = 10 goes back to 9.5.
            if (inc >= 1.0f)
                t = F - 1;
            else
                t -= inc;
        }
        at_end = t >= F - 1;
    }

    int base = static_cast<int>(t);
    float frac = t - base;
    int next;
    // At this speed mixing is dropped and only the base frame is decoded and shown.
    if (inc >= 1.5f) {
        frac = 0.0f;
        next = base;
    } else {
        next = base + 1;
        if (next >= F && !do_loop) next = F - 1;
    }

    const u8* p = ap->frame_top;
    ap->timer = t;

    bool decode_next = true;
    if (ap->base_frame != base) {
        while (ap->base_frame < base) {
            skeleton_countup(ap, 0, 1.0f);
            ap->base_frame++;
            if (ap->base_frame >= F) {
                ap->base_frame = 0;
                p = start;
            }
            p = Decode(ap, p);
        }
        ap->next_frame = ap->base_frame;
        // If the decoder is already a frame ahead, the bones hold the next frame and the base
        // saved earlier is still the right one.
        if (ap->base_frame == base) save_current_matrix(ap);
    } else if (ap->next_frame == next) {
        decode_next = false;
    } else {
        // The frame decoded last time as next has now become the base, so it is saved before the
        // following one is decoded over it.
        save_current_matrix(ap);
    }

    if (decode_next && ap->next_frame != next) {
        while (ap->next_frame < next) {
            skeleton_countup(ap, 0, 1.0f);
            ap->next_frame++;
            // Past the last frame a loop interpolates towards frame 0.
            if (ap->next_frame >= F) p = start;
            p = Decode(ap, p);
        }
        // base_frame records the frame the bones now hold, not the one shown. After the first call
        // at t = 0 it is 1; at t = 0.5 nothing is decoded, and at t = 1 frame 1 is saved as base
        // and frame 2 decoded.
        ap->base_frame = ap->next_frame;
    }

    ap->frame_top = p;
    // At the end the last frame is shown unmixed and rebuilt in full.
    ReconstructInter(ap, at_end, at_end ? 1.0f : (work.interpolation_flag ? frac : 0.0f));
    return result;
}

// Places the player one frame before `frame`, so that a step of 1 lands on it: for 10, frames up
// to 9 are decoded and the timer is 9. A frame of 0 or less restarts the animation, which also
// resets speed to 1.
void zuSetAnime3dFrame(zuAnime3d* ap, int frame) {
    if (!ap->is_ok) return;
    int F = Frames(ap);
    if (frame > F - 1) frame = F - 1;
    if (frame <= 0) {
        zuSetAnime3d(ap, DataOf(ap));
        return;
    }
    ap->frame_top = SeekDecode(ap, frame - 1);
    ap->timer = static_cast<float>(frame - 1);
    ap->next_frame = static_cast<s16>(frame);
    ap->base_frame = static_cast<s16>(frame - 1);
    save_current_matrix(ap);
    ap->is_comp = 0;
}

// Switches to new data with a fade of `frames` frames from the current pose to its frame 0. The
// order matters: back up the old pose, bind the data, decode the target, then compute the
// differences.
void zuInterAnime3d(zuAnime3d* ap, void* data, int frames) {
    if (!ap->is_ok) return;
    // A player that has not started has no pose to blend from, so the data is just set.
    if (!data || frames <= 0 || ap->timer == -1.0f) {
        zuSetAnime3d(ap, data);
        return;
    }
    if (frames > kMaxBlendFrames) frames = kMaxBlendFrames;
    BackupQuaternion(ap);
    // A return of 0 alone may only mean that the new animation does not loop, hence the second
    // test.
    if (!zuSetAnime3d(ap, data) && !ap->is_ok) return;
    ap->frame_top = Decode(ap, ap->frame_top);
    ap->timer = 0.0f;
    ap->base_frame = 0;
    ap->next_frame = 1;
    save_current_matrix(ap);
    StartBlend(ap, frames);
}

// Like zuInterAnime3d, but the fade leads to the frame before comp_frame, and play goes on from
// there.
void zuInterAnime3dFrame(zuAnime3d* ap, void* data, int frames, int comp_frame) {
    if (!ap->is_ok) return;
    if (!data || frames <= 0 || ap->timer == -1.0f) {
        zuSetAnime3d(ap, data);
        return;
    }
    if (comp_frame <= 0) {
        zuInterAnime3d(ap, data, frames);
        return;
    }
    if (frames > kMaxBlendFrames) frames = kMaxBlendFrames;
    BackupQuaternion(ap);
    if (!zuSetAnime3d(ap, data) && !ap->is_ok) return;
    // Read after the switch, because comp_frame is limited by the new animation's length.
    int F = Frames(ap);
    if (comp_frame > F - 1) comp_frame = F - 1;
    if (comp_frame <= 0) {
        // A one-frame animation: blend into its only frame.
        ap->frame_top = Decode(ap, ap->frame_top);
        ap->timer = 0.0f;
        ap->base_frame = 0;
        ap->next_frame = 1;
    } else {
        ap->frame_top = SeekDecode(ap, comp_frame - 1);
        ap->next_frame = static_cast<s16>(comp_frame);
        ap->base_frame = static_cast<s16>(comp_frame - 1);
        ap->timer = static_cast<float>(comp_frame - 1);
    }
    save_current_matrix(ap);
    StartBlend(ap, frames);
}

// Widens a 16-bit half to a float: the exponent bias goes from 15 to 127 by adding 112 and the
// mantissa moves up 13 bits. 0xC100 has exponent 16 and mantissa 256, giving -2.5. Zero needs its
// own case, as the added 112 would turn it into a small nonzero number.
float zuSFtoF(u16 h) {
    u32 sign = (h & 0x8000u) << 16;
    u32 exp = (h >> 10) & 0x1F;
    u32 mant = h & 0x3FF;
    u32 bits = (exp == 0 && mant == 0) ? sign : sign | ((exp + 112) << 23) | (mant << 13);
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
}
