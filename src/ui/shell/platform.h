#pragma once

#include <QCoro/QCoroTask>
#include <QKeySequence>
#include <QString>
#include <QUrl>

#include <functional>

namespace sepal {

#ifdef Q_OS_MACOS
inline constexpr bool isMac = true;
#else
inline constexpr bool isMac = false;
#endif

// A shortcut written with "⌘" and "⇧" as this platform shows it: "Ctrl+" and "Shift+" off the
// Mac.
QString shortcutLabel(const QString &label);

// The platform's primary modifier with `key`, and Shift when asked.
QKeySequence primaryShortcut(Qt::Key key, bool shift = false);

// The program's own version, without the build number after "+".
QCoro::Task<QString> currentVersion();

// The maker's web host with `path` ("/", "/privacy").
QUrl makerUrl(const QString &path);

// Opens a web address in the default browser without waiting; failures show nothing. Tests
// replace the opener.
void openUrl(const QUrl &url);
void setUrlOpener(std::function<void(const QUrl &)> opener);

} // namespace sepal
