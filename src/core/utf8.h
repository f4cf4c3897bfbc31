#pragma once

#include <cstddef>

namespace sepal::utf8 {

// Whether the bytes are well-formed UTF-8: no overlong forms, no surrogates, nothing beyond
// U+10FFFF, no character cut short at the end. Long ASCII runs are checked a word at a time.
bool isValid(const char *text, std::size_t size);

} // namespace sepal::utf8
