// The hyphenator's exception list (see exception_list.cpp).
#pragma once

#include <array>
#include <cstddef>

namespace hyphenation {

inline constexpr std::size_t kExceptionCount = 357;
extern const std::array<const char*, kExceptionCount> kExceptionList;

}  // namespace hyphenation
