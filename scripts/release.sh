#!/usr/bin/env bash
# Writes the release kit into dist/: the Debian package, the browser build as a zip with index.html
# at its root, a video of the whole demo for sharing (the picture 9 times 320x240 with crisp pixels,
# captions and chapters inside, the captions beside it as WebVTT too) and the same at half the size
# (1080 lines) for those who download it, a few screenshots, and an info file
# in the form demo archives take (title, platform, how to run it, credits, the licence, and the size
# and SHA-256 of every other file of the kit). Then it lists what it wrote.
#   scripts/release.sh
# Environment, for a quicker kit (the release_kit test makes a short one):
#   MORLAVEX_RELEASE_OUT       the kit's folder (default dist/); an earlier kit there is replaced
#   MORLAVEX_RELEASE_SECONDS   the video's length in seconds (default: the whole demo)
#   MORLAVEX_RELEASE_SCALE     the video's whole-number scale of 320x240 (default 9: 2880x2160)
#   MORLAVEX_RELEASE_CRF, MORLAVEX_RELEASE_PRESET   the video's quality and encoder speed (23, veryfast)
#   MORLAVEX_RELEASE_BUILD=0   take the host build as it is (MORLAVEX_BUILD_DIR, default build/)
#                              instead of setting up and building
#   MORLAVEX_RELEASE_WEB=DIR   zip this browser build instead of making one with scripts/build-web.sh
#   MORLAVEX_RELEASE_ARM=0     no Debian packages for arm64 and armhf (made by default from the cross
#                              builds, scripts/cross-build.sh, into build-aarch64/ and build-armhf/)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
started=$(date +%s)
say() { echo "release: $* (at $(($(date +%s) - started)) s)" >&2; }
fail() { say "$*"; exit 1; }

build=$(realpath -m "${MORLAVEX_BUILD_DIR:-build}")
out=$(realpath -m "${MORLAVEX_RELEASE_OUT:-$root/dist}")
seconds=${MORLAVEX_RELEASE_SECONDS:-}
scale=${MORLAVEX_RELEASE_SCALE:-9}
crf=${MORLAVEX_RELEASE_CRF:-23}
preset=${MORLAVEX_RELEASE_PRESET:-veryfast}
web=${MORLAVEX_RELEASE_WEB:-}
arm=${MORLAVEX_RELEASE_ARM:-1}
# The set-up installs the cross compilers too when the ARM packages are made.
[ "$arm" = 1 ] && export MORLAVEX_CROSS=1

# The programs, man pages and icons, and the browser build (which sets up and builds the host first).
if [ "${MORLAVEX_RELEASE_BUILD:-1}" != 0 ]; then
    if [ -z "$web" ]; then
        MORLAVEX_EXTRA_PACKAGES="${MORLAVEX_EXTRA_PACKAGES:-} ffmpeg zip" scripts/build-web.sh
    else
        MORLAVEX_EXTRA_PACKAGES="${MORLAVEX_EXTRA_PACKAGES:-} ffmpeg zip" scripts/setup.sh
    fi
elif [ -z "$web" ]; then
    scripts/build-web.sh --no-host
fi
web=$(realpath "${web:-${MORLAVEX_WEB_OUT:-$root/build-web}}")
[ -f "$web/index.html" ] || fail "$web holds no index.html: no browser build to zip"
for program in ffmpeg ffprobe zip cpack; do
    command -v "$program" > /dev/null || fail "needs $program"
done
version=$("$build/morlavex" --version | awk '{print $2}')
name=morlavex-$version

# The kit's folder holds nothing but the kit: an earlier kit is replaced, anything else is kept
# and stops the script rather than being mixed in or deleted.
mkdir -p "$out"
others=$(find "$out" -mindepth 1 -maxdepth 1 ! -name 'morlavex[-_.]*' -printf '%f ')
[ -z "$others" ] || fail "$out holds other files than a kit ($others): choose another folder"
find "$out" -mindepth 1 -maxdepth 1 -name 'morlavex[-_.]*' -exec rm -rf {} +
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

