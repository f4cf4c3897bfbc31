#pragma once

#include <QCoro/QCoroTask>
#include <QKeySequence>
#include <QString>
#include <QUrl>

#include <functional>

class QWidget;

namespace sepal {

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

// Asks for one existing file to open, offering only the files that `filter` names ("CSV
// (*.csv)"); the empty text when the user cancels. Does not block the event loop. Tests replace
// the picker; an empty one restores the file dialog.
using FilePicker = std::function<QCoro::Task<QString>(QWidget *parent, QString filter)>;
QCoro::Task<QString> pickFile(QWidget *parent, QString filter);
// Where the file dialog opens: the folder last picked from in this run, else the user's
// Downloads folder, where browsers save their exports, else the home folder.
QString fileDialogFolder();
void setFilePicker(FilePicker picker);

} // namespace sepal
