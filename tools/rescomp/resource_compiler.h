// The resource compiler: the text form of a resource file and its binary form, both ways.
//
// Text form (see tools/textsource/source_text.h for the line syntax):
//
//   string 151 "The disk is full."            a string; several quoted pieces on the line are joined
//   raw 1 {                                   a raw block, its bytes in order, one kind a line:
//     u16 0                                     u8 i8 u16 i16 u32 i32 numbers, little-endian
//     chars "AV" "AW"                           the bytes of quoted texts, without NUL
//     hex 00 1F 7f80                            hexadecimal bytes
//   }
//   raw 2 elements=3 { ... }                  a raw block whose index entry carries an element count
//   dialog 100 {                              a dialog template, one item a line (dialog_template.h):
//     box col1=1 row1=1 col2=60 row2=5 fill=1 ""
//     text col=3 row=2 mode=1 "Save the changes?"
//     field row=3 col=4 width=12 first=1 last=10 caret=1 kind=0 "[          ]"
//     radio col=3 row=4 selected=1 "First"
//     button col=10 row=4 reserved=1 result=13 "< OK >"
//     check col=5 row=3 checked=0
//     labelcheck col=5 row=3 checked=0 "Label"
//     custom b1=0 b2=0 b3=0
//     line col1=1 row1=3 col2=60 row2=3
//     box22 ...                                 a framed box stored with type 22
//   }
//
// Resources are written in source order; an id may appear once. Defaults: fill, mode, selected, checked,
// kind and the custom bytes 0; reserved 1; caret = first.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/resources/resource_format.h"

// The resources of a source text. Throws textsource::SourceError.
std::vector<ResourceBody> compileResourceSource(std::string_view text);

// A resource file image as source text that compiles back to the same bodies (duplicate ids aside):
// each body is printed as a dialog or a string where it is one exactly, else as hexadecimal bytes.
// Throws textsource::SourceError when the index does not fit the file.
std::string dumpResourceFile(std::span<const std::uint8_t> file);
