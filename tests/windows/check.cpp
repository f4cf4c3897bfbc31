/*
 * A small test runner: Register adds cases to a list, and main runs them in that order, printing a
 * verdict for each. A failed check only counts and prints, so its case carries on.
 */
#include "check.h"

#include <cstdio>
#include <vector>

namespace check {

namespace {

struct Case {
    const char *name;
    CaseFunction function;
};

// The list is built on first use, so static Register objects in other source files can add to it
// whatever the order of initialisation.
std::vector<Case> &cases() {
    static std::vector<Case> all;
    return all;
}

std::string currentCase;
std::string currentRow;
int failures = 0;

} // namespace

Register::Register(const char *name, CaseFunction function) {
    cases().push_back({name, function});
}

void fail(const std::string &what, const char *file, int line) {
    ++failures;
    std::printf("FAIL %s%s%s: %s (%s:%d)\n", currentCase.c_str(), currentRow.empty() ? "" : " / ",
                currentRow.c_str(), what.c_str(), file, line);
}

// Rows nest: the outer name is kept here and put back by the destructor.
Row::Row(std::string name) : _previous(std::move(currentRow)) {
    currentRow = std::move(name);
}

Row::~Row() {
    currentRow = std::move(_previous);
}

} // namespace check

int main() {
    using namespace check;
    for (const Case &testCase : cases()) {
        currentCase = testCase.name;
        const int before = failures;
        testCase.function();
        std::printf("%s %s\n", failures == before ? "PASS" : "FAIL", testCase.name);
    }
    std::printf("%zu cases, %d failed checks\n", cases().size(), failures);
    std::fflush(stdout);
    // A run without any cases counts as failed.
    return failures == 0 && !cases().empty() ? 0 : 1;
}
