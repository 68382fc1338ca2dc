#!/usr/bin/env bash
# The client in a real window: a virtual X server with a window manager that puts a frame (title
# bar and borders) around the window. At the main menu, in the world after the Enters of the
# README's walkthrough, and again after full screen and back, the frame's top-left corner is at
# (0, 0), so the title bar is on the screen. A window resized to 1.5 times the game's size shows
# the game over all of it, not in its top-left corner with the rest black, and the pointer stays
# visible over the black bars. Skipped (code 77) when
# no virtual X server, window manager or X tools are installed.
set -u -o pipefail
binaries="$1"
work="$2"
for tool in Xvfb openbox xdotool xwininfo xwd python3; do
  command -v "$tool" >/dev/null 2>&1 || { echo "SKIP: $tool is not installed (apt-get install xvfb openbox xdotool x11-utils)"; exit 77; }
done
rm -rf "$work"
mkdir -p "$work/user"
pids=()
cleanup() {
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
    kill "${pids[$i]}" 2>/dev/null
    wait "${pids[$i]}" 2>/dev/null
  done
}
trap cleanup EXIT

# A display number nobody uses.
display=""
for n in $(seq 70 120); do
  if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then display=":$n"; break; fi
done
[ -n "$display" ] || { echo "no free X display number"; exit 1; }
Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
pids+=($!)
for _ in $(seq 1 50); do [ -e "/tmp/.X11-unix/X${display#:}" ] && break; sleep 0.1; done
DISPLAY="$display" openbox >"$work/openbox.log" 2>&1 &
pids+=($!)
sleep 1

"$binaries/mkdata" "$work/data" >/dev/null
port="$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')"
"$binaries/velmora-testpeer" --port "$port" --idle 600 --world >"$work/peer.log" 2>&1 &
pids+=($!)
for _ in $(seq 1 100); do grep -q "login 127.0.0.1:$port" "$work/peer.log" 2>/dev/null && break; sleep 0.05; done
printf 'LoginServer=127.0.0.1,%s\r\n' "$port" >"$work/user/login.cfg"
cp "$work/data/qv.cfg" "$work/user/qv.cfg"
printf 'AcctID=demo\r\n' >>"$work/user/qv.cfg"
DISPLAY="$display" SDL_AUDIODRIVER=dummy "$binaries/velmora" -r "$work/data" --user-dir "$work/user" \
  >"$work/client.log" 2>&1 &
client=$!
pids+=($client)

window=""
for _ in $(seq 1 100); do
  window="$(DISPLAY="$display" xdotool search --onlyvisible --pid "$client" 2>/dev/null | head -1)"
  [ -n "$window" ] && break
  sleep 0.1
done
[ -n "$window" ] || { echo "the client opened no window"; cat "$work/client.log"; exit 1; }

# The top-left corner of the window's frame: its outermost ancestor below the root.
# (xwininfo without an id waits for a click: every id is checked first.)
frame_corner() {
  local id="$window" parent
  for _ in 1 2 3 4; do
    parent="$(DISPLAY="$display" timeout 5 xwininfo -id "$id" -tree 2>/dev/null | awk '/Parent window id/ {print $4}')"
    [ -n "$parent" ] || break
    if DISPLAY="$display" timeout 5 xwininfo -id "$parent" 2>/dev/null | grep -q "(the root window)"; then break; fi
    id="$parent"
  done
  DISPLAY="$display" timeout 5 xwininfo -id "$id" 2>/dev/null |
    awk '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4} END {print x "," y}'
}
failed=0
check() {
  sleep 2.5
  local corner
  corner="$(frame_corner)"
  if [ "$corner" = "0,0" ]; then
    echo "$1: the frame is at 0,0"
  else
    echo "$1: the frame is at $corner, not 0,0 (the title bar is off the screen)"
    failed=1
  fi
}
key() {
  DISPLAY="$display" timeout 5 xdotool windowfocus "$window" 2>/dev/null
  DISPLAY="$display" timeout 5 xdotool key "$@"
}

