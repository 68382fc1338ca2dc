#!/usr/bin/env bash
# scripts/run --headless --frames 50 on the programs of this build: the client logs in to the
# demo shard by itself, ends with 0 after 50 frames in the world, and leaves the character's
# desktop behind.
set -euo pipefail
binaries="$1"
work="$2"
rm -rf "$work"
mkdir -p "$work"
for program in velmora mkdata velmora-testpeer; do
  ln -s "$binaries/$program" "$work/$program"
done
VELMORA_RUN_BUILD="$work" "$(dirname "${BASH_SOURCE[0]}")/../../scripts/run" --headless --frames 50
# Leaving the world keeps the character's desktop.
desktop="$work/demo-user/Desktop/demo/Velmora Test/Tester/desktop.qvs"
[ -s "$desktop" ] || { echo "no desktop was written at $desktop" >&2; exit 1; }
