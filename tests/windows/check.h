#pragma once

// A small test runner for the Windows programs built with mingw-w64 and run under Wine, where
// there is no Qt. A case is a function registered with CHECK_CASE; CHECK notes a failure and
// goes on. CHECK_EQUAL prints both values, so it is never given a secret.

#include <sstream>
#include <string>

namespace check {

using CaseFunction = void (*)();

struct Register {
    Register(const char *name, CaseFunction function);
};

void fail(const std::string &what, const char *file, int line);

// Names the row of a table that the checks in its scope belong to.
class Row {
public:
    explicit Row(std::string name);
    Row(const Row &) = delete;
    Row &operator=(const Row &) = delete;
    ~Row();

private:
    std::string _previous;
};

template <typename A, typename B>
void equal(const A &actual, const B &expected, const char *expression, const char *file, int line) {
    if (actual == expected) {
        return;
    }
    std::ostringstream what;
    what << expression << ": got " << actual << ", expected " << expected;
    fail(what.str(), file, line);
}

} // namespace check

#define CHECK_CASE(name)                                                                           \
    static void name();                                                                            \
    static const check::Register name##_registered(#name, name);                                   \
    static void name()

#define CHECK(condition)                                                                           \
    ((condition) ? void() : check::fail("CHECK(" #condition ")", __FILE__, __LINE__))

#define CHECK_EQUAL(actual, expected)                                                              \
    check::equal((actual), (expected), #actual, __FILE__, __LINE__)
