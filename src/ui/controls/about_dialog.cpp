/*
 * Builds the About dialog and the licence page as overlay coroutines that complete once their
 * overlay's exec has. The About dialog fills in its version from a side coroutine and opens the
 * licence page from a button. The licence page puts a column of component rows beside one
 * read-only text area; a row's chosen signal makes the handler read that component's resource and
 * put it in the text area. The row class has a signal and is declared in this source file, so the
 * moc output has to be included at its end.
 */
#include "ui/controls/about_dialog.h"

#include "ui/controls/app_button.h"
#include "ui/controls/app_mark.h"
#include "ui/controls/box_painter.h"
#include "ui/controls/icons.h"
#include "ui/controls/overlay.h"
#include "ui/controls/themed_label.h"
#include "ui/shell/platform.h"

#include <QFile>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QVBoxLayout>

namespace sepal {

namespace {

constexpr int aboutWidth = 380;
// Wider than the About dialog because the list of components and the licence text stand side by
// side.
constexpr int licenseWidth = 780;

// One table entry gives a row its two lines and its click handler the resource path to read.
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

// One component in the licence page's list; the chosen one is highlighted.
class ComponentRow : public QWidget {
    Q_OBJECT
public:
    // The fixed width of 184 keeps the column steady whatever the length of the names, and the
    // text area beside it takes the rest.
    ComponentRow(const QString &name, const QString &license, QWidget *parent) : QWidget(parent) {
        setCursor(Qt::PointingHandCursor);
        setFixedWidth(184);
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(tokens::space10, tokens::space6, tokens::space10,
                                   tokens::space6);
        layout->setSpacing(tokens::space2);
        auto *title =
            new ThemedLabel(name, &AppColors::text, tokens::textBody, this, QFont::Medium);
        auto *kind = new ThemedLabel(license, &AppColors::textMuted, tokens::textCaption, this);
        // The labels cover most of the row. Letting mouse events pass through them makes the row
        // itself get the press and release, with positions in its own coordinates.
        for (QWidget *label : {static_cast<QWidget *>(title), static_cast<QWidget *>(kind)}) {
            label->setAttribute(Qt::WA_TransparentForMouseEvents);
            layout->addWidget(label);
        }
    }
    // Only stores the state and asks for a repaint; it does not emit chosen, so a handler of that
    // signal can call it without starting a loop.
    void setSelected(bool selected) {
        _selected = selected;
        update();
    }
    // Emits the same signal as a click, so a choice made in code takes the same path as one made
    // with the mouse.
    void choose() { emit chosen(); }

signals:
    void chosen();

protected:
    // Accepting the press makes this row the mouse grabber, so the matching release arrives here
    // even when the pointer has moved off.
    void mousePressEvent(QMouseEvent *event) override { event->accept(); }
    void mouseReleaseEvent(QMouseEvent *event) override {
        event->accept();
        // A release outside the row chooses nothing, so a press can be taken back by dragging away
        // before letting go.
        if (rect().contains(event->position().toPoint()))
            emit chosen();
    }
    void paintEvent(QPaintEvent *) override {
        // A row that is not selected paints no background of its own, and what lies behind it
        // shows through.
        if (!_selected)
            return;
        QPainter painter(this);
        paintBox(painter, rect(),
                 {.fill = AppColors::of(this).surface, .radius = tokens::controlRadius});
    }

private:
    bool _selected = false;
};

// Gives an empty string when the file cannot be opened; the licence text area is then simply
// blank.
QString readResource(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Changes the label in place and returns the same pointer, so the call can wrap the constructor.
ThemedLabel *centred(ThemedLabel *label) {
    label->setAlignment(Qt::AlignHCenter);
    label->setWordWrap(true);
    return label;
}

// The alignment keeps the widget at its own width in the middle instead of stretching it across
// the card. A space of 0 adds no spacing item.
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
    layout->setContentsMargins(tokens::space24, tokens::space32, tokens::space24, tokens::space24);

    addCentred(layout, new AppMark(64, card), 0);
    auto *name = centred(new ThemedLabel(QStringLiteral("sepal"), &AppColors::text,
                                         tokens::textHeading, card, QFont::DemiBold));
    addCentred(layout, name, tokens::space14);
    addCentred(layout, new ProductTagline(tokens::textTiny, card), tokens::space4);
    auto *version = centred(
        new ThemedLabel(QStringLiteral("Versi …"), &AppColors::textMuted, tokens::textSmall, card));
    version->setObjectName(QStringLiteral("version"));
    // The padding counts twice, once for each side. The line has its full width while it still
    // shows the placeholder, so the longer version text fits without a new width.
    version->setMinimumWidth(aboutWidth - 2 * DialogOverlay::padding);
    addCentred(layout, version, tokens::space12);
    auto *description = centred(new ThemedLabel(QString::fromUtf8(aboutDescription),
                                                &AppColors::textMuted, tokens::textBody, card));
    description->setFixedWidth(aboutWidth - 2 * DialogOverlay::padding);
    addCentred(layout, description, tokens::space12);

    auto *links = new QHBoxLayout;
    links->setSpacing(tokens::space8);
    links->addStretch();
    auto *site = new AppButton(QStringLiteral("Situs web"), ButtonKind::secondary, card);
    QObject::connect(site, &QAbstractButton::clicked, site,
                     [] { openUrl(makerUrl(QStringLiteral("/"))); });
    auto *privacy = new AppButton(QStringLiteral("Privasi"), ButtonKind::secondary, card);
    QObject::connect(privacy, &QAbstractButton::clicked, privacy,
                     [] { openUrl(makerUrl(QStringLiteral("/privacy"))); });
    auto *licenses = new AppButton(QStringLiteral("Lisensi"), ButtonKind::secondary, card);
    // Over the same screen as the About dialog, so that both go away with it.
    QPointer<QWidget> host = overlayHost(context);
    // The task is not awaited: a click handler cannot wait, and a QCoro task keeps running after
    // its handle is dropped. The pointer is guarded because the host may be destroyed before the
    // click.
    QObject::connect(licenses, &QAbstractButton::clicked, licenses, [host] {
        if (host)
            showLicenses(host);
    });
    links->addWidget(site);
    links->addWidget(privacy);
    links->addWidget(licenses);
    links->addStretch();
    layout->addSpacing(tokens::space20);
    layout->addLayout(links);
    addCentred(layout, new DeveloperMark(tokens::textSmall, card), tokens::space24);

    QPointer<ThemedLabel> versionLine = version;
    // Started without waiting, so a slow version lookup does not hold up the dialog. The label
    // goes in as a parameter, which the coroutine's frame keeps; a capture would belong to the
    // temporary lambda and be gone after the first suspension. An empty number leaves the
    // placeholder in place.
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

    auto *header = new QHBoxLayout;
    header->setSpacing(tokens::space12);
    header->addWidget(new AppMark(40, card), 0, Qt::AlignTop);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(tokens::space2);
    titles->addWidget(new ThemedLabel(QStringLiteral("sepal"), &AppColors::text,
                                      tokens::textHeading, card, QFont::DemiBold));
    // Starts empty and gets its text near the end of the function, when currentVersion has
    // answered.
    auto *notice = new ThemedLabel(QString(), &AppColors::textMuted, tokens::textSmall, card);
    titles->addWidget(notice);
    header->addLayout(titles, 1);
    layout->addLayout(header);
    layout->addSpacing(tokens::space20);
    layout->addWidget(new ThemedLabel(QStringLiteral("Licenses"), &AppColors::text,
                                      tokens::textSection, card, QFont::DemiBold));
    layout->addSpacing(tokens::space10);

    auto *panes = new QHBoxLayout;
    panes->setSpacing(tokens::space12);
    auto *list = new QVBoxLayout;
    list->setSpacing(tokens::space2);
    // Made before the rows because each row's handler writes into it. It is also the context
    // object of those connections, so they end when it is destroyed.
    auto *body = new QPlainTextEdit(card);
    body->setObjectName(QStringLiteral("licenseText"));
    body->setReadOnly(true);
    body->setFrameShape(QFrame::NoFrame);
    body->setFont(monospaceFont(tokens::textTiny));
    body->document()->setDocumentMargin(tokens::space12);
    // The height is the dialog's less 240, held between 200 and 440: a dialog of 600 gives 360,
    // one of 400 gives 200 and one of 800 gives 440.
    body->setFixedHeight(qBound(200, dialog->height() - 240, 440));
    QList<ComponentRow *> rows;
    for (const Component &component : components) {
        auto *row = new ComponentRow(QString::fromUtf8(component.name),
                                     QString::fromUtf8(component.license), card);
        rows.append(row);
        list->addWidget(row);
        // Converted here and captured by value, since the handler runs long after this turn of the
        // loop.
        const QString file = QString::fromUtf8(component.file);
        QObject::connect(row, &ComponentRow::chosen, body, [rows, row, body, file] {
            for (ComponentRow *other : rows)
                other->setSelected(other == row);
            body->setPlainText(readResource(file).trimmed());
        });
    }
    // Takes up the spare height below the rows, so they stay together at the top beside the taller
    // text area.
    list->addStretch();
    // Has to follow the loop that connects the handlers. It loads the first component's text,
    // without which the page would open with an empty text area. constFirst() needs a non-empty
    // list, so the component table must keep at least one entry.
    rows.constFirst()->choose();
    panes->addLayout(list);
    panes->addWidget(body, 1);
    layout->addLayout(panes);

    auto *footer = new QHBoxLayout;
    footer->addStretch();
    QPointer<DialogOverlay> guard = dialog;
    auto *close = new AppButton(QStringLiteral("Close"), ButtonKind::secondary, card);
    // Dismissing the overlay is what lets the exec awaited below finish; the guard covers a click
    // after the overlay is gone.
    QObject::connect(close, &QAbstractButton::clicked, close, [guard] {
        if (guard)
            guard->dismiss();
    });
    footer->addWidget(close);
    layout->addSpacing(tokens::space16);
    layout->addLayout(footer);

    QPointer<ThemedLabel> line = notice;
    const QString version = co_await currentVersion();
    if (line)
        line->setText(QStringLiteral("Version %1 · Copyright © 2026 Lumewright").arg(version));
    co_await DialogOverlay::exec(dialog);
}

} // namespace sepal

#include "about_dialog.moc"
