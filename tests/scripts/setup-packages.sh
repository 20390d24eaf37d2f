#!/usr/bin/env bash
# What the two commands install: ./scripts/run.sh sets up what the client
# needs to build and run (scripts/setup.sh), none of the tests' desktop;
# ./scripts/test.sh adds what the tests need (scripts/setup.sh --tests). On a
# machine that has it all, neither installs anything; an argument setup.sh
# does not know installs nothing.
# Argument: the source folder.
set -euo pipefail
src="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# Stand-ins: a package database that has every package or none
# ($work/installed says which), an apt-get that notes what it is asked to
# install, and sudo that runs the command as it stands.
mkdir -p "$work/bin"
cat > "$work/bin/dpkg-query" <<EOF
#!/bin/sh
[ "\$(cat "$work/installed")" = all ] && { printf 'install ok installed'; exit 0; }
exit 1
EOF
cat > "$work/bin/apt-get" <<EOF
#!/bin/sh
[ "\$1" = install ] || exit 0
shift
echo "\$@" >> "$work/asked"
EOF
printf '#!/bin/sh\nexec "$@"\n' > "$work/bin/sudo"
chmod +x "$work/bin/"*
export PATH="$work/bin:$PATH"
unset MJ_EXTRA_PACKAGES

# Runs setup.sh with the database `$1` and the arguments after it; its status
# in $status, what apt-get was asked to install (one package a line) in
# $asked.
setup() {
  echo "$1" > "$work/installed"
  shift
  rm -f "$work/asked"
  status=0
  bash "$src/scripts/setup.sh" "$@" > "$work/out" 2>&1 || status=$?
  touch "$work/asked"
  asked="$(tr ' ' '\n' < "$work/asked" | grep -v '^-' | grep -v '^$' || true)"
}
has() { printf '%s\n' "$asked" | grep -qx "$1"; }

client="cmake ninja-build g++ qt6-base-dev qt6-multimedia-dev qt6-webengine-dev libxcb1-dev fonts-wqy-zenhei gstreamer1.0-plugins-good"
tests="googletest libgtest-dev microsocks xvfb dbus-daemon libxcb-xtest0-dev openbox metacity mutter kwin-x11 xfwm4 marco xwayland"

setup none
[ "$status" -eq 0 ] || fail "setup.sh failed (status $status): $(cat "$work/out")"
for p in $client; do has "$p" || fail "setup.sh did not install the client's $p: $asked"; done
for p in $tests; do ! has "$p" || fail "setup.sh installed the tests' $p"; done

setup none --tests
[ "$status" -eq 0 ] || fail "setup.sh --tests failed (status $status): $(cat "$work/out")"
for p in $client $tests; do has "$p" || fail "setup.sh --tests did not install $p: $asked"; done

for args in "" "--tests"; do
  # shellcheck disable=SC2086
  setup all $args
  [ "$status" -eq 0 ] && [ -z "$asked" ] || fail "setup.sh $args on a machine that has it all installed: $asked"
  [ ! -s "$work/out" ] || fail "setup.sh $args on a machine that has it all said: $(cat "$work/out")"
done

setup none --test
[ "$status" -eq 2 ] && [ -z "$asked" ] || fail "setup.sh --test (a mistyped argument) installed or went on (status $status): $asked"

# Which of the two the commands ask for: the run command the client's, the
# test command the tests' too.
mkdir -p "$work/tree/scripts" "$work/build"
cp "$src/scripts/test.sh" "$src/scripts/run.sh" "$work/tree/scripts/"
printf '#!/bin/sh\necho "setup $*" > "%s"\nexit 3\n' "$work/setup-args" > "$work/tree/scripts/setup.sh"
chmod +x "$work/tree/scripts/setup.sh"
status=0
MJ_RUN_BUILD_DIR="$work/build" bash "$work/tree/scripts/run.sh" > /dev/null 2>&1 || status=$?
[ "$(cat "$work/setup-args")" = "setup " ] || fail "run.sh set up with: $(cat "$work/setup-args")"
MJ_TEST_BUILD_DIR="$work/build" bash "$work/tree/scripts/test.sh" > /dev/null 2>&1 || status=$?
[ "$(cat "$work/setup-args")" = "setup --tests" ] || fail "test.sh set up with: $(cat "$work/setup-args")"
echo "passed"
