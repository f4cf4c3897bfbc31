/*
 * Builds the two screens shown before a vault is open: one creates a vault from a new master
 * password, the other opens it by Touch ID, PIN or master password. Small private widgets come
 * first, then a scrollable centred card that both screens fill. Input widgets report what the user
 * wants through signals or callbacks; the screen stores it in its own fields and a refresh method
 * redraws from those fields and the controller. The submit methods are coroutines that set _busy,
 * wait for the controller and then check that the screen still exists before they touch a member.
 * Because refresh reads the state fields, those must be set before it is called.
 */
#include "lock_screens.h"

#include "app_button.h"
#include "app_icon_button.h"
#include "app_mark.h"
#include "app_text_field.h"
#include "spinner.h"
#include "strength_meter.h"
#include "themed_label.h"
#include "toast.h"

#include "core/password_tools.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace sepal {

namespace lock_screens_detail {

// Both screens share this width through CenteredCard, so wrapped text breaks at the same places
// whatever the size of the window.
constexpr int columnWidth = 340;

// An underlined text that acts like a link.
class LinkLabel : public ThemedLabel {
    Q_OBJECT
public:
    // The role is a pointer to a member of AppColors, so the caller names a colour slot of the
    // theme and not one fixed colour.
    LinkLabel(const QString &text, QColor AppColors::*role, QWidget *parent)
        : ThemedLabel(text, role, 12, parent) {
        QFont underlined = font();
        underlined.setUnderline(true);
        setFont(underlined);
        setCursor(Qt::PointingHandCursor);
        // A fixed policy stops a layout from stretching the label, which would make empty space
        // beside the words clickable.
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }

signals:
    void clicked();

protected:
    // Accepting the press makes this label the mouse grabber, so Qt delivers the release here even
    // if the pointer has left it meanwhile.
    void mousePressEvent(QMouseEvent *event) override { event->accept(); }
    void mouseReleaseEvent(QMouseEvent *event) override {
        event->accept();
        // Letting go outside the label cancels the click, as on an ordinary button.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            emit clicked();
    }
};

// The tick box: filled with `accent` and a tick in `onAccent` when set; ringed while its row
// has the keyboard focus.
class CheckBox : public QWidget {
    Q_OBJECT
public:
    static constexpr int box = 16;
    // Clear rim round the box where the focus ring is drawn. The widget is therefore 16 + 2 * 2 =
    // 20 pixels on a side.
    static constexpr int ring = 2;

