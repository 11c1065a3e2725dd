/*
 * Interpolates up to four float lanes between timed keys with cubic curves and runs the clock that
 * plays them. A controller holds flags, loop range and current time, and points at a key table
 * that lies in its own block or belongs to the caller. Setters change keys and mark the table
 * dirty; gKeyControlUpdateKeyTable then turns tangent types into tangents, so run it after an edit
 * and before reading values. gKeyControlUpdate moves the time through gKeyControlSetTime, which
 * loops or stops it, and gKeyControlGetCurrentKeyValue reads the curve there. Further functions
 * measure curve length and search plain key tables.
 */
#include "src/game/g_bezier.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <initializer_list>

#include "zu/sys/zu_memory.h"

namespace {

// The key table follows the header in the same block, on a 16-byte boundary.
constexpr size_t KEY_OFFSET = (sizeof(gKeyControl) + 15) & ~static_cast<size_t>(15);
// 1/3 rounded down, as the curve's control points use it.
const float THIRD = std::bit_cast<float>(0x3EAAAAAAu);
// Below this chord a segment has no length worth measuring.
constexpr float LENGTH_MIN = 1.0e-5f;
// Samples per segment of a length measure at most (a tiny step would
// otherwise take for ever).
constexpr float LENGTH_SAMPLES_MAX = 65536.0f;
// Overshoots of more periods than this are reduced with fmodf rather than
// one period at a time.
constexpr float WRAP_PERIODS_MAX = 16.0f;

gKeyReal4* Key(gKeyControl* k, int i) { return k && i >= 0 && i < k->keyNum ? &k->keyTable[i] : nullptr; }

// Time spans of zero or less count as one unit.
float Span(float d) { return d > 0.0f ? d : 1.0f; }

s16 ElementNum(int n) { return static_cast<s16>(std::clamp(n, 1, 4)); }

// keyNum counts the keys in use and maxKeyNum the capacity; both start out equal. A loopMax of -1
// sets no limit. initData is not touched.
void SetHeader(gKeyControl* k, gKeyReal4* keys, s16 keyNum, s16 elementNum) {
    k->keyNum = keyNum;
    k->maxKeyNum = keyNum;
    k->elementNum = ElementNum(elementNum);
    k->loopStartKey = 0;
    k->loopEndKey = static_cast<s16>(keyNum - 1);
    k->loopCount = 0;
    k->loopMax = -1;
    k->flag = 0;
    k->currentTime = 0.0f;
    k->currentKeyNo = 0;
    k->keyTable = keys;
}

// x reduced by len while it exceeds len: into (0, len] for a positive x.
float Reduce(float x, float len) {
    // len must be above zero, which gKeyControlSetTime checks. An exact multiple ends on len and
    // not on 0, so x 4 with len 2 gives 2; fmod returns 0 there, hence the correction.
    if (x > len * WRAP_PERIODS_MAX) {
        x = std::fmod(x, len);
        if (x == 0.0f) x = len;
    }
    while (x > len) x -= len;
    return x;
}

// Counts one per call, even when the step jumped over several periods. When the count reaches
// loopMax the loop bit goes and play runs on past the loop; a closed curve still wraps through
// G_KEY_CYCLIC. The counter stops at INT16_MAX so that it cannot turn negative.
void CountLoop(gKeyControl* k) {
    if (k->loopCount < INT16_MAX) k->loopCount++;
    if (k->loopMax != -1 && k->loopCount >= k->loopMax) k->flag &= ~G_KEY_LOOP;
}

// gKeyControlSetKeyNum can shrink the table without moving the loop keys, so the index is held
// inside the keys in use.
float KeyTimeClamped(const gKeyControl* k, int i) { return k->keyTable[std::clamp(i, 0, k->keyNum - 1)].time; }

void CopyValues(const gKeyControl* k, const gKeyReal4& key, float* out) {
    for (int e = 0; e < k->elementNum; e++) out[e] = key.values[e];
}

// Lanes 0 to 2 (as far as the controller has them) make the position.
float Distance(const float* a, const float* b, int lanes) {
    float d = 0.0f;
    for (int e = 0; e < lanes; e++) d += (b[e] - a[e]) * (b[e] - a[e]);
    return std::sqrt(d);
}

}  // namespace

