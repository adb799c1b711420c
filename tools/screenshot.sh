#!/usr/bin/env bash
# Saves what an X display shows: tools/screenshot.sh :77 [out.png]
# (The pointer is never in the picture.)
set -eu
if [ $# -lt 1 ]; then
    echo "usage: $0 DISPLAY [OUT.png]" >&2
    exit 2
fi
display=$1
out=${2:-screenshot.png}
import -window root -display "$display" "$out"
echo "$out"
