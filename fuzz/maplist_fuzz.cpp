// The list files of a map read as loose files from the development host: the
// object list (model names, cut in place) and the event object archive list
// (names of at most 31 characters), with every name checked as the loaders
// check it before it enters a path.
#include <cstring>

#include "fuzz/fuzz_support.h"
#include "src/game/g_map_scene.h"
#include "zu/sys/zu_memory.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzStartSystem();
    zuInitHeap();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // As Load0 delivers a file: zeros after its bytes.
    char* text = static_cast<char*>(zuCalloc(1, static_cast<int>(size) + 64));
    if (!text) return 0;
    std::memcpy(text, data, size);

    const char* c = text;
    char name[MAP_LIST_NAME_SIZE];
    while (map_archive_list_next(&c, name) != 0) (void)gMapScenePathNameIsSafe(name);

    const int max = map_object_list_count(text);
    char** names = static_cast<char**>(zuCalloc(max > 0 ? max : 1, sizeof(char*)));
    const int n = map_object_list_cut(text, names, max);
    for (int i = 0; i < n; i++) (void)gMapScenePathNameIsSafe(names[i]);
    zuFree(names);
    zuFree(text);
    return 0;
}
