// The readable description of a printer driver file, compiled into a .PRD and dumped back.
//
//   driver type=1 units=1 line-unit=0 scaled-widths=1 flags=0x0002
//   code prepare "\x1b@"                     control codes by name, optionally mod=N
//   line-spacing-bias 0
//   mode "Portrait" kind=portrait default-font=24 vertical-offset=0 horizontal-offset=0
//        exclude-resolutions=1,2 exclude-fonts=3,5
//   resolution "300 dpi" x-divisor=48 y-divisor=48 x-multiplier=10 y-multiplier=10 x-spot=48 y-spot=48
//        pass-flags=0 pins=0 count-format=0 doubled-byte=0 right-shift=0 added-value=0
//        interleave-numerator=0 interleave-denominator=0
//        before-count="..." after-count="..." after-data="..." prepare="..."
//   font 24 "Serif"                          a directory entry, in directory order
//   size 0 reported=12                       half points (0 = scalable) and the reported point size
//   plain widths=serif begin="..." end="..." the variants: plain, italic, bold, bold-italic;
//   bold fixed=30                            widths=TABLE, fixed=WIDTH (resident fixed pitch) or neither
//   widths serif base=2000 first=32 last=255 afm=92500    a width table, from a face's AFM metrics
//   widths mono base=24 first=32 last=126                 ... or from the lines of numbers below it
//   144 144 144 ...
//
// The layout is fixed by the description alone: header, modes, font records in directory order, width
// tables on 16-byte boundaries in order of first use, the control-code record, the code pool (each
// distinct command once, in order of first use), then the resolution list with its records and texts.
// A dump of a compiled file compiles back to the same bytes.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tools/prdcomp/face_metrics.h"

// Throws textsource::SourceError.
std::vector<std::uint8_t> compileDriverSource(std::string_view source, const FaceMetricsSource& metrics);

// Throws textsource::SourceError (line 0) for a file the driver reader refuses.
std::string dumpDriverFile(std::span<const std::uint8_t> file);