// The tangent a chord type gives towards the neighbour `to` over `d` (minus
// the derivative when `to` is the previous key); smooth and user tangents are
// left alone.
static void gKeyControlChordTan(u8 type, const float* from, const float* to, float d, float* out) {
    for (int e = 0; e < 4; e++) {
        switch (type) {
        case G_TAN_STEP:
        case G_TAN_SLOW: out[e] = 0.0f; break;
        case G_TAN_LINEAR: out[e] = (to[e] - from[e]) / d; break;
        case G_TAN_FAST: out[e] = 2.0f * ((to[e] - from[e]) / d); break;
        default: break;
        }
    }
}

static void gKeyControlSetInTan(gKeyControl* k, int i) {
    gKeyReal4& key = k->keyTable[i];
    // The first key has no segment before it, so its type is overwritten with step. This also
    // happens on a closed curve, where gKeyControlUpdateKeyTable has just made it smooth.
    if (i == 0) {
        key.inTanType = G_TAN_STEP;
        for (float& t : key.inTan) t = 0.0f;
        return;
    }
    const gKeyReal4& p = k->keyTable[i - 1];
    gKeyControlChordTan(key.inTanType, key.values, p.values, Span(key.time - p.time), key.inTan);
}

static void gKeyControlSetOutTan(gKeyControl* k, int i) {
    gKeyReal4& key = k->keyTable[i];
    if (i == k->keyNum - 1) {
        key.outTanType = G_TAN_STEP;
        for (float& t : key.outTan) t = 0.0f;
        return;
    }
    const gKeyReal4& n = k->keyTable[i + 1];
    gKeyControlChordTan(key.outTanType, key.values, n.values, Span(n.time - key.time), key.outTan);
}

// The derivative at the start of the quadratic through this key and the next two.
static void gKeyControlSetStartInOut(gKeyControl* k, int i) {
    gKeyReal4& key = k->keyTable[i];
    const gKeyReal4& n = k->keyTable[i + 1];
    const float d1 = Span(n.time - key.time);
    for (int e = 0; e < 4; e++) {
        if (i == k->keyNum - 2) {
            key.outTan[e] = (n.values[e] - key.values[e]) / d1;
        } else {
            const gKeyReal4& m = k->keyTable[i + 2];
            const float d2 = Span(m.time - n.time);
            const float r = d1 / (d1 + d2);
            // Values 0, 1, 4 at times 0, 1, 2 lie on t squared: r is 0.5 and the result is 1.5 * 1
            // - 0.5 * 3 = 0, the slope at time 0.
            key.outTan[e] = (1.0f + r) / d1 * (n.values[e] - key.values[e]) - r / d2 * (m.values[e] - n.values[e]);
        }
        if (i == 0) key.inTan[e] = 0.0f;
    }
}

// The same at the end of the quadratic through this key and the previous two.
static void gKeyControlSetEndInOut(gKeyControl* k, int i) {
    gKeyReal4& key = k->keyTable[i];
    const gKeyReal4& p = k->keyTable[i - 1];
    for (int e = 0; e < 4; e++) {
        if (i == 1) {
            key.inTan[e] = (k->keyTable[0].values[e] - key.values[e]) / Span(key.time - k->keyTable[0].time);
        } else {
            const gKeyReal4& q = k->keyTable[i - 2];
            const float d1 = Span(key.time - p.time);
            const float d0 = Span(p.time - q.time);
            const float r = d0 / (d0 + d1);
            // Negated, as incoming tangents point back in time. The keys 0, 1, 4 at times 0, 1, 2
            // give -(-0.5 * 1 + 1.5 * 3) = -4, where t squared has slope 4.
            key.inTan[e] =
                -((r - 1.0f) / d0 * (p.values[e] - q.values[e]) + (2.0f - r) / d1 * (key.values[e] - p.values[e]));
        }
        if (i == k->keyNum - 1) key.outTan[e] = 0.0f;
    }
}

// The three-point estimate across key i from p over d0 and towards n over
// d1, written to the smooth sides.
static void gKeyControlSetThreePoint(gKeyReal4& key, const gKeyReal4& p, float d0, const gKeyReal4& n, float d1) {
    d0 = Span(d0);
    d1 = Span(d1);
    // The slope over the shorter span weighs more: spans 1 and 3 with slopes 2 and 6 give r 0.25
    // and 0.75 * 2 + 0.25 * 6 = 3.
    const float r = d0 / (d0 + d1);
    for (int e = 0; e < 4; e++) {
        const float v = (1.0f - r) / d0 * (key.values[e] - p.values[e]) + r / d1 * (n.values[e] - key.values[e]);
        if (key.outTanType == G_TAN_SMOOTH) key.outTan[e] = v;
        if (key.inTanType == G_TAN_SMOOTH) key.inTan[e] = -v;
    }
}

