#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# One program on a folder of 50 entries while another writer appends 40 records, each in two halves
# (the second HALF seconds after the first, 200 ms between records), and the user adds a numeric
# name every 150 ms. Prints how many of the 40 records the data file keeps whole, and any record
# saved cut. Needs Xvfb on DISPLAY (e.g. `Xvfb :91 -noreset &`, DISPLAY=:91) and xdotool.
# Usage: bench/escritor_a_medias.sh [HALF]; TOLVENA=path runs another build of the program.
set -u
HALF=${1:-0.3}
root=$(cd "$(dirname "$0")/.." && pwd)
APP=${TOLVENA:-$root/build/src/app/tolvena}
BASE=$(mktemp -d); DIR=$BASE/folder
mkdir -p "$DIR" "$BASE/xdg"; chmod 700 "$BASE/xdg"
export XDG_RUNTIME_DIR=$BASE/xdg
# 50 original entries, CR LF
python3 - "$DIR/IP_Data.dat" <<'PY'
import sys
with open(sys.argv[1], "wb") as f:
    for n in range(50):
        f.write(b"a%03d.lan\r\n10.0.0.%d\r\nLan\r\n" % (n, n))
PY
cp "$DIR/IP_Data.dat" "$BASE/IP_Data.orig"
( cd "$DIR" && exec "$APP" ) >"$BASE/app.out" 2>"$BASE/app.err" &
APP_PID=$!
W=""
for i in $(seq 100); do W=$(xdotool search --onlyvisible --name "Tolvena" 2>/dev/null | head -1); [ -n "$W" ] && break; sleep 0.1; done
[ -z "$W" ] && { echo "no window"; kill $APP_PID; exit 1; }
sleep 1
# second writer: 40 records, each in two halves, append mode, flush+close each half
python3 - "$DIR/IP_Data.dat" "$HALF" > "$BASE/writer.log" <<'PY' &
import sys, time
path, half = sys.argv[1], float(sys.argv[2])
for n in range(40):
    with open(path, "ab") as f: f.write(b"x0%02d.lan\r\n127." % n); f.flush()
    time.sleep(half)
    with open(path, "ab") as f: f.write(b"0.0.1\r\nLan\r\n"); f.flush()
    print(n, time.time(), flush=True)
    time.sleep(0.2)
PY
WRITER=$!
# the user: every ~150 ms a new numeric name + Enter in editNombreServidor
K=0; : > "$BASE/typed.txt"; T0=$(date +%s.%N)
while kill -0 $WRITER 2>/dev/null; do
  K=$((K+1)); NAME="10.1.$((K/250)).$((K%250+1))"
  # click into editNombreServidor (after an add the focus moves to the list), select all, type, Enter
  xdotool mousemove --window "$W" 159 36 click 1 key --clearmodifiers ctrl+a type --delay 1 "$NAME"
  xdotool key Return
  echo "$NAME" >> "$BASE/typed.txt"
  # pace the cycle at 150 ms from the start (xdotool itself takes part of it)
  sleep $(awk -v t0=$T0 -v k=$K -v now=$(date +%s.%N) 'BEGIN{d=t0+k*0.15-now; print (d>0?d:0)}')
done
wait $WRITER
sleep 3
xdotool search --onlyvisible --name "." 2>/dev/null | while read w; do echo "$w $(xdotool getwindowname $w 2>/dev/null)"; done > "$BASE/windows.txt"
xdotool windowfocus --sync "$W" key ctrl+q
for i in $(seq 50); do kill -0 $APP_PID 2>/dev/null || break; sleep 0.1; done
kill -0 $APP_PID 2>/dev/null && { echo "program still running after ctrl+q"; kill $APP_PID; }
wait $APP_PID; echo "exit status: $?"
# check
python3 - "$DIR/IP_Data.dat" "$BASE/typed.txt" <<'PY'
import sys, ipaddress
data = open(sys.argv[1], "rb").read()
typed = [l.strip() for l in open(sys.argv[2]) if l.strip()]
crlf_ok = data.endswith(b"\r\n") and data.count(b"\n") == data.count(b"\r\n")
lines = data.split(b"\r\n")[:-1] if data.endswith(b"\r\n") else data.split(b"\r\n")
recs = [tuple(lines[i:i+3]) for i in range(0, len(lines) - len(lines) % 3, 3)]
def isaddr(b):
    try: ipaddress.ip_address(b.decode().split("%")[0].strip("[]")); return True
    except Exception: return False
bad = [r for r in recs if not isaddr(r[1])]
names = {}
for r in recs: names.setdefault(r[0], []).append(r)
whole = sum(1 for n in range(40) if (b"x0%02d.lan" % n, b"127.0.0.1", b"Lan") in recs)
orig = sum(1 for n in range(50) if (b"a%03d.lan" % n, b"10.0.0.%d" % n, b"Lan") in recs)
kept = sum(1 for t in typed if any(r[1] == t.encode() for r in names.get(t.encode(), [])))
cut127 = sum(1 for l in lines if l == b"127.")
dups = [k for k, v in names.items() if len(v) > 1]
print(f"lines={len(lines)} multiple_of_3={len(lines)%3==0} crlf_ok={crlf_ok} records={len(recs)}")
print(f"x records whole={whole}/40 originals={orig}/50 typed kept={kept}/{len(typed)}")
print(f"lines '127.'={cut127} records with non-address 2nd line={len(bad)} duplicate names={len(dups)}")
for r in bad[:8]: print("  bad:", r)
print("  records with empty type:", [r for r in recs if r[2] == b""][:6])
missing_x = [n for n in range(40) if (b"x0%02d.lan" % n, b"127.0.0.1", b"Lan") not in recs]
print("missing x:", missing_x[:20])
missing_t = [t for t in typed if t.encode() not in names]
print("missing typed:", missing_t[:10])
PY
rm -rf "$BASE"
