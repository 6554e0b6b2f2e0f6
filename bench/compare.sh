#!/bin/bash
# One comparison run against the peers Debian ships, by hand (never in CI):
#
#   bench/compare.sh [BUILD_DIR] [RUNS]        (defaults: build, 5)
#
# Builds a 32-page text document and the same text for groff, and random-walk drawings of 300 to a
# million points (CGM and plotutils metafile from the same points by `graph`), then runs ours and the
# peer in turns, RUNS times each, and prints the median wall time, the ratio (peer / ours: above 1 is
# ours faster) and our peak memory:
#   PostScript  IK.PRT (POSTSCRP.PRD)           groff -Tps on the same text
#   PCL         IK.PRT (HPLASPCL.PRD)           gs -sDEVICE=ljet4 -r300 on our PostScript of the pages
#   MATRIX9     IK.PRT (MATRIX9.PRD)            gs -sDEVICE=epson -r120x72 on the same
#   MATRIX24    IK.PRT (MATRIX24.PRD)           gs -sDEVICE=epson -r180x180 on the same
#   DCX         IK.PRT (FAX.PRD, port 5)        gs -sDEVICE=pcxmono -r200 on the same
#   CGM         mfconv at 2400 x 2400           plot -T pnm --bitmap-size 2400x2400 | pnmtotiff -packbits
# Times are whole processes (and their children), start-up included: process time where perf works,
# else wall time. The print job file is rebuilt before each run and not timed. Needs groff, ghostscript, plotutils and netpbm.
set -euo pipefail

BUILD=$(cd "${1:-build}" && pwd)
RUNS=${2:-5}
BIN=$BUILD/bin
for tool in groff gs graph plot pnmtotiff; do
  command -v $tool >/dev/null || { echo "compare.sh: $tool is missing" >&2; exit 1; }
done
WORK=$(mktemp -d /tmp/ikcompare.XXXXXX)
trap 'rm -rf "$WORK"' EXIT
cd "$WORK"

# The same body text as an ikdoc description (mode=ikdoc) or groff input (mode=groff).
text() {
  awk -v mode="$1" -v pages=32 'BEGIN {
    split("the of print page frame text line word letter press type face sheet paper ink story column " \
          "margin heading rule proof galley kerning leading serif roman italic bold setting compose justify " \
          "hyphen paragraph edition issue reader office garden spring morning evening river stone window", w, " ")
    nw = length(w); seed = 12345
    if (mode == "ikdoc") print "document page-width=12240 page-height=15840"
    else print ".ps 10\n.vs 12\n.ll 7.5i\n.po 0.75i\n.pl 11i"
    for (p = 1; p <= pages; p++) {
      if (mode == "ikdoc") { print "page"; print "  frame " p " box=1080,1080,11159,14759" }
      for (q = 0; q < 8; q++) {
        s = ""
        for (n = 0; n < 95; n++) {
          seed = (seed * 1103515245 + 12345) % 2147483648
          x = w[int(seed / 65536) % nw + 1]
          s = s (n ? " " : "") (n == 0 ? toupper(substr(x, 1, 1)) substr(x, 2) : x)
        }
        para[p, q] = s "."
      }
    }
    for (p = 1; p <= pages; p++) {
      if (mode == "ikdoc") print "story " p " frames=" p
      for (q = 0; q < 8; q++) {
        if (mode == "ikdoc") print "  paragraph \"" para[p, q] "\""
        else print ".sp 0.5\n" para[p, q]
      }
      if (mode != "ikdoc" && p < pages) print ".bp"
    }
  }'
}

text ikdoc > doc.txt
text groff > doc.tr
"$BIN/ikdoc" build doc.txt DOC.IKD >/dev/null

# Microseconds a command takes: its process time (task-clock of it and its children, by perf) where
# perf works, else wall time. mfconv ends with a status of its own when it warned (exit 10, 11): what
# counts is the output it wrote.
if perf stat -x, -e task-clock -o /dev/null true 2>/dev/null; then CLOCK="process time"; else CLOCK="wall time"; fi
timed() {
  local start end rc=0
  if [ "$CLOCK" = "process time" ]; then
    perf stat -x, -e task-clock -o clock.txt "$@" >/dev/null 2>&1 || rc=$?
  else
    start=$(date +%s%N)
    "$@" >/dev/null 2>&1 || rc=$?
    end=$(date +%s%N)
  fi
  if (( rc != 0 && rc != 10 && rc != 11 )); then echo "compare.sh: exit $rc: $*" >&2; exit 1; fi
  if [ "$CLOCK" = "process time" ]; then
    awk -F, '/task-clock/ {printf "%d\n", $1 * 1000}' clock.txt
  else
    echo $(( (end - start) / 1000 ))
  fi
}
# Our peak memory in KB, from one more run outside the timing.
peak() { /usr/bin/time -f %M -o peak.txt "$@" >/dev/null 2>&1 || true; PEAKKB=$(tail -1 peak.txt); }