    explicit CheckBox(QWidget *parent) : QWidget(parent) {
        setObjectName(QStringLiteral("checkbox"));
        setFixedSize(box + 2 * ring, box + 2 * ring);
        setCursor(Qt::PointingHandCursor);
    }
    // Emits nothing, so the owner can push its state back into the box from a refresh without
    // starting a signal loop.
    void setChecked(bool checked) {
        _checked = checked;
        update();
    }
    bool isChecked() const { return _checked; }

signals:
    // Carries the state the user asks for. The box does not change itself; it waits for the owner
    // to call setChecked.
    void clickedTo(bool checked);

protected:
    void mousePressEvent(QMouseEvent *event) override { event->accept(); }
    void mouseReleaseEvent(QMouseEvent *event) override {
        event->accept();
        if (event->button() == Qt::LeftButton)
            emit clickedTo(!_checked);
    }
    void paintEvent(QPaintEvent *) override {
        const AppColors colors = AppColors::of(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The keyboard focus belongs to the row and not to the box, so the ring depends on the
        // parent widget.
        if (parentWidget() && parentWidget()->hasFocus()) {
            painter.setPen(QPen(colors.textFaint, 1));
            painter.setBrush(Qt::NoBrush);
            // A one pixel pen is centred on its path. Moving the edges in by half a pixel puts the
            // line on whole pixels, here from 0.5 to 19.5 in a widget of 20.
            painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
        }
        // Moves the origin past the rim, so the square and the tick below use coordinates from 0
        // to 16.
        painter.translate(ring, ring);
        // This local name hides the constant of the same name, which is why the size is written as
        // CheckBox::box.
        const QRectF box =
            QRectF(0, 0, CheckBox::box, CheckBox::box).adjusted(0.5, 0.5, -0.5, -0.5);
        if (_checked) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(colors.accent);
            painter.drawRoundedRect(box, 4, 4);
            painter.setPen(QPen(colors.onAccent, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            painter.drawPolyline(QPolygonF({{4.0, 8.4}, {6.8, 11.0}, {12.0, 5.2}}));
        } else {
            painter.setPen(QPen(colors.textFaint, 1));
            painter.setBrush(colors.background);
            painter.drawRoundedRect(box, 4, 4);
        }
    }

private:
    bool _checked = false;
};

// A checkbox and its sentence; a click anywhere on the row toggles it. Tab reaches it, Space
// toggles it and Enter submits, so the screen works without a mouse.
class AcknowledgementRow : public QWidget {
    Q_OBJECT
public:
    AcknowledgementRow(const QString &text, QWidget *parent)
        : QWidget(parent), _box(new CheckBox(this)) {
        setCursor(Qt::PointingHandCursor);
        // Focus comes by Tab and not by a click, so mouse users do not see the ring.
        setFocusPolicy(Qt::TabFocus);
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(0, 0, 0, 0);
        // Works out to 10 - 4 = 6 pixels. The rim round the box already adds empty space, so the
        // full 10 would look too wide.
        row->setSpacing(10 - 2 * CheckBox::ring);
        auto *label = new ThemedLabel(text, &AppColors::textMuted, 12, this);
        label->setWordWrap(true);
        // Lets clicks on the sentence fall through to the row, whose release handler toggles the
        // box.
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->addWidget(_box, 0, Qt::AlignTop);
        row->addWidget(label, 1);
        // Passes the box's wish on as the row's own signal, so the owner has one signal to handle
        // for box, sentence and keyboard.
        connect(_box, &CheckBox::clickedTo, this, &AcknowledgementRow::changed);
    }
    void setChecked(bool checked) { _box->setChecked(checked); }

signals:
    void changed(bool checked);
    void submitted();

protected:
    void keyPressEvent(QKeyEvent *event) override {
        // A held Space sends repeated key presses; without the auto-repeat test the tick would
        // flicker on and off. Enter asks for submission without changing the tick, and other keys
        // go to the base class so that they can travel on to the parent.
        if (event->key() == Qt::Key_Space && !event->isAutoRepeat())
            emit changed(!_box->isChecked());
        else if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
            emit submitted();
        else
            QWidget::keyPressEvent(event);
    }
    void focusInEvent(QFocusEvent *event) override {
        QWidget::focusInEvent(event);
        // The box paints the ring but gets no focus event of its own, so it must be told to
        // repaint here and when the focus leaves.
        _box->update();
    }
    void focusOutEvent(QFocusEvent *event) override {
        QWidget::focusOutEvent(event);
        _box->update();
    }
    void mousePressEvent(QMouseEvent *event) override { event->accept(); }
    // A click on the box itself does not arrive here as well, because the box accepts its mouse
    // events; otherwise one click would report twice.
    void mouseReleaseEvent(QMouseEvent *event) override {
        event->accept();
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            emit changed(!_box->isChecked());
    }

private:
    CheckBox *_box;
};

// A small spinner at the end of a field.
class SpinnerBox : public QWidget {
public:
    explicit SpinnerBox(QWidget *parent) : QWidget(parent), _spinner(this) {
        setObjectName(QStringLiteral("spinner"));
        setFixedSize(30, 30);
        // The spinner runs from the start, so the widget is created when waiting begins and
        // replaced when it ends.
        _spinner.setRunning(true);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        // Centres the drawing: 8 + 14 + 8 fills the 30 pixels of the widget.
        _spinner.paint(painter, QRectF(8, 8, 14, 14), AppColors::of(this).textMuted);
    }

private:
    Spinner _spinner;
};

// The narrow centred column of the lock screens, scrollable when the window is low, with the
// maker's mark near the bottom edge.
class CenteredCard : public QWidget {
public:
    // Nests a fixed-width column in a stretching content widget inside a scroll area. The maker's
    // mark stays outside that scroll area as a direct child of the card, so it does not move with
    // the content.
    CenteredCard(int markSize, QWidget *parent)
        : QWidget(parent), _developer(new DeveloperMark(12, this)) {
        auto *scroll = new QScrollArea(this);
        scroll->setFrameShape(QFrame::NoFrame);
        // Lets the content grow to the height of the viewport, which gives the column room to be
        // centred. Scrolling starts when the window is lower than the content needs.
        scroll->setWidgetResizable(true);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll->viewport()->setAutoFillBackground(false);
        auto *content = new QWidget;
        content->setAutoFillBackground(false);
        auto *outer = new QHBoxLayout(content);
        // The larger bottom margin leaves free space under the last control, where the floating
        // mark lies once the content is scrolled to its end.
        outer->setContentsMargins(0, 32, 0, 72);
        auto *column = new QWidget(content);
        column->setFixedWidth(columnWidth);
        _column = new QVBoxLayout(column);
        _column->setContentsMargins(0, 0, 0, 0);
        _column->setSpacing(0);
        outer->addStretch();
        outer->addWidget(column, 0, Qt::AlignVCenter);
        outer->addStretch();
        scroll->setWidget(content);
        auto *fill = new QVBoxLayout(this);
        fill->setContentsMargins(0, 0, 0, 0);
        fill->addWidget(scroll);
        _column->addWidget(new AppMark(markSize, column), 0, Qt::AlignHCenter);
        // The mark was created in the initialiser list, before the scroll area, and later siblings
        // lie on top. Without this call the scroll area would cover it.
        _developer->raise();
    }

    QVBoxLayout *column() const { return _column; }
    // Controls for the card take this widget as their parent; it is the one the column layout is
    // installed on.
    QWidget *columnWidget() const { return _column->parentWidget(); }

    // Adds a control across the column's full width.
    void add(QWidget *widget, int spaceBefore) {
        // A gap of zero adds no spacer item to the layout.
        if (spaceBefore > 0)
            _column->addSpacing(spaceBefore);
        _column->addWidget(widget);
    }

protected:
    void resizeEvent(QResizeEvent *event) override {
        QWidget::resizeEvent(event);
        // No layout manages the mark, so it is placed by hand on every resize: centred, with its
        // lower edge 28 pixels above the card's. In a card 800 wide, a mark 100 wide starts at x =
        // 350.
        const QSize hint = _developer->sizeHint();
        _developer->setGeometry((width() - hint.width()) / 2, height() - 28 - hint.height(),
                                hint.width(), hint.height());
    }

private:
    DeveloperMark *_developer;
    QVBoxLayout *_column;
};

// The labels wrap, so a long sentence grows downwards inside the fixed column and does not widen
// it.
ThemedLabel *centredText(const QString &text, QColor AppColors::*role, int size, QWidget *parent,
                         QFont::Weight weight = QFont::Normal) {
    auto *label = new ThemedLabel(text, role, size, parent, weight);
    label->setAlignment(Qt::AlignHCenter);
    label->setWordWrap(true);
    return label;
}

} // namespace lock_screens_detail

using namespace lock_screens_detail;

namespace {

// Gives the screen its own painted background and lets the card cover it edge to edge. It installs
// the screen's layout, so it is called once for a screen.
void fillWith(QWidget *screen, QWidget *card) {
    screen->setAutoFillBackground(true);
    auto *layout = new QVBoxLayout(screen);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(card);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Setup screen

SetupScreen::SetupScreen(VaultController &controller, QWidget *parent)
    : QWidget(parent), _controller(controller) {
    // Controls are created with the card's column as parent and added from top to bottom; the
    // signals are connected once they exist, and the closing refresh gives them their first state.
    auto *card = new CenteredCard(56, this);
    fillWith(this, card);
    QWidget *column = card->columnWidget();

    auto *tagline = new ProductTagline(10, column);
    card->add(tagline, 20);
    card->add(centredText(QStringLiteral("Buat master password"), &AppColors::text, 20, column,
                          QFont::DemiBold),
              10);
    card->add(centredText(QStringLiteral("Satu-satunya password yang perlu kamu ingat. Semua "
                                         "data dienkripsi dengannya dan disimpan hanya di "
                                         "perangkat ini."),
                          &AppColors::textMuted, 13, column),
              8);

    TextFieldOptions passwordOptions;
    passwordOptions.hint = QStringLiteral("Master password");
    passwordOptions.obscure = true;
    passwordOptions.autofocus = true;
    _password = new AppTextField(passwordOptions, column);
    _toggle = new AppIconButton(QStringLiteral("eye"), QStringLiteral("Tampilkan"), 26);
    _password->setSuffix(_toggle);
    card->add(_password, 24);
    TextFieldOptions confirmOptions;
    confirmOptions.hint = QStringLiteral("Ulangi master password");
    confirmOptions.obscure = true;
    _confirm = new AppTextField(confirmOptions, column);
    card->add(_confirm, 8);
    _meter = new StrengthMeter(column);
    card->add(_meter, 12);

    auto *problemRow = new QWidget(column);
    auto *row = new QHBoxLayout(problemRow);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    _problemLine = new ThemedLabel(QString(), &AppColors::textMuted, 12, problemRow);
    // Reserves one line even while there is no problem to show, so the controls below do not jump
    // when the first message appears.
    _problemLine->setMinimumHeight(_problemLine->fontMetrics().height());
    _suggest = new LinkLabel(QStringLiteral("Sarankan passphrase"), &AppColors::text, problemRow);
    row->addWidget(_problemLine, 1);
    row->addWidget(_suggest);
    card->add(problemRow, 8);

    _ack = new AcknowledgementRow(
        QStringLiteral("Saya mengerti master password tidak bisa dipulihkan jika lupa."), column);
    card->add(_ack, 18);
    _create = new AppButton(QStringLiteral("Buat vault"), ButtonKind::primary, column);
    _create->setExpand(true);
    card->add(_create, 20);

    connect(_password, &AppTextField::textEdited, this, &SetupScreen::refresh);
    connect(_confirm, &AppTextField::textEdited, this, &SetupScreen::refresh);
    // The lambda drops the returned task. A QCoro task starts at once and runs on without its
    // handle, so nothing has to be kept here.
    connect(_confirm, &AppTextField::submitted, this, [this] { submit(); });
    _toggle->setOnTap([this] { setShown(!_shown); });
    connect(_suggest, &LinkLabel::clicked, this, &SetupScreen::suggest);
    connect(_ack, &AcknowledgementRow::submitted, this, [this] { submit(); });
    // The row has not changed its tick yet. The answer is stored here first, and refresh then
    // sends it back to the box.
    connect(_ack, &AcknowledgementRow::changed, this, [this](bool checked) {
        _acknowledged = checked;
        refresh();
    });
    connect(&_controller, &VaultController::changed, this, &SetupScreen::refresh);
    refresh();
}

QWidget *SetupScreen::suggestLink() const {
    return _suggest;
}
QWidget *SetupScreen::acknowledgement() const {
    return _ack;
}

// Returns the first rule that fails, in the order length, strength, confirmation, or nothing when
// the passwords are acceptable. A password that is too short is reported as such even if the
// confirmation differs too. The length counts UTF-16 units, so one emoji can count as two.
std::optional<QString> SetupScreen::problem() const {
    const QString password = _password->text();
    if (password.size() < minimumLength)
        return QStringLiteral("Minimal 10 karakter");
    if (estimateStrength(password) < Strength::fair)
        return QStringLiteral("Terlalu mudah ditebak");
    if (_confirm->text() != password)
        return QStringLiteral("Konfirmasi belum sama");
    return std::nullopt;
}

// Says nothing about a creation already running; submit tests _busy for itself.
bool SetupScreen::isReady() const {
    return !problem() && _acknowledged;
}

void SetupScreen::refresh() {
    const QString password = _password->text();
    _meter->setPassword(password);
    // An empty field shows no complaint on a fresh screen, although problem() does report one and
    // so keeps the button without a handler.
    _problemLine->setText(password.isEmpty() ? QString() : problem().value_or(QString()));
    _ack->setChecked(_acknowledged);
    _create->setLabel(_busy ? QStringLiteral("Menyiapkan vault…") : QStringLiteral("Buat vault"));
    _create->setLoading(_busy);
    // The handler is present just while the input is acceptable. Enter bypasses this button, so
    // submit repeats the checks.
    if (isReady())
        _create->setOnPressed([this] { submit(); });
    else
        _create->setOnPressed(nullptr);
}

// One flag drives both fields and the icon, so the password and its confirmation cannot be shown
// separately.
void SetupScreen::setShown(bool shown) {
    _shown = shown;
    _password->setObscured(!shown);
    _confirm->setObscured(!shown);
    _toggle->setIcon(shown ? QStringLiteral("eye-off") : QStringLiteral("eye"));
    _toggle->setToolTip(shown ? QStringLiteral("Sembunyikan") : QStringLiteral("Tampilkan"));
}

void SetupScreen::suggest() {
    const QString passphrase = generatePassphrase(5);
    _password->setText(passphrase);
    _confirm->setText(passphrase);
    // The user did not type this passphrase, so it is made readable for them to note down. Filling
    // both fields has already satisfied the confirmation rule.
    setShown(true);
    refresh();
}

QCoro::Task<> SetupScreen::submit() {
    // Also reached by Enter in the confirmation field and on the acknowledgement row, at any stage
    // of filling in the form, so unfinished input and a second call during a running creation end
    // here.
    if (problem() || !_acknowledged || _busy)
        co_return;
    // Stays set after a success, so a second creation cannot begin in the time before this screen
    // goes away.
    _busy = true;
    refresh();
    // The screen may be deleted while the coroutine is suspended. The pointer then becomes null,
    // and no member may be used after that.
    QPointer<SetupScreen> self = this;
    // The copy lives in the coroutine, so edits made to the field during the wait do not affect
    // the password being used.
    const QString password = _password->text();
    std::optional<QString> failure;
    try {
        co_await _controller.create(password);
    } catch (const std::exception &error) {
        failure = QString::fromUtf8(error.what());
    }
    // On success the shell replaces this screen; a failure leaves it usable again.
    if (!self || !failure)
        co_return;
    // Reached only after a failure with the screen still alive, so the text of the failure is
    // present for the toast below.
    _busy = false;
    refresh();
    showToast(this, QStringLiteral("Vault gagal dibuat: ") + *failure);
}

// ---------------------------------------------------------------------------------------------
// Unlock screen

UnlockScreen::UnlockScreen(VaultController &controller, QWidget *parent)
    : QWidget(parent), _controller(controller), _card(new CenteredCard(64, this)) {
    // The field for the PIN or master password is not created here. The constructor leaves an
    // empty slot for it, and the refresh at the end decides which field is needed.
    fillWith(this, _card);
    QWidget *column = _card->columnWidget();

    _card->add(centredText(QStringLiteral("sepal"), &AppColors::text, 28, column, QFont::DemiBold),
               18);
    _card->add(new ProductTagline(10, column), 4);
    _subtitle = centredText(QString(), &AppColors::textMuted, 13, column);
    _card->add(_subtitle, 10);

    _touch = new AppButton(QStringLiteral("Buka dengan Touch ID"), ButtonKind::primary, column);
    _touch->setIcon(QStringLiteral("fingerprint"));
    _touch->setExpand(true);
    _touch->setOnPressed([this] { touchId(); });
    _card->add(_touch, 28);

    _card->column()->addSpacing(12);
    // Holds the field's place between the Touch ID button and the message line, so a replacement
    // appears in the same spot.
    _fieldSlot = new QVBoxLayout;
    _fieldSlot->setContentsMargins(0, 0, 0, 0);
    _card->column()->addLayout(_fieldSlot);

    _messageLine = centredText(QString(), &AppColors::textMuted, 12, column);
    // One line high even when empty; a message wider than the column wraps.
    _messageLine->setMinimumHeight(_messageLine->fontMetrics().height() + 4);
    _card->add(_messageLine, 10);
    _masterLink =
        new LinkLabel(QStringLiteral("Gunakan master password"), &AppColors::textMuted, column);
    _card->column()->addSpacing(6);
    _card->column()->addWidget(_masterLink, 0, Qt::AlignHCenter);
    connect(_masterLink, &LinkLabel::clicked, this, &UnlockScreen::switchToMaster);

    connect(&_controller, &VaultController::changed, this, &UnlockScreen::refresh);
    // Covers a screen first shown while the application was in the background: the automatic
    // prompt waits until the user comes to it. autoTouchId limits this to one attempt, so later
    // switches between applications do not prompt again.
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this,
            [this](Qt::ApplicationState state) {
                if (state == Qt::ApplicationActive && isVisible())
                    autoTouchId();
            });
    refresh();
}

QWidget *UnlockScreen::masterLink() const {
    return _masterLink;
}

// Choosing the master password hides Touch ID and the PIN alike, whatever the controller still
// offers.
bool UnlockScreen::showTouch() const {
    return !_masterOnly && _controller.canUseTouchId();
}

bool UnlockScreen::showPin() const {
    return !_masterOnly && _controller.canQuickUnlock();
}

// Redraws the screen from the state fields and the controller. It runs on every controller change,
// so it has to leave an unchanged field in place.
void UnlockScreen::refresh() {
    const bool quick = isQuick();
    _subtitle->setText(quick ? QStringLiteral("Terkunci") : QStringLiteral("Vault terkunci"));
    _touch->setVisible(showTouch());
    _touch->setLoading(_busy);

    // When Touch ID is the sole quick way in, there is no field. Otherwise there is one, for the
    // PIN in quick mode and for the master password outside it.
    const bool wantsField = !quick || showPin();
    const QString key = quick ? QStringLiteral("pin") : QStringLiteral("master");
    // The field is rebuilt just when its kind changes. Replacing it on each refresh would lose the
    // focus and cursor while the user types.
    if (!wantsField)
        rebuildField(QString());
    else if (key != _fieldKey)
        rebuildField(key);
    refreshSuffix();

    // The first match wins: a stored message, then the progress text, then the seven day reminder.
    // A wrong password message therefore hides the reminder until it is cleared.
    QString message;
    if (_message)
        message = *_message;
    else if (_busy && !quick)
        message = QStringLiteral("Membuka vault…");
    else if (!quick && _controller.touchIdNeedsMaster())
        message = QStringLiteral("Sudah 7 hari. Masukkan master password sekali lagi.");
    _messageLine->setText(message);
    _messageLine->setRole(_message && _messageIsError ? &AppColors::danger : &AppColors::textMuted);
    _masterLink->setVisible(quick);
}

void UnlockScreen::rebuildField(const QString &key) {
    // This can run inside a signal of the very field being replaced, for instance when the last
    // PIN digit submits and refreshes. So the field is hidden at once and deleted later, when
    // control is back in the event loop.
    if (_field) {
        _field->hide();
        _field->deleteLater();
        _field = nullptr;
    }
    _fieldKey = key;
    if (key.isEmpty())
        return;
    const bool pin = key == QStringLiteral("pin");
    TextFieldOptions options;
    options.hint = pin ? QStringLiteral("PIN 6 digit") : QStringLiteral("Master password");
    options.obscure = true;
    options.monospace = pin;
    options.digitsOnlyMaxLength = pin ? pinLength : 0;
    _field = new AppTextField(options, _card->columnWidget());
    _field->setObjectName(key);
    // Carries typed text over to the new field, then reads it back so that _text matches what the
    // field really holds if it kept just part of it.
    _field->setText(_text);
    _text = _field->text();
    connect(_field, &AppTextField::textEdited, this, [this, pin](const QString &text) {
        _text = text;
        // A complete PIN is submitted without Enter. Pressing Enter as well does no harm, since
        // submitPin returns while busy.
        if (pin && text.size() == pinLength)
            submitPin();
    });
    connect(_field, &AppTextField::submitted, this, [this, pin] {
        if (pin)
            submitPin();
        else
            submitMaster();
    });
    _fieldSlot->addWidget(_field);
    // Before the first show, showEvent takes care of the focus. With Touch ID on offer, the field
    // does not take the focus by itself.
    if (_shownOnce && !showTouch())
        focusField();
}

// Picks the control at the field's end: a spinner while busy if no Touch ID button is there to
// show progress, an arrow for the master password, nothing for the PIN. The object name tells
// which one is in place, so repeated refreshes do not create it anew.
void UnlockScreen::refreshSuffix() {
    if (!_field)
        return;
    if (_busy && !showTouch()) {
        if (!qobject_cast<QWidget *>(_field->suffix()) ||
            _field->suffix()->objectName() != QStringLiteral("spinner"))
            _field->setSuffix(new SpinnerBox(_field));
    } else if (_fieldKey == QStringLiteral("master")) {
        if (!_field->suffix() || _field->suffix()->objectName() != QStringLiteral("open")) {
            auto *open = new AppIconButton(QStringLiteral("arrow-right"), QStringLiteral("Buka"),
                                           26, _field);
            open->setObjectName(QStringLiteral("open"));
            open->setOnTap([this] { submitMaster(); });
            _field->setSuffix(open);
        }
    } else {
        _field->setSuffix(nullptr);
    }
}

void UnlockScreen::focusField() {
    if (_field)
        _field->focusEditor();
}

void UnlockScreen::setMessage(std::optional<QString> message, bool error) {
    _message = std::move(message);
    _messageIsError = error;
    refresh();
}

void UnlockScreen::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    // A widget gets a show event each time it reappears; the focus and the automatic prompt belong
    // to the first one.
    if (_shownOnce)
        return;
    _shownOnce = true;
    if (!showTouch())
        focusField();
    QPointer<UnlockScreen> self = this;
    // A zero timer runs after the current event, so the prompt does not start in the middle of
    // showing the window. If the application is not active by then, the state handler from the
    // constructor starts it later.
    QTimer::singleShot(0, this, [self] {
        if (self && QGuiApplication::applicationState() == Qt::ApplicationActive)
            self->autoTouchId();
    });
}

void UnlockScreen::clearField() {
    // Clearing the field alone would not be enough, because rebuildField fills a new field from
    // _text.
    _text.clear();
    if (_field)
        _field->clear();
}

// The shell shows the home screen once the vault is open; a lock that came in while it was
// opening leaves this screen shown, and it must not stay busy then.
void UnlockScreen::endBusyAfterOpening() {
    // While the vault is open _busy stays set on purpose, so nothing can be submitted again before
    // the screen is replaced.
    if (_controller.status() != VaultStatus::unlocked) {
        _busy = false;
        refresh();
    }
}

void UnlockScreen::switchToMaster() {
    // Must come before the refresh, which builds the master password field and would otherwise
    // copy the PIN digits typed so far into it.
    clearField();
    _masterOnly = true;
    _message.reset();
    refresh();
    focusField();
}

void UnlockScreen::autoTouchId() {
    if (_autoTried || !showTouch())
        return;
    // Set before the prompt starts. If the prompt takes the activation from the application, its
    // return would otherwise trigger another one.
    _autoTried = true;
    touchId();
}

// Three outcomes are told apart: opened, refused with false, and failed with an exception. The
// last two clear the field and let the user try again, with the exception's own text shown in
// place of the wrong password message.
QCoro::Task<> UnlockScreen::submitMaster() {
    if (!_field || _field->text().isEmpty() || _busy)
        co_return;
    _busy = true;
    // An old message would take precedence over the progress text in refresh, so it is removed
    // first.
    _message.reset();
    refresh();
    QPointer<UnlockScreen> self = this;
    const QString password = _field->text();
    bool opened = false;
    std::optional<QString> failure;
    try {
        opened = co_await _controller.unlock(password);
    } catch (const std::exception &error) {
        failure = QStringLiteral("Vault tidak bisa dibuka: ") + QString::fromUtf8(error.what());
    }
    if (!self)
        co_return;
    if (opened) {
        endBusyAfterOpening();
        co_return;
    }
    clearField();
    // Must come before setMessage, whose refresh reads _busy to choose between the spinner and the
    // arrow.
    _busy = false;
    setMessage(failure.value_or(QStringLiteral("Master password salah")), true);
    focusField();
}

QCoro::Task<> UnlockScreen::submitPin() {
    if (!_field || _field->text().size() != pinLength || _busy)
        co_return;
    _busy = true;
    refresh();
    QPointer<UnlockScreen> self = this;
    const QString pin = _field->text();
    // Starts as a result other than ok, so an exception cannot look like a success.
    PinResult result = PinResult::unavailable;
    std::optional<QString> failure;
    try {
        result = co_await _controller.unlockWithPin(pin);
    } catch (const std::exception &error) {
        failure = QStringLiteral("Vault tidak bisa dibuka: ") + QString::fromUtf8(error.what());
    }
    if (!self)
        co_return;
    if (result == PinResult::ok && !failure) {
        endBusyAfterOpening();
        co_return;
    }
    clearField();
    _busy = false;
    if (failure) {
        setMessage(failure, true);
    } else if (result == PinResult::wrong) {
        // With a limit of 3 and a failure count of 1, the message gives 2 remaining attempts.
        const int left = VaultController::maxPinFailures - _controller.pinFailures();
        setMessage(QStringLiteral("PIN salah · sisa %1 percobaan").arg(left), true);
    } else if (result == PinResult::lockedOut) {
        setMessage(QStringLiteral("3 kali salah PIN. Masukkan master password."), true);
    } else {
        // The end of quick unlocking is not the user's mistake, so this text gets the muted colour
        // and not the error colour.
        setMessage(QStringLiteral("Sesi buka cepat berakhir. Masukkan master password."), false);
    }
    // setMessage has refreshed by now. If the controller no longer offers the PIN, the field that
    // gets the focus is already the one for the master password.
    focusField();
}

QCoro::Task<> UnlockScreen::touchId() {
    if (_busy)
        co_return;
    _busy = true;
    refresh();
    QPointer<UnlockScreen> self = this;
    const TouchIdResult result = co_await _controller.unlockWithTouchId();
    if (!self)
        co_return;
    // Cleared for each result, success included, and before the switch because every branch
    // refreshes.
    _busy = false;
    switch (result) {
    case TouchIdResult::ok:
    case TouchIdResult::cancelled:
        refresh();
        // Cancelling needs no message. The user probably wants to type, so the field gets the
        // focus; without a field the call does nothing.
        if (result == TouchIdResult::cancelled)
            focusField();
        break;
    case TouchIdResult::fingerprintsChanged:
        setMessage(QStringLiteral("Daftar sidik jari di Mac berubah. Masukkan master password."),
                   true);
        focusField();
        break;
    case TouchIdResult::unavailable:
        setMessage(QStringLiteral("Touch ID tidak bisa dipakai saat ini."), true);
        focusField();
        break;
    }
}

} // namespace sepal

#include "lock_screens.moc"
