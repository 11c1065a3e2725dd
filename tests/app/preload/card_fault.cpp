// One failing host call for the game's runs: preloaded into the game
// program, it fails the first rename whose new name is $CARD_FAULT_RENAME
// with an I/O error, as a host disk can fail one.
#include <dlfcn.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

extern "C" int renameat(int from_dir, const char* from, int to_dir, const char* to) {
    using Rename = int (*)(int, const char*, int, const char*);
    static const Rename real = reinterpret_cast<Rename>(dlsym(RTLD_NEXT, "renameat"));
    static bool failed = false;
    const char* name = std::getenv("CARD_FAULT_RENAME");
    if (!failed && name && to && std::strcmp(to, name) == 0) {
        failed = true;
        errno = EIO;
        return -1;
    }
    return real(from_dir, from, to_dir, to);
}
