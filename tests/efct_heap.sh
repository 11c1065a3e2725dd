#!/usr/bin/env bash
# Every block the effects take for an instance is charged to the instances'
# budget before it is taken. Blocks other modules take for one are charged by
# the heap scopes the effects open (EfctControlWorkHeapOpen); the effects'
# own blocks are charged wherever they are taken: under src/game/efct the
# engine heap is reached only through EfctControlWorkAlloc /
# EfctControlWorkCalloc / EfctControlWorkFree, except by the loader
# (efct_loading_data.cpp, whose copies and claim maps belong to a loaded
# binary) and by the calls that carry the line "// Not charged: <why>" (or
# "// Charged: <why>", in a scope) just above them.
# Usage: efct_heap.sh SOURCE_DIR
set -euo pipefail
cd "$1"
bad=0
while IFS= read -r file; do
  [[ $file == src/game/efct/efct_loading_data.cpp ]] && continue
  awk -v f="$file" '
    /(^|[^A-Za-z_])zu(Malloc|Calloc|Free|Strdup)\(/ && prev !~ /\/\/ (Not charged|Charged): [^ ]/ {
      printf "FAILED: %s:%d takes or frees heap uncharged: %s\n", f, NR, $0; bad = 1
    }
    { prev = $0 }
    END { exit bad }' "$file" || bad=1
done < <(find src/game/efct -name '*.cpp' -o -name '*.h' | sort)
exit "$bad"
