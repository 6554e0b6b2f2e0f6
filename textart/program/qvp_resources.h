// Every resource of QV.RES that the text-art editor asks for, by id, with its kind. The resource-table
// test checks each entry against the shipped file, so an id the code asks for cannot be missing.
#pragma once

#include <array>
#include <cstdint>

enum class QvpResourceKind : std::uint8_t { String, Dialog, Raw };

struct QvpResource {
  std::uint16_t id;
  QvpResourceKind kind;
  const char* format;  // a string's printf conversions, in order ("s", "d"); empty for none
};

namespace qvp {
inline constexpr std::uint16_t kSaveQuestion = 1901;
inline constexpr std::uint16_t kNoSelection = 1501;
inline constexpr std::uint16_t kClipboardEmpty = 1602;
inline constexpr std::uint16_t kTooManyObjects = 1702;
inline constexpr std::uint16_t kNoMemoryToDuplicate = 1703;
inline constexpr std::uint16_t kImageNotRead = 2201;
inline constexpr std::uint16_t kNotAnImage = 2202;
inline constexpr std::uint16_t kImageNotSaved = 2203;
inline constexpr std::uint16_t kSizeLimitQuestion = 2204;
inline constexpr std::uint16_t kNothingToSave = 2205;
inline constexpr std::uint16_t kNoFontList = 2501;
inline constexpr std::uint16_t kScalerFailed = 2502;
inline constexpr std::uint16_t kAlignWithItself = 2751;
inline constexpr std::uint16_t kAlignLeavesPage = 2752;
inline constexpr std::uint16_t kToolPrompt = 2901;
inline constexpr std::uint16_t kNothingToUndo = 3001;
inline constexpr std::uint16_t kReplaceQuestion = 3104;
}  // namespace qvp

inline constexpr std::array kQvpResources = {
    QvpResource{qvp::kNoSelection, QvpResourceKind::String, ""},
    QvpResource{qvp::kClipboardEmpty, QvpResourceKind::String, ""},
    QvpResource{qvp::kTooManyObjects, QvpResourceKind::String, ""},
    QvpResource{qvp::kNoMemoryToDuplicate, QvpResourceKind::String, ""},
    QvpResource{qvp::kSaveQuestion, QvpResourceKind::Dialog, ""},
    QvpResource{qvp::kImageNotRead, QvpResourceKind::String, ""},
    QvpResource{qvp::kNotAnImage, QvpResourceKind::String, ""},
    QvpResource{qvp::kImageNotSaved, QvpResourceKind::String, ""},
    QvpResource{qvp::kSizeLimitQuestion, QvpResourceKind::String, "d"},
    QvpResource{qvp::kNothingToSave, QvpResourceKind::String, ""},
    QvpResource{qvp::kNoFontList, QvpResourceKind::String, ""},
    QvpResource{qvp::kScalerFailed, QvpResourceKind::String, ""},
    QvpResource{qvp::kAlignWithItself, QvpResourceKind::String, ""},
    QvpResource{qvp::kAlignLeavesPage, QvpResourceKind::String, ""},
    QvpResource{qvp::kToolPrompt, QvpResourceKind::String, ""},
    QvpResource{qvp::kNothingToUndo, QvpResourceKind::String, ""},
    QvpResource{qvp::kReplaceQuestion, QvpResourceKind::String, "s"},
};
