#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the Debian package from the build folder, unpacks it into a scratch root, runs the
# installed program's --version and checks the package as a distribution would: lintian (pedantic,
# hardening), the control file, the manual pages, the icons against a fresh render of the SVG, the
# licence; then builds the last commit twice more, in two other folders at two other times, and
# compares the two packages byte for byte.
# Usage: paquete.sh path/to/build path/to/source
set -euo pipefail
build=$(readlink -f "${1:?usage: paquete.sh path/to/build path/to/source}")
fuente=$(readlink -f "${2:?usage: paquete.sh path/to/build path/to/source}")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 ||
    { cat "$work/cpack.log"; fail "cpack"; }
deb=$(ls "$work"/out/*.deb)
echo "package: $(basename "$deb")"
dpkg-deb -f "$deb" Depends Recommends

# The control file: qt6-wayland recommended; the long description's lines start with one space.
grep -qw qt6-wayland <<<"$(dpkg-deb -f "$deb" Recommends)" || fail "qt6-wayland is not recommended"
dpkg-deb -e "$deb" "$work/control"
sed -n '/^Description:/,/^[^ ]/p' "$work/control/control" | sed '1d;$d' >"$work/descripcion"
[ -s "$work/descripcion" ] || fail "the Description has no long part"
! grep -qv '^ [^ ]' "$work/descripcion" || fail "Description lines not starting with one space: $(grep -v '^ [^ ]' "$work/descripcion")"

root="$work/root"
dpkg-deb -x "$deb" "$root"
id=$(basename "$root"/usr/share/metainfo/*.metainfo.xml .metainfo.xml)
lados=(32 48 256)
iconos=()
for lado in "${lados[@]}"; do iconos+=("usr/share/icons/hicolor/${lado}x${lado}/apps/$id.png"); done
for f in usr/bin/tolvena usr/share/applications/$id.desktop usr/share/metainfo/$id.metainfo.xml \
         usr/share/icons/hicolor/scalable/apps/$id.svg "${iconos[@]}" \
         usr/share/man/man1/tolvena.1.gz usr/share/man/es/man1/tolvena.1.gz \
         usr/share/doc/tolvena/copyright usr/share/doc/tolvena/changelog.gz; do
    [ -f "$root/$f" ] || fail "missing /$f"
done
grep -qx "Icon=$id" "$root/usr/share/applications/$id.desktop" || fail "desktop entry names another icon"
# The installed tree as a software centre reads it: metainfo, desktop entry and icons together.
appstreamcli validate-tree --no-net "$root" || fail "appstreamcli validate-tree"

# Every size is the SVG drawn at that size, as a fresh render draws it.
for lado in "${lados[@]}"; do
    png="$root/usr/share/icons/hicolor/${lado}x${lado}/apps/$id.png"
    grep -q "$lado x $lado" <<<"$(file "$png")" || fail "the ${lado}x${lado} icon has another size"
    rsvg-convert -w "$lado" -h "$lado" -o "$work/fresco.png" "$root/usr/share/icons/hicolor/scalable/apps/$id.svg"
    cmp -s "$png" "$work/fresco.png" || fail "the ${lado}x${lado} icon is not the SVG drawn at that size"
done

# The manual in English, and in Spanish under es/.
grep -qx '\.SH NAME' <<<"$(zcat "$root/usr/share/man/man1/tolvena.1.gz")" || fail "no English manual page"
grep -qx '\.SH NOMBRE' <<<"$(zcat "$root/usr/share/man/es/man1/tolvena.1.gz")" || fail "no Spanish manual page"

# The licence, as a distribution ships it.
grep -qx 'License: GPL-3.0-or-later' "$root/usr/share/doc/tolvena/copyright" || fail "copyright names another licence"
grep -q '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' \
    "$root/usr/share/doc/tolvena/copyright" || fail "copyright is not in the DEP-5 format"
grep -q '<project_license>GPL-3.0-or-later</project_license>' "$root/usr/share/metainfo/$id.metainfo.xml" ||
    fail "metainfo names another licence"
cmp -s "$fuente/LICENSE" /usr/share/common-licenses/GPL-3 || fail "LICENSE is not the GPL-3.0 text"

# Hardened as Debian builds: stack protector and fortified functions linked, no compiler comment.
exe="$root/usr/bin/tolvena"
simbolos=$(readelf --dyn-syms -W "$exe") secciones=$(readelf -S -W "$exe")
grep -q ' __stack_chk_fail' <<<"$simbolos" || fail "no __stack_chk_fail: no stack protector"
grep -qE ' __[a-z0-9_]+_chk(@| |$)' <<<"$simbolos" || fail "no fortified function"
! grep -q ' \.comment ' <<<"$secciones" || fail "the binary keeps its .comment section"

# No display: --version needs none.
version=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$exe" --version)
[ "$(head -n 1 <<<"$version")" = "Tolvena 1.2" ] || fail "installed tolvena --version printed \"$version\""
grep -qx 'Licencia GPLv3+: GNU GPL versión 3 o posterior <https://gnu.org/licenses/gpl.html>.' <<<"$version" ||
    fail "installed tolvena --version names no licence: \"$version\""

# Errors fail, and so does any hardening tag even at the pedantic level; the rest is listed.
lintian --pedantic --tag-display-limit 0 "$deb" >"$work/lintian.log" 2>&1 || true
cat "$work/lintian.log"
! grep -q '^E: ' "$work/lintian.log" || fail "lintian reports errors"
! grep -q 'hardening' "$work/lintian.log" || fail "lintian reports a hardening tag"

# Reproducible: the last commit built in two folders of different depth, a second apart, packs the
# same bytes.
if git -C "$fuente" rev-parse --git-dir >/dev/null 2>&1; then
    construir() {
        git clone -q --no-hardlinks "$fuente" "$1/fuente"
        git -C "$1/fuente" checkout -q "$(git -C "$fuente" rev-parse HEAD)"
        cmake -S "$1/fuente" -B "$1/construccion" -G Ninja -DCMAKE_BUILD_TYPE=Release \
            -DTOLVENA_BUILD_TESTS=OFF >"$1/log" 2>&1 &&
            cmake --build "$1/construccion" --parallel 4 >>"$1/log" 2>&1 &&
            (cd "$1/construccion" && cpack -G DEB -B "$1/paquete" >>"$1/log" 2>&1) ||
            { cat "$1/log"; return 1; }
    }
    mkdir -p "$work/uno" "$work/otra/mas/honda"
    construir "$work/uno" & primera=$!
    sleep 1.5
    construir "$work/otra/mas/honda" || fail "second build"
    wait "$primera" || fail "first build"
    a=$(ls "$work"/uno/paquete/*.deb) b=$(ls "$work"/otra/mas/honda/paquete/*.deb)
    if ! cmp "$a" "$b"; then
        command -v diffoscope >/dev/null && diffoscope "$a" "$b" | head -50
        fail "two builds of $(git -C "$fuente" rev-parse --short HEAD) differ"
    fi
    echo "reproducible: two builds of $(git -C "$fuente" rev-parse --short HEAD) give $(sha256sum <"$a" | cut -c1-16)…"
else
    echo "not a git checkout: the reproducibility check needs one commit to build twice"
fi
echo "PASS: $(basename "$deb") installs, its tolvena --version prints \"$version\", lintian --pedantic has no errors and no hardening tag"
