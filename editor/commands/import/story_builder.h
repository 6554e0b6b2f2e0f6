// What the text filters share: reading with the wait cursor, and the text and runs collected for the
// story until the filter has read the whole file.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "editor/commands/import/import_file.h"
#include "foundation/memory/memory_manager.h"

// Byte input that steps the wait cursor every `step` bytes.
struct FilterInput {
  ImportFile file;
  std::uint32_t step;
  std::uint32_t consumed = 0;

  int next();
};

struct StoryBuilder {
  struct Run {
    std::uint16_t flags, font, size;
    std::uint32_t offset;
  };

  std::vector<std::uint8_t> text;
  std::vector<Run> runs;
  std::uint16_t flags = 0, font = 0, size = 0;

  // Starts from the editor's default font, size and style.
  StoryBuilder();

  void put(std::uint8_t c) {
    if (c != 0) text.push_back(c);
  }
  // A run at the current end of the text when the style changes.
  void setStyle(std::uint16_t newFlags, std::uint16_t newFont, std::uint16_t newSize);
  void setFlags(std::uint16_t newFlags) { setStyle(newFlags, font, size); }
  void toggle(std::uint16_t flag) { setFlags(static_cast<std::uint16_t>(flags ^ flag)); }

  // Ends the text with a counted carriage return (and an uncounted one when asked), makes the text block
  // of at least `capacity` bytes and stores text, runs and the name into the story. 0, or 1 with
  // operationStatus = memoryStatus when memory runs out.
  int finish(Handle story, std::string_view path, std::uint32_t capacity, bool uncountedReturn,
             std::uint16_t memoryStatus = 2);
};

// Fails with operationStatus `status`: 1.
int failImport(std::uint16_t status);
