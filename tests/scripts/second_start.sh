#!/usr/bin/env bash
# scripts/run started twice for a new demo user, with nothing changed in between: the second start shows
# the program's window within the bound (it configures nothing and builds nothing). Runs on the display
# it is given; the demo's folders are made in a home of its own.
set -euo pipefail
source_dir=$1
bound_seconds=$2

home=$(mktemp -d)
started=
# A display server started without -noreset resets once its last client has gone, and a program that
# connects meanwhile finds no display: a client of the test's own stays connected between the starts.
xprop -root -spy > /dev/null 2>&1 &
display_client=$!
cleanup() {
  kill "$display_client" 2>/dev/null || true
  if [[ -n $started ]]; then
    kill -TERM -- "-$started" 2>/dev/null || true
    for _ in $(seq 100); do kill -0 -- "-$started" 2>/dev/null || break; sleep 0.05; done
  fi
  rm -rf "$home" || true
}
trap cleanup EXIT
export HOME=$home
unset XDG_DATA_HOME ZEL_KEYWARD_SETTINGS

window_shows() { xwininfo -root -tree 2>/dev/null | grep -q '"ZEL Keyward 1.0"'; }

# Starts the demo in a process group of its own; took is the seconds until its main window shows.
took=
start_and_time() {
  local begin now
  begin=$(date +%s.%N)
  setsid "$source_dir/scripts/run" > "$home/run.log" 2>&1 &
  started=$!
  for _ in $(seq 1200); do
    if window_shows; then
      now=$(date +%s.%N)
      took=$(echo "$now - $begin" | bc)
      return 0
    fi
    kill -0 "$started" 2>/dev/null || break
    sleep 0.05
  done
  cat "$home/run.log" >&2
  return 1
}

stop() {
  kill -TERM -- "-$started" 2>/dev/null || true
  while kill -0 -- "-$started" 2>/dev/null; do sleep 0.05; done
  started=
  for _ in $(seq 200); do window_shows || return 0; sleep 0.05; done
  echo "the window stayed after its program was ended" >&2
  return 1
}

start_and_time || { echo "the first start showed no window" >&2; exit 1; }
first=$took
stop || exit 1
start_and_time || { echo "the second start showed no window" >&2; exit 1; }
second=$took
stop || exit 1
echo "window shown: first start ${first} s, second start ${second} s (bound ${bound_seconds} s)"
if (( $(echo "$second > $bound_seconds" | bc) )); then
  echo "the second start took longer than ${bound_seconds} s" >&2
  exit 1
fi
