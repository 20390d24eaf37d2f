# What the desktop tests' scripts share: failing with a message, and the
# processes that carry a run's mark in their environment, ended when the
# script ends. Sourced once the script has made its folder, $work.

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# The running processes whose environment holds the entry $1 (a zombie's
# reads empty).
marked() {
  local f
  for f in $(grep -lzxF -- "$1" /proc/[0-9]*/environ 2> /dev/null); do
    f="${f#/proc/}"
    echo "${f%/environ}"
  done
}

# What a failed run leaves running is ended when the script ends: all of it
# descends from the program the script started, whose environment holds
# $mark. $work, the script's folder, goes too.
mark=""
finish() {
  if [ -n "$mark" ]; then
    for p in $(marked "$mark"); do kill -KILL "$p" 2> /dev/null || true; done
  fi
  rm -rf "$work"
}
trap finish EXIT