static void gKeyControlSetSmoothInOut(gKeyControl* k, int i) {
    const int n = k->keyNum;
    if (n < 2) return;
    gKeyReal4* keys = k->keyTable;
    gKeyReal4& key = keys[i];
    const int last = n - 1;
    if (i > 0 && i < last) {
        const gKeyReal4& p = keys[i - 1];
        const gKeyReal4& n = keys[i + 1];
        gKeyControlSetThreePoint(key, p, key.time - p.time, n, n.time - key.time);
        return;
    }
    // A closed curve wraps around its ends; it needs a third key to do so.
    if ((k->flag & G_KEY_CYCLIC) && n >= 3) {
        // The last key of a closed curve counts as the same point as the first, so the key before
        // key 0 is last - 1, at the distance of the final segment.
        const float d0 = keys[last].time - keys[last - 1].time;
        if (i == 0)
            gKeyControlSetThreePoint(key, keys[last - 1], d0, keys[1], keys[1].time - keys[0].time);
        else
            gKeyControlSetThreePoint(key, keys[last - 1], d0, keys[2], keys[2].time - keys[0].time);
        return;
    }
    if (i == 0 && key.outTanType == G_TAN_SMOOTH) gKeyControlSetStartInOut(k, i);
    if (i == last && key.inTanType == G_TAN_SMOOTH) gKeyControlSetEndInOut(k, i);
}

// The cubic through a and b at u on all four lanes; control points a third
// of the span along each key's tangent.
static void gKeyControlCulcBezier(const gKeyReal4& a, const gKeyReal4& b, float u, float d, u32 flag, float* out) {
    const float v = 1.0f - u;
    const float d3 = d * THIRD;
    const float b0 = v * v * v;
    const float b1 = 3.0f * u * v * v;
    const float b2 = 3.0f * u * u * v;
    const float b3 = u * u * u;
    for (int e = 0; e < 4; e++) {
        const float c1 = a.values[e] + a.outTan[e] * d3;
        // inTan already points backwards, so it is added too. For 0 to 6 over 3 units with
        // tangents 2 and -2 the control points are about 2 and 4, and u 0.5 gives 3.
        const float c2 = b.values[e] + b.inTan[e] * d3;
        out[e] = b0 * a.values[e] + b1 * c1 + b2 * c2 + b3 * b.values[e];
    }
    // Steep tangents can carry the cubic outside the range of its keys. Values copied straight
    // from a key do not pass through here and stay unclamped.
    if (flag & G_KEY_CLAMP)
        for (int e = 0; e < 4; e++) out[e] = std::clamp(out[e], 0.0f, 1.0f);
}

gKeyControl* gKeyControlCreate(s16 keyNum, s16 elementNum) {
    if (keyNum < 1) return nullptr;
    // One zeroed block holds header and table, so a single free releases both. New keys stand at
    // time 0 with value 0, and the table is not dirty until a setter touches it.
    auto* k = static_cast<gKeyControl*>(zuCalloc(1, static_cast<int>(KEY_OFFSET + sizeof(gKeyReal4) * keyNum)));
    if (!k) return nullptr;  // refused by a budget the caller's scope charges
    SetHeader(k, reinterpret_cast<gKeyReal4*>(reinterpret_cast<unsigned char*>(k) + KEY_OFFSET), keyNum, elementNum);
    return k;
}

gKeyControl* gKeyControlCopy(const gKeyControl* srcKeyCtrl) {
    if (!srcKeyCtrl) return nullptr;
    // The copy gets the source's capacity and a table of its own, even if the source uses the
    // caller's. If the create fails, gKeyControlInit ignores the null and null is returned.
    const s16 n = srcKeyCtrl->maxKeyNum == -1 ? srcKeyCtrl->keyNum : srcKeyCtrl->maxKeyNum;
    gKeyControl* k = gKeyControlCreate(n, srcKeyCtrl->elementNum);
    gKeyControlInit(k, srcKeyCtrl);
    return k;
}

