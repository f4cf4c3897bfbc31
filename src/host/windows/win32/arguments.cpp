/*
 * Splits a process command line with the system's own parser and converts each argument after the
 * program's path to UTF-8.
 */
#include "arguments.h"

#include <windows.h>

#include <shellapi.h>

#include <memory>

namespace sepal::win32 {

std::string utf8FromUtf16(std::wstring_view text) {
    if (text.empty()) {
        return {};
    }
    const int length = static_cast<int>(text.size());
    // The first call only measures: given an explicit length, it counts no terminating zero, so
    // "é" is 1 unit in and 2 bytes out.
    const int bytes = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text.data(), length,
                                          nullptr, 0, nullptr, nullptr);
    if (bytes <= 0) {
        return {};
    }
    std::string utf8(static_cast<std::size_t>(bytes), '\0');
    if (WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text.data(), length, utf8.data(), bytes,
                            nullptr, nullptr) != bytes) {
        return {};
    }
    return utf8;
}

std::vector<std::string> applicationArguments(const wchar_t *commandLine) {
    int count = 0;
    // The pointers and the strings lie in one block, so a single LocalFree releases them.
    const std::unique_ptr<LPWSTR, decltype(&LocalFree)> split(
        CommandLineToArgvW(commandLine, &count), &LocalFree);
    std::vector<std::string> arguments;
    if (!split) {
        return arguments;
    }
    for (int i = 1; i < count; ++i) {
        arguments.push_back(utf8FromUtf16(split.get()[i]));
    }
    return arguments;
}

} // namespace sepal::win32
