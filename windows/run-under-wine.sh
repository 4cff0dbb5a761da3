#!/usr/bin/env bash
# Runs Windows test programs under Wine in a fresh 64-bit prefix of their own, removed after.
#   run-under-wine.sh [--display] [--own-network] LOADER PROGRAM [ARGS...] [--then LOADER PROGRAM [ARGS...]]...
# LOADER is "wine" (32-bit programs) or "wine64"; NAME=VALUE words before it set the program's
# environment (LC_ALL=ru_RU.UTF-8 gives it a Cyrillic ANSI code page). The programs run one after the other in the
# same prefix, so a later one sees what an earlier one left in its registry. Without --display
# no X server is offered to Wine; with it, DISPLAY must name one (scripts/test runs ctest under
# xvfb-run). With --own-network they run in a network namespace of their own holding only
# loopback, where echo requests to $SKELMAR_SILENT_ADDRESS (127.0.0.2) go unanswered, so a ping
# can time out without a packet leaving the machine (needs root, as the namespace tests do).
# Fails, never skips, when Wine or a program is missing: scripts/deps installs both.
set -uo pipefail

display=no
own_network=no
while [ $# -gt 0 ]; do
  case "$1" in
    --display) display=yes ;;
    --own-network) own_network=yes ;;
    --inside-own-network) own_network=inside ;;
    *) break ;;
  esac
  shift
done
programs_and_arguments=("$@")

fail() {
  echo "run-under-wine: $*" >&2
  exit 1
}

loader_path() {
  case "$1" in
    wine) command -v wine ;;
    wine64) command -v wine64 || { [ -x /usr/lib/wine/wine64 ] && echo /usr/lib/wine/wine64; } ;;
    *) return 1 ;;
  esac
}

# Each step: loader, program, arguments; steps are split at --then.
steps=()
current=()
for arg in "$@"; do
  if [ "$arg" = --then ]; then
    steps+=("$(printf '%q ' "${current[@]}")")
    current=()
  else
    current+=("$arg")
  fi
done
[ ${#current[@]} -ge 2 ] || fail "usage: run-under-wine.sh [--display] LOADER PROGRAM [ARGS...] [--then ...]"
steps+=("$(printf '%q ' "${current[@]}")")

for step in "${steps[@]}"; do
  eval "set -- $step"
  while [[ $# -gt 2 && $1 == *=* ]]; do shift; done
  loader=$(loader_path "$1") || fail "$1 is not installed (Debian: wine, wine64, wine32:i386; run scripts/deps)"
  [ -f "$2" ] || fail "$2 was not built: the mingw-w64 compilers are missing or the Windows build failed (run scripts/deps, then build again)"
done
wineserver_path=$(command -v wineserver || echo /usr/lib/wine/wineserver)

if [ $own_network = yes ]; then
  args=(--inside-own-network)
  [ $display = yes ] && args+=(--display)
  exec unshare --net -- "$0" "${args[@]}" "${programs_and_arguments[@]}"
fi
if [ $own_network = inside ]; then
  export SKELMAR_SILENT_ADDRESS=127.0.0.2
  ip link set lo up || fail "cannot bring up loopback in the test's network namespace"
  nft -f - <<NFT || fail "cannot silence $SKELMAR_SILENT_ADDRESS with nft (Debian: nftables; run scripts/deps)"
table ip skelmar_wine_test {
  chain input {
    type filter hook input priority 0;
    ip daddr $SKELMAR_SILENT_ADDRESS icmp type echo-request drop
  }
}
NFT
fi

if [ $display = yes ]; then
  [ -n "${DISPLAY:-}" ] || fail "this test needs an X server: run it under xvfb-run (scripts/test does)"
else
  unset DISPLAY
fi

prefix_home=$(mktemp -d "${TMPDIR:-/tmp}/skelmar-wine.XXXXXX") || fail "cannot make a temporary folder"
export WINEPREFIX=$prefix_home/prefix WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
cleanup() {
  "$wineserver_path" -k >/dev/null 2>&1
  "$wineserver_path" -w >/dev/null 2>&1
  rm -rf "$prefix_home"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

started=$SECONDS
"$(loader_path wine64)" wineboot -i >"$prefix_home/wineboot.log" 2>&1 || {
  cat "$prefix_home/wineboot.log" >&2
  fail "wineboot -i could not make a prefix"
}
echo "run-under-wine: prefix made in $((SECONDS - started)) s"

status=0
for step in "${steps[@]}"; do
  eval "set -- $step"
  assignments=()
  while [[ $1 == *=* ]]; do
    assignments+=("$1")
    shift
  done
  loader=$(loader_path "$1")
  shift
  echo "run-under-wine: ${assignments[*]:+${assignments[*]} }$(basename "$loader") $*"
  env "${assignments[@]}" "$loader" "$@" </dev/null | tee "$prefix_home/step.out"
  rc=${PIPESTATUS[0]}
  if [ $rc -ne 0 ]; then
    echo "run-under-wine: $(basename "$1") ended with exit code $rc" >&2
    status=1
  fi
  # A filter that matches no test passes in googletest: here it is a mistake that would leave
  # a whole area untested, so it fails.
  ran=$(sed -n 's/^\[==========\] \([0-9][0-9]*\) tests\{0,1\} from .* ran\..*/\1/p' "$prefix_home/step.out" | tail -n 1)
  if [ "${ran:-0}" -eq 0 ]; then
    echo "run-under-wine: $(basename "$1") ran no test: check its --gtest_filter against the test names" >&2
    status=1
  fi
done
exit $status