// Copies into the table already there, cut to its capacity. Lanes beyond elementNum, initData and
// the loop count are not taken over.
void gKeyControlInit(gKeyControl* keyCtrl, const gKeyControl* srcKeyCtrl) {
    if (!keyCtrl || !srcKeyCtrl || keyCtrl == srcKeyCtrl) return;
    keyCtrl->flag = srcKeyCtrl->flag;
    keyCtrl->keyNum = std::min(keyCtrl->maxKeyNum, srcKeyCtrl->keyNum);
    keyCtrl->elementNum = ElementNum(srcKeyCtrl->elementNum);
    gKeyControlSetLoop(keyCtrl, srcKeyCtrl->loopStartKey, srcKeyCtrl->loopEndKey, srcKeyCtrl->loopMax);
    constexpr u32 wrap = G_KEY_LOOP | G_KEY_CYCLIC;
    // gKeyControlSetLoop has switched G_KEY_LOOP on, so the source's own loop bits are put back.
    // That call comes after keyNum is set because it limits the loop keys by it.
    keyCtrl->flag = (keyCtrl->flag & ~wrap) | (srcKeyCtrl->flag & wrap);
    keyCtrl->currentTime = srcKeyCtrl->currentTime;
    keyCtrl->currentKeyNo = srcKeyCtrl->currentKeyNo;
    for (int i = 0; i < keyCtrl->keyNum; i++) {
        gKeyReal4& d = keyCtrl->keyTable[i];
        const gKeyReal4& s = srcKeyCtrl->keyTable[i];
        d.time = s.time;
        d.inTanType = s.inTanType;
        d.outTanType = s.outTanType;
        for (int e = 0; e < keyCtrl->elementNum; e++) {
            d.inTan[e] = s.inTan[e];
            d.outTan[e] = s.outTan[e];
            d.values[e] = s.values[e];
        }
    }
}

void gKeyControlSetInitData(gKeyControl* keyCtrl, void* initData) {
    if (keyCtrl) keyCtrl->initData = initData;
}

gKeyControl* gKeyControlCreateFromKeyReal4(gKeyReal4* keyTop, s16 keyNum, s16 elementNum) {
    if (!keyTop || keyNum < 1) return nullptr;
    // Only the header is allocated. The table stays the caller's: it must outlive the controller,
    // and the tangents are written into it right away.
    auto* k = static_cast<gKeyControl*>(zuCalloc(1, sizeof(gKeyControl)));
    if (!k) return nullptr;
    SetHeader(k, keyTop, keyNum, elementNum);
    k->flag = G_KEY_EXTERN_TABLE | G_KEY_TABLE_DIRTY;
    gKeyControlUpdateKeyTable(k);
    return k;
}

void gKeyControlInitFromKeyReal4(gKeyControl* keyCtrl, gKeyReal4* keyTop, s16 keyNum, s16 elementNum) {
    if (!keyCtrl || !keyTop || keyNum < 1) return;
    SetHeader(keyCtrl, keyTop, keyNum, elementNum);
    // Not marked dirty, so the tangents already in the table are used as they are, and
    // gKeyControlUpdateKeyTable returns 0 until a setter touches a key.
    keyCtrl->flag = G_KEY_EXTERN_TABLE;
}

// Meant for controllers from the create calls. A table in the same block goes with the header; one
// from the caller remains.
void gKeyControlDestroy(gKeyControl* keyCtrl) {
    if (keyCtrl) zuFree(keyCtrl);
}

// -1 or more than the capacity selects the full table; 0 and other negative numbers are ignored.
// The table is not marked dirty, so a new end key keeps its old tangents until the next rebuild.
void gKeyControlSetKeyNum(gKeyControl* keyCtrl, int keyNum) {
    if (!keyCtrl) return;
    if (keyNum == -1 || keyNum > keyCtrl->maxKeyNum)
        keyCtrl->keyNum = keyCtrl->maxKeyNum;
    else if (keyNum >= 1)
        keyCtrl->keyNum = static_cast<s16>(keyNum);
}

// Also restarts the loop count and switches looping on. With 5 keys a start of 9 becomes 3 and an
// end of -1 becomes 4, while an end below -1 becomes 1.
void gKeyControlSetLoop(gKeyControl* keyCtrl, s16 loopStart, s16 loopEnd, s16 loopMax) {
    if (!keyCtrl) return;
    const int last = keyCtrl->keyNum - 1;
    int start = loopStart < 0 ? 0 : (loopStart >= last ? last - 1 : loopStart);
    int end = loopEnd == -1 ? last : (loopEnd < 0 ? 1 : std::min<int>(loopEnd, last));
    // Both name keys in use, also for tables of one or two keys.
    start = std::clamp(start, 0, std::max(last, 0));
    end = std::clamp(end, 0, std::max(last, 0));
    keyCtrl->loopStartKey = static_cast<s16>(start);
    keyCtrl->loopEndKey = static_cast<s16>(end);
    keyCtrl->loopMax = loopMax;
    keyCtrl->loopCount = 0;
    keyCtrl->flag |= G_KEY_LOOP;
}

