/*
 * Builds and paints the home screen's left column. The constructor creates the permanent lines
 * once and files each section item under its enum value; the setters then change what those lines
 * show, except setUpdate, which builds a new banner each time. Clicks go outward as signals, and
 * the highlight moves only when setSection is called, not by the click itself. The line classes
 * are local to this code, so the rest of the program sees plain QWidget pointers and nav() casts
 * them back.
 */
#include "ui/screens/home_sidebar.h"

#include "ui/controls/app_mark.h"
#include "ui/controls/box_painter.h"
#include "ui/controls/design_tokens.h"
#include "ui/controls/icons.h"
#include "ui/controls/tap_button.h"
#include "ui/controls/themed_label.h"
#include "ui/shell/platform.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace sepal {

namespace {

constexpr int iconSide = 16;
// The tagline under the product name, no wider than the name above it.
constexpr int taglineSize = 7;
// Below the product name: the header stands apart from the sections as a block of its own.
constexpr int headerGap = 22;

// A line of the sidebar that acts on a click; Tab reaches it, with the focus ring.
class Clickable : public TapButton {
public:
    explicit Clickable(QWidget *parent) : TapButton(parent) { setCursor(Qt::PointingHandCursor); }
};

// One line of the sidebar: icon, label and an optional trailing text.
class NavItem : public Clickable {
public:
    static constexpr int itemHeight = 32;

