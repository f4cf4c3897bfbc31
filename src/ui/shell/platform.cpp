#include "ui/shell/platform.h"

#include "core/app_info.h"

#include <QDesktopServices>

namespace sepal {

namespace {
std::function<void(const QUrl &)> &urlOpener() {
    static std::function<void(const QUrl &)> opener = [](const QUrl &url) {
        QDesktopServices::openUrl(url);
    };
    return opener;
}
} // namespace

QString shortcutLabel(const QString &label) {
    if constexpr (isMac)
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
    QUrl url(QStringLiteral(SEPAL_WEB_HOST));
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

} // namespace sepal
