# What the desktop tests' scripts share: failing with a message, and the
# processes that carry a run's mark in their environment. Sourced.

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
