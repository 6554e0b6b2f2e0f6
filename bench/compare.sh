#!/bin/bash
# One comparison run against the peers Debian ships, by hand (never in CI):
#
#   bench/compare.sh [BUILD_DIR] [RUNS]        (defaults: build, 5)
#
# Builds a text document of 8 and of 32 pages and the same text for groff, and random-walk drawings of
# 300 to a million points (CGM and plotutils metafile from the same points by `graph`), then runs ours and
# the peer in turns, RUNS times each. Each pair does the same work: the peer renders our PostScript of the
# same pages at the resolution our job prints at:
#   PostScript  IK.PRT (POSTSCRP.PRD)           groff -Tps on the same text
#   PCL         IK.PRT (HPLASPCL.PRD, 300 dpi)  gs -sDEVICE=ljet4 -r300
#   MATRIX9     IK.PRT (MATRIX9.PRD, 60 x 72)   gs -sDEVICE=epson -r60x72
#   MATRIX24    IK.PRT (MATRIX24.PRD, 120 x 180) gs -sDEVICE=epson -r120x180
#   DCX         IK.PRT (FAX.PRD, port 5, 200)   gs -sDEVICE=pcxmono -r200
#   CGM         mfconv at 2400 x 2400           plot -T pnm --bitmap-size 2400x2400 | pnmtotiff -packbits
# For each it prints the median time of the 32-page job and of the drawing, our time as a share of the
# peer's (0.25: ours costs a quarter of the peer's), the cost of one more page (the slope between 8 and 32 pages) of each and its
# ratio, and our peak memory. Times are whole processes (and their children), start-up included: process
# time where perf works, else wall time. The print job file is rebuilt before each run and not timed.
# Needs groff, ghostscript, plotutils and netpbm.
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

