#!/usr/bin/env bash
# Runs a command as a screen reader's session would see it: on a session bus of its own,
# with the accessibility bus up and accessibility switched on, so that Qt programs tell it
# what changes on their windows. Under Xvfb, since Qt's bridge to it needs X11.
#   with_accessibility.sh COMMAND [ARG...]
set -euo pipefail
if [ -z "${SORVALE_IN_SESSION:-}" ]; then
    export SORVALE_IN_SESSION=1
    exec dbus-run-session -- xvfb-run -a "$0" "$@"
fi
launcher="${AT_SPI_BUS_LAUNCHER:-/usr/libexec/at-spi-bus-launcher}"
"$launcher" --launch-immediately &
bus=$!
trap 'kill "$bus" 2>/dev/null || true' EXIT
until gdbus introspect --session --dest org.a11y.Bus --object-path /org/a11y/bus >/dev/null 2>&1; do
    kill -0 "$bus" # ends the script if the launcher has
    sleep 0.1
done
gdbus call --session --dest org.a11y.Bus --object-path /org/a11y/bus \
    --method org.freedesktop.DBus.Properties.Set org.a11y.Status IsEnabled '<true>' >/dev/null
export QT_QPA_PLATFORM=xcb SORVALE_EXPECT_ACCESSIBILITY=1
"$@"
