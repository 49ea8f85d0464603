# shellcheck shell=bash
# Shell functions for running voltarix on a private X server, shared by the
# desktop end-to-end test and tools/measure_idle_cpu.sh. Source it after
# setting SCRATCH to an empty folder of your own.
#
# Everything waits on a condition (a file line, a process) with a deadline,
# never for a fixed time.

# Starts Xvfb on a free display number (Xvfb picks it and reports it once it
# accepts clients) and exports DISPLAY. XVFB_SCREEN sets the screen size.
start_xvfb() {
  local fdfile="$SCRATCH/xvfb.display"
  : >"$fdfile"
  Xvfb -displayfd 9 -screen 0 "${XVFB_SCREEN:-1280x960x24}" -nolisten tcp -noreset \
    9>"$fdfile" >"$SCRATCH/xvfb.log" 2>&1 &
  XVFB_PID=$!
  local deadline=$((SECONDS + 20))
  while [ $SECONDS -lt $deadline ]; do
    if grep -qE '^[0-9]+$' "$fdfile" 2>/dev/null; then
      export DISPLAY=":$(head -n1 "$fdfile")"
      return 0
    fi
    kill -0 "$XVFB_PID" 2>/dev/null || break
    sleep 0.05
  done
  echo "Xvfb did not start:" >&2
  cat "$SCRATCH/xvfb.log" >&2
  return 1
}

stop_xvfb() {
  if [ -n "${XVFB_PID:-}" ]; then
    kill "$XVFB_PID" 2>/dev/null || true
    wait "$XVFB_PID" 2>/dev/null || true
    XVFB_PID=
  fi
}

# A private HOME, XDG_RUNTIME_DIR and recovery journal, so nothing of the
# user's desktop leaks in or out.
private_home() {
  export HOME="$SCRATCH/home" XDG_RUNTIME_DIR="$SCRATCH/xdg-runtime" XDG_STATE_HOME="$SCRATCH/home/.local/state"
  mkdir -p "$HOME" "$XDG_RUNTIME_DIR"
  chmod 700 "$XDG_RUNTIME_DIR"
}

# wait_line TRACE PATTERN [SECONDS]: waits for a line of TRACE matching the
# extended regular expression PATTERN after line TRACE_POS; moves TRACE_POS
# to it.
TRACE_POS=0
wait_line() {
  local trace=$1 pattern=$2 limit=${3:-15}
  local deadline=$((SECONDS + limit)) n
  while [ $SECONDS -lt $deadline ]; do
    n=$(awk -v from="$TRACE_POS" -v pat="$pattern" 'NR > from && $0 ~ pat { print NR; exit }' "$trace" 2>/dev/null)
    if [ -n "$n" ]; then
      TRACE_POS=$n
      return 0
    fi
    if [ -n "${APP_PID:-}" ] && ! kill -0 "$APP_PID" 2>/dev/null; then
      echo "the program ended while waiting for '$pattern'" >&2
      return 1
    fi
    sleep 0.01
  done
  echo "timed out waiting for '$pattern' after line $TRACE_POS of $trace; its end:" >&2
  tail -n 15 "$trace" >&2
  return 1
}

# settle TRACE: waits until TRACE has had no new line for 0.25 s, that is
# until the program has shown everything that follows from the last input.
# The program shows a frame only when something changed, so a quiet trace
# means a finished picture.
settle() {
  local trace=$1 last now quiet=0
  local deadline=$((SECONDS + 15))
  last=$(wc -l <"$trace")
  while [ $SECONDS -lt $deadline ]; do
    sleep 0.05
    now=$(wc -l <"$trace")
    if [ "$now" = "$last" ]; then
      quiet=$((quiet + 1))
      [ $quiet -ge 5 ] && { TRACE_POS=$now; return 0; }
    else
      quiet=0
      last=$now
    fi
  done
  echo "the program never settled" >&2
  return 1
}

# wait_exit PID [SECONDS]: waits for a child to end; its status in EXIT_STATUS.
wait_exit() {
  local pid=$1 limit=${2:-15}
  local deadline=$((SECONDS + limit))
  while kill -0 "$pid" 2>/dev/null && [ $SECONDS -lt $deadline ]; do sleep 0.02; done
  if kill -0 "$pid" 2>/dev/null; then
    echo "process $pid did not end within $limit s" >&2
    return 1
  fi
  EXIT_STATUS=0
  wait "$pid" || EXIT_STATUS=$?
}