# The same body text as an ikdoc description (mode=ikdoc, with the driver's resolution choice) or groff
# input (mode=groff), of PAGES pages: text MODE PAGES [RESOLUTION].
text() {
  awk -v mode="$1" -v pages="$2" -v resolution="${3:-0}" 'BEGIN {
    split("the of print page frame text line word letter press type face sheet paper ink story column " \
          "margin heading rule proof galley kerning leading serif roman italic bold setting compose justify " \
          "hyphen paragraph edition issue reader office garden spring morning evening river stone window", w, " ")
    nw = length(w); seed = 12345
    if (mode == "ikdoc") print "document page-width=12240 page-height=15840 resolution=" resolution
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

# DOC<pages>R<resolution choice>.IKD and doc<pages>.tr; the first choice of every driver but the PCL one,
# whose first is 75 dpi.
for pages in 8 32; do
  text groff $pages > doc$pages.tr
  for resolution in 0 2; do
    text ikdoc $pages $resolution > doc.txt
    "$BIN/ikdoc" build doc.txt DOC${pages}R$resolution.IKD >/dev/null
  done
done

# Microseconds a command takes: its process time (task-clock of it and its children, by perf) where
# perf works, else wall time. mfconv ends with a status of its own when it warned (exit 10, 11): what
# counts is the output it wrote. With -o FILE first, the command's standard output goes to FILE (made
# anew), as a peer that prints to standard output writes its file.
if perf stat -x, -e task-clock -o /dev/null true 2>/dev/null; then CLOCK="process time"; else CLOCK="wall time"; fi
timed() {
  local start end rc=0 out=/dev/null
  if [ "$1" = -o ]; then out=$2; rm -f "$out"; shift 2; fi
  if [ "$CLOCK" = "process time" ]; then
    perf stat -x, -e task-clock -o clock.txt "$@" >"$out" 2>/dev/null || rc=$?
  else
    start=$(date +%s%N)
    "$@" >"$out" 2>/dev/null || rc=$?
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

job() {  # DRIVER PORT OUTPUT DOCUMENT
  rm -f "$3"
  "$BIN/ikjob" build --out 'JOB.T$$' --driver "$1" --port "$2" --file "$3" --keep "$4" >/dev/null
}

echo "Medians of $RUNS runs in turns, $CLOCK in ms; ratio = ours / peer (0.25: ours costs a quarter of the peer);"
echo "a page = the cost of one more page, the slope between the 8- and the 32-page job; peak memory of ours in KB."
printf '%-11s %-32s %9s %9s %7s %9s %9s %7s %8s\n' what peer "ours ms" "peer ms" ratio "ours/pg" "peer/pg" ratio "ours KB"
ratio() { awk -v a="$1" -v b="$2" 'BEGIN {if (b > 0) printf "%.2f", a / b; else printf "-"}'; }
slope() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%.2f", (b - a) / 24}'; }
row() {  # NAME PEERNAME OURS-TIMES PEER-TIMES [OURS-8 PEER-8]
  local ours peer oursPage="" peerPage=""
  ours=$(printf '%s\n' $3 | median)
  peer=$(printf '%s\n' $4 | median)
  if [ -n "${5:-}" ]; then
    oursPage=$(slope "$(printf '%s\n' $5 | median)" "$ours")
    peerPage=$(slope "$(printf '%s\n' $6 | median)" "$peer")
  fi
  printf '%-11s %-32s %9s %9s %7s %9s %9s %7s %8s\n' "$1" "$2" "$ours" "$peer" "$(ratio "$ours" "$peer")" \
    "${oursPage:--}" "${peerPage:--}" "$([ -n "$oursPage" ] && ratio "$oursPage" "$peerPage" || echo -)" "$PEAKKB"
}

# Our PostScript of the pages, the Ghostscript devices' input.
for pages in 8 32; do
  job POSTSCRP.PRD 4 PAGES$pages.PS DOC${pages}R0.IKD
  "$BIN/IK.PRT" 'JOB.T$$'
done

print_row() {  # NAME DRIVER PORT OUTPUT RESOLUTION PEERNAME PEER-COMMAND... (%N% in it becomes 8 and 32)
  local name=$1 driver=$2 port=$3 output=$4 resolution=$5 peername=$6
  shift 6
  local ours="" peer="" ours8="" peer8="" t pages
  for ((i = 0; i < RUNS; i++)); do
    for pages in 8 32; do
      job "$driver" "$port" "$output" DOC${pages}R$resolution.IKD
      t=$(timed "$BIN/IK.PRT" 'JOB.T$$')
      if [ $pages = 8 ]; then ours8="$ours8 $t"; else ours="$ours $t"; fi
      rm -f PEER.OUT
      t=$(timed "${@//%N%/$pages}")
      if [ $pages = 8 ]; then peer8="$peer8 $t"; else peer="$peer $t"; fi
    done
  done
  job "$driver" "$port" "$output" DOC32R$resolution.IKD
  peak "$BIN/IK.PRT" 'JOB.T$$'
  row "$name" "$peername" "$ours" "$peer" "$ours8" "$peer8"
}

GS="gs -q -dSAFER -dBATCH -dNOPAUSE -sOutputFile=PEER.OUT"
print_row PostScript POSTSCRP.PRD 4 OUT.PS 0 "groff -Tps" -o PEER.OUT groff -Tps doc%N%.tr
print_row PCL HPLASPCL.PRD 4 OUT.PRN 2 "gs ljet4 -r300" $GS -sDEVICE=ljet4 -r300 PAGES%N%.PS
print_row MATRIX9 MATRIX9.PRD 4 OUT.PRN 0 "gs epson -r60x72" $GS -sDEVICE=epson -r60x72 PAGES%N%.PS
print_row MATRIX24 MATRIX24.PRD 4 OUT.PRN 0 "gs epson -r120x180" $GS -sDEVICE=epson -r120x180 PAGES%N%.PS
print_row DCX FAX.PRD 5 OUT.DCX 0 "gs pcxmono -r200" $GS -sDEVICE=pcxmono -r200 PAGES%N%.PS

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
