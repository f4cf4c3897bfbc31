#pragma once

#include <QString>

// The settings this program was built with (CMake cache variables). Only build_settings.cpp
// sees them as macros, so changing one rebuilds that file alone.
namespace sepal::build {

// "1.0.0": the project's version, without the build number.
QString version();
int buildNumber();
// The maker's web host (update feed, web site, privacy page): scheme and host, no slash after.
QString webHost();
// The Pwned Passwords range service: scheme and host, no slash after.
QString breachHost();
// The desktop entry's id, also the stem of the single-instance socket's name.
QString appId();

} // namespace sepal::build