    // The label is held twice: paintEvent draws _label, shortened when it does not fit, while the
    // button's own text keeps the full wording.
    NavItem(const QString &icon, const QString &label, QWidget *parent)
        : Clickable(parent), _icon(icon), _label(label) {
        setFixedHeight(itemHeight);
        setText(label);
    }
    void setSelected(bool selected) {
        _selected = selected;
        update();
    }
    // The chosen section reads as the selected one of a set of tabs.
    QAccessible::Role accessibleRole() const override {
        return _section ? QAccessible::PageTab : QAccessible::Button;
    }
    void addAccessibleState(QAccessible::State &state) const override {
        // Only marked items are selectable. The lock line is never marked, and setSection does not
        // reach it, so it reports neither state.
        state.selectable = _section;
        state.selected = _selected;
    }
    void markSection() { _section = true; }
    // The colour comes as a pointer to a member of AppColors, so each paint looks it up in the
    // colours then in force. The text is painted by hand and is no widget of its own, which is why
    // it is also set as the accessible description.
    void setTrailing(const QString &text, QColor AppColors::*role) {
        _trailing = text;
        _trailingRole = role;
        setAccessibleDescription(text);
        update();
    }
    QString trailing() const { return _trailing; }

protected:
    // Fills the row from both ends: the icon at the left, the trailing text at the right, and the
    // label last, in the width that remains between them.
    void paintEvent(QPaintEvent *) override {
        const AppColors colors = AppColors::of(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        if (_selected || isHovered())
            paintBox(painter, rect(),
                     {.fill = _selected ? colors.hover : withOpacity(colors.hover, 0.55),
                      .radius = tokens::controlRadius});
        paintFocusRing(painter, rect(), tokens::controlRadius);
        const QColor iconColor = _selected ? colors.text : colors.textMuted;
        // At the fixed height this gives (32 - 16) / 2 = 8 pixels above the icon. The pixmap is
        // made for the screen's pixel ratio, or it would blur on dense displays.
        painter.drawPixmap(QPointF(tokens::space10, (height() - iconSide) / 2.0),
                           iconPixmap(_icon, iconColor, iconSide, devicePixelRatioF()));
        int right = width() - tokens::space10;
        if (!_trailing.isEmpty()) {
            const QFont font = uiFont(tokens::textSmall, QFont::Medium);
            painter.setFont(font);
            painter.setPen(colors.*_trailingRole);
            const int advance = QFontMetrics(font).horizontalAdvance(_trailing);
            painter.drawText(QRect(right - advance, 0, advance, height()),
                             Qt::AlignRight | Qt::AlignVCenter, _trailing);
            right -= advance + tokens::space8;
        }
        // The weight changes the text's width, so the same font has to measure the shortening and
        // draw the result.
        const QFont font = uiFont(tokens::textBody, _selected ? QFont::DemiBold : QFont::Normal);
        painter.setFont(font);
        painter.setPen(colors.text);
        const int left = tokens::space10 + iconSide + tokens::space10;
        painter.drawText(QRect(left, 0, right - left, height()), Qt::AlignLeft | Qt::AlignVCenter,
                         QFontMetrics(font).elidedText(_label, Qt::ElideRight, right - left));
    }

private:
    QString _icon;
    QString _label;
    QString _trailing;
    QColor AppColors::*_trailingRole = &AppColors::textMuted;
    bool _selected = false;
    bool _section = false;
};

// "Versi … tersedia": a click opens the download page.
class UpdateBanner : public Clickable {
public:
    // The icon holder and both labels let the mouse through, so a click anywhere on the banner
    // reaches the button beneath them.
    UpdateBanner(const AppUpdate &update, QWidget *parent) : Clickable(parent) {
        setObjectName(QStringLiteral("updateBanner"));
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(tokens::space10, tokens::space8, tokens::space10, tokens::space8);
        row->setSpacing(tokens::space10);
        // An empty widget that only keeps the icon's place in the layout; paintEvent draws the
        // pixmap at its position.
        _icon = new QWidget(this);
        _icon->setFixedSize(iconSide, iconSide);
        _icon->setAttribute(Qt::WA_TransparentForMouseEvents);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(tokens::space2);
        auto *title =
            new ThemedLabel(QStringLiteral("Versi ") + update.version + QStringLiteral(" tersedia"),
                            &AppColors::text, tokens::textSmall, this, QFont::DemiBold);
        auto *hint = new ThemedLabel(QStringLiteral("Klik untuk mengunduh"), &AppColors::textMuted,
                                     tokens::textSmall, this);
        for (QWidget *label : {static_cast<QWidget *>(title), static_cast<QWidget *>(hint)}) {
            label->setAttribute(Qt::WA_TransparentForMouseEvents);
            texts->addWidget(label);
        }
        row->addWidget(_icon, 0, Qt::AlignTop);
        row->addLayout(texts, 1);
        // Captured by value below, because update refers to the caller's object, which may be gone
        // when the click comes.
        const QUrl url(update.downloadUrl);
        connect(this, &QAbstractButton::clicked, this, [url] { openUrl(url); });
        setAccessibleName(title->text());
        setAccessibleDescription(hint->text());
    }

protected:
    void paintEvent(QPaintEvent *) override {
        const AppColors colors = AppColors::of(this);
        QPainter painter(this);
        paintBox(painter, rect(),
                 {.fill = isHovered() ? colors.hover : colors.background, .border = colors.border});
        paintFocusRing(painter, rect(), tokens::boxRadius);
        painter.drawPixmap(_icon->pos(), iconPixmap(QStringLiteral("download"), colors.text,
                                                    iconSide, devicePixelRatioF()));
    }

private:
    QWidget *_icon;
};

// The cast is unchecked: it holds only for the widgets in _items, which the constructor fills with
// NavItem alone. The banner and the maker mark must not be passed here.
NavItem *nav(QWidget *item) {
    return static_cast<NavItem *>(item);
}

} // namespace

HomeSidebar::HomeSidebar(QWidget *parent) : QWidget(parent) {
    setFixedWidth(sidebarWidth);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(tokens::space12, tokens::space18, tokens::space12, tokens::space14);
    column->setSpacing(tokens::space2);

    auto *header = new QHBoxLayout;
    header->setContentsMargins(tokens::space8, 0, 0, 0);
    header->setSpacing(tokens::space10);
    header->addWidget(new AppMark(30, this));
    auto *names = new QVBoxLayout;
    names->setSpacing(tokens::space2);
    names->addWidget(new ThemedLabel(QStringLiteral("sepal"), &AppColors::text, tokens::textSection,
                                     this, QFont::DemiBold));
    names->addWidget(new ProductTagline(taglineSize, this), 0, Qt::AlignLeft);
    header->addLayout(names, 1);
    column->addLayout(header);
    column->addSpacing(headerGap);

    struct ItemShape {
        Section section;
        const char *icon;
        const char *label;
    };
    const ItemShape shapes[] = {{Section::all, "layout-grid", "Semua"},
                                {Section::favorites, "star", "Favorit"},
                                {Section::health, "shield", "Kesehatan"},
                                {Section::generator, "sparkles", "Generator"},
                                {Section::security, "shield-check", "Keamanan"}};
    // Created in the order in which they are laid out below, since Tab follows the order of
    // creation.
    for (const ItemShape &shape : shapes) {
        auto *item =
            new NavItem(QString::fromLatin1(shape.icon), QString::fromUtf8(shape.label), this);
        const Section section = shape.section;
        item->markSection();
        connect(item, &QAbstractButton::clicked, this,
                [this, section] { emit sectionChosen(section); });
        _items[int(section)] = item;
    }
    column->addWidget(_items[int(Section::all)]);
    column->addWidget(_items[int(Section::favorites)]);
    column->addSpacing(tokens::space18);
    auto *tools = new ThemedLabel(QStringLiteral("Alat"), &AppColors::textFaint,
                                  tokens::textCaption, this, QFont::Medium);
    tools->setContentsMargins(tokens::space10, 0, 0, tokens::space4);
    column->addWidget(tools);
    column->addWidget(_items[int(Section::health)]);
    column->addWidget(_items[int(Section::generator)]);
    // Takes the spare height, so what is added after it sits at the bottom of the column.
    column->addStretch(1);

    _notice = new ThemedLabel(QString(), &AppColors::warning, tokens::textSmall, this);
    _notice->setObjectName(QStringLiteral("sidebarNotice"));
    _notice->setWordWrap(true);
    _notice->setContentsMargins(tokens::space10, 0, tokens::space6, tokens::space10);
    _notice->hide();
    column->addWidget(_notice);

    // Starts empty and keeps the banner's place between the notice and the security item, so
    // setUpdate can add one later without knowing its position in the column.
    _bannerSlot = new QVBoxLayout;
    _bannerSlot->setContentsMargins(0, 0, 0, tokens::space10);
    column->addLayout(_bannerSlot);
    column->addWidget(_items[int(Section::security)]);
    // Shares the look of the sections but stays out of _items. The trailing text only names the
    // shortcut; the key itself is not handled here.
    auto *lock = new NavItem(QStringLiteral("lock"), QStringLiteral("Kunci"), this);
    lock->setTrailing(shortcutLabel(QStringLiteral("⌘L")), &AppColors::textFaint);
    connect(lock, &QAbstractButton::clicked, this, &HomeSidebar::lockRequested);
    _lock = lock;
    column->addWidget(_lock);
    column->addSpacing(tokens::space14);
    _maker = new DeveloperMark(tokens::textCaption, this);
    _maker->makeLink(QStringLiteral("Tentang sepal"));
    connect(_maker, &QAbstractButton::clicked, this, &HomeSidebar::aboutRequested);
    column->addWidget(_maker, 0, Qt::AlignHCenter);
    // Comes last because it goes through all of _items, which hold null pointers until the loop
    // above has filled them.
    setSection(Section::all);
}

// Visits each section, so the old highlight is cleared without remembering which one it was. It
// emits nothing, so it can be called in answer to sectionChosen without starting a loop.
void HomeSidebar::setSection(Section section) {
    for (const Section each : sections)
        nav(item(each))->setSelected(each == section);
}

// The total stays visible at zero, only fainter, while the other two disappear. Counts of 12, 3
// and 0 read "12" and "3" with nothing beside the health item; an empty vault reads a faint "0"
// alone.
void HomeSidebar::setCounts(int all, int favorites, int flagged) {
    nav(_items[int(Section::all)])
        ->setTrailing(QString::number(all),
                      all > 0 ? &AppColors::textMuted : &AppColors::textFaint);
    nav(_items[int(Section::favorites)])
        ->setTrailing(favorites > 0 ? QString::number(favorites) : QString(),
                      &AppColors::textMuted);
    nav(_items[int(Section::health)])
        ->setTrailing(flagged > 0 ? QString::number(flagged) : QString(), &AppColors::danger);
}

// The old banner is deleted first, which also takes it out of the slot, so there is at most one.
// Its pointer is cleared before the early return, since banner() has to give null when no update
// is known. The deletion is immediate, so do not call this from the banner's own click.
void HomeSidebar::setUpdate(const std::optional<AppUpdate> &update) {
    delete _banner;
    _banner = nullptr;
    if (!update)
        return;
    _banner = new UpdateBanner(*update, this);
    _bannerSlot->addWidget(_banner);
}

// Text and visibility change together; a label left visible without text would still take up its
// margins.
void HomeSidebar::setNotice(const QString &text) {
    _notice->setText(text);
    _notice->setVisible(!text.isEmpty());
}

QWidget *HomeSidebar::item(Section section) const {
    return _items[int(section)];
}

// Gives the string last set on the item, so a zero for favorites or health comes back empty and
// not as "0".
QString HomeSidebar::countText(Section section) const {
    return nav(_items[int(section)])->trailing();
}

void HomeSidebar::paintEvent(QPaintEvent *) {
    QPainter(this).fillRect(rect(), AppColors::of(this).sidebar);
}

} // namespace sepal
