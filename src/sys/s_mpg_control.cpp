#include "src/sys/s_mpg_control.h"

namespace {

struct Work {
    int mpg0code;
    int mpg1code;
};

// Nothing is resident at power-on; 0 is a real program (the model's), so
// "none" is -1. A soft reset keeps the micro memory, and with it the record.
Work d = {-1, -1};

int load(int* resident, int id) {
    if (*resident == id) return 0;
    *resident = id;
    return 1;
}

}  // namespace

int GetCurrentMpg0Code() { return d.mpg0code; }
void SetCurrentMpg0Code(int id) { d.mpg0code = id; }
int GetCurrentMpg1Code() { return d.mpg1code; }
void SetCurrentMpg1Code(int id) { d.mpg1code = id; }
int LoadMpg0Code(int id) { return load(&d.mpg0code, id); }
int LoadMpg1Code(int id) { return load(&d.mpg1code, id); }
