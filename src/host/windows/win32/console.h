#pragma once

namespace sepal::win32 {

// The console calls that the program's start makes, behind an interface so that tests can play
// each situation of a start.
class ConsoleApi {
public:
    virtual ~ConsoleApi() = default;

    virtual bool attachToParent() = 0;
    virtual bool debuggerPresent() = 0;
    virtual bool createOwn() = 0;
    // Sends standard output and standard error that lead nowhere to the console.
    virtual void connectStandardStreams() = 0;
};

// The process's console.
class ProcessConsole : public ConsoleApi {
public:
    bool attachToParent() override;
    bool debuggerPresent() override;
    bool createOwn() override;
    void connectStandardStreams() override;
};

enum class ConsoleOutcome {
    parents, // started from a console: output goes there
    own,     // started under a debugger without a console: a new one
    none,    // started from the desktop
};

// The console of the parent process if it has one, else a new console only under a debugger.
ConsoleOutcome setUpConsole(ConsoleApi &console);

} // namespace sepal::win32
