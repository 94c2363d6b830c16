# Sourced by tools/demo and tools/test. The slow steps of a run (installing
# packages, configuring, building) write their whole output to one log and
# show only their latest line on standard error (on a terminal, rewritten in
# place: ninja's "[12/36] Building ..." for a build). A step that fails shows
# the end of the log, says where the whole log is, and ends the script with
# the step's status.

# progress_log NAME: starts build/NAME.log afresh. From here on, a command
# that fails outside a step (its output is then on the terminal already) is
# reported the same way.
progress_log() {
  mkdir -p build
  progress_log_file=build/$1.log
  : >"$progress_log_file"
  trap 'progress_failed "$BASH_COMMAND" "$?"' ERR
}

# Shows each line read as the one-line status of step $1.
progress_status() {
  local line width
  if [ -t 2 ]; then
    width=$(($(tput cols 2>/dev/null || echo 80) - 1))
    while IFS= read -r line; do
      line="$1: $line"
      printf '\r\033[K%s' "${line:0:$width}" >&2
    done
    printf '\r\033[K' >&2
  else
    # Without a terminal to rewrite, every line of ninja's status is shown and
    # nothing else, which is still progress in a CI log.
    echo "$1" >&2
    grep -E '^\[[0-9]+/[0-9]+\]' >&2 || true
  fi
}

# step TITLE COMMAND...: runs COMMAND with its output in the log and its
# latest line as the status.
step() {
  local title=$1
  shift
  echo "== $title: $*" >>"$progress_log_file"
  set +e
  "$@" 2>&1 | tee -a "$progress_log_file" | progress_status "$title"
  local status=${PIPESTATUS[0]}
  set -e
  [ "$status" -eq 0 ] || progress_failed "$title" "$status"
}

# step_shown TITLE COMMAND...: like step, with every line of the output shown
# as well as logged (a test run's report).
step_shown() {
  local title=$1
  shift
  echo "== $title" | tee -a "$progress_log_file"
  set +e
  "$@" 2>&1 | tee -a "$progress_log_file"
  local status=${PIPESTATUS[0]}
  set -e
  [ "$status" -eq 0 ] || progress_failed "$title" "$status"
}

progress_failed() {
  {
    echo "error: $1 failed with status $2. The end of its log:"
    tail -n 30 "$progress_log_file" | sed 's/^/  /'
    echo "The whole log is $PWD/$progress_log_file"
  } >&2
  exit "$2"
}
