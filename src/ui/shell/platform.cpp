#include "ui/shell/platform.h"

#include "core/app_info.h"

#include <QCoro/QCoroSignal>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QPointer>
#include <QStandardPaths>
#include <QSysInfo>

namespace sepal {

namespace {
std::function<void(const QUrl &)> &urlOpener() {
    static std::function<void(const QUrl &)> opener = [](const QUrl &url) {
        QDesktopServices::openUrl(url);
    };
    return opener;
}

// Lives in the waiting coroutine's frame: it hears of the file dialog's end, also when the
// dialog is destroyed with its window.
class PickWaiter : public QObject {
    Q_OBJECT
signals:
    void done();
};

QString &lastPickedFolder() {
    static QString folder;
    return folder;
}

QCoro::Task<QString> pickWithFileDialog(QWidget *parent, QString filter) {
    QPointer<QFileDialog> dialog =
        new QFileDialog(parent ? parent->window() : nullptr, QString(), fileDialogFolder());
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setNameFilter(filter);
    dialog->setWindowModality(Qt::WindowModal);
    PickWaiter waiter;
    QObject::connect(dialog, &QDialog::finished, &waiter, &PickWaiter::done);
    QObject::connect(dialog, &QObject::destroyed, &waiter, &PickWaiter::done);
    // The screen that asked went away (a lock): its question goes with it.
    if (parent)
        QObject::connect(parent, &QObject::destroyed, dialog, &QDialog::reject);
    // Opened without a nested event loop, so the screens may go away meanwhile (a lock).
    dialog->open();
    co_await qCoro(&waiter, &PickWaiter::done);
    if (!dialog)
        co_return QString();
    const QString picked =
        dialog->result() == QDialog::Accepted ? dialog->selectedFiles().value(0) : QString();
    dialog->deleteLater();
    if (!picked.isEmpty())
        lastPickedFolder() = QFileInfo(picked).absolutePath();
    co_return picked;
}

FilePicker &filePicker() {
    static FilePicker picker;
    return picker;
}
} // namespace

QString shortcutLabel(const QString &label) {
    // Asked of the running system rather than the compiler, so the ui layer needs no platform
    // branches.
    static const bool isMac = QSysInfo::kernelType() == QLatin1String("darwin");
    if (isMac)
        return label;
    QString shown = label;
    shown.replace(QStringLiteral("⌘"), QStringLiteral("Ctrl+"));
    shown.replace(QStringLiteral("⇧"), QStringLiteral("Shift+"));
    return shown;
}

QKeySequence primaryShortcut(Qt::Key key, bool shift) {
    // Qt maps Control to Command on the Mac, so one modifier serves both.
    Qt::KeyboardModifiers modifiers = Qt::ControlModifier;
    if (shift)
        modifiers |= Qt::ShiftModifier;
    return QKeySequence(QKeyCombination(modifiers, key));
}

QCoro::Task<QString> currentVersion() {
    co_return programVersion().section(QLatin1Char('+'), 0, 0);
}

QUrl makerUrl(const QString &path) {
    QUrl url(build::webHost());
    url.setPath(path);
    return url;
}

void openUrl(const QUrl &url) {
    if (urlOpener())
        urlOpener()(url);
}

void setUrlOpener(std::function<void(const QUrl &)> opener) {
    urlOpener() = std::move(opener);
}

QString fileDialogFolder() {
    QString last = lastPickedFolder();
    if (!last.isEmpty() && QFileInfo(last).isDir())
        return last;
    QString downloads = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    if (!downloads.isEmpty() && QFileInfo(downloads).isDir())
        return downloads;
    return QDir::homePath();
}

QCoro::Task<QString> pickFile(QWidget *parent, QString filter) {
    // A copy: the picker may be replaced while this one waits.
    const FilePicker picker = filePicker() ? filePicker() : FilePicker(pickWithFileDialog);
    co_return co_await picker(parent, std::move(filter));
}

void setFilePicker(FilePicker picker) {
    filePicker() = std::move(picker);
}

} // namespace sepal

#include "platform.moc"
