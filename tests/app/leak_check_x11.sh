#!/usr/bin/env bash
# The program started and ended under LeakSanitizer: under an X server, with
# the virtual mouse, it starts, applies its profile, shows its window, and
# ends when the mouse is unplugged. It must end with status 0 and without a
# leak report (allocations that system libraries keep for the life of the
# process are suppressed in tests/support/SanitizerDefaults.cpp).
# Usage: leak_check_x11.sh PROGRAM VIRTUAL-MOUSE
set -u
program=$1 virtual_mouse=$2
work=$(mktemp -d) runtime=$(mktemp -d)
chmod 700 "$runtime"
pid= vm_pid=
trap '[ -n "$pid" ] && kill $pid 2>/dev/null; [ -n "$vm_pid" ] && kill $vm_pid 2>/dev/null; rm -rf "$work" "$runtime"' EXIT
cp "$program" "$work/VUX_GMouse"
cp -r "$(dirname "$program")/skins" "$work/skins"
cp "$(dirname "$program")"/Macro_EN.dat "$(dirname "$program")"/Macro_CN.dat "$work/"
printf '[Init]\r\nCurConfig=1\r\nVER_SEL=1\r\n' > "$work/config.ini"
export XDG_RUNTIME_DIR=$runtime
export ASAN_OPTIONS=detect_leaks=1

coproc VM { exec "$virtual_mouse"; }
vm_pid=$VM_PID
IFS= read -r -t 60 line <&"${VM[0]}" && [ "$line" = ready ] || { echo "FAIL: no virtual mouse"; exit 1; }

cd /
QT_QPA_PLATFORM=xcb "$work/VUX_GMouse" 2>"$work/stderr" &
pid=$!
applied=
while IFS= read -r -t 60 line <&"${VM[0]}"; do
  case $line in "feature 07 12"*) applied=1; break ;; esac
done
[ -n "$applied" ] || { echo "FAIL: the profile was not applied"; cat "$work/stderr"; exit 1; }
timeout 60 xdotool search --sync --onlyvisible --name '^TESK GAMING MOUSE$' >/dev/null ||
  { echo "FAIL: no main window"; cat "$work/stderr"; exit 1; }

echo unplug >&"${VM[1]}"
wait $pid
status=$?
pid=
if grep -q 'LeakSanitizer' "$work/stderr" || [ $status -ne 0 ]; then
  echo "FAIL: exit status $status"; cat "$work/stderr"; exit 1
fi
echo quit >&"${VM[1]}"
echo "started and ended under LeakSanitizer with status 0 and no leak"
