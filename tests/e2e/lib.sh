# Shared steps of the whole-program tests (sourced).

# new_data_folder: a fresh data folder for the program under test, $root
# (<a temporary folder>/verdalis), chosen for every program the test starts
# through VERDALIS_DATA_HOME (exported): never the user's own folder.
# Remove "$VERDALIS_DATA_HOME" at the end.
new_data_folder() {
  VERDALIS_DATA_HOME=$(mktemp -d)
  export VERDALIS_DATA_HOME
  root=$VERDALIS_DATA_HOME/verdalis
  mkdir -p "$root"
}

# wait_for_main_window PID: prints the ids of the visible windows titled
# "Verdalis" that belong to PID, waiting up to 30 s; empty when none appear.
wait_for_main_window() {
  local win=""
  for _ in $(seq 1 300); do
    # xdotool ignores case: a tooltip named "verdalis" is not the main window.
    win=$(for w in $(xdotool search --all --pid "$1" --onlyvisible --name '^Verdalis$' 2>/dev/null); do
      [ "$(xdotool getwindowname "$w" 2>/dev/null)" = Verdalis ] && echo "$w"
    done)
    [ -n "$win" ] && break
    sleep 0.1
  done
  printf '%s' "$win"
}

# close_windows PID WM_DELETE WINDOWS...: asks each window to close as a
# window manager does and waits up to 5 s for PID to end; false when it is
# still running. (The caller reaps PID with `wait`: only its parent can.)
close_windows() {
  local pid=$1 wm_delete=$2
  shift 2
  for w in "$@"; do "$wm_delete" "$w"; done
  for _ in $(seq 1 50); do
    kill -0 "$pid" 2>/dev/null || return 0
    sleep 0.1
  done
  ! kill -0 "$pid" 2>/dev/null
}
