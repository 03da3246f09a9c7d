#!/usr/bin/env bash
# Builds the Debian package from the build folder, unpacks it into a scratch root, runs the
# installed program's --version and checks the package with lintian.
# Usage: paquete.sh path/to/build
set -euo pipefail
build=$(readlink -f "${1:?usage: paquete.sh path/to/build}")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 ||
    { cat "$work/cpack.log"; fail "cpack"; }
deb=$(ls "$work"/out/*.deb)
echo "package: $(basename "$deb")"
dpkg-deb -f "$deb" Depends Recommends

root="$work/root"
dpkg-deb -x "$deb" "$root"
id=$(basename "$root"/usr/share/metainfo/*.metainfo.xml .metainfo.xml)
for f in usr/bin/tolvena usr/share/applications/$id.desktop usr/share/metainfo/$id.metainfo.xml \
         usr/share/icons/hicolor/scalable/apps/$id.svg usr/share/icons/hicolor/32x32/apps/$id.png \
         usr/share/icons/hicolor/48x48/apps/$id.png usr/share/icons/hicolor/256x256/apps/$id.png \
         usr/share/man/man1/tolvena.1.gz usr/share/doc/tolvena/copyright usr/share/doc/tolvena/changelog.gz; do
    [ -f "$root/$f" ] || fail "missing /$f"
done
file "$root/usr/share/icons/hicolor/256x256/apps/$id.png" | grep -q '256 x 256' || fail "256x256 icon has another size"
grep -qx "Icon=$id" "$root/usr/share/applications/$id.desktop" || fail "desktop entry names another icon"
# The installed tree as a software centre reads it: metainfo, desktop entry and icons together.
appstreamcli validate-tree --no-net "$root" || fail "appstreamcli validate-tree"

# No display: --version needs none.
version=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$root/usr/bin/tolvena" --version)
[ "$version" = "Tolvena 1.2" ] || fail "installed tolvena --version printed \"$version\""

# Errors fail; warnings are listed (and kept only with a reason in the README).
lintian --tag-display-limit 0 "$deb" >"$work/lintian.log" 2>&1 || true
cat "$work/lintian.log"
! grep -q '^E: ' "$work/lintian.log" || fail "lintian reports errors"
echo "PASS: $(basename "$deb") installs, its tolvena --version prints \"$version\", lintian has no errors"
