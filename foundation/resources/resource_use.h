// The resources a program asks for, kept as tables the code itself uses.
//
// A missing resource is fatal, so every id the code asks for must be in the program's shipped file. To
// keep that true, no code asks for a bare number: each module names the resources it asks for as
// ResourceUse constants (id, kind, and what its caller relies on) and lists them in one module table
// beside them; the code passes `kName.id` to the resource reader. Each program then has one table of
// the files it reads and, for each file, the module tables whose code it runs with that file current. A
// test (tests/resources/resource_table_test.cpp) checks every entry of every program's table against
// the compiled file of the program folder: the id is there, the body is of the kind, a dialog is sound
// and has the item its caller gives the focus, a raw block has the length its reader takes, a string
// has the printf conversions its caller fills.
//
// How a program joins:
//  1. Beside each module of the program that asks for resources, define its ResourceUse constants and
//     one `inline constexpr ResourceUse kXxxResources[] = {...}` listing them; call with `kName.id`.
//  2. In a header of the program's own folder, list the module tables of each file it reads:
//       inline constexpr ResourceGroup kXxxResGroups[] = {kOwnResources, kTiffReaderResources, ...};
//       inline constexpr ProgramResourceFile kXxxResourceFiles[] = {{"IK.XXX", "XXX.RES", kXxxResGroups}};
//  3. Add that table to the list in the test, and ship each id in data/resources/XXX.RES.txt.
// A module shared by several programs (the TIFF reader, the font layer) is listed by each program that
// runs it, so its ids must be in each of their files.
#pragma once

#include <cstdint>
#include <span>

enum class ResourceKind : std::uint8_t {
  String,  // a 2-byte head, then a NUL-terminated text
  Dialog,  // packed dialog items
  Raw,     // a block read as it is
};

struct ResourceUse {
  std::uint16_t id = 0;
  ResourceKind kind = ResourceKind::String;
  std::uint16_t focus = 0;        // a dialog: the item (1-based) its caller gives the focus; 0 none
  std::uint32_t bytes = 0;        // a raw block: the exact length its reader takes; 0 any
  const char* format = nullptr;   // a string: its printf conversions in order ("s" for one %s); null any
};

using ResourceGroup = std::span<const ResourceUse>;

// The resources one program asks of one resource file of the program folder.
struct ProgramResourceFile {
  const char* program;  // the program's name, for messages
  const char* file;     // "IK.RES"
  std::span<const ResourceGroup> groups;
};

constexpr ResourceUse stringResource(std::uint16_t id, const char* format = "") {
  return {id, ResourceKind::String, 0, 0, format};
}
constexpr ResourceUse dialogResource(std::uint16_t id, std::uint16_t focus = 0) {
  return {id, ResourceKind::Dialog, focus, 0, nullptr};
}
constexpr ResourceUse rawResource(std::uint16_t id, std::uint32_t bytes = 0) {
  return {id, ResourceKind::Raw, 0, bytes, nullptr};
}
