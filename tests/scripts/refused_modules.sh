#!/usr/bin/env bash
# A script of the checkout (scripts/run or scripts/test) on a build whose download module lies in a folder
# that others may write, as a checkout cloned where a shared group may write it would have it: before it
# starts the program or the tests, it names that folder and the command that mends it, and stops.
#
#   refused_modules.sh SOURCE-DIR BUILD-DIR MODULE-FOLDER run|test
#
# The folder is made so in a mount namespace of the test's own: a memory file system that anyone may
# write, holding a copy of what the build put in the folder, mounted over it. Nothing outside the test
# sees it, and it goes with the test. That takes root; without it the test is skipped (77). It runs
# alone, on a build that the suite's build has brought up to date (scripts/test builds in the checkout's
# build/ only: with another build folder it is skipped too).
set -euo pipefail
source_dir=$(realpath "$1")
build_dir=$(realpath "$2")
module_folder=$(realpath "$3")
script=$4

if [[ $(id -u) -ne 0 ]] || ! unshare --mount true 2>/dev/null; then
  echo "skipped: a mount namespace of the test's own takes root"
  exit 77
fi
if [[ $script == test && $build_dir != "$source_dir/build" ]]; then
  echo "skipped: scripts/test builds in $source_dir/build, not in $build_dir"
  exit 77
fi

home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
mkdir "$home/copy"
export HOME=$home KW_BUILD_DIR=$build_dir
unset XDG_DATA_HOME ZEL_KEYWARD_SETTINGS
# A script that went on would start the program or the tests: the program finds no display and ends,
# and the tests' display (which scripts/test starts them on) only says that they would have started.
unset DISPLAY WAYLAND_DISPLAY
mkdir "$home/bin"
printf '#!/bin/sh\necho "the tests were started"\nexit 1\n' > "$home/bin/xvfb-run"
chmod +x "$home/bin/xvfb-run"
export PATH=$home/bin:$PATH

status=0
unshare --mount --propagation private bash -c '
  set -euo pipefail
  folder=$1 copy=$2 script=$3
  cp -a "$folder/." "$copy"
  mount -t tmpfs -o mode=0777 kw-open "$folder"
  cp -a "$copy/." "$folder"
  chmod 0777 "$folder"
  exec "$script"' covered "$module_folder" "$home/copy" "$source_dir/scripts/$script" > "$home/out" 2>&1 ||
  status=$?

fail() {
  echo "scripts/$script: $1; it said:" >&2
  cat "$home/out" >&2
  exit 1
}
[[ $status -ne 0 ]] || fail "it went on"
grep -qF "the folder $module_folder may be written by others than its owner" "$home/out" || fail "the folder was not named"
# A folder of the build: all that it holds is the build's (paths with a blank would be quoted).
mend="chmod -R go-w $module_folder"
grep -qxF "  $mend" "$home/out" || fail "the command that mends it ($mend) was not given"
# Nothing started: the demo's first step (its folder) and the tests come after the check.
[[ ! -e $home/.local/share/zel-keyward-demo ]] || fail "the demo was set up"
! grep -q "the tests were started" "$home/out" || fail "the tests were started"
echo "scripts/$script stopped and said what to change:"
cat "$home/out"