void gKeyControlSetKeyValue(gKeyControl* keyCtrl, int keyIndex, int elementIndex, float value) {
    gKeyReal4* key = Key(keyCtrl, keyIndex);
    if (!key || elementIndex < 0 || elementIndex >= keyCtrl->elementNum) return;
    key->values[elementIndex] = value;
    keyCtrl->flag |= G_KEY_TABLE_DIRTY;
}

void gKeyControlSetKeyValue3(gKeyControl* keyCtrl, int keyIndex, const float* value) {
    gKeyReal4* key = Key(keyCtrl, keyIndex);
    if (!key || !value || keyCtrl->elementNum != 3) return;
    for (int e = 0; e < 3; e++) key->values[e] = value[e];
    keyCtrl->flag |= G_KEY_TABLE_DIRTY;
}

// Nothing sorts the keys. The time limits are read from the first and last key, so times have to
// rise with the index.
void gKeyControlSetKeyTime(gKeyControl* keyCtrl, int keyIndex, float time) {
    if (gKeyReal4* key = Key(keyCtrl, keyIndex)) {
        key->time = time;
        keyCtrl->flag |= G_KEY_TABLE_DIRTY;
    }
}

void gKeyControlSetKeyInTanType(gKeyControl* keyCtrl, int keyIndex, u8 inTanType) {
    gKeyReal4* key = Key(keyCtrl, keyIndex);
    if (!key) return;
    key->inTanType = inTanType;
    // A segment steps as soon as either of its sides says so, and this keeps both in line. Leaving
    // step is not passed on: the neighbour's facing type has to be changed as well.
    if (inTanType == G_TAN_STEP && keyIndex > 0) keyCtrl->keyTable[keyIndex - 1].outTanType = G_TAN_STEP;
    keyCtrl->flag |= G_KEY_TABLE_DIRTY;
}

void gKeyControlSetKeyOutTanType(gKeyControl* keyCtrl, int keyIndex, u8 outTanType) {
    gKeyReal4* key = Key(keyCtrl, keyIndex);
    if (!key) return;
    key->outTanType = outTanType;
    if (outTanType == G_TAN_STEP && keyIndex < keyCtrl->keyNum - 1)
        keyCtrl->keyTable[keyIndex + 1].inTanType = G_TAN_STEP;
    keyCtrl->flag |= G_KEY_TABLE_DIRTY;
}

float gKeyControlGetKeyTime(const gKeyControl* keyCtrl, int keyIndex) {
    return keyCtrl && keyIndex >= 0 && keyIndex < keyCtrl->keyNum ? keyCtrl->keyTable[keyIndex].time : 0.0f;
}

float gKeyControlGetMaxKeyTime(const gKeyControl* keyCtrl) {
    return keyCtrl && keyCtrl->keyNum >= 1 ? keyCtrl->keyTable[keyCtrl->keyNum - 1].time : 0.0f;
}

// A mode other than 1 clears the bits. Switching G_KEY_CYCLIC alone does not mark the table dirty,
// so the end tangents stay as they are until a rebuild.
void gKeyControlSetFlg(gKeyControl* keyCtrl, u32 flag, int mode) {
    if (!keyCtrl) return;
    if (mode == 1)
        keyCtrl->flag |= flag;
    else
        keyCtrl->flag &= ~flag;
}

int gKeyControlCheckFlg(const gKeyControl* keyCtrl, u32 flag) { return keyCtrl && (keyCtrl->flag & flag) ? 1 : 0; }

int gKeyControlUpdateKeyTable(gKeyControl* keyCtrl) {
    if (!keyCtrl || !(keyCtrl->flag & G_KEY_TABLE_DIRTY)) return 0;
    if (keyCtrl->flag & G_KEY_CYCLIC) {
        // The wrapped estimate writes only smooth sides, so both end keys are switched to smooth
        // here, replacing the types set before.
        for (int i : {0, keyCtrl->keyNum - 1}) {
            gKeyControlSetKeyInTanType(keyCtrl, i, G_TAN_SMOOTH);
            gKeyControlSetKeyOutTanType(keyCtrl, i, G_TAN_SMOOTH);
        }
    }
    for (int i = 0; i < keyCtrl->keyNum; i++) {
        gKeyControlSetInTan(keyCtrl, i);
        gKeyControlSetOutTan(keyCtrl, i);
        gKeyControlSetSmoothInOut(keyCtrl, i);
    }
    keyCtrl->currentKeyNo = 0;
    keyCtrl->flag |= G_KEY_TABLE_READY;
    // Cleared last, because the setters called above for a closed curve set it again.
    keyCtrl->flag &= ~G_KEY_TABLE_DIRTY;
    return 1;
}

