#!/usr/bin/env bash
# A desktop test ended by a signal while its desktop is up (a time limit's
# TERM, a KILL) leaves nothing running that it started: neither the X server
# nor the window manager, nor the window manager's message bus, nor what the
# bus started (at-spi-bus-launcher with a bus of its own, kglobalaccel5).
# Each run of the test program carries a mark in its environment that
# everything it starts inherits; once the program has ended, every process
# with the mark has to be gone within a few seconds.
# Arguments: the desktop test program, the window manager, the signals.
set -euo pipefail
program="$1"
manager="$2"
shift 2
work="$(mktemp -d)"
# shellcheck source=marked-processes.sh
. "$(dirname "${BASH_SOURCE[0]}")/marked-processes.sh"
# "name (pid)" of each process named.
described() {
  local p out=""
  for p in "$@"; do
    out+="$(cat "/proc/$p/comm" 2> /dev/null || echo gone) ($p) "
  done
  echo "$out"
}


for signal in "$@"; do
  mark="MJ_DESKTOP_END_CHECK=$$-$signal-$RANDOM"
  out="$work/$signal.log"
  env "$mark" MJ_TEST_DESKTOP=800x600 "$program" --window-manager="$manager" \
    --gtest_filter='*WindowsOverTheTable.StayAbove*' > "$out" 2>&1 &
  pid=$!
  # The desktop is up and a test runs on it: the X server, the window
  # manager and its message bus run (up to two minutes on a busy machine).
  up=""
  for _ in $(seq 1 1200); do
    if grep -q '^\[ RUN      \]' "$out"; then
      running="$(described $(marked "$mark"))"
      case " $running" in
        *" Xvfb ("*" dbus-daemon ("* | *" dbus-daemon ("*" Xvfb ("*) up=1; break ;;
      esac
    fi
    kill -0 "$pid" 2> /dev/null || break
    sleep 0.1
  done
  [ -n "$up" ] || fail "$manager: the desktop test did not come up: $(tail -n 30 "$out")"
  echo "$manager, $signal: the test program ($pid) and what it started: $running"
  kill "-$signal" "$pid"
  wait "$pid" || true
  # Whatever ends what it started has a few seconds for it.
  left=""
  for _ in $(seq 1 150); do
    left="$(marked "$mark")"
    [ -z "$left" ] && break
    sleep 0.1
  done
  if [ -n "$left" ]; then
    fail "$manager: after the test program ended by SIG$signal, these still run: $(described $left)
the test program's output ends: $(tail -n 15 "$out")"
  fi
  echo "$manager, $signal: nothing left running"
done
