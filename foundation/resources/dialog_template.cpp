#include "foundation/resources/dialog_template.h"

namespace {

std::uint16_t u16At(std::span<const std::uint8_t> b, std::size_t at) { return b[at] | b[at + 1] << 8; }

// Offsets of the text field's words.
constexpr std::size_t kFieldFirst = 7;
constexpr std::size_t kFieldLast = 9;
constexpr std::size_t kFieldCaret = 11;

}  // namespace

std::optional<DialogItemLayout> dialogItemLayout(std::uint8_t type) {
  switch (static_cast<DialogItemType>(type)) {
    case DialogItemType::Line: return DialogItemLayout{5, 0};
    case DialogItemType::Box:
    case DialogItemType::ResourceBox: return DialogItemLayout{10, 6};
    case DialogItemType::StaticText: return DialogItemLayout{8, 4};
    case DialogItemType::TextField: return DialogItemLayout{19, 15};
    case DialogItemType::RadioButton: return DialogItemLayout{8, 4};
    case DialogItemType::PushButton: return DialogItemLayout{10, 6};
    case DialogItemType::CheckBox: return DialogItemLayout{4, 0};
    case DialogItemType::Custom: return DialogItemLayout{16, 0};
    case DialogItemType::LabelledCheckBox: return DialogItemLayout{8, 4};
  }
  return std::nullopt;
}

bool isActiveDialogItem(std::uint8_t type) {
  return type == 4 || type == 5 || type == 6 || type == 7 || type == 10 || type == 11;
}

bool isFocusableDialogItem(std::uint8_t type) { return type == 4 || type == 6 || type == 7 || type == 11; }

DialogWalk walkPackedDialog(std::span<const std::uint8_t> body, std::size_t count) {
  DialogWalk walk;
  std::size_t at = 0;
  for (std::size_t n = 1; n <= count; ++n) {
    const std::string where = "item " + std::to_string(n);
    if (at >= body.size()) {
      walk.error = where + " lies past the end of the body";
      return walk;
    }
    const std::uint8_t type = body[at];
    const auto layout = dialogItemLayout(type);
    if (!layout) {
      walk.error = where + " has the invalid type " + std::to_string(type);
      return walk;
    }
    if (body.size() - at < layout->fixedSize) {
      walk.error = where + " runs past the end of the body";
      return walk;
    }
    PackedDialogItem item{at, layout->fixedSize, type, 0, 0};
    if (layout->textPointer != 0) {
      item.textOffset = at + layout->fixedSize;
      std::size_t end = item.textOffset;
      while (end < body.size() && body[end] != 0) ++end;
      if (end == body.size()) {
        walk.error = where + ": its text has no NUL within the body";
        return walk;
      }
      item.textLength = end - item.textOffset;
      item.size += item.textLength + 1;
    }
    walk.items.push_back(item);
    at += item.size;
  }
  return walk;
}

std::string checkDialogBody(std::span<const std::uint8_t> body, std::size_t count) {
  if (count == 0 || count > kMaxDialogItems) return "a dialog holds 1 to 48 items, not " + std::to_string(count);
  const DialogWalk walk = walkPackedDialog(body, count);
  if (!walk.error.empty()) return walk.error;
  const PackedDialogItem& last = walk.items.back();
  if (last.offset + last.size != body.size()) return "the body holds bytes after the last item";
  std::size_t active = 0;
  for (std::size_t n = 0; n < walk.items.size(); ++n) {
    const PackedDialogItem& item = walk.items[n];
    if (isActiveDialogItem(item.type)) ++active;
    if (item.type != static_cast<std::uint8_t>(DialogItemType::TextField)) continue;
    const std::size_t first = u16At(body, item.offset + kFieldFirst);
    const std::size_t lastPos = u16At(body, item.offset + kFieldLast);
    const std::size_t caret = u16At(body, item.offset + kFieldCaret);
    if (first > caret || caret > lastPos || lastPos + 1 > item.textLength) {
      return "item " + std::to_string(n + 1) +
             ": a text field needs first <= caret <= last and a text of at least last + 1 characters";
    }
  }
  if (active > kMaxActiveDialogItems) return "more than 64 active items";
  return {};
}
