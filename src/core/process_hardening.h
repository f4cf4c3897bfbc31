#pragma once

namespace sepal {

// Keeps a crash from writing the program's memory, and with it the open vault, to disk: no core
// dump on Linux, no error-report dump on Windows. Call first thing in main. False when a step
// was refused; the program runs on either way.
bool hardenProcess();

} // namespace sepal
