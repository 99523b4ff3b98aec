#!/usr/bin/env bash
# Makes the Debian package stardrift_VERSION_ARCH.deb: the programs under their installed names, the packs,
# desktop entry, icons, AppStream metadata and manual pages from "cmake --install", the copyright file and
# changelog; Depends computed by dpkg-shlibdeps plus the GL libraries the show loads by name. Then lintian.
#
#   scripts/package.sh [--build DIR] [--out DIR] [--no-lintian]
#
# Without --build it configures and builds a Release tree build-pkg (programs for /usr, the show in
# /usr/games); with --build it packages that tree as it is built (the test run packages its own tree).
# The version is the one the show's "--version" prints. Extra cmake arguments: CMAKE_ARGS.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build= out=$root lint=1
while [ $# -gt 0 ]; do
  case $1 in
    --build) build=$(cd "$2" && pwd); shift 2 ;;
    --out) mkdir -p "$2"; out=$(cd "$2" && pwd); shift 2 ;;
    --no-lintian) lint=0; shift ;;
    *) echo "usage: $0 [--build DIR] [--out DIR] [--no-lintian]" >&2; exit 2 ;;
  esac
done

if [ -z "$build" ]; then
  build=$root/build-pkg
  # Debian's hardening flags (fortified functions, stack protector, read-only relocations bound at start),
  # without its -g and -O2: the Release flags choose the optimisation, and the programs are stripped.
  flags=() ldflags=$(DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get LDFLAGS)
  for f in $(DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get CPPFLAGS) \
    $(DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get CXXFLAGS); do
    case $f in -g | -O*) ;; *) flags+=("$f") ;; esac
  done
  # shellcheck disable=SC2086
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DORV_TESTS=OFF \
    -DCMAKE_C_FLAGS="${flags[*]}" -DCMAKE_CXX_FLAGS="${flags[*]}" -DCMAKE_EXE_LINKER_FLAGS="$ldflags" \
    -DCMAKE_INSTALL_PREFIX=/usr -DORV_INSTALL_SHOWDIR=games ${CMAKE_ARGS:-} >/dev/null
  cmake --build "$build" -j "$(nproc)"
fi

name=stardrift
version=$(ASAN_OPTIONS=detect_leaks=0 "$build/demo" --version | sed -n '1s/^[^ ]* //p')
arch=$(dpkg --print-architecture)
deb=$out/${name}_${version}_${arch}.deb
work=$(mktemp -d "${TMPDIR:-/tmp}/package-XXXXXX")
trap 'rm -rf "$work"' EXIT
stage=$work/root

# What the build installs, under /usr.
DESTDIR=$stage cmake --install "$build" --prefix /usr >/dev/null

# Debian's documentation: compressed manual pages, the copyright file and the changelog.
find "$stage/usr/share/man" -type f -exec gzip -9n {} +
doc=$stage/usr/share/doc/$name
mkdir -p "$doc"
{
  cat "$root/packaging/debian/copyright"
  echo
  awk '/^License: bitstream-vera/ { p = 1 } p && /^$/ { exit } p' /usr/share/doc/fonts-dejavu-core/copyright
} >"$doc/copyright"
gzip -9nc "$root/packaging/debian/changelog" >"$doc/changelog.gz"
if ! head -1 "$root/packaging/debian/changelog" | grep -q "^$name ($version) "; then
  echo "package: the changelog's newest entry is not version $version" >&2
  exit 1
fi

find "$stage" -type d -exec chmod 0755 {} +
find "$stage" -type f -exec chmod 0644 {} +
programs=$(find "$stage/usr/bin" "$stage/usr/games" -type f 2>/dev/null || true)
# shellcheck disable=SC2086
chmod 0755 $programs
# Installed as plain files, the programs are not stripped by "cmake --install --strip"; done as Debian does.
# shellcheck disable=SC2086
strip --strip-unneeded --remove-section=.comment --remove-section=.note $programs

# The libraries the programs link; the GL libraries are opened by name at run time, which no tool sees.
mkdir -p "$work/src/debian"
printf 'Source: %s\n\nPackage: %s\nArchitecture: any\n' $name $name >"$work/src/debian/control"
# shellcheck disable=SC2086
shlibs=$(cd "$work/src" && dpkg-shlibdeps -O --warnings=1 $(printf -- '-e%s ' $programs) 2>"$work/shlibdeps.log" |
  sed -n 's/^shlibs:Depends=//p') || { cat "$work/shlibdeps.log" >&2; exit 1; }

mkdir -p "$stage/DEBIAN"
(cd "$stage" && find usr -type f -exec md5sum {} + | sort -k2) >"$stage/DEBIAN/md5sums"
cat >"$stage/DEBIAN/control" <<CONTROL
Package: $name
Version: $version
Architecture: $arch
Maintainer: ${DEBFULLNAME:-Orvelle developers} <${DEBEMAIL:-orvelle@example.org}>
Installed-Size: $(du -sk --exclude=DEBIAN "$stage" | cut -f1)
Depends: $shlibs, libgl1, libglu1-mesa
Recommends: ffmpeg
Section: games
Priority: optional
Description: real-time audiovisual show, played in time with its own music
 Stardrift plays a fixed sequence of scenes, drawn live with OpenGL and
 synchronised to its own music, in a window or full screen. It can also be
 rendered without a display into pictures, or with ffmpeg into a video file.
 .
 The package also holds the show's players: stardrift-play (music),
 stardrift-scene (animated 3D scenes and models), stardrift-import (a
 converter from common 3D formats) and stardrift-dialogs (dialog files).
CONTROL

dpkg-deb --root-owner-group -Zxz --build "$stage" "$deb" >/dev/null
echo "package: $deb"
if [ "$lint" = 1 ]; then
  status=0
  lintian --fail-on error --tag-display-limit 0 "$deb" >"$work/lintian.log" || status=$?
  cat "$work/lintian.log"
  echo "package: lintian: $(grep -c '^E:' "$work/lintian.log") errors, $(grep -c '^W:' "$work/lintian.log") warnings"
  exit $status
fi
