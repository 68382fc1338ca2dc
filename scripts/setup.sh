#!/usr/bin/env bash
# Installs the Debian packages the build needs, only those that are missing.
# Sourced by scripts/run and scripts/test.
velmora_packages=(g++ cmake ninja-build pkg-config python3 zlib1g-dev nettle-dev libsdl2-dev
                  libgtest-dev libgmock-dev libbenchmark-dev libpng-dev
                  # audio: MIDI through FluidSynth with a small General MIDI soundfont
                  libfluidsynth-dev timgm6mb-soundfont
                  # video: the logo and intro videos decode through FFmpeg's libraries
                  libavformat-dev libavcodec-dev libswscale-dev libswresample-dev libavutil-dev
                  # tests only: reference MP3 decoder and the encoders that make test streams
                  libmpg123-dev lame twolame)

velmora_install_missing() {
  # Checked once: again only when the package database or this list changed since.
  local stamp="$velmora_root/build/.packages-checked"
  if [ -f "$stamp" ] && [ "$stamp" -nt /var/lib/dpkg/status ] && [ "$stamp" -nt "${BASH_SOURCE[0]}" ]; then
    return 0
  fi
  local missing=() installed
  # One query for all of them: a query per package took seconds on every run.
  # dpkg-query fails when it knows some package not at all (a fresh machine): what it printed of
  # the others still counts.
  installed="$({ dpkg-query -W -f='${Package} ${Status}\n' "${velmora_packages[@]}" 2>/dev/null || true; } |
               awk '/install ok installed$/ {sub(/:.*/, "", $1); print $1}')"
  for p in "${velmora_packages[@]}"; do
    grep -qx -- "$p" <<<"$installed" || missing+=("$p")
  done
  if ((${#missing[@]})); then
    echo "installing: ${missing[*]}"
    local sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
  fi
  mkdir -p "$velmora_root/build" && touch "$stamp"
  # ccache speeds up rebuilds but is not required.
  command -v ccache >/dev/null 2>&1 || {
    local sudo=""; [ "$(id -u)" -ne 0 ] && sudo="sudo"
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq ccache >/dev/null 2>&1 || true
  }
}

velmora_root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
# Parallel jobs for builds and test runs: $VELMORA_JOBS when set, else one per processor.
velmora_jobs="${VELMORA_JOBS:-$(nproc 2>/dev/null || echo 2)}"
