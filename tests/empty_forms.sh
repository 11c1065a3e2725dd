#!/usr/bin/env bash
# The empty forms of subsystems not built: each group would sit in its
# owner's file under the one marker "// Filled in with the <subsystem>." This
# prints them by subsystem, and fails when a marked file no longer holds an
# empty form (the subsystem came and the marker stayed behind) or when a
# stand-in is marked with other words.
# Usage: empty_forms.sh SOURCE_DIR
set -euo pipefail
cd "$1"
marker='// Filled in with the '
# An empty body, a body that returns one value (after a signature of one
# line or the last line of a longer one), or a defaulted destructor.
empty='^ *[A-Za-z_][^;]*\)( const)? *\{ *(return [^;]*;)? *\}$|= default;$'
bad=0
rows=""
while IFS=: read -r file line text; do
  what=${text#*"$marker"}
  what=${what%%[.;:]*}
  if ! grep -qE "$empty" "$file"; then
    echo "FAILED: $file:$line is marked, but holds no empty form any more"
    bad=1
  fi
  rows+=$(printf '%-32s %s:%s' "$what" "$file" "$line")$'\n'
done < <(grep -rn --include='*.cpp' --include='*.h' -F "$marker" src zu platform)
printf '%s' "$rows" | sort
# Older wordings of the marker, to be said the one way.
if grep -rn --include='*.cpp' -E '^// [A-Z].*(comes? with the|not built yet)' src zu platform; then
  echo "FAILED: a stand-in above is marked with other words than \"$marker<subsystem>.\""
  bad=1
fi
exit "$bad"
