#!/usr/bin/env bash
# scripts/run --headless --frames 50 on the programs of this build: the client logs in to the
# demo shard by itself and ends with 0 after 50 frames in the world. Skipped (77) when this
# build's test server cannot serve the world yet.
set -euo pipefail
binaries="$1"
work="$2"
help="$("$binaries/velmora-testpeer" --help 2>&1 || true)"
grep -q -- "--world" <<<"$help" || { echo "velmora-testpeer serves no world: skipped"; exit 77; }
rm -rf "$work"
mkdir -p "$work"
for program in velmora mkdata velmora-testpeer; do
  ln -s "$binaries/$program" "$work/$program"
done
VELMORA_RUN_BUILD="$work" "$(dirname "${BASH_SOURCE[0]}")/../../scripts/run" --headless --frames 50
