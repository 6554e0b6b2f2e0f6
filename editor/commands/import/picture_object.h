// A new picture-file object for the GIF and EPS readers.
#pragma once

#include <cstdint>
#include <string_view>

#include "foundation/memory/memory_manager.h"

// A new zero-filled, locked 144-byte type-11 object of `kind` holding `path` (which must fit the
// 80-byte field with its end mark) and named `name`; 0 when the path does not fit or memory fails.
Handle newPictureObject(std::uint16_t kind, std::string_view path, std::string_view name, std::uint8_t** record);

// The file name part of a DOS path: after the last "\", else after the ":" of a drive, else all of it.
std::string_view fileNamePart(std::string_view path);
