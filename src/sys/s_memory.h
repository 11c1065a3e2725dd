// Numbered memory slots: single-owner engine-heap blocks of the 2D layers
// and the menu system.
#pragma once

// Each value indexes the pointer table in s_memory.cpp, so the slot values must stay unique and
// below MEMORY_MAX, which sets the table's length.
enum {
    MEMORY_CAMERA = 0,
    MEMORY_CAMERAPATH = 1,
    MEMORY_COMMANDSELECTCURSOL = 2,
    MEMORY_CONTINUECHARA = 3,
    MEMORY_CREDITNUM = 4,
    MEMORY_DESTRATIO = 5,
    MEMORY_FUNCTABLEOBJ2D = 6,
    MEMORY_LOADING = 7,
    MEMORY_OBJECT2D = 8,
    MEMORY_PAUSECHARA = 9,
    MEMORY_PLAYABLE2DCHARA = 10,
    MEMORY_RESTNUM = 11,
    MEMORY_SCORE = 12,
    MEMORY_WEAPONSELECTCURSOL = 13,
    MEMORY_MENUSYSTEM = 14,
    MEMORY_OBJECT2DEX = 15,
    MEMORY_TESTDEBUG = 16,
    MEMORY_MAX = 17,
};

void MemoryInit();
void MemoryTini();
void* MemoryAlloc(int n, int size);
void* MemoryAllocClear(int n, int size);
void MemoryFree(int n);
// Null for an empty slot as well as for a bad number.
void* MemoryAddress(int n);
int MemoryNAllocated();
int MemoryAllocatedSize();
int MemoryHeapMaxSize();
