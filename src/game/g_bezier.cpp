#include "src/game/g_bezier.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "zu/sys/zu_memory.h"

namespace {

// The key table follows the header in the same block, on a 16-byte boundary.
constexpr size_t KEY_OFFSET = (sizeof(gKeyControl) + 15) & ~static_cast<size_t>(15);
constexpr float THIRD = 0.33333331f;   // 1/3 rounded down, as the curve step uses it

gKeyReal4* Key(gKeyControl* k, int i) {
    return k && i >= 0 && i < k->keyNum ? &k->keyTable[i] : nullptr;
}

float Span(float d) { return d > 0.0f ? d : 1.0f; }

// The tangent a chord type gives towards the neighbour `to` over `d` seconds
// (minus the derivative when `to` is the previous key); smooth and user
// tangents are left alone.
void ChordTangent(u8 type, const float* from, const float* to, float d, float* out) {
    for (int e = 0; e < 4; e++) {
        switch (type) {
        case G_TAN_STEP:
        case G_TAN_SLOW: out[e] = 0.0f; break;
        case G_TAN_LINEAR: out[e] = (to[e] - from[e]) / d; break;
        case G_TAN_FAST: out[e] = 2.0f * (to[e] - from[e]) / d; break;
        default: break;
        }
    }
}

void SetInTan(gKeyControl* k, int i) {
    gKeyReal4& key = k->keyTable[i];
    if (i == 0) {
        key.inTanType = G_TAN_STEP;
        for (float& t : key.inTan) t = 0.0f;
        return;
    }
    const gKeyReal4& p = k->keyTable[i - 1];
    ChordTangent(key.inTanType, key.values, p.values, Span(key.time - p.time), key.inTan);
}

void SetOutTan(gKeyControl* k, int i) {
    gKeyReal4& key = k->keyTable[i];
    if (i == k->keyNum - 1) {
        key.outTanType = G_TAN_STEP;
        for (float& t : key.outTan) t = 0.0f;
        return;
    }
    const gKeyReal4& n = k->keyTable[i + 1];
    ChordTangent(key.outTanType, key.values, n.values, Span(n.time - key.time), key.outTan);
}

// The derivative at the start of the quadratic through this key and the next two.
void SetStartInOut(gKeyControl* k, int i) {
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
            key.outTan[e] = (1.0f + r) / d1 * (n.values[e] - key.values[e]) - r / d2 * (m.values[e] - n.values[e]);
        }
        if (i == 0) key.inTan[e] = 0.0f;
    }
}

// The same at the end of the quadratic through this key and the previous two.
void SetEndInOut(gKeyControl* k, int i) {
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
            key.inTan[e] =
                -((r - 1.0f) / d0 * (p.values[e] - q.values[e]) + (2.0f - r) / d1 * (key.values[e] - p.values[e]));
        }
        if (i == k->keyNum - 1) key.outTan[e] = 0.0f;
    }
}

void SetSmoothInOut(gKeyControl* k, int i) {
    if (k->keyNum < 2) return;
    gKeyReal4& key = k->keyTable[i];
    if (i == 0) {
        if (key.outTanType == G_TAN_SMOOTH) SetStartInOut(k, i);
        return;
    }
    if (i == k->keyNum - 1) {
        if (key.inTanType == G_TAN_SMOOTH) SetEndInOut(k, i);
        return;
    }
    const gKeyReal4& p = k->keyTable[i - 1];
    const gKeyReal4& n = k->keyTable[i + 1];
    const float d0 = key.time - p.time;
    const float d1 = n.time - key.time;
    const float r = d0 / (d0 + d1);
    for (int e = 0; e < 4; e++) {
        const float v = (1.0f - r) / d0 * (key.values[e] - p.values[e]) + r / d1 * (n.values[e] - key.values[e]);
        if (key.outTanType == G_TAN_SMOOTH) key.outTan[e] = v;
        if (key.inTanType == G_TAN_SMOOTH) key.inTan[e] = -v;
    }
}

