// The application's arguments from the process's command line.

#include "check.h"
#include "windows/win32/arguments.h"

#include <string>
#include <vector>

using sepal::win32::applicationArguments;
using sepal::win32::utf8FromUtf16;

namespace {

// Brackets make the boundaries and empty arguments visible: {"a", "", "b"} becomes "[a][][b]",
// while an empty list becomes "". One string also gives CHECK_EQUAL something it can print, which
// a vector is not.
std::string joined(const std::vector<std::string> &arguments) {
    std::string text;
    for (const std::string &argument : arguments) {
        text += "[" + argument + "]";
    }
    return text;
}

} // namespace

CHECK_CASE(command_lines_become_utf8_arguments_without_the_program) {
    struct Row {
        const char *name;
        const wchar_t *commandLine;
        std::vector<std::string> arguments;
    };
    // Two backslashes before a quote stand for one backslash and leave the quote its meaning, so
    // a\\"b c" is the single argument a\b c. An argument with an unpaired surrogate becomes empty
    // as a whole but keeps its place, so the arguments after it do not shift.
    const std::vector<Row> rows = {
        {"program only", L"C:\\sepal\\sepal.exe", {}},
        {"quoted program path", L"\"C:\\Program Files\\sepal\\sepal.exe\" --help", {"--help"}},
        {"several in order", L"sepal.exe a b c", {"a", "b", "c"}},
        {"quoted with spaces", L"sepal.exe \"dua kata\" x", {"dua kata", "x"}},
        {"empty quoted", L"sepal.exe \"\" x", {"", "x"}},
        {"backslashes before a quote", L"sepal.exe a\\\\\"b c\"", {"a\\b c"}},
        {"escaped quote", L"sepal.exe a\\\"b", {"a\"b"}},
        {"accents", L"sepal.exe caf\u00E9", {"caf\xC3\xA9"}},
        {"outside the BMP", L"sepal.exe \xD83D\xDD11", {"\xF0\x9F\x94\x91"}},
        {"unpaired high surrogate", L"sepal.exe a \xD83D b", {"a", "", "b"}},
        {"unpaired low surrogate", L"sepal.exe a x\xDD11y b", {"a", "", "b"}},
        {"high surrogate at the end", L"sepal.exe a\xD800", {""}},
        {"swapped pair", L"sepal.exe \xDD11\xD83D z", {"", "z"}},
    };
    for (const Row &row : rows) {
        check::Row scope(row.name);
        CHECK_EQUAL(joined(applicationArguments(row.commandLine)), joined(row.arguments));
    }
}

CHECK_CASE(utf16_conversion) {
    CHECK_EQUAL(utf8FromUtf16(L""), std::string());
    CHECK_EQUAL(utf8FromUtf16(L"sepal"), std::string("sepal"));
    // The explicit length of 3 carries the zero character into the string; without it the input
    // would end after "a".
    CHECK_EQUAL(utf8FromUtf16(std::wstring(L"a\0b", 3)), std::string("a\0b", 3));
    CHECK_EQUAL(utf8FromUtf16(L"\xD800"), std::string());
}