median() { sort -n | awk '{v[NR] = $1} END {printf "%.1f", v[int((NR + 1) / 2)] / 1000}'; }

job() {  # DRIVER PORT OUTPUT
  rm -f "$3"
  "$BIN/ikjob" build --out 'JOB.T$$' --driver "$1" --port "$2" --file "$3" --keep DOC.IKD >/dev/null
}

echo "Medians of $RUNS runs in turns, $CLOCK in ms; ratio = peer / ours; peak memory of ours in KB."
printf '%-11s %-34s %10s %10s %8s %9s\n' what peer "ours ms" "peer ms" ratio "ours KB"
row() {  # NAME PEERNAME OURS-TIMES PEER-TIMES
  local ours peer
  ours=$(printf '%s\n' $3 | median)
  peer=$(printf '%s\n' $4 | median)
  printf '%-11s %-34s %10s %10s %8s %9s\n' "$1" "$2" "$ours" "$peer" \
    "$(awk -v a="$peer" -v b="$ours" 'BEGIN {printf "%.1fx", a / b}')" "$PEAKKB"
}

# Our PostScript of the pages, the Ghostscript devices' input.
job POSTSCRP.PRD 4 PAGES.PS
"$BIN/IK.PRT" 'JOB.T$$'

print_row() {  # NAME DRIVER PORT OUTPUT PEERNAME PEER-COMMAND...
  local name=$1 driver=$2 port=$3 output=$4 peername=$5
  shift 5
  local ours="" peer="" t
  for ((i = 0; i < RUNS; i++)); do
    job "$driver" "$port" "$output"
    t=$(timed "$BIN/IK.PRT" 'JOB.T$$'); ours="$ours $t"
    t=$(timed "$@"); peer="$peer $t"
  done
  job "$driver" "$port" "$output"
  peak "$BIN/IK.PRT" 'JOB.T$$'
  row "$name" "$peername" "$ours" "$peer"
}

GS="gs -q -dSAFER -dBATCH -dNOPAUSE -sOutputFile=/dev/null"
print_row PostScript POSTSCRP.PRD 4 OUT.PS "groff -Tps" groff -Tps doc.tr
print_row PCL HPLASPCL.PRD 4 OUT.PRN "gs ljet4 -r300" $GS -sDEVICE=ljet4 -r300 PAGES.PS
print_row MATRIX9 MATRIX9.PRD 4 OUT.PRN "gs epson -r120x72" $GS -sDEVICE=epson -r120x72 PAGES.PS
print_row MATRIX24 MATRIX24.PRD 4 OUT.PRN "gs epson -r180x180" $GS -sDEVICE=epson -r180x180 PAGES.PS
print_row DCX FAX.PRD 5 OUT.DCX "gs pcxmono -r200" $GS -sDEVICE=pcxmono -r200 PAGES.PS

# Drawings: a random walk along a sine, so that segments are short, as plotted data are.
printf 'IMAGEWIDTH 2400; IMAGELENGTH 2400; XRESOLUTION 300; YRESOLUTION 300;' > DRAW.CFG
for points in 300 10000 100000 1000000; do
  awk -v n=$points 'BEGIN {s = 7; for (i = 0; i < n; i++) {s = (s * 1103515245 + 12345) % 2147483648; print i, sin(i / 5000) * 1000 + s % 97}}' > pts.txt
  graph -T cgm < pts.txt > DRAW.CGM
  graph -T meta < pts.txt > plot.meta
  ours="" peer=""
  for ((i = 0; i < RUNS; i++)); do
    rm -f DRAW.TIF
    t=$(timed "$BIN/mfconv" /DRAW.CFG DRAW.CGM DRAW.TIF); ours="$ours $t"
    [ -s DRAW.TIF ] || { echo "compare.sh: mfconv wrote no TIFF" >&2; exit 1; }
    t=$(timed sh -c 'plot -T pnm --bitmap-size 2400x2400 plot.meta | pnmtotiff -packbits > plot.tif'); peer="$peer $t"
  done
  peak "$BIN/mfconv" /DRAW.CFG DRAW.CGM DRAW.TIF
  row "CGM $points" "plot -T pnm | pnmtotiff -packbits" "$ours" "$peer"
done
