#!/usr/bin/env bash
# Writes web/fonts/DejaVuSans-Bold.ttf: the shipped font cut down to the code
# points the game's atlas bakes (Font::CharacterSet), the glyph numbers,
# outlines, metrics and kerning kept as they are, so the web build bakes the
# same atlas from a twentieth of the download. Run it again after a change of
# the font or of the character set (the font test compares the two bakes).
# Needs fontTools: apt-get install python3-fonttools
set -euo pipefail
cd "$(dirname "$0")/../.."
set_=U+0020-007E,U+00A0-00FF,U+2013,U+2014,U+2018,U+2019,U+201C,U+201D,U+2022,U+2026,U+20AC,U+2122
/usr/bin/python3 -m fontTools.subset data/fonts/DejaVuSans-Bold.ttf --unicodes="$set_" --retain-gids \
  --layout-features='*' --no-hinting --notdef-outline --name-IDs='*' --name-legacy --name-languages='*' \
  --output-file=web/fonts/DejaVuSans-Bold.ttf
ls -l web/fonts/DejaVuSans-Bold.ttf
