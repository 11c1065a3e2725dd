#!/usr/bin/env bash
# Every name a test program's wrap.txt intercepts is defined in the libraries
# the tests link (or, for a C library call such as fsync, in the C library):
# a name renamed or removed there would leave the linker's --wrap with nothing
# to intercept, and the test would go on without seeing the calls it means to.
# Usage: wrap_names.sh SOURCE_DIR LIBRARY...
set -euo pipefail
src=$1
shift
libc=$(${CC:-cc} -print-file-name=libc.so.6)
defined=$(mktemp)
wanted=$(mktemp)
trap 'rm -f "$defined" "$wanted"' EXIT
{
  nm -g --defined-only "$@" | awk 'NF == 3 { print $3 }'
  nm -D --defined-only "$libc" | awk 'NF == 3 { sub(/@.*/, "", $3); print $3 }'
} | LC_ALL=C sort -u >"$defined"
find "$src/tests" -name wrap.txt | sort | while IFS= read -r file; do
  grep -E '^[A-Za-z_0-9]+$' "$file" | sed "s|^|${file#"$src"/}: |" || true
done | LC_ALL=C sort -k2 >"$wanted"
missing=$(LC_ALL=C join -1 2 -2 1 -v 1 -o 1.1,1.2 "$wanted" "$defined")
if [ -n "$missing" ]; then
  echo "$missing" | sed 's/^/FAILED: /; s/$/ is defined in no library/'
  exit 1
fi
echo "wrap names: every intercepted name is defined"
