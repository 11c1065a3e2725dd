#!/usr/bin/env bash
# A compiler launcher that swaps the configured compiler for another:
#   compile_with.sh [LAUNCHER...] -- COMPILER CONFIGURED_COMPILER ARGS...
# runs LAUNCHER... COMPILER ARGS... (CMake appends the configured compiler
# and its arguments to a target's launcher; LAUNCHER is the configuration's
# own, e.g. ccache).
launcher=()
while [ $# -gt 0 ] && [ "$1" != "--" ]; do
  launcher+=("$1")
  shift
done
compiler=$2
shift 3
exec "${launcher[@]}" "$compiler" "$@"