void gKeyControlSetTime(gKeyControl* keyCtrl, float time) {
    if (!keyCtrl || keyCtrl->keyNum < 1) return;
    gKeyControl* k = keyCtrl;
    k->currentTime = time;
    k->currentKeyNo = 0;
    k->flag &= ~G_KEY_END;
    const float t0 = k->keyTable[0].time;
    const float tEnd = k->keyTable[k->keyNum - 1].time;
    const float len = tEnd - t0;
    const float ls = KeyTimeClamped(k, k->loopStartKey);
    const float le = KeyTimeClamped(k, k->loopEndKey);
    const float loopLen = le - ls;
    const bool looping = (k->flag & (G_KEY_LOOP | G_KEY_CYCLIC)) && len > 0.0f;
    // A controller that has once played forwards keeps the forward rules.
    if (k->flag & G_KEY_PLAY_FORWARD) {
        if (looping) {
            if (loopLen <= 0.0f) {
                // A loop without length cannot be wrapped, so it is given up; the next call treats
                // the time as not looping, unless the curve is closed.
                k->flag &= ~G_KEY_LOOP;
            } else if (time > le) {
                // With a loop from 2 to 5, time 9 is 4 past the end, which reduces to 1 and gives
                // 3. Time 8 gives 5, the loop end itself.
                k->currentTime = ls + Reduce(time - le, loopLen);
                CountLoop(k);
            }
        } else if (time > tEnd) {
            k->currentTime = tEnd;
            k->flag |= G_KEY_END;
        }
    } else if (k->flag & G_KEY_PLAY_BACKWARD) {
        if (looping) {
            if (loopLen <= 0.0f) {
                k->flag &= ~G_KEY_LOOP;
            } else if (time < ls) {
                // The mirror image: with a loop from 2 to 5, time 1 lies 1 before the start and
                // gives 4.
                k->currentTime = le - Reduce(ls - time, loopLen);
                CountLoop(k);
            }
        } else if (time < t0) {
            k->currentTime = t0;
            k->flag |= G_KEY_END;
        }
    } else if (looping) {
        // Until gKeyControlUpdate has set a direction, the time wraps over the whole table and not
        // the loop range, and no loop is counted.
        if (time < t0)
            k->currentTime = tEnd - Reduce(t0 - time, len);
        else if (time > tEnd)
            k->currentTime = t0 + Reduce(time - tEnd, len);
    } else {
        k->currentTime = time < t0 ? t0 : (time > tEnd ? tEnd : time);
    }
}

int gKeyControlUpdate(gKeyControl* keyCtrl, float realTime) {
    if (!keyCtrl) return 0;
    // An ended controller stands still and reports 0. gKeyControlSetTime clears G_KEY_END, so
    // setting an earlier time lets it play again.
    if ((keyCtrl->flag & G_KEY_END) && !(keyCtrl->flag & (G_KEY_LOOP | G_KEY_CYCLIC))) return 0;
    float t = keyCtrl->currentTime;
    if (keyCtrl->flag & G_KEY_REVERSE) {
        t -= realTime;
        keyCtrl->flag |= G_KEY_PLAY_BACKWARD;
    } else {
        t += realTime;
        keyCtrl->flag |= G_KEY_PLAY_FORWARD;
    }
    gKeyControlSetTime(keyCtrl, t);
    return 1;
}

