#!/usr/bin/env bash
# morlavex-assets end to end: the list has one line per asset, the export writes the bytes
# unchanged (the module also as .mod), and the previews include the contact sheet.
set -eu
exe=$1
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
fail() { echo "$*"; exit 1; }

lines=$("$exe" --list | wc -l)
[ "$lines" -eq 41 ] || fail "--list printed $lines lines, not 41"
"$exe" --list | grep -Eq '^caption_strips +.* 199680  [0-9a-f]{16}$' || fail "--list lacks the caption strips"

"$exe" --export "$dir/export"
for pair in lookup_map_1.bin:192000 spike_ball_mesh.bin:6872 palette_sepia.bin:768 module_data.mod:704624; do
    file=${pair%%:*} size=${pair##*:}
    [ "$(stat -c %s "$dir/export/$file")" -eq "$size" ] || fail "$file is not $size bytes"
done
cmp -s "$dir/export/module_data.bin" "$dir/export/module_data.mod" || fail "the .mod differs from the module's bytes"
# The exported bytes are the listed ones: the streak pattern is its four rows of four characters.
[ "$(cat "$dir/export/streak_pattern.bin")" = "   x  x  x  x   " ] || fail "streak_pattern exported wrongly"

"$exe" --png "$dir/png" >/dev/null
for file in contact_sheet lookup_map_3_uv lookup_map_3_textured glyph_mesh_1 winged_shape palette_red anim_texture_frames; do
    [ "$(head -c 8 "$dir/png/$file.png" | od -An -tx1 | tr -d ' \n')" = "89504e470d0a1a0a" ] || fail "$file.png is not a PNG"
done

if "$exe" --bogus >/dev/null 2>&1; then fail "an unknown option was accepted"; fi
exit 0
