#include "src/game/efct/efct_model.h"

#include <cstdio>

char* EfctModelGetModelDataFileFullPassName(const char* name, char* file) {
    std::snprintf(file, 128, "works/conv/dar/%s.dar", name ? name : "");
    return file;
}

char* EfctModelGetMotionDataFileFullPassName(const char* motionName, char* file) {
    std::snprintf(file, 128, "works/conv/chara/%s.bin2", motionName ? motionName : "");
    return file;
}
