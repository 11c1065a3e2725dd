// Skeleton arrays: the bones a model character's animation player drives,
// one engine-heap block per character, chained in index order with each
// bone linked to its parent.
#pragma once
#include "src/map3d/anime.h"

// n zero-filled bones; bone i's parent is bone hrc[i] (none when negative).
// Null for n <= 0, when the heap is exhausted, or when a parent index does
// not name an earlier bone of the array.
zuSkelton* GetSkeletons(int n, const s16* hrc);
zuSkelton* GetNthSkeleton(zuSkelton* top, int n);
void FreeSkeltons(zuSkelton* top);
void InitSkeltons();
