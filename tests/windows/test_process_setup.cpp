// The process's start: its console and its COM apartment.

#include "check.h"
#include "windows/win32/com_apartment.h"
#include "windows/win32/console.h"

#include <objbase.h>

#include <string>
#include <vector>

using sepal::win32::ConsoleApi;
using sepal::win32::ConsoleOutcome;
using sepal::win32::setUpConsole;

namespace {

// A start situation: whether there is a parent console and a debugger; records what was done.
class StartSituation : public ConsoleApi {
public:
    StartSituation(bool parentConsole, bool debugger)
        : _parentConsole(parentConsole), _debugger(debugger) {}

    // Keeps the order of the calls as well as their presence, each name followed by a space.
    // debuggerPresent is left out because it only asks and changes nothing.
    std::string calls;

    bool attachToParent() override {
        calls += "attach ";
        return _parentConsole;
    }
    bool debuggerPresent() override { return _debugger; }
    bool createOwn() override {
        calls += "create ";
        return true;
    }
    void connectStandardStreams() override { calls += "connect "; }

private:
    bool _parentConsole;
    bool _debugger;
};

} // namespace

CHECK_CASE(the_console_of_a_start) {
    struct Row {
        const char *name;
        bool parentConsole;
        bool debugger;
        ConsoleOutcome outcome;
        const char *calls;
    };
    // Attaching to the parent comes first, and a debugger matters only when that fails, so the
    // first two rows end alike. Started from the desktop, the streams stay unconnected because
    // there is no console to connect them to.
    const std::vector<Row> rows = {
        {"from a console", true, false, ConsoleOutcome::parents, "attach connect "},
        {"from a console under a debugger", true, true, ConsoleOutcome::parents, "attach connect "},
        {"under a debugger without a console", false, true, ConsoleOutcome::own,
         "attach create connect "},
        {"from the desktop", false, false, ConsoleOutcome::none, "attach "},
    };
    for (const Row &row : rows) {
        check::Row scope(row.name);
        StartSituation situation(row.parentConsole, row.debugger);
        CHECK(setUpConsole(situation) == row.outcome);
        CHECK_EQUAL(situation.calls, std::string(row.calls));
    }
}

CHECK_CASE(com_runs_as_a_single_threaded_apartment_while_it_lives) {
    {
        // Lives only in this inner block, so the query after it sees the thread once the
        // destructor has left COM.
        const sepal::win32::ComApartment apartment;
        CHECK(apartment.entered());
        APTTYPE type{};
        APTTYPEQUALIFIER qualifier{};
        CHECK(SUCCEEDED(CoGetApartmentType(&type, &qualifier)));
        // The first single-threaded apartment of a process is its main one and has its own type,
        // so both values count as single-threaded.
        CHECK(type == APTTYPE_MAINSTA || type == APTTYPE_STA);
    }
    APTTYPE type{};
    APTTYPEQUALIFIER qualifier{};
    // Holds only while nothing else keeps COM initialised here; an unbalanced CoInitialize on this
    // thread would make it fail.
    CHECK_EQUAL(CoGetApartmentType(&type, &qualifier), CO_E_NOTINITIALIZED);
}
