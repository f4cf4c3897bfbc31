/*
 * Turns the build's SEPAL_ macros into ordinary functions; QStringLiteral requires the text macros
 * to be string literals.
 */
#include "build_settings.h"

namespace sepal::build {

QString version() {
    return QStringLiteral(SEPAL_VERSION);
}

int buildNumber() {
    return SEPAL_BUILD_NUMBER;
}

QString webHost() {
    return QStringLiteral(SEPAL_WEB_HOST);
}

QString breachHost() {
    return QStringLiteral(SEPAL_BREACH_HOST);
}

QString appId() {
    return QStringLiteral(SEPAL_APP_ID);
}

} // namespace sepal::build
