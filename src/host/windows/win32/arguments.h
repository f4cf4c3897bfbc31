#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace sepal::win32 {

// `text` as UTF-8; the empty text when it is not valid UTF-16 (an unpaired surrogate).
std::string utf8FromUtf16(std::wstring_view text);

// The application's arguments from a process command line: split by the Windows rules, without
// the first element (the program's path), each as UTF-8; an argument that cannot be converted
// becomes the empty text and keeps its place.
std::vector<std::string> applicationArguments(const wchar_t *commandLine);

} // namespace sepal::win32
