#!/usr/bin/env bash
# The data tools' command lines, in three parts that ctest runs side by side:
# usage (on --help and on no arguments), refusals (bad arguments refused with
# status 2, no file named like an option, odd texture sizes, directories) and
# lists (lists read as written, and what the listers print).
# Usage: tools_run.sh PART BINDIR
set -euo pipefail
part=$1
bin=$2
work=$(mktemp -d /tmp/tools_run_XXXXXX)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAILED: $*"; exit 1; }
# run STATUS COMMAND...: runs in the work directory, expects the status.
run() {
  local want=$1
  shift
  set +e
  (cd "$work/cwd" && "$@") >"$work/out" 2>"$work/err"
  local status=$?
  set -e
  [ "$status" -eq "$want" ] || fail "$*: status $status, not $want: $(cat "$work/err")"
}
mkdir "$work/cwd"

usage() {
  # Every built tool, so that a new one cannot miss the contract.
  local count=0
  for path in "$bin"/mk*; do
    [ -f "$path" ] && [ -x "$path" ] || continue
    local tool
    tool=$(basename "$path")
    count=$((count + 1))
    run 0 "$path" --help
    grep -q "^usage: $tool" "$work/out" || fail "$tool --help printed no usage on standard output"
    [ -z "$(ls -A "$work/cwd")" ] || fail "$tool --help wrote $(ls -A "$work/cwd")"
    run 2 "$path"
    grep -q "^usage: $tool" "$work/err" || fail "$tool with no arguments printed no usage on standard error"
    [ ! -s "$work/out" ] || fail "$tool with no arguments printed on standard output: $(cat "$work/out")"
  done
  [ "$count" -ge 16 ] || fail "only $count tools found in $bin"
}

