#!/usr/bin/env bash
# `make test` needs the editor widget built with our patches. With its source out of reach (apt
# archives that refuse the connection), the test build stops with one line that says why and how
# to get the source, instead of falling back to the installed widget; and the build folder
# remembers the failed fetch, so the next `make test` says the same without asking the archives
# again.
# Usage: test_patched_widget_required.sh <repository folder>
set -euo pipefail
repo=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# Port 9 (discard) on this machine: nothing listens there, the connection is refused at once.
mkdir -p "$work/apt/sources.list.d"
echo "deb http://127.0.0.1:9/debian bookworm main" >"$work/apt/sources.list"
export VELK_APT_SOURCES=$work/apt
build=$work/build
deps=$work/deps
# A build folder whose archive is one that is not there yet (the default place may hold one).
cmake -S "$repo" -B "$build" -DVELK_QSCINTILLA_SOURCE="$deps/qscintilla.orig.tar.gz" \
  -DVELK_PATCHED_QSCINTILLA=OFF >/dev/null 2>"$work/seed.err" || { cat "$work/seed.err" >&2; fail "configure failed"; }

# Run as `make test` runs it, not inside the make that may run this test.
unset MAKEFLAGS MFLAGS MAKELEVEL READY
for run in first again; do
  rm -rf "$deps/apt"
  if make -s -C "$repo" build-test TEST_BUILD="$build" JOBS=1 >"$work/out" 2>"$work/err"; then
    fail "the $run make build-test went on without the patched widget"
  fi
  # What make itself adds ("make: *** [...] Error 1") aside.
  grep -v '^make\(\[[0-9]*\]\)\?: ' "$work/err" >"$work/said" || true
  [ "$(wc -l <"$work/said")" -eq 1 ] && [ ! -s "$work/out" ] \
    || { cat "$work/out" "$work/err" >&2; fail "the $run run did not say it in one line"; }
  grep -q 'make fetch-qscintilla' "$work/said" && grep -q 'Connection refused' "$work/said" \
    || { cat "$work/said" >&2; fail "the $run run did not say why and how to get the source"; }
  case $run in
    first) [ -d "$deps/apt" ] || fail "the first run did not try to fetch the source" ;;
    again) [ ! -e "$deps/apt" ] || fail "the second run asked the archives again" ;;
  esac
done
[ ! -e "$deps/qscintilla.orig.tar.gz" ] || fail "an archive appeared"
echo "patched widget required: ok ($(cat "$work/said"))"
