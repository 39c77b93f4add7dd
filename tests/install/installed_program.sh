#!/usr/bin/env bash
# installed_program.sh BUILD_DIR APP_ID
#
# Installs the build into a staging root (DESTDIR, prefix /usr) and runs the installed loadmon
# offscreen against the installed loadsim, as a user whose home and XDG_DATA_HOME are fresh
# temporary folders. The staging root is writable, as /usr/bin is for root: an installed program
# still keeps its data in the user's data folder.
#  The manual and the man pages are installed with it.
#  1. First start: the log names $XDG_DATA_HOME/loadmon as the data folder, which now exists;
#     the default port (COM1) does not open; SIGTERM ends the program the normal way, and it writes
#     syscfg.ini in that folder.
#  2. With syscfg.ini there naming the simulated load: loadmon takes the load under PC control and
#     polls it; SIGTERM ends it the normal way, the last frame hands the load back to its front
#     panel, and syscfg.ini in the data folder records what the load reported.
set -euo pipefail
build=$1 app_id=$2

work=$(mktemp -d /tmp/lminstXXXXXX)
app_pid="" sim_pid=""
cleanup() {
  [ -z "$app_pid" ] || kill -KILL "$app_pid" 2>/dev/null || true
  [ -z "$sim_pid" ] || kill "$sim_pid" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*" >&2
  for f in "$work"/*.log; do echo "--- $f" >&2; tail -n 20 "$f" >&2; done
  exit 1
}
# wait_for SECONDS COMMAND...: until COMMAND succeeds; false when it never did.
wait_for() {
  local tries=$(($1 * 10)); shift
  for _ in $(seq "$tries"); do "$@" && return 0; sleep 0.1; done
  return 1
}

# ---- the install ------------------------------------------------------------------------------
DESTDIR=$work/root cmake --install "$build" --prefix /usr >"$work/install.log" 2>&1 || fail "cmake --install"
usr=$work/root/usr
for f in bin/loadmon bin/loadsim; do [ -x "$usr/$f" ] || fail "$f not installed"; done
for f in "share/applications/$app_id.desktop" "share/icons/hicolor/scalable/apps/$app_id.svg" \
  "share/icons/hicolor/256x256/apps/$app_id.png" "share/metainfo/$app_id.metainfo.xml" \
  share/doc/loadmon/copyright; do
  [ -f "$usr/$f" ] || fail "$f not installed"
done
[ -d "$usr/share/loadmon" ] || fail "share/loadmon not installed"
# The manual Help opens, in both languages, and the man pages.
for f in share/loadmon/help/en/index.html share/loadmon/help/zh_CN/index.html \
  share/man/man1/loadmon.1 share/man/man1/loadctl.1 share/man/man1/loadsim.1; do
  [ -f "$usr/$f" ] || fail "$f not installed"
done
# The icon is a 256 x 256 PNG.
[ "$(head -c 8 "$usr/share/icons/hicolor/256x256/apps/$app_id.png" | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] ||
  fail "the 256 px icon is no PNG"
[ "$(od -An -tu1 -j16 -N8 "$usr/share/icons/hicolor/256x256/apps/$app_id.png" | tr -s ' ')" = " 0 0 1 0 0 0 1 0" ] ||
  fail "the icon is not 256 x 256"
before=$(ls "$usr/bin")

export HOME=$work/home XDG_DATA_HOME=$work/xdg QT_QPA_PLATFORM=offscreen
mkdir -p "$HOME"
data=$XDG_DATA_HOME/loadmon

# ---- 1. first start ---------------------------------------------------------------------------
"$usr/bin/loadmon" >"$work/first.log" 2>&1 &
app_pid=$!
wait_for 30 grep -q "data folder" "$work/first.log" || fail "loadmon did not name its data folder"
grep -qF "loadmon.folder: data folder $data (the user's data folder)" "$work/first.log" ||
  fail "the data folder is not $data: $(grep 'data folder' "$work/first.log")"
[ -d "$data" ] || fail "$data was not created"
# The window is up once the connect sequence has tried the default port; its report stays open.
wait_for 30 grep -q 'cannot open "COM1"' "$work/first.log" || fail "loadmon did not try its default port"
kill -TERM "$app_pid"
status=0
wait "$app_pid" || status=$?
app_pid=""
[ "$status" -eq 0 ] || fail "loadmon exited with status $status after SIGTERM"
grep -q "^\[SystemPara\]" "$data/syscfg.ini" || fail "first start: no syscfg.ini in $data"

# ---- 2. against the simulated load --------------------------------------------------------------
link=$work/port
"$usr/bin/loadsim" --link "$link" --control "$work/sim.control" </dev/null >"$work/sim.log" 2>&1 &
sim_pid=$!
wait_for 10 grep -q " CONTROL " "$work/sim.log" || fail "loadsim did not start"
printf '[SystemPara]\r\nCommPort=%s\r\nCommBaud=9600\r\nAutoDetectLanguage=0\r\nManualLanguage=1\r\n' "$link" \
  >"$data/syscfg.ini"

"$usr/bin/loadmon" >"$work/loadmon.log" 2>&1 &
app_pid=$!
remote_on="01 05 05 00 FF 00"
remote_off="01 05 05 00 00 00"
wait_for 30 grep -q " RX $remote_on" "$work/sim.log" || fail "loadmon did not take the load under PC control"
# Polling: requests keep coming after the connect sequence (a handful of them).
wait_for 30 bash -c "[ \$(grep -c ' RX ' '$work/sim.log') -ge 30 ]" || fail "loadmon does not poll the load"
kill -TERM "$app_pid"
status=0
wait "$app_pid" || status=$?
app_pid=""
[ "$status" -eq 0 ] || fail "loadmon exited with status $status after SIGTERM"
last=$(grep ' RX ' "$work/sim.log" | tail -n 1)
[[ "$last" == *" RX $remote_off"* ]] || fail "the last frame was not the hand-back: $last"

grep -qF "data folder $data (the user's data folder)" "$work/loadmon.log" || fail "second start: another folder"
grep -q "CV_MAX=" "$data/syscfg.ini" || fail "syscfg.ini in $data was not written: $(cat "$data/syscfg.ini")"
[ "$(ls "$usr/bin")" = "$before" ] || fail "files appeared beside the installed executable: $(ls "$usr/bin")"
[ -z "$(find "$work/root" -newer "$work/install.log" -type f)" ] || fail "the installed tree changed"
echo "installed loadmon ran with its data in $data"