refusals() {
  # Options in the place of a file or directory are refused, and nothing is
  # written under their names.
  run 2 "$bin/mkdemodisc" --list
  run 2 "$bin/mksounddata" --bogus
  run 2 "$bin/mkmodel" --out
  run 2 "$bin/mkanim" --out
  run 2 "$bin/mktex" --entry 1:32:4x4
  run 2 "$bin/mktex" --no 3 --set 1:32:4x4
  run 2 "$bin/mkdar" --no x a.dar 1:0:f
  run 2 "$bin/mkdar" a.dar 1:9:f
  run 2 "$bin/mkbsp" --out
  run 2 "$bin/mkmapelem" --out
  run 2 "$bin/mkevent" --out "$work/none.txt"
  run 2 "$bin/mkevent" --asm "$work/none.txt" --out
  run 2 "$bin/mksave" --id
  run 2 "$bin/mksave" --id 52 card
  run 2 "$bin/mksave" --vell --id 80 card
  run 2 "$bin/mksme" --out "$work/none.txt"
  run 2 "$bin/mkpss" --out
  [ -z "$(ls -A "$work/cwd")" ] || fail "files named like options were written: $(ls -A "$work/cwd")"

  # Textures of odd 4-bit sizes fit their entry.
  run 0 "$bin/mktex" "$work/t.dar" 1:4:1x1 2:4:33x1 3:8:3x3
  grep -q "wrote .*t.dar: 3 textures" "$work/out" || fail "mktex said: $(cat "$work/out")"

  # A directory is no file, and no list.
  run 1 "$bin/mkdar" "$work/a.dar" "1:0:$work"
  grep -q "is a directory" "$work/err" || fail "mkdar on a directory said: $(cat "$work/err")"
  run 1 "$bin/mkfiledata" "$work/d" "$work"
  run 1 "$bin/mkdar" "$work/x.dar" @.
  [ ! -e "$work/x.dar" ] || fail "mkdar @. wrote an archive"

  # Messages that say what is wrong.
  run 0 "$bin/mkdar" "$work/big.dar" "1:0:$work/t.dar"
  printf '\xff\xff\xff\x7f' | dd of="$work/big.dar" bs=1 seek=16 conv=notrunc status=none
  run 1 "$bin/mkdar" --list "$work/big.dar"
  [ ! -s "$work/out" ] || fail "mkdar --list of a table outside the file printed rows: $(head -3 "$work/out")"
  grep -q "2147483647 entries .* lies outside" "$work/err" || fail "mkdar --list said: $(cat "$work/err")"
  run 2 "$bin/mkmap" --element grid
  grep -q "takes an element kind and a file" "$work/err" || fail "mkmap --element grid said: $(cat "$work/err")"
  run 2 "$bin/mkmsg" --kind 150 "$work/m.bin" "$work/none.txt"
  run 1 "$bin/mkmsg" "$work/m.bin" "$work/none.txt"
  grep -q "none.txt': No such file" "$work/err" || fail "mkmsg on a missing file said: $(cat "$work/err")"
  run 1 "$bin/mklayout" "$work/l.bin" "$work/none.txt"
  grep -q "none.txt': No such file" "$work/err" || fail "mklayout on a missing file said: $(cat "$work/err")"
  run 1 "$bin/mkslgdata" "$work/s.dar" "$work/none"
  run 1 "$bin/mkevent" "$work/e.dar" "$work/none.txt"
  grep -q "none.txt': No such file" "$work/err" || fail "mkevent on a missing source said: $(cat "$work/err")"
  [ ! -e "$work/e.dar" ] || fail "mkevent wrote an archive for a missing source"
  for tool in mkbsp mkmapelem; do
    run 1 "$bin/$tool" "$work/none"
    grep -q "cannot write '$work/none/.*': No such file" "$work/err" || fail "$tool into a missing directory said: $(cat "$work/err")"
  done
  [ ! -e "$work/s.dar" ] || fail "mkslgdata wrote its archive before refusing the entry directory"

  # Every tool says what it wrote.
  mkdir "$work/cam"
  run 0 "$bin/mkcamera" "$work/cam"
  grep -q "wrote .*pan.cam" "$work/out" || fail "mkcamera said: $(cat "$work/out")"
  run 0 "$bin/mkmap" --loose "$work/loose" demo
  grep -q "wrote " "$work/out" || fail "mkmap --loose said: $(cat "$work/out")"
  mkdir "$work/pss"
  run 0 "$bin/mkpss" "$work/pss"
  grep -q "wrote .*op_640x448.pss" "$work/out" || fail "mkpss said: $(cat "$work/out")"

  # Text labels in the font's glyphs, and messages in Latin-1 letters.
  run 0 "$bin/mktex" "$work/label.dar" "1:32:96x24:ink=FFE080:back=203040:text=Menü: 1"
  grep -q "wrote .*label.dar: 1 textures" "$work/out" || fail "mktex with a label said: $(cat "$work/out")"
  run 2 "$bin/mktex" "$work/label.dar" "1:8:96x24:text=Menu"
  printf 'Oui\n---\n@lang 2\nÇa va ?\n---\n' >"$work/m.txt"
  run 0 "$bin/mkmsg" --kind 200 "$work/m.bin" "$work/m.txt"
}

lists() {
  # Lists: blank lines and surrounding spaces are dropped, paths are taken
  # from the list's own directory.
  mkdir "$work/src"
  printf 'one' >"$work/src/a.bin"
  printf 'two!' >"$work/src/b.bin"
  printf '  a.bin  \n\nb.bin\t\n' >"$work/src/files.txt"
  printf '7:0:a.bin \n 8:3:b.bin\n' >"$work/src/entries.txt"
  run 0 "$bin/mkfiledata" "$work/disc" "@$work/src/files.txt"
  run 0 "$bin/mkdar" "$work/e.dar" "@$work/src/entries.txt"

  # The listers.
  run 0 "$bin/mkfiledata" --list "$work/disc"
  grep -q "2 data ids" "$work/out" || fail "mkfiledata --list said: $(cat "$work/out")"
  run 0 "$bin/mkdar" --list "$work/e.dar"
  grep -Eq "^ +8 +3 +[0-9]+ +4$" "$work/out" || fail "mkdar --list said: $(cat "$work/out")"
  run 1 "$bin/mkfiledata" --list "$work/src"
}

case $part in
usage | refusals | lists) "$part" ;;
*) fail "no part '$part' (usage, refusals, lists)" ;;
esac
echo "tool command lines, $part: passed"