void CulcBezier(const gKeyControl* k, const gKeyReal4& a, const gKeyReal4& b, float u, float d, float* out) {
    const float v = 1.0f - u;
    for (int e = 0; e < k->elementNum; e++) {
        const float c1 = a.values[e] + a.outTan[e] * d * THIRD;
        const float c2 = b.values[e] + b.inTan[e] * d * THIRD;
        float r = v * v * v * a.values[e] + 3.0f * u * v * v * c1 + 3.0f * u * u * v * c2 + u * u * u * b.values[e];
        if (k->flag & G_KEY_CLAMP) r = r < 0.0f ? 0.0f : (r > 1.0f ? 1.0f : r);
        out[e] = r;
    }
}

void CopyValues(const gKeyControl* k, const gKeyReal4& key, float* out) {
    for (int e = 0; e < k->elementNum; e++) out[e] = key.values[e];
}

}  // namespace

gKeyControl* gKeyControlCreate(s16 keyNum, s16 elementNum) {
    if (keyNum < 1) return nullptr;
    auto* k = static_cast<gKeyControl*>(zuCalloc(1, static_cast<int>(KEY_OFFSET + sizeof(gKeyReal4) * keyNum)));
    k->keyNum = keyNum;
    k->maxKeyNum = keyNum;
    k->elementNum = elementNum < 1 ? 1 : (elementNum > 4 ? 4 : elementNum);
    k->loopStartKey = 0;
    k->loopEndKey = static_cast<s16>(keyNum - 1);
    k->loopMax = -1;
    k->keyTable = reinterpret_cast<gKeyReal4*>(reinterpret_cast<unsigned char*>(k) + KEY_OFFSET);
    return k;
}

void gKeyControlDestroy(gKeyControl* keyCtrl) {
    if (keyCtrl) zuFree(keyCtrl);
}

