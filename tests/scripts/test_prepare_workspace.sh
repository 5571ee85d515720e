#!/usr/bin/env bash
# The demo workspace that `make run` starts in: made complete the first time; later runs keep
# every script the user saved or changed there and refresh only the stand-in compiler.
# Usage: test_prepare_workspace.sh <repository folder> <stand-in compiler>
set -euo pipefail
repo=$1
compiler=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

workspace=$work/workspace
"$repo/scripts/prepare-workspace" "$compiler" "$workspace"
for file in "$repo"/demo/*; do
  cmp -s "$file" "$workspace/${file##*/}" || fail "${file##*/} was not copied into a new workspace"
done
[ -x "$workspace/VELK.EXE" ] && cmp -s "$compiler" "$workspace/VELK.EXE" || fail "no VELK.EXE in a new workspace"

printf 'Sub Mine()\r\nEnd Sub\r\n' >"$workspace/mine.bas"
printf 'changed by the user\r\n' >"$workspace/welcome.bas"
rm "$workspace/treasure_chest.bas"
printf 'old compiler' >"$workspace/VELK.EXE"
"$repo/scripts/prepare-workspace" "$compiler" "$workspace"

[ "$(cat "$workspace/mine.bas")" = $'Sub Mine()\r\nEnd Sub\r' ] || fail "a saved script did not survive"
[ "$(cat "$workspace/welcome.bas")" = $'changed by the user\r' ] || fail "a changed demo script was overwritten"
cmp -s "$repo/demo/treasure_chest.bas" "$workspace/treasure_chest.bas" || fail "a missing demo script was not copied back"
cmp -s "$compiler" "$workspace/VELK.EXE" || fail "VELK.EXE was not refreshed"
[ -x "$workspace/VELK.EXE" ] || fail "VELK.EXE is not executable"
echo "prepare-workspace: ok"
