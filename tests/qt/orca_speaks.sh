#!/usr/bin/env bash
# What a screen reader says at the end of a run: Orca itself, on a session bus and an
# accessibility bus of its own under Xvfb, with the main window given a file at start. Alt+M
# makes the list with the focus left where it was (the path box); Orca must then say the
# status line's words, and the focus must still be there. Orca's debug file records what it
# speaks, with or without a speech synthesizer. (script comes with util-linux.)
#   orca_speaks.sh SORVALE
set -euo pipefail
if [ -z "${SORVALE_IN_SESSION:-}" ]; then
    export SORVALE_IN_SESSION=1
    exec dbus-run-session -- xvfb-run -a "$0" "$@"
fi
sorvale="$1"
command -v orca >/dev/null || { echo "orca is not installed (scripts/deps.sh installs it)"; exit 1; }
work="$(mktemp -d "${TMPDIR:-/tmp}/sorvale-orca.XXXXXX")"
pids=()
finish() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap finish EXIT
debug="$work/orca.debug"

# Waits up to 60 s for `pattern` (fixed text) among what Orca has said or done.
await() {
    local pattern="$1" what="$2"
    for _ in $(seq 600); do
        if grep -aqF -- "$pattern" "$debug" 2>/dev/null; then return 0; fi
        sleep 0.1
    done
    echo "Orca never got to $what. It said:"
    grep -a "SPEECH OUTPUT" "$debug" || true
    exit 1
}

launcher="${AT_SPI_BUS_LAUNCHER:-/usr/libexec/at-spi-bus-launcher}"
"$launcher" --launch-immediately &
pids+=($!)
until gdbus introspect --session --dest org.a11y.Bus --object-path /org/a11y/bus >/dev/null 2>&1; do
    kill -0 "${pids[0]}"
    sleep 0.1
done
gdbus call --session --dest org.a11y.Bus --object-path /org/a11y/bus \
    --method org.freedesktop.DBus.Properties.Set org.a11y.Status IsEnabled '<true>' >/dev/null

# Orca with preferences of its own, not the user's. It writes its debug file line by line
# only to a terminal: its terminal here is one that script(1) copies to the file as it goes.
mkdir "$work/prefs"
script --quiet --flush --command \
    "orca --replace --user-prefs '$work/prefs' --debug-file /dev/tty" "$debug" >/dev/null &
pids+=($!)
await "SPEECH OUTPUT: 'Screen reader on.'" "starting"

printf '[one]\tcrystal_type=d\r\n[two]\tcrystal_type=s\r\n' >"$work/items.txt"
QT_QPA_PLATFORM=xcb "$sorvale" "$work/items.txt" >"$work/sorvale.out" 2>&1 &
pids+=($!)
# The window has the focus (there is no window manager to give it), on the path box, as
# Orca says.
window="$(xdotool search --sync --name '^Sorvale$' | head -n 1)"
xdotool windowfocus --sync "$window"
await "SPEECH OUTPUT: 'Sorvale frame.'" "the main window"
await "read only text." "the path box"
xdotool key --window "$window" alt+m
line='1 item in "List of items D-Grade.txt"'
await "SPEECH OUTPUT: 'notification $line'" "saying the status line"
[ -f "$work/List of items D-Grade.txt" ] || { echo "no list was written"; exit 1; }
# Where the focus is, as Orca last knew it: still on the path box.
focus="$(grep -a "locusOfFocus:" "$debug" | tail -n 1)"
case "$focus" in
*"[text | Itemdata]"*) ;;
*) echo "the focus moved: $focus"; exit 1 ;;
esac
echo "Orca said: $line"
