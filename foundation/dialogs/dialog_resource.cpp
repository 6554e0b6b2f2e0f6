// Unpacking a dialog body from the resource file into a list the engine runs on.
//
// The list block holds, from its first aligned byte, (count + 1) item pointers, then the count DialogItem
// records, then a copy of the packed body; each record's text points at its text within that copy, or is null when the text is empty
// (a text field always has its buffer: the check of the body asks for last + 1 characters).
#include <cstring>
#include <new>
#include <span>

#include "foundation/debug/debug.h"
#include "foundation/dialogs/dialog_engine.h"
#include "foundation/resources/dialog_template.h"
#include "foundation/resources/resource_file.h"
#include "foundation/services/program_services.h"

namespace {

std::uint16_t u16At(const std::uint8_t* b, std::size_t at) { return static_cast<std::uint16_t>(b[at] | b[at + 1] << 8); }
std::int8_t i8At(const std::uint8_t* b, std::size_t at) { return static_cast<std::int8_t>(b[at]); }

DialogItem unpackItem(const std::uint8_t* b, const PackedDialogItem& packed, char* text) {
  DialogItem item;
  item.type = packed.type == static_cast<std::uint8_t>(DialogItemType::ResourceBox)
                  ? static_cast<std::uint8_t>(kItemBox)
                  : packed.type;
  const char* shown = packed.textLength > 0 ? text : nullptr;
  if (item.type == kItemTextField) {
    item.row = static_cast<std::int16_t>(u16At(b, 1));
    item.column = static_cast<std::int16_t>(u16At(b, 3));
    item.width = u16At(b, 5);
    item.first = u16At(b, 7);
    item.last = u16At(b, 9);
    item.caret = u16At(b, 11);
    item.kind = u16At(b, 13);
    item.buffer = text;
    return item;
  }
  if (item.type == kItemCustom) {
    std::memcpy(item.owner, b + 1, sizeof item.owner);
    return item;
  }
  item.column = i8At(b, 1);
  item.row = i8At(b, 2);
  switch (item.type) {
    case kItemLine:
    case kItemBox:
      item.column2 = i8At(b, 3);
      item.row2 = i8At(b, 4);
      if (item.type == kItemBox) {
        item.fill = b[5];
        item.text = shown;
      }
      break;
    case kItemStaticText: item.textMode = b[3]; item.text = shown; break;
    case kItemRadioButton: item.selected = b[3]; item.text = shown; break;
    case kItemPushButton: item.reserved = b[3]; item.result = u16At(b, 4); item.text = shown; break;
    case kItemCheckBox: item.checked = b[3]; break;
    case kItemLabelledCheckBox: item.checked = b[3]; item.text = shown; break;
    default: break;
  }
  return item;
}

}  // namespace

DialogItemList unpackDialogResource(Handle resource, Handle* list, std::uint16_t length, std::uint16_t count) {
  *list = kNoHandle;
  const auto* raw = static_cast<const std::uint8_t*>(globalLock(resource));
  if (!raw) return nullptr;
  const std::span<const std::uint8_t> body(raw, length);
  const std::string fault = checkDialogBody(body, count);
  if (!fault.empty()) {
    debugPrintf("unpackDialogResource: EXCEPTION - %s", fault.c_str());
    globalUnlock(resource);
    return nullptr;
  }
  const DialogWalk walk = walkPackedDialog(body, count);
  const std::size_t pointers = (count + 1u) * sizeof(DialogItem*);
  const std::size_t records = count * sizeof(DialogItem);
  // Blocks are only 2-byte aligned: the pointers and records start at the first aligned byte.
  constexpr std::size_t kAlign = alignof(DialogItem);
  const Handle block = globalAlloc(0, static_cast<std::uint32_t>(kAlign - 1 + pointers + records + length));
  auto* start = block ? static_cast<std::uint8_t*>(globalLock(block)) : nullptr;
  if (!start) {
    if (block) globalFree(block);
    globalUnlock(resource);
    programServices().fatalOutOfMemory();
    return nullptr;
  }
  std::uint8_t* bytes = start + (kAlign - reinterpret_cast<std::uintptr_t>(start) % kAlign) % kAlign;
  auto** slots = reinterpret_cast<DialogItem**>(bytes);
  auto* items = reinterpret_cast<DialogItem*>(bytes + pointers);
  auto* copy = bytes + pointers + records;
  std::memcpy(copy, raw, length);
  for (std::size_t n = 0; n < count; ++n) {
    const PackedDialogItem& packed = walk.items[n];
    char* text = reinterpret_cast<char*>(copy + packed.textOffset);
    slots[n] = new (items + n) DialogItem(unpackItem(copy + packed.offset, packed, text));
  }
  slots[count] = nullptr;
  globalUnlock(resource);
  *list = block;
  return slots;
}

DialogItemList getDialogResource(std::uint16_t id, Handle* list) {
  *list = kNoHandle;
  std::uint16_t count = 0, length = 0;
  int error = 0;
  const Handle raw = getResource(id, &count, &length, &error);
  if (raw == kNoHandle) return nullptr;
  DialogItemList items = unpackDialogResource(raw, list, length, count);
  globalFree(raw);
  return items;
}