void gKeyControlGetKeyValue(gKeyControl* keyCtrl, float* values, float time) {
    if (!keyCtrl || !values || keyCtrl->keyNum < 1) return;
    const gKeyReal4* keys = keyCtrl->keyTable;
    const int n = keyCtrl->keyNum;
    if (n == 1) return CopyValues(keyCtrl, keys[0], values);
    const float t0 = keys[0].time;
    const float tEnd = keys[n - 1].time;
    float t = time;
    if ((keyCtrl->flag & (G_KEY_LOOP | G_KEY_CYCLIC)) && tEnd != 0.0f) {
        const float q = std::trunc(t / tEnd);
        // The period is tEnd, counted from 0. With tEnd 4, time 10 gives q 2 and t 2; time -1
        // becomes 3 on the next line if t0 is 0. From 2 to the 24th on, a float cannot hold every
        // whole number, so fmod takes over.
        t = std::fabs(q) < 16777216.0f ? t - q * tEnd : std::fmod(t, tEnd);
        if (t < t0) t = tEnd - (t0 - t);
    }
    // Also a wrapped time that still lies outside (a first key after 0).
    t = t < t0 ? t0 : (t > tEnd ? tEnd : t);
    if (t == t0) return CopyValues(keyCtrl, keys[0], values);
    if (t == tEnd) return CopyValues(keyCtrl, keys[n - 1], values);

    // The segment holding t: the one found last, else a walk away from it.
    int c = keyCtrl->currentKeyNo;
    // Segment c needs keys c and c + 1, and an index cached from a longer table could run past the
    // end.
    if (c > n - 2) c = 0;
    int k = c;
    if (!(keys[c].time <= t && t <= keys[c + 1].time)) {
        int found = -1;
        if (t < keys[c].time) {
            for (int s = c - 1; s >= 0 && found < 0; s--)
                if (keys[s].time <= t && t <= keys[s + 1].time) found = s;
        } else {
            for (int s = c + 1; s < n - 1 && found < 0; s++)
                if (keys[s].time <= t && t <= keys[s + 1].time) found = s;
        }
        // Keys out of time order match nowhere: the cached segment serves.
        if (found >= 0) {
            k = found;
            keyCtrl->currentKeyNo = static_cast<u8>(found);
        }
    }
    const gKeyReal4& a = keys[k];
    const gKeyReal4& b = keys[k + 1];
    const float d = Span(b.time - a.time);
    const float u = std::clamp((t - a.time) / d, 0.0f, 1.0f);
    // A step holds the value of a until the time of b is reached.
    if (a.outTanType == G_TAN_STEP || b.inTanType == G_TAN_STEP) return CopyValues(keyCtrl, u == 1.0f ? b : a, values);
    // The cubic fills four lanes, while the caller's array may have room for only elementNum.
    alignas(16) float out[4];
    gKeyControlCulcBezier(a, b, u, d, keyCtrl->flag, out);
    for (int e = 0; e < keyCtrl->elementNum; e++) values[e] = out[e];
}

void gKeyControlGetCurrentKeyValue(gKeyControl* keyCtrl, float* values) {
    if (keyCtrl) gKeyControlGetKeyValue(keyCtrl, values, keyCtrl->currentTime);
}

void gKeyControlGetLastKeyValue(const gKeyControl* keyCtrl, float* values) {
    if (keyCtrl && values && keyCtrl->keyNum >= 1) CopyValues(keyCtrl, keyCtrl->keyTable[keyCtrl->keyNum - 1], values);
}

float gKeyControlGetLengthKey(gKeyControl* keyCtrl, float lengthPer, int startKeyIndex, int endKeyIndex) {
    if (!keyCtrl || startKeyIndex < 0 || endKeyIndex >= keyCtrl->keyNum || startKeyIndex >= endKeyIndex) return 0.0f;
    const int lanes = std::min<int>(keyCtrl->elementNum, 3);
    float length = 0.0f;
    for (int i = startKeyIndex; i < endKeyIndex; i++) {
        const gKeyReal4& a = keyCtrl->keyTable[i];
        const gKeyReal4& b = keyCtrl->keyTable[i + 1];
        float c = Distance(a.values, b.values, lanes);
        // A single segment this short makes the whole result 0, not only its own share. The
        // negated test also catches a NaN.
        if (!(c >= LENGTH_MIN)) return 0.0f;
        // At least five samples over the chord; a step of zero or less asks
        // for no finer sampling than that.
        if (c * 0.2f < lengthPer || !(lengthPer > 0.0f)) lengthPer = c * 0.2f;
        if (a.outTanType == G_TAN_FAST || a.outTanType == G_TAN_SLOW) c *= 1.5f;
        if (b.inTanType == G_TAN_FAST || b.inTanType == G_TAN_SLOW) c *= 1.5f;
        // A chord of 10 with lengthPer 1 takes 10 samples, 15 with one fast or slow side and 22
        // with two. A lengthPer reduced above stays reduced for the segments that follow.
        const int n = static_cast<int>(std::clamp(std::trunc(c / lengthPer), 2.0f, LENGTH_SAMPLES_MAX));
        const float span = b.time - a.time;
        const float step = span / static_cast<float>(n);
        float prev[4] = {a.values[0], a.values[1], a.values[2], a.values[3]};
        float cur[4] = {};
        float t = a.time;
        for (int j = 1; j <= n; j++) {
            // The last sample is computed from the whole span, so that rounding in the added steps
            // cannot miss the key.
            t = j == n ? a.time + span : t + step;
            gKeyControlGetKeyValue(keyCtrl, cur, t);
            length += Distance(prev, cur, lanes);
            for (int e = 0; e < lanes; e++) prev[e] = cur[e];
        }
    }
    return length;
}

