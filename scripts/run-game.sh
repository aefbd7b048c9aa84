#!/usr/bin/env bash
# Builds the game optimised, builds the demo disc and runs the game on it.
# Host options (see --help) and the game's own arguments pass through.
#
# With nothing changed since the last launch the game starts at once and nothing of the
# build is printed: the build folder is configured only when it has never been (ninja
# configures it again by itself when a CMakeLists.txt changes), and ninja runs only when
# something it reads may have changed since the last build this script ran: a file of
# the tree (outside the build folders, caches and git's own), the build folder's
# configuration, or the installed packages (compilers, headers, libraries). A build that
# runs prints as ninja does.
#
# The disc (BUILD/demo.iso) is written again only when mkdisc or the files it reads
# (the commentary's speech under BUILD/commentary) are newer than it: mkdisc writes the
# same bytes from the same inputs. --help, and host options the game refuses, are
# answered before the disc is looked at.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh

BUILD=${BUILD_DIR:-build/release}
game="$BUILD/game/game"
mkdisc="$BUILD/tools/mkdisc/mkdisc"
# When the last build that ended well started (the tree is compared with it, so that an
# edit made while that build ran counts), and when it ended (the build folder's
# configuration is compared with it).
sources_stamp="$BUILD/.run-game-sources"
built_stamp="$BUILD/.run-game-built"

# The build folder as a path under the tree ("./..."), when it lies there, for find.
build_in_tree=
case "$(realpath -m "$BUILD")/" in
  "$PWD"/*) build_in_tree="./$(realpath -m --relative-to=. "$BUILD")" ;;
esac

build_needed() {
  [ -f "$sources_stamp" ] && [ -f "$built_stamp" ] && [ -x "$game" ] && [ -x "$mkdisc" ] || return 0
  [ "$BUILD/CMakeCache.txt" -nt "$built_stamp" ] || [ "$BUILD/build.ninja" -nt "$built_stamp" ] && return 0
  [ /var/lib/dpkg/status -nt "$sources_stamp" ] && return 0
  # A file added, changed or removed anywhere in the tree (a removal changes its
  # folder's time), but for what git ignores too: build folders, caches, editors' files.
  [ -n "$(find . \( -path ./build -o -path './build-*' -o -path ./.git -o -path ./.cache \
                   -o -path "${build_in_tree:-./build}" \) -prune -o \
            ! -name '*.swp' ! -name compile_commands.json -newer "$sources_stamp" -print -quit)" ]
}

if build_needed; then
  if [ ! -f "$BUILD/build.ninja" ]; then
    cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release \
      -DVANTRA_TESTS=OFF -DVANTRA_BENCH=OFF >/dev/null
  fi
  touch "$sources_stamp.new"
  cmake --build "$BUILD" -j "$(nproc)" --target game mkdisc
  mv "$sources_stamp.new" "$sources_stamp"
  touch "$built_stamp"
fi

# The game's own parser checks the host options: "--help" first makes it stop after
# them (status 0), or say what is wrong (status 2) without starting a machine.
for arg in "$@"; do
  case "$arg" in
    --help) exec "$game" "$@" ;;
    --) break ;;
  esac
done
"$game" --help "$@" >/dev/null || exit $?

disc="$BUILD/demo.iso"
if [ ! -f "$disc" ] || [ "$mkdisc" -nt "$disc" ] ||
   [ -n "$(find "$BUILD/commentary" -type f -newer "$disc" -print -quit 2>/dev/null)" ]; then
  # Written beside the old disc and moved over it, so that a build that stops halfway
  # leaves no half disc that looks new.
  "$mkdisc" --out "$disc.new"
  mv "$disc.new" "$disc"
fi
exec "$game" --disc "$disc" "$@"
