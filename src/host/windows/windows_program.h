#pragma once

namespace sepal {

// The Windows program from start to end; gives the process's exit code. `argc` and `argv` are
// Qt's to read; the application's arguments come from the process's UTF-16 command line.
int runWindowsProgram(int argc, char *argv[]);

} // namespace sepal