// Moves the keys so that their times become distances along the curve: segment lengths 3 and 5
// give times 0, 3 and 8. currentTime is left alone, so set the time again afterwards.
void gKeyControlNormalizeKeyFromLength(gKeyControl* keyCtrl, float lengthPer) {
    if (!keyCtrl || keyCtrl->keyNum < 2) return;
    const int n = keyCtrl->keyNum;
    gKeyReal4* keys = keyCtrl->keyTable;
    auto* len = static_cast<float*>(zuMalloc(static_cast<int>(sizeof(float) * (n - 1))));
    if (!len) return;  // refused in a heap scope: the keys stay as they are
    // Measure before changing a time, because the measure reads the curve through the current key
    // times.
    for (int i = 0; i < n - 1; i++) len[i] = gKeyControlGetLengthKey(keyCtrl, lengthPer, i, i + 1);
    float at = 0.0f;
    for (int i = 0; i < n; i++) {
        keys[i].time = at;
        if (i < n - 1) at += len[i];
    }
    // As user tangents the scaled values survive a later rebuild. Segments that stepped before no
    // longer hold their value and are read as curves.
    for (int i = 0; i < n - 1; i++) keys[i].outTanType = G_TAN_USER;
    for (int i = 1; i < n; i++) keys[i].inTanType = G_TAN_USER;
    // Tangents per unit of time become tangents per unit of length; a
    // segment without length leaves them as they are.
    auto scale = [](float* tan, float l) {
        if (l > 0.0f)
            for (int e = 0; e < 3; e++) tan[e] /= l;
    };
    for (int i = 0; i < n; i++) {
        // The two sides of a key belong to different segments; an end key has only one and uses it
        // for both.
        const float in = len[i == 0 ? 0 : i - 1];
        const float out = len[i == n - 1 ? n - 2 : i];
        scale(keys[i].inTan, in);
        scale(keys[i].outTan, out);
    }
    zuFree(len);
}

// The first match in table order counts, and -1 means that no key is late enough. With times 0,
// 10, 20 a start of 5 gives index 1.
int gKeyReal4FindStartKeyNo(const gKeyReal4* keyTop, int keyNum, float startTime) {
    if (!keyTop || keyNum < 1) return -1;
    for (int i = 0; i < keyNum; i++)
        if (keyTop[i].time >= startTime) return i;
    return -1;
}

// Both limits are included: with times 0, 10, 20 the range 10 to 20 holds two keys.
int gKeyReal4FindAnimKeyNum(const gKeyReal4* keyTop, int keyNum, float startTime, float endTime) {
    if (!keyTop || keyNum < 1) return 0;
    int n = 0;
    for (int i = 0; i < keyNum; i++)
        if (startTime <= keyTop[i].time && keyTop[i].time <= endTime) n++;
    return n;
}

// Turns keys 0 and 1 into a move from one set of values to the other and rewinds to time 0. The
// controller needs both keys in use, since the setters ignore a missing one; from and to must hold
// n floats even if elementNum is smaller.
void gKeyControlSetGlide(gKeyControl* keyCtrl, const float* from, const float* to, int n, float time, u8 in0,
                         u8 out0, u8 in1, u8 out1) {
    if (!keyCtrl) return;
    gKeyControlSetKeyTime(keyCtrl, 0, 0.0f);
    gKeyControlSetKeyTime(keyCtrl, 1, time);
    for (int e = 0; e < n; e++) {
        gKeyControlSetKeyValue(keyCtrl, 0, e, from[e]);
        gKeyControlSetKeyValue(keyCtrl, 1, e, to[e]);
    }
    gKeyControlSetKeyInTanType(keyCtrl, 0, in0);
    gKeyControlSetKeyOutTanType(keyCtrl, 0, out0);
    gKeyControlSetKeyInTanType(keyCtrl, 1, in1);
    gKeyControlSetKeyOutTanType(keyCtrl, 1, out1);
    gKeyControlUpdateKeyTable(keyCtrl);
    gKeyControlSetTime(keyCtrl, 0.0f);
}