sleep 2
check "main menu"
key Return; sleep 1.5
key Return; sleep 1.5
key Return
check "in the world"
key alt+Return; sleep 1.5
key alt+Return
check "after full screen"

# Resized: the part of the window right of and below the game's 640x480 is drawn too. The
# window's picture (xwd, 32-bit pixels) is read here: the share of black pixels in that part.
DISPLAY="$display" timeout 5 xdotool windowsize "$window" 960 720
sleep 2.5
DISPLAY="$display" timeout 10 xwd -silent -id "$window" >"$work/resized.xwd"
black="$(python3 - "$work/resized.xwd" <<'PY'
import struct, sys
data = open(sys.argv[1], "rb").read()
h = struct.unpack(">25I", data[:100])
header, width, height, bpp, line, ncolors = h[0], h[4], h[5], h[11], h[12], h[19]
if bpp != 32 or width < 900 or height < 700:
    print("size %dx%d at %d bits" % (width, height, bpp)); sys.exit()
pixels = data[header + 12 * ncolors:]
total = dark = 0
for y in range(500, min(height, 700), 4):
    for x in range(680, min(width, 940), 4):
        total += 1
        dark += struct.unpack_from("<I", pixels, y * line + 4 * x)[0] & 0xFFFFFF == 0
print("%d" % (100 * dark // max(total, 1)))
PY
)"
if [[ "$black" =~ ^[0-9]+$ ]] && [ "$black" -lt 50 ]; then
  echo "resized window: the game fills it (${black}% black beyond 640x480)"
else
  echo "resized window: ${black}% black beyond 640x480 (the game stays in the top-left corner)"
  failed=1
fi

# The pointer over a black bar beside the scaled game is the system's (the game draws its own
# only over the game): its image, as the X server's cursor extension gives it, has pixels.
pointer_pixels() {
  DISPLAY="$display" timeout 5 python3 - <<'PY'
import ctypes
try:
    x11 = ctypes.CDLL("libX11.so.6"); xf = ctypes.CDLL("libXfixes.so.3")
except OSError:
    print("none"); raise SystemExit
class Image(ctypes.Structure):
    _fields_ = [("x", ctypes.c_short), ("y", ctypes.c_short), ("width", ctypes.c_ushort),
                ("height", ctypes.c_ushort), ("xhot", ctypes.c_ushort), ("yhot", ctypes.c_ushort),
                ("serial", ctypes.c_ulong), ("pixels", ctypes.POINTER(ctypes.c_ulong))]
x11.XOpenDisplay.restype = ctypes.c_void_p
xf.XFixesGetCursorImage.restype = ctypes.POINTER(Image)
xf.XFixesGetCursorImage.argtypes = [ctypes.c_void_p]
image = xf.XFixesGetCursorImage(x11.XOpenDisplay(None)).contents
print(sum(1 for i in range(image.width * image.height) if image.pixels[i] >> 24 & 0xFF))
PY
}
# A wider window: the game (800x600 of it) between two bars 100 pixels wide.
DISPLAY="$display" timeout 5 xdotool windowsize "$window" 1000 600
sleep 2
read -r wx wy < <(DISPLAY="$display" timeout 5 xdotool getwindowgeometry --shell "$window" | awk -F= '/^X=/ {x=$2} /^Y=/ {y=$2} END {print x, y}')
DISPLAY="$display" timeout 5 xdotool mousemove $((wx + 945)) $((wy + 300)); sleep 0.3
DISPLAY="$display" timeout 5 xdotool mousemove $((wx + 950)) $((wy + 300)); sleep 1
pixels="$(pointer_pixels)"
if [ "$pixels" = "none" ]; then
  echo "pointer in the black bar: not checked (no libXfixes)"
elif [[ "$pixels" =~ ^[0-9]+$ ]] && [ "$pixels" -gt 0 ]; then
  echo "pointer in the black bar: shown"
else
  echo "pointer in the black bar: hidden (${pixels} pixels), and the game draws none there"
  failed=1
fi
exit "$failed"
