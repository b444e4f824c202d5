#!/usr/bin/env bash
# What a player or a packager gets plays from wherever it lands.
#   ship_test.sh install SOURCE BUILD: `cmake --install` into a scratch folder, moved elsewhere, plays
#     a headless round from there, reads its own copy of the data (a broken copy is refused), and
#     draws the pictures with no colour emoji font; with no font at all it stops with one line, exit 2.
#   ship_test.sh package SOURCE BUILD: builds the .deb, lintian finds no error and no warning, the
#     metainfo validates, and the game unpacked into a scratch root plays a headless round.
#   ship_test.sh setup SOURCE BUILD: ./play without root and without sudo prints the apt-get line
#     to run as root and stops.
# Exits 77 (skipped) when lintian or appstream-util is missing, unless LEXIRUN_REQUIRE_PACKAGE=1.
set -uo pipefail
mode="$1"
src="$(cd "$2" && pwd)"
build="$(cd "$3" && pwd)"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
failures=0
check() { # check WHAT COMMAND...: runs the command, says ok or FAIL
  local what="$1"
  shift
  if "$@"; then echo "ok   $what"; else echo "FAIL $what"; failures=$((failures + 1)); fi
}

# A headless round with the computer steering; its output must show the round's result.
plays_round() {
  local out
  out="$("$1" --headless --autoplay --rounds 1 --seed 7 --data-dir "$scratch/data-$RANDOM" 2>&1)" || {
    echo "$out"
    return 1
  }
  grep -q '^round 1: \(win\|fail\)' <<<"$out" || { echo "$out"; return 1; }
}

# Font configurations holding no font at all, and the text font only.
fonts_conf() {
  printf '<?xml version="1.0"?>\n<!DOCTYPE fontconfig SYSTEM "fonts.dtd">\n<fontconfig><dir>%s</dir><cachedir>%s</cachedir></fontconfig>\n' \
    "$1" "$scratch/fc-cache" >"$2"
}
mkdir -p "$scratch/no-fonts"
fonts_conf "$scratch/no-fonts" "$scratch/none.conf"
fonts_conf /usr/share/fonts/truetype/dejavu "$scratch/text.conf"

case "$mode" in
install)
  cmake --install "$build" --prefix "$scratch/first" >/dev/null || exit 1
  mv "$scratch/first" "$scratch/moved"
  game="$scratch/moved/bin/lexirun"
  check "the moved install plays a headless round" plays_round "$game"
  check "the moved install has its manual page and icons" test -s "$scratch/moved/share/man/man6/lexirun.6" \
    -a -s "$scratch/moved/share/icons/hicolor/512x512/apps/lexirun.png"
  # Its own data, not the source tree's: a broken installed copy stops the game.
  cp -R "$scratch/moved" "$scratch/broken"
  echo '{' >"$scratch/broken/share/lexirun/data/GameData.json"
  "$scratch/broken/bin/lexirun" --headless --frames 2 --data-dir "$scratch/data-broken" >/dev/null 2>&1
  check "the install reads its own data (a broken copy exits 2)" test $? -eq 2
  # Pictures come from the shipped emoji pictures when there is no colour font.
  err="$(FONTCONFIG_FILE="$scratch/text.conf" SDL_VIDEODRIVER=offscreen "$game" --headless --frames 3 \
    --screenshot "$scratch/shot.png" --data-dir "$scratch/data-shot" 2>&1 >/dev/null)"
  status=$?
  check "without the colour emoji font the pictures are drawn (status $status: $err)" \
    test "$status" -eq 0 -a -z "$err" -a -s "$scratch/shot.png"
  for how in headless window; do
    args=(--headless --frames 3 --screenshot "$scratch/none.png")
    [ "$how" = window ] && args=(--frames 3 --screenshot "$scratch/none.png")
    err="$(FONTCONFIG_FILE="$scratch/none.conf" SDL_VIDEODRIVER=offscreen "$game" "${args[@]}" \
      --data-dir "$scratch/data-none" 2>&1 >/dev/null)"
    status=$?
    check "with no font at all (a $how run) one line and exit 2 (status $status: $err)" \
      test "$status" -eq 2 -a "$(wc -l <<<"$err")" -eq 1
    grep -q 'no usable font' <<<"$err" || { echo "FAIL the line names the missing font: $err"; failures=$((failures + 1)); }
  done
  ;;
package)
  for tool in lintian appstream-util; do
    if ! command -v "$tool" >/dev/null; then
      [ "${LEXIRUN_REQUIRE_PACKAGE:-0}" = 1 ] && { echo "FAIL $tool is missing"; exit 1; }
      echo "SKIP: $tool is missing"
      exit 77
    fi
  done
  deb="$("$src/scripts/package-deb.sh" "$build" "$scratch/out")" || exit 1
  check "the package is named lexirun_<version>_<arch>.deb" \
    test "$(basename "$deb")" = "lexirun_$("$build/lexirun" --version | cut -d' ' -f2)_$(dpkg --print-architecture).deb"
  report="$(lintian --tag-display-limit 0 "$deb" 2>&1 | grep -v '^running with root privileges')"
  check "lintian finds no error and no warning${report:+: $report}" bash -c '! grep -q "^[EW]:" <<<"$1"' _ "$report"
  dpkg-deb -x "$deb" "$scratch/root"
  for f in usr/games/lexirun usr/share/games/lexirun/data/GameData.json usr/share/applications/lexirun.desktop \
    usr/share/metainfo/org.lexirun.Lexirun.metainfo.xml usr/share/icons/hicolor/256x256/apps/lexirun.png \
    usr/share/man/man6/lexirun.6.gz usr/share/doc/lexirun/copyright; do
    check "the package holds /$f" test -s "$scratch/root/$f"
  done
  check "the metainfo validates" appstream-util validate-relax --nonet \
    "$scratch/root/usr/share/metainfo/org.lexirun.Lexirun.metainfo.xml"
  check "the unpacked game plays a headless round" plays_round "$scratch/root/usr/games/lexirun"
  check "the unpacked game says its version" "$scratch/root/usr/games/lexirun" --version
  ;;
setup)
  # ./play for a user who can install nothing: not root, and no sudo on the PATH. One package is
  # missing; it must print the one apt-get line to run as root and stop, building nothing.
  mkdir -p "$scratch/bin"
  for tool in bash dirname grep dpkg-query id; do ln -s "$(command -v "$tool")" "$scratch/bin/$tool"; done
  if [ "$(id -u)" -eq 0 ]; then
    rm "$scratch/bin/id"
    printf '#!/bin/sh\necho 1000\n' >"$scratch/bin/id"
    chmod +x "$scratch/bin/id"
  fi
  out="$(env -i PATH="$scratch/bin" HOME="$scratch" LEXIRUN_EXTRA_PACKAGES=lexirun-no-such-package \
    "$scratch/bin/bash" "$src/play" 2>"$scratch/err")"
  status=$?
  err="$(cat "$scratch/err")"
  check "without root or sudo ./play stops with status 1 (status $status)" test "$status" -eq 1
  check "it prints nothing else on standard output (${out:-nothing})" test -z "$out"
  check "it names the one apt-get line to run as root: $err" \
    test "$(grep -c '^  apt-get install lexirun-no-such-package$' <<<"$err")" -eq 1 -a "$(wc -l <<<"$err")" -eq 2
  ;;
*)
  echo "usage: ship_test.sh install|package|setup SOURCE BUILD" >&2
  exit 2
  ;;
esac
[ "$failures" -eq 0 ]
