# Sourced by the shell tests that need a display: starts a bare X server on a display number
# it picks itself (-displayfd), so that test runs side by side never race for one, and sets
# DISPLAY and xvfb_pid. The caller defines fail() and stops the server through xvfb_pid.
# usage: start_xvfb LOGFILE
start_xvfb() {
  local log=$1 display_file
  display_file=$(mktemp)
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$display_file" >"$log" 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 300); do
    [ -s "$display_file" ] && break
    kill -0 "$xvfb_pid" 2>/dev/null || break
    sleep 0.1
  done
  [ -s "$display_file" ] || { rm -f "$display_file"; fail "Xvfb did not start: $(tail -n 3 "$log")"; }
  export DISPLAY=":$(head -n1 "$display_file")"
  rm -f "$display_file"
  for _ in $(seq 300); do xdpyinfo >/dev/null 2>&1 && return 0; sleep 0.1; done
  fail "Xvfb did not answer on $DISPLAY"
}
