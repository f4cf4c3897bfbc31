/*
 * Builds two overlay dialogs as coroutines, one about the product and one with the licence texts;
 * each completes once its overlay's exec has. A button in the first starts the second as a
 * separate coroutine that the first does not wait for. Both ask currentVersion for the number: the
 * About dialog shows a placeholder until it arrives, while the licence dialog waits for it before
 * building its notice and text. The licence page joins a table of components with texts read from
 * Qt resources into one read-only document.
 */
#include "about_dialog.h"

#include "app_button.h"
#include "app_mark.h"
#include "icons.h"
#include "overlay.h"
#include "platform.h"
#include "themed_label.h"

#include <QFile>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPointer>
#include <QVBoxLayout>

namespace sepal {

namespace {

constexpr int aboutWidth = 380;
constexpr int licenseWidth = 640;

// The strings are read as UTF-8, and the file is a Qt resource path that readResource opens.
struct Component {
    const char *name;
    const char *license;
    const char *file;
};

// Every component shipped inside the program.
constexpr Component components[] = {
    {"Qt 6", "LGPL-3.0", ":/licenses/qt.txt"},
    {"QCoro", "MIT", ":/licenses/qcoro.txt"},
    {"libsodium", "ISC", ":/licenses/libsodium.txt"},
    {"libargon2", "Apache-2.0 (or CC0-1.0)", ":/licenses/libargon2.txt"},
    {"OpenSSL", "Apache-2.0", ":/licenses/openssl.txt"},
    {"RapidJSON", "MIT", ":/licenses/rapidjson.txt"},
    {"Lucide icons", "ISC", ":/icons/LICENSE"},
};

// A file that cannot be opened gives an empty string, so the page then shows that component's
// heading with nothing under it.
QString readResource(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Returns the label it was given, so a label can be made and centred in one expression.
ThemedLabel *centred(ThemedLabel *label) {
    label->setAlignment(Qt::AlignHCenter);
    label->setWordWrap(true);
    return label;
}

void addCentred(QVBoxLayout *layout, QWidget *widget, int spaceBefore) {
    if (spaceBefore > 0)
        layout->addSpacing(spaceBefore);
    layout->addWidget(widget, 0, Qt::AlignHCenter);
}

} // namespace

QCoro::Task<> showAbout(QWidget *context) {
    auto *dialog = new DialogOverlay(context, aboutWidth);
    dialog->setObjectName(QStringLiteral("about"));
    QWidget *card = dialog->card();
    QVBoxLayout *layout = dialog->content();
    layout->setContentsMargins(24, 32, 24, 24);

    addCentred(layout, new AppMark(64, card), 0);
    auto *name = centred(
        new ThemedLabel(QStringLiteral("sepal"), &AppColors::text, 20, card, QFont::DemiBold));
    addCentred(layout, name, 14);
    addCentred(layout, new ProductTagline(10, card), 4);
    auto *version =
        centred(new ThemedLabel(QStringLiteral("Versi …"), &AppColors::textMuted, 12, card));
    version->setObjectName(QStringLiteral("version"));
    // 380 - 48 = 332 pixels, the card's width less the left and right margins of 24. Taking it
    // from the start leaves room for the text that replaces the placeholder.
    version->setMinimumWidth(aboutWidth - 48);
    addCentred(layout, version, 12);
    auto *description = centred(
        new ThemedLabel(QString::fromUtf8(aboutDescription), &AppColors::textMuted, 13, card));
    description->setFixedWidth(aboutWidth - 48);
    addCentred(layout, description, 12);

    auto *links = new QHBoxLayout;
    links->setSpacing(8);
    links->addStretch();
    auto *site = new AppButton(QStringLiteral("Situs web"), ButtonKind::secondary, card);
    site->setOnPressed([] { openUrl(makerUrl(QStringLiteral("/"))); });
    auto *privacy = new AppButton(QStringLiteral("Privasi"), ButtonKind::secondary, card);
    privacy->setOnPressed([] { openUrl(makerUrl(QStringLiteral("/privacy"))); });
    auto *licenses = new AppButton(QStringLiteral("Lisensi"), ButtonKind::secondary, card);
    QPointer<QWidget> window = context->window();
    // The guarded pointer makes a press do nothing once the window is destroyed. The returned task
    // is dropped on purpose: a QCoro task starts at once and runs on without an owner.
    licenses->setOnPressed([window] {
        if (window)
            showLicenses(window);
    });
    links->addWidget(site);
    links->addWidget(privacy);
    links->addWidget(licenses);
    links->addStretch();
    layout->addSpacing(20);
    layout->addLayout(links);
    addCentred(layout, new DeveloperMark(12, card), 24);

    QPointer<ThemedLabel> versionLine = version;
    // Runs beside the dialog, so opening it does not wait for the version. The label is passed as
    // a parameter and not captured, because a coroutine keeps its parameters in its own frame,
    // while captures would die with this temporary lambda. If the label is gone or the number is
    // empty, the placeholder is left alone.
    [](QPointer<ThemedLabel> line) -> QCoro::Task<> {
        const QString number = co_await currentVersion();
        if (line && !number.isEmpty())
            line->setText(QStringLiteral("Versi ") + number);
    }(versionLine);

    co_await DialogOverlay::exec(dialog);
}

QCoro::Task<> showLicenses(QWidget *context) {
    ensureAssets();
    auto *dialog = new DialogOverlay(context, licenseWidth);
    dialog->setObjectName(QStringLiteral("licenses"));
    QWidget *card = dialog->card();
    QVBoxLayout *layout = dialog->content();

    auto *name =
        new ThemedLabel(QStringLiteral("sepal"), &AppColors::text, 20, card, QFont::DemiBold);
    layout->addWidget(name);
    const QString version = co_await currentVersion();
    auto *notice = new ThemedLabel(
        QStringLiteral("Version %1\nCopyright © 2026 Lumewright. sepal is free to use.")
            .arg(version),
        &AppColors::textMuted, 12, card);
    layout->addSpacing(4);
    layout->addWidget(notice);
    layout->addSpacing(16);
    layout->addWidget(
        new ThemedLabel(QStringLiteral("Licenses"), &AppColors::text, 15, card, QFont::DemiBold));
    layout->addSpacing(8);

    QString text;
    // Each component adds a heading, a blank line, its text and two empty lines; trimmed() below
    // takes off those after the last one.
    for (const Component &component : components) {
        text += QStringLiteral("%1 — %2\n\n")
                    .arg(QString::fromUtf8(component.name), QString::fromUtf8(component.license));
        text += readResource(QString::fromUtf8(component.file)).trimmed();
        text += QStringLiteral("\n\n\n");
    }
    auto *body = new QPlainTextEdit(card);
    body->setObjectName(QStringLiteral("licenseText"));
    body->setReadOnly(true);
    body->setFrameShape(QFrame::NoFrame);
    body->setFont(monospaceFont(11));
    body->setPlainText(text.trimmed());
    // The text area follows the dialog's height between 160 and 460: a height of 600 gives 340,
    // 300 gives 160 and 900 gives 460.
    body->setFixedHeight(qBound(160, dialog->height() - 260, 460));
    layout->addWidget(body);

    auto *row = new QHBoxLayout;
    row->addStretch();
    QPointer<DialogOverlay> guard = dialog;
    auto *close = new AppButton(QStringLiteral("Close"), ButtonKind::secondary, card);
    // The guard turns null when the overlay is destroyed, so a late press is harmless.
    close->setOnPressed([guard] {
        if (guard)
            guard->dismiss();
    });
    row->addWidget(close);
    layout->addSpacing(16);
    layout->addLayout(row);

    co_await DialogOverlay::exec(dialog);
}

} // namespace sepal
