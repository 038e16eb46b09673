#!/usr/bin/env bash
# Installing into a scratch prefix puts the demo in games/ and the tools in bin/, the desktop entry,
# the icon in every size and a man page per program in place; the Debian package made by CPack holds
# the same files with its copyright file, changelog and lintian overrides, and names sane fields (its
# dependencies found by dpkg-shlibdeps, sdl12-compat for SDL).
# Usage: install_package.sh BUILD_DIR VERSION
set -euo pipefail
build=$1
version=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

cmake --install "$build" --prefix "$tmp/prefix" > "$tmp/install.log"
want=(games/morlavex bin/morlavex-capture bin/morlavex-modplay bin/morlavex-shape bin/morlavex-assets
      share/applications/morlavex.desktop share/man/man6/morlavex.6.gz)
for tool in capture modplay shape assets; do want+=("share/man/man1/morlavex-$tool.1.gz"); done
for size in 16 32 48 64 128 256; do want+=("share/icons/hicolor/${size}x${size}/apps/morlavex.png"); done
for f in "${want[@]}"; do
    [ -s "$tmp/prefix/$f" ] || fail "the install has no $f"
done
"$tmp/prefix/games/morlavex" --version | grep -qx "morlavex $version" || fail "the installed morlavex does not say its version"
for size in 16 256; do
    file "$tmp/prefix/share/icons/hicolor/${size}x${size}/apps/morlavex.png" | grep -q "$size x $size, 8-bit/color RGBA" ||
        fail "the ${size}px icon is not a ${size}x${size} RGBA PNG"
done
desktop=$tmp/prefix/share/applications/morlavex.desktop
for line in "Type=Application" "Exec=morlavex" "Icon=morlavex" "Name=Morlavex"; do
    grep -qx "$line" "$desktop" || fail "the desktop entry lacks $line"
done
grep -q '^Categories=.*\(Game\|AudioVideo\);' "$desktop" || fail "the desktop entry has no Game or AudioVideo category"
if command -v desktop-file-validate > /dev/null; then desktop-file-validate "$desktop" || fail "desktop-file-validate"; fi
zcat "$tmp/prefix/share/man/man6/morlavex.6.gz" | grep -q '^\.TH MORLAVEX "6"' || fail "morlavex(6) has no section 6 title"
zcat "$tmp/prefix/share/man/man6/morlavex.6.gz" | grep -q -- '--from' || fail "morlavex(6) does not describe --from"

(cd "$tmp" && cpack -G DEB --config "$build/CPackConfig.cmake" > cpack.log 2>&1) || { cat "$tmp/cpack.log"; fail "cpack"; }
deb=$tmp/morlavex_${version}_$(dpkg --print-architecture).deb
[ -f "$deb" ] || fail "no $deb"
fields=$(dpkg-deb -I "$deb")
for field in "Package: morlavex" "Version: $version" "Section: games"; do
    grep -q "^ $field\$" <<<"$fields" || fail "the package lacks '$field'"
done
depends=$(grep '^ Depends:' <<<"$fields")
for lib in libc6 'libsdl1.2-compat (' libsdl1.2-compat-shim libpng16-16 libstdc++6; do
    grep -qF "$lib" <<<"$depends" || fail "the package does not depend on $lib: $depends"
done
# The classic SDL 1.2 has none of sdl12-compat's settings (scaling, crisp pixels, vertical sync).
grep -q 'libsdl1.2debian' <<<"$depends" && fail "the package accepts the classic SDL: $depends"
want+=(share/doc/morlavex/copyright share/doc/morlavex/changelog.gz share/lintian/overrides/morlavex)
listed=$(dpkg-deb -c "$deb" | awk '{print $6}')
for f in "${want[@]}"; do
    grep -qx "./usr/$f" <<<"$listed" || fail "the package lacks /usr/$f"
done
echo "install and package: ${#want[@]} files in place; $depends"
