#!/bin/sh
# Runs COMMAND under the locale LOCALE (such as de_DE.UTF-8), made into FOLDER first with
# localedef: a clean machine has no locale but C. LANGUAGE, LC_ALL and LC_MESSAGES are
# unset, so LANG alone chooses, as on a desktop set up in that language.
#   with_locale.sh LOCALE FOLDER COMMAND [ARGUMENT...]
set -eu
locale=$1 folder=$2
shift 2
mkdir -p "$folder"
localedef -i "${locale%%.*}" -f UTF-8 "$folder/$locale" 2>/dev/null || true
if [ ! -e "$folder/$locale/LC_CTYPE" ]; then
    echo "with_locale.sh: localedef could not make $locale" >&2
    exit 1
fi
exec env -u LANGUAGE -u LC_ALL -u LC_MESSAGES LOCPATH="$folder" LANG="$locale" "$@"
