// The readable description of a document or template, and the document it describes as plain bytes.
//
// One statement a line; '#' starts a comment. Values are numbers (decimal, 0x hexadecimal, negative),
// quoted texts (\" \\ \r CR, \t TAB, \- discretionary hyphen, \xNN any byte), letters ('C') for the
// alignment fields, lists (1,2,3), boxes (left,top,right,bottom in twips) and hexadecimal bytes. Every
// field has a default; a description names only what it cares about.
//
//   document page-width=12240 first-page-number=1 number-style=1 ...   the header's fields
//   header-field left text="Chapter 1"  /  footer-field centre text="Page #" size=10
//   style-table hex=...             the style table, when it is not the default one
//   page                            a new page; the objects below are on it (`page stored=0`: never stored)
//     frame 1 box=1440,1440,10799,7199      a text frame showing frame 1 of a story
//     rectangle box=... fill=3 pattern=AA55AA55AA55AA55 / rounded / ellipse / arc / line
//     page-number box=...  /  header box=... position=1  /  footer box=...
//     bitmap box=... data=HEX  /  picture box=... kind=6 path="C:\LOGO.TIF" data=HEX
//     object type=7 size=46 ...     any other record
//   story 1 name="NOTES.TXT" frames=1,2     a story flowing through frames 1 then 2
//     paragraph "Text of a paragraph"       its text, a CR added
//     text "more\r"                         its text as given
//     run at=5 flags=0x80 font=256 size=14  a character run; style-start / style-end at=N style=K
//     frame 2 align=C valign=B left-margin=144 ...   a frame of the chain (added when not listed)
//     line start=0 width=2000 count=12 ...  a composed line of the frame above
//
// Bytes that no named field covers and that differ from the default are written `@OFFSET=HEX`, so that
// any document comes back whole.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace ikdoc {

using Bytes = std::vector<std::uint8_t>;

struct ObjectImage {
  Bytes record;  // the record, its box in twips; for types 9 and 11 the fixed part
  Bytes data;    // attached data of types 9 and 11
};

struct PageImage {
  bool stored = true;
  std::vector<ObjectImage> objects;
};

struct StoryImage {
  Bytes head;                 // StoryHeader and its runs
  Bytes text;
  std::vector<Bytes> frames;  // FrameHeader and lines, in chain order
};

struct DocumentImage {
  Bytes header;      // 1024 bytes
  Bytes styleTable;  // empty: the default table
  std::vector<PageImage> pages;
  std::vector<StoryImage> stories;
};

struct DescriptionError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Parses a description; throws DescriptionError naming the line. `defaultStyleTable` is the table a
// description without style-table gets.
DocumentImage parseDescription(std::string_view text, const Bytes& defaultStyleTable);
// The description of a document; parseDescription of it gives the same document back.
std::string printDescription(const DocumentImage& document, const Bytes& defaultStyleTable);

}  // namespace ikdoc
