#!/usr/bin/env bash
# A desktop test leaves no display number taken: a display is taken with a
# lock file, /tmp/.X<n>-lock, that names the process holding it, and a
# socket, /tmp/.X11-unix/X<n> (under the Wayland compositor mutter holds two,
# its XWayland's and the one of its own services). Once the test program has
# ended, and everything it started with it, neither may be left, whether
# the program ended by itself or a signal ended it while a test ran (a time
# limit's TERM, a KILL).
# Each run of the test program carries a mark in its environment that
# everything it starts inherits; a display is the run's own when its lock
# file names a process with the mark. Other programs' displays (other tests
# running beside this one) are left out.
# Arguments: the desktop test program, the window manager, the size of the
# screen, the tests to run (a gtest filter), then how each run ends: "end"
# (by itself) or a signal's name.
set -euo pipefail
program="$1"
manager="$2"
size="$3"
filter="$4"
shift 4
work="$(mktemp -d)"
# shellcheck source=marked-processes.sh
. "$(dirname "${BASH_SOURCE[0]}")/marked-processes.sh"

# The process a display's lock file names; empty when there is none.
holder() {
  local pid
  pid="$(tr -d ' \n' 2> /dev/null < "/tmp/.X$1-lock" || true)"
  case "$pid" in
    '' | *[!0-9]*) ;;
    *) echo "$pid" ;;
  esac
}

# "<number> <holder>" of each display a process with the mark $1 holds.
held_by_the_run() {
  local lock n pid
  for lock in /tmp/.X*-lock; do
    [ -e "$lock" ] || continue
    n="${lock#/tmp/.X}"
    n="${n%-lock}"
    case "$n" in '' | *[!0-9]*) continue ;; esac
    pid="$(holder "$n")"
    [ -n "$pid" ] || continue
    if grep -qzxF -- "$1" "/proc/$pid/environ" 2> /dev/null; then
      echo "$n $pid"
    fi
  done
}


for way in "$@"; do
  mark="MJ_DESKTOP_DISPLAY_CHECK=$$-$way-$RANDOM"
  out="$work/$way.log"
  env "$mark" MJ_TEST_DESKTOP="$size" "$program" --window-manager="$manager" \
    --gtest_filter="$filter" > "$out" 2>&1 &
  pid=$!
  # A test runs once the desktop is up, every display of it taken (up to
  # two minutes on a busy machine).
  running=""
  for _ in $(seq 1 1200); do
    if grep -q '^\[ RUN      \]' "$out"; then
      running=1
      break
    fi
    kill -0 "$pid" 2> /dev/null || break
    sleep 0.1
  done
  [ -n "$running" ] || fail "$manager, $way: no test ran on the desktop: $(tail -n 30 "$out")"
  held="$(held_by_the_run "$mark")"
  [ -n "$held" ] || fail "$manager, $way: the desktop holds no display: $(tail -n 30 "$out")"
  echo "$manager, $way: the desktop holds (display, holder):" $held
  if [ "$way" = end ]; then
    status=0
    wait "$pid" || status=$?
    [ "$status" -eq 0 ] || fail "$manager: the test failed ($status): $(tail -n 30 "$out")"
  else
    kill "-$way" "$pid"
    wait "$pid" || true
  fi
  # Whatever ends what the program started has a few seconds for it; a
  # display's files go before its holder ends.
  for _ in $(seq 1 150); do
    [ -z "$(marked "$mark")" ] && break
    sleep 0.1
  done
  [ -z "$(marked "$mark")" ] || fail "$manager, $way: what the test program started still runs"
  left=""
  while read -r n p; do
    # The lock file still names the run's holder, or the socket is there
    # with no lock file; another server that has taken the number since
    # holds both.
    if [ "$(holder "$n")" = "$p" ]; then
      left+=" /tmp/.X$n-lock"
      [ ! -e "/tmp/.X11-unix/X$n" ] || left+=" /tmp/.X11-unix/X$n"
    elif [ -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then
      left+=" /tmp/.X11-unix/X$n"
    fi
  done <<< "$held"
  if [ -n "$left" ]; then
    fail "$manager, $way: the test program's displays are left behind:$left
the test program's output ends: $(tail -n 15 "$out")"
  fi
  # Ended by itself, the program's teardown has the holders remove their
  # displays themselves; removing what a holder left is for a holder that
  # had to be killed.
  if [ "$way" = end ] && grep -q '^the desktop left.*displays' "$out"; then
    fail "$manager: the displays' holders left them at the desktop's teardown: $(grep '^the desktop left' "$out")"
  fi
  echo "$manager, $way: no display left behind"
done