say "the Debian package"
(cd "$tmp" && cpack -G DEB --config "$build/CPackConfig.cmake" > cpack.log 2>&1) || { cat "$tmp/cpack.log" >&2; fail "cpack"; }
mv "$tmp"/*.deb "$out/"
deb=$(basename "$out"/*.deb)
# The same package for 64-bit and 32-bit ARM machines, from the cross builds.
if [ "$arm" = 1 ]; then
    for arch in aarch64 armhf; do
        say "the Debian package for $arch"
        MORLAVEX_BUILD_DIR=$build scripts/cross-build.sh "$arch" all > "$tmp/cross-$arch.log" 2>&1 ||
            { tail -30 "$tmp/cross-$arch.log" >&2; fail "the $arch cross build"; }
        (cd "$tmp" && cpack -G DEB --config "${MORLAVEX_CROSS_DIR:-$root/build-$arch}/CPackConfig.cmake" > cpack.log 2>&1) ||
            { cat "$tmp/cpack.log" >&2; fail "cpack for $arch"; }
        mv "$tmp"/*.deb "$out/"
    done
fi

say "the browser build"
(cd "$web" && zip -X -q -r "$out/$name-web.zip" .)
(cd "$root" && zip -X -q "$out/$name-web.zip" LICENSE)

# Screenshots of six scenes, 320x240 as shown: the first frame at each music position.
say "screenshots"
shots=(118:opening 828:panorama 1530:two-layer 1909:gallery 2233:sequence 2647:film-loop)
for i in "${!shots[@]}"; do
    position=${shots[$i]%%:*}
    scene=${shots[$i]#*:}
    "$build/morlavex-capture" --out "$tmp/shot$i" --from "$position" --to "$position" 2> "$tmp/shot$i.log" ||
        { cat "$tmp/shot$i.log" >&2; fail "the screenshot at $position"; }
    first=$(ls "$tmp/shot$i"/frame_*.png | head -n 1)
    cp "$first" "$out/$name-$((i + 1))-$scene.png"
done

# The video: H.264 and AAC in MP4, which plays everywhere; at 9 times 320x240 (2160 lines) video
# sites keep the pixels sharp. The capture puts chapters and a captions track into it.
say "the video (${seconds:-the whole demo}${seconds:+ s} at ${scale}x, crf $crf, $preset)"
video=$out/$name.mp4
args=(--out "$tmp/video" --no-frames --scale "$scale" --video "$video" --crf "$crf" --preset "$preset")
[ -n "$seconds" ] && args+=(--seconds "$seconds")
if "$build/morlavex-capture" --help | grep -q -- '--captions'; then
    args+=(--captions "$out/$name.vtt")
fi
"$build/morlavex-capture" "${args[@]}" || fail "the video"
# Half its size (1080 lines from 2160) for downloading: each pixel of the picture an average of
# four, the colours kept in BT.709, the sound, captions, chapters and title copied.
half=$((scale * 120))p
small=$out/$name-$half.mp4
say "the $half video"
ffmpeg -hide_banner -nostdin -nostats -loglevel error -y -i "$video" -map 0 \
    -vf "scale=$((scale * 160)):$((scale * 120)):flags=area:in_color_matrix=bt709:out_color_matrix=bt709:in_range=tv:out_range=tv" \
    -c:v libx264 -crf "$crf" -preset "$preset" -pix_fmt yuv420p \
    -colorspace bt709 -color_primaries bt709 -color_trc bt709 -color_range tv \
    -c:a copy -c:s copy -movflags +faststart -f mp4 "$tmp/small.mp4" || fail "the $half video"
mv "$tmp/small.mp4" "$small"
length=$(ffprobe -v error -show_entries format=duration -of csv=p=0 "$video")
length=$(awk -v s="$length" 'BEGIN { s = int(s + 0.5); printf "%d:%02d", s / 60, s % 60 }')
size=$(ffprobe -v error -select_streams v:0 -show_entries stream=width,height -of csv=s=x:p=0 "$video")
chapters=$(ffprobe -v error -show_chapters -of csv=p=0 "$video" | grep -c . || true)
extras=""
[ "$chapters" -gt 1 ] && extras="$extras, with $chapters chapters named after the scenes"
[ "$chapters" -eq 1 ] && extras="$extras, with a chapter named after its scene"
subtitles=$(ffprobe -v error -select_streams s -show_entries stream=index -of csv=p=0 "$video" | grep -c . || true)
[ "$subtitles" -gt 0 ] && extras="$extras, captions as a subtitle track"
[ -f "$out/$name.vtt" ] && extras="$extras; its captions are also in $name.vtt (WebVTT)"
small_size=$(ffprobe -v error -select_streams v:0 -show_entries stream=width,height -of csv=s=x:p=0 "$small")

# The GP2X program, as handheld releases come: morlavex.gpe, its 32x32 icon morlavex.png for the
# menu, and a one-page readme. Left out (with a note) where the ARM compiler or GCC's sources are
# missing.
if gpe=$("$root/scripts/build-gp2x.sh" "$build" "$build/gp2x" 2>"$tmp/gp2x.log"); then
    cp "$gpe" "$out/morlavex.gpe"
    cp "$build/icons/morlavex-32.png" "$out/morlavex.png"
    cat > "$out/$name-gp2x.txt" <<EOF
MORLAVEX $version for the GP2X (F-100 and F-200, stock firmware)

WARNING: the demo shows flashing images and fast changes of light and
colour, which may trigger seizures in people with photosensitive epilepsy.

Installing: copy morlavex.gpe and morlavex.png into one folder on the SD
card (for example /game/morlavex/), then start morlavex.gpe from the
menu's Game section. The demo plays once and returns to the menu.

Buttons: L and R lower and raise the CPU clock by 10 MHz (100 to 300 MHz,
230 at the start), volume - and + change the volume, B or Y ends the demo.

The program is a static ARMv4T executable with no library: it draws into
/dev/fb0 (16-bit), plays through /dev/dsp (44100 Hz, mono), sets the
volume through /dev/sound/mixer and the clock through /dev/mem.

Tested on a PC under qemu-arm with its devices replaced by files: the
frames and the sound are those of the PC version. It has NOT been tried
on a real GP2X yet.
EOF
else
    say "no GP2X program in the kit: $(tail -n 1 "$tmp/gp2x.log")"
fi

# The info file: plain ASCII within 78 columns, as demo archives show it.
info=$out/$name.nfo
platform="Linux (x86-64, SDL 1.2 through sdl12-compat); web browser
                 (WebAssembly); written for the GP2X handheld"
[ "$arm" = 1 ] && platform="Linux (x86-64, arm64, armhf; SDL 1.2 through sdl12-compat);
                 web browser (WebAssembly); written for the GP2X handheld"
paragraph() { fmt -w 76 <<< "$*" | sed 's/^/  /'; }
{
    cat <<EOF
                                  MORLAVEX
                        a real-time audiovisual demo
                                version $version

  Title ........ Morlavex
  Type ......... demo
  Platform ..... $platform
  Released ..... $(date -u +%Y-%m-%d)
  By ........... the Morlavex developers
  Licence ...... MIT (below)

EOF
    paragraph "PHOTOSENSITIVITY WARNING: the demo flashes, in places more than three times a" \
        "second, which may trigger seizures in people with photosensitive epilepsy. The video" \
        "shows it as it is; \"morlavex --reduce-flashing\" keeps every second to at most" \
        "three flashes."
    cat <<EOF

RUNNING IT

  Linux, Debian 12 and its kin:
      sudo apt install ./$deb
EOF
    [ "$arm" = 1 ] && paragraph "On ARM machines (Debian and its kin on 64-bit or 32-bit boards) the" \
        "same with the package ending in _arm64.deb or _armhf.deb."
    paragraph "then run \"morlavex\" (installed in /usr/games) or choose Morlavex in the" \
        "desktop's menu. It plays once in a window with sound and ends; F11 or Alt+Enter for" \
        "full screen, Space to pause, Left and Right for the scenes, Escape to quit." \
        "\"morlavex --help\" lists every option. It needs a display and SDL 1.2 through" \
        "sdl12-compat (the package brings it); sound is played when a device opens. The" \
        "package also installs morlavex-capture, which records the demo frame by frame with" \
        "its sound, and tools for its music, shapes and assets."
    echo
    paragraph "Web browser: unpack $name-web.zip onto any static web server" \
        "(index.html is at its root; no special headers are needed) and open the page; a click" \
        "starts the demo with its sound. Needs WebAssembly and Web Audio; tested in Chromium."
    echo
    paragraph "Video: $name.mp4 is the demo as the program draws it, $size ($scale times" \
        "320x240, crisp pixels), 50 frames a second, H.264 (BT.709) with AAC sound, $length$extras." \
        "$(basename "$small") is the same at $small_size, a smaller download."
    cat <<EOF

CREDITS

  Code ......... the Morlavex developers
  Pictures ..... the Morlavex developers: every picture, texture, lookup map,
                 mesh and caption is made at build time by the demo's own
                 generators. Captions and glyph meshes are cut from the EB
                 Garamond typeface (Georg Duffner and the EB Garamond Project
                 Authors, SIL Open Font License 1.1).
  Music ........ the Morlavex developers: a four-channel MOD module, written
                 as tracker text and sampled by the demo's own synthesizer at
                 build time.

LICENCE

EOF
    cat LICENSE
    cat <<EOF

FILES (size in bytes, SHA-256)

EOF
    (cd "$out" && for f in $(ls | grep -Fvx "$(basename "$info")"); do
        printf '  %s  %s bytes\n    %s\n' "$f" "$(stat -c %s "$f")" "$(sha256sum "$f" | cut -d' ' -f1)"
    done)
} > "$info"

# What was written, on standard output (the steps above went to standard error).
echo "release: wrote $out in $(($(date +%s) - started)) s:"
(cd "$out" && ls -l --time-style=+ | awk 'NR > 1 { printf "  %12d  %s\n", $5, $NF }')