void gKeyControlSetKeyTime(gKeyControl* keyCtrl, int keyIndex, float time) {
    if (gKeyReal4* key = Key(keyCtrl, keyIndex)) {
        key->time = time;
        keyCtrl->flag |= G_KEY_TABLE_DIRTY;
    }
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

void gKeyControlSetKeyInTanType(gKeyControl* keyCtrl, int keyIndex, u8 inTanType) {
    gKeyReal4* key = Key(keyCtrl, keyIndex);
    if (!key) return;
    key->inTanType = inTanType;
    if (inTanType == G_TAN_STEP && keyIndex > 0) keyCtrl->keyTable[keyIndex - 1].outTanType = G_TAN_STEP;
    keyCtrl->flag |= G_KEY_TABLE_DIRTY;
}

void gKeyControlSetKeyOutTanType(gKeyControl* keyCtrl, int keyIndex, u8 outTanType) {
    gKeyReal4* key = Key(keyCtrl, keyIndex);
    if (!key) return;
    key->outTanType = outTanType;
    if (outTanType == G_TAN_STEP && keyIndex < keyCtrl->keyNum - 1) keyCtrl->keyTable[keyIndex + 1].inTanType = G_TAN_STEP;
    keyCtrl->flag |= G_KEY_TABLE_DIRTY;
}

int gKeyControlUpdateKeyTable(gKeyControl* keyCtrl) {
    if (!keyCtrl || !(keyCtrl->flag & G_KEY_TABLE_DIRTY)) return 0;
    for (int i = 0; i < keyCtrl->keyNum; i++) {
        SetInTan(keyCtrl, i);
        SetOutTan(keyCtrl, i);
        SetSmoothInOut(keyCtrl, i);
    }
    keyCtrl->currentKeyNo = 0;
    keyCtrl->flag |= G_KEY_TABLE_READY;
    keyCtrl->flag &= ~G_KEY_TABLE_DIRTY;
    return 1;
}

void gKeyControlSetTime(gKeyControl* keyCtrl, float time) {
    if (!keyCtrl || keyCtrl->keyNum < 1) return;
    keyCtrl->currentTime = time;
    keyCtrl->currentKeyNo = 0;
    keyCtrl->flag &= ~G_KEY_END;
    const float t0 = keyCtrl->keyTable[0].time;
    const float t_end = keyCtrl->keyTable[keyCtrl->keyNum - 1].time;
    if (keyCtrl->flag & G_KEY_PLAY_FORWARD) {
        if (time > t_end) {
            keyCtrl->currentTime = t_end;
            keyCtrl->flag |= G_KEY_END;
        }
    } else if (keyCtrl->flag & G_KEY_PLAY_BACKWARD) {
        if (time < t0) {
            keyCtrl->currentTime = t0;
            keyCtrl->flag |= G_KEY_END;
        }
    } else {
        keyCtrl->currentTime = time < t0 ? t0 : (time > t_end ? t_end : time);
    }
}

int gKeyControlUpdate(gKeyControl* keyCtrl, float realTime) {
    if (!keyCtrl) return 0;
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
    const float t_end = keys[n - 1].time;
    const float t = time < t0 ? t0 : (time > t_end ? t_end : time);
    if (t == t0) return CopyValues(keyCtrl, keys[0], values);
    if (t == t_end) return CopyValues(keyCtrl, keys[n - 1], values);
    int k = keyCtrl->currentKeyNo < n - 1 ? keyCtrl->currentKeyNo : 0;
    while (k > 0 && t < keys[k].time) k--;
    while (k < n - 2 && t > keys[k + 1].time) k++;
    keyCtrl->currentKeyNo = static_cast<u8>(k);
    const gKeyReal4& a = keys[k];
    const gKeyReal4& b = keys[k + 1];
    const float d = Span(b.time - a.time);
    const float u = (t - a.time) / d;
    if (a.outTanType == G_TAN_STEP || b.inTanType == G_TAN_STEP) {
        CopyValues(keyCtrl, u == 1.0f ? b : a, values);
        return;
    }
    CulcBezier(keyCtrl, a, b, u, d, values);
}

void gKeyControlGetCurrentKeyValue(gKeyControl* keyCtrl, float* values) {
    if (keyCtrl) gKeyControlGetKeyValue(keyCtrl, values, keyCtrl->currentTime);
}

void gKeyControlSetKeyNum(gKeyControl* keyCtrl, int keyNum) {
    if (!keyCtrl || keyNum < 1 || keyNum > keyCtrl->maxKeyNum) return;
    keyCtrl->keyNum = static_cast<s16>(keyNum);
    keyCtrl->loopEndKey = static_cast<s16>(keyNum - 1);
    keyCtrl->currentKeyNo = 0;
    keyCtrl->flag |= G_KEY_TABLE_DIRTY;
}

float gKeyControlGetLengthKey(gKeyControl* keyCtrl, float lengthPer, int startKeyIndex, int endKeyIndex) {
    const gKeyReal4* a = Key(keyCtrl, startKeyIndex);
    const gKeyReal4* b = Key(keyCtrl, endKeyIndex);
    if (!a || !b || !(lengthPer > 0.0f)) return 0.0f;
    const int n = keyCtrl->elementNum;
    auto distance = [n](const float* p, const float* q) {
        float d = 0.0f;
        for (int e = 0; e < n; e++) d += (q[e] - p[e]) * (q[e] - p[e]);
        return std::sqrt(d);
    };
    // Pieces no longer than lengthPer along the chord, at most 1024.
    const float chord = distance(a->values, b->values);
    const int pieces = std::clamp(static_cast<int>(std::ceil(chord / lengthPer)), 1, 1024);
    float prev[4];
    float cur[4];
    gKeyControlGetKeyValue(keyCtrl, prev, a->time);
    float length = 0.0f;
    for (int i = 1; i <= pieces; i++) {
        gKeyControlGetKeyValue(keyCtrl, cur, a->time + (b->time - a->time) * static_cast<float>(i) / pieces);
        length += distance(prev, cur);
        for (int e = 0; e < n; e++) prev[e] = cur[e];
    }
    return length;
}
