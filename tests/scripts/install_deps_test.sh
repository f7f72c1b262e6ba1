#!/usr/bin/env bash
# scripts/install-deps on a machine without dpkg installs nothing, says so,
# and lets the build go on; an unknown option is a usage error.
set -uo pipefail
scripts=$1
failed=0
fail() { echo "FAIL: $*"; failed=1; }

# A PATH with no programs at all: the script must not reach for dpkg or apt-get.
for option in "" --fuzz --cross-aarch64 --cross-windows; do
  out=$(PATH=/nonexistent /bin/bash "$scripts/install-deps" $option 2>&1)
  status=$?
  [[ $status -eq 0 ]] || fail "install-deps $option without dpkg exited $status: $out"
  [[ $out == *"No dpkg"* ]] || fail "install-deps $option without dpkg said: $out"
done

PATH=/nonexistent /bin/bash "$scripts/install-deps" --bogus >/dev/null 2>&1
[[ $? -eq 2 ]] || fail "an unknown option is not a usage error"

exit $failed
