#!/usr/bin/env bash
# Signs Windows programs in place with Authenticode (SHA-256), for the build configured
# with a certificate (SORVALE_SIGNING_PFX): run by CPack on the two programs before they
# are packed, and by makensis on the uninstaller and the setup as it writes them.
#   sign.sh [-t TIMESTAMP_URL] OSSLSIGNCODE PFX FILE...
# Without -t the signatures carry no time stamp (and are no longer taken once the
# certificate has expired). The PFX's password is read from the environment
# variable SORVALE_SIGNING_PASSWORD (set but empty for a PFX without one), never from the
# command line, where any user of the machine could read it: osslsigncode reads it from a
# pipe (printf is the shell's own, so it is no process's argument either).
set -euo pipefail
timestamp=()
if [ "${1:-}" = -t ] && [ $# -ge 2 ]; then
    timestamp=(-ts "$2")
    shift 2
fi
if [ $# -lt 3 ]; then
    echo "Usage: sign.sh [-t TIMESTAMP_URL] OSSLSIGNCODE PFX FILE..." >&2
    exit 2
fi
osslsigncode="$1" pfx="$2"
shift 2
if [ -z "${SORVALE_SIGNING_PASSWORD+set}" ]; then
    echo "sign.sh: SORVALE_SIGNING_PASSWORD is not set (set it empty for a PFX without" \
        "a password)" >&2
    exit 1
fi
# osslsigncode writes a new file, next to the one it signs (the same file system, for mv).
signed=""
trap 'rm -rf ${signed:+"$(dirname "$signed")"}' EXIT
for file in "$@"; do
    signed="$(mktemp -d "$file.XXXXXX")/signed"
    printf '%s' "$SORVALE_SIGNING_PASSWORD" |
        "$osslsigncode" sign -pkcs12 "$pfx" -readpass /dev/stdin -h sha256 -n Sorvale \
            "${timestamp[@]}" -in "$file" -out "$signed" >/dev/null
    # The signed file takes the place of the unsigned one, with its mode.
    chmod --reference="$file" "$signed"
    mv -f "$signed" "$file"
    rmdir "$(dirname "$signed")"
    signed=""
done
