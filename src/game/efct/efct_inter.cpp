#include "src/game/efct/efct_inter.h"

void EfctFloatKeyGetValue(const EfctFloatKey* key, int keyNums, float time, float* val) {
    // A count below one would read before the array.
    if (!key || !val || keyNums < 1) return;
    if (keyNums == 1) {
        *val = key[0].f;
        return;
    }
    int i = 0;
    if (time > key[1].time) {
        i = keyNums - 1;
        for (int k = 1; k <= keyNums - 2; k++) {
            if (time <= key[k + 1].time) {
                i = k;
                break;
            }
        }
    }
    bool past = false;
    if (key[keyNums - 1].time <= time) {
        i = keyNums - 1;
        past = true;
    }
    if (key[i].interType == 0 || past) {
        *val = key[i].f;
        return;
    }
    // Two keys at one time: the first holds up to it.
    const float span = key[i + 1].time - key[i].time;
    const float f = span != 0.0f ? (time - key[i].time) / span : 0.0f;
    *val = key[i].f + (key[i + 1].f - key[i].f) * f;
}

float EfctFloatKeyGetLastTime(const EfctFloatKey* key, int keyNums) {
    return key && keyNums >= 2 ? key[keyNums - 1].time : 0.0f;
}
