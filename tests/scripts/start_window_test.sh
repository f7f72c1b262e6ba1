#!/usr/bin/env bash
# scripts/start-window: a build without the window program is an error with a
# message; a build with one starts it with the arguments given.
set -uo pipefail
scripts=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
fail() { echo "FAIL: $*"; failed=1; }

mkdir -p "$work/empty"
out=$("$scripts/start-window" "$work/empty" 2>&1)
status=$?
[[ $status -ne 0 ]] || fail "a build without the window program exited 0"
[[ $out == *"window program was not built"* ]] || fail "no clear message, got: $out"

mkdir -p "$work/built/app"
printf '#!/bin/sh\necho "started with $*"\n' >"$work/built/app/velmora"
chmod +x "$work/built/app/velmora"
out=$("$scripts/start-window" "$work/built" one two 2>&1)
status=$?
[[ $status -eq 0 ]] || fail "the built program did not start (status $status)"
[[ $out == "started with one two" ]] || fail "arguments not passed on, got: $out"

exit $failed
