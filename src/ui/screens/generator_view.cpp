/*
 * Builds the page that makes a random password or a passphrase, rates it and lets the user copy
 * it. Control runs in one loop: a segment, slider or switch reports a user's change through its
 * callback, GeneratorView stores the option, `_regenerate` makes a new `_value` from all the
 * options, and `_refresh` writes the whole state back into the controls. The setters that
 * `_refresh` calls must therefore not report a change themselves, or the loop would feed itself.
 * Segmented, Slider and the row classes hold only what they draw; the mode, the options and the
 * text belong to GeneratorView.
 */
#include "ui/screens/generator_view.h"

#include "ui/controls/app_icon_button.h"
#include "ui/controls/app_switch.h"
#include "ui/controls/box_painter.h"
#include "ui/controls/copy_confirmed.h"
#include "ui/controls/design_tokens.h"
#include "ui/controls/page_heading.h"
#include "ui/controls/scroll_page.h"
#include "ui/controls/secret_text_edit.h"
#include "ui/controls/strength_meter.h"
#include "ui/controls/tap_button.h"
#include "ui/controls/themed_label.h"

#include "core/password_tools.h"

#include <QAbstractSlider>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QSignalBlocker>
#include <QTextEdit>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <QtMath>

#include <cmath>
#include <functional>

namespace sepal {

namespace generator_view_detail {

namespace {

// Blends each channel, alpha included, in a straight line: `t` 0 gives `a`, 1 gives `b`, 0.5 the
// middle. Nothing is clamped here, so the caller must keep `t` between 0 and 1.
QColor mixColors(const QColor &a, const QColor &b, qreal t) {
    return QColor::fromRgbF(
        a.redF() + (b.redF() - a.redF()) * t, a.greenF() + (b.greenF() - a.greenF()) * t,
        a.blueF() + (b.blueF() - a.blueF()) * t, a.alphaF() + (b.alphaF() - a.alphaF()) * t);
}

// Focus that comes from a click, or from the window becoming active again, is not in this list, so
// the slider draws its ring only after Tab, Shift+Tab or a shortcut.
bool isKeyboardReason(Qt::FocusReason reason) {
    return reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason ||
           reason == Qt::ShortcutFocusReason;
}

} // namespace

// Labels side by side on a `surface` track; the selected one sits on a raised `background`
// segment that slides over when the selection changes. A click on any segment reports it, the
// selected one too.
class Segmented : public QWidget {
public:
    static constexpr int animationMs = 150;

    // Segment 0 starts checked, which matches the initial `_selected` and `_position`. The three
    // must agree, because `setSelected(0)` returns early on a new control and would not put them
    // right.
    Segmented(QStringList labels, QWidget *parent) : QWidget(parent), _labels(std::move(labels)) {
        setFixedHeight(36);
        setCursor(Qt::PointingHandCursor);
        setFont(uiFont(tokens::textBody, QFont::Medium));
        // Each segment is also a radio button for the keyboard and assistive technology; the
        // track paints them.
        for (qsizetype i = 0; i < _labels.size(); ++i) {
            auto *segment = new SegmentButton(_labels[i], this);
            segment->setChecked(i == 0);
            // Listens to `clicked`, not to a change of the checked state: `setSelected` checks a
            // segment from code, and that must not come back here as a user's choice.
            connect(segment, &QAbstractButton::clicked, this, [this, i] {
                if (_onSelect)
                    _onSelect(int(i));
            });
            _segments.append(segment);
        }
        _motion.setDuration(animationMs);
        _motion.setEasingCurve(QEasingCurve::OutCubic);
        // `_position` is the drawn place of the raised segment in units of segments, so 0.5 lies
        // halfway between the first two. The animation only moves this number and asks for a
        // repaint.
        connect(&_motion, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
            _position = value.toReal();
            update();
        });
    }

    void setOnSelect(std::function<void(int)> action) { _onSelect = std::move(action); }

    // Shows a selection without calling `_onSelect`, so the owner can call it from its own
    // refresh. `index` must be a valid segment, as it is used unchecked to look one up. Asking for
    // the current selection again does nothing and leaves a running slide alone.
    void setSelected(int index) {
        if (index == _selected)
            return;
        _selected = index;
        _segments[index]->setChecked(true);
        _motion.stop();
        // While hidden there is no slide to see, so the segment goes straight to its place and is
        // already there when the page appears.
        if (!isVisible()) {
            _position = index;
            update();
            return;
        }
        // Starts from where the segment is drawn now, not from the old selection: going back to 0
        // when the slide has reached 0.4 runs from 0.4 to 0 without a jump.
        _motion.setStartValue(_position);
        // The cast matters: the animation interpolates between two values of the same type, and
        // the start value is a qreal.
        _motion.setEndValue(qreal(index));
        _motion.start();
    }

protected:
    // Taking the press keeps it from reaching the widgets behind. The choice itself waits for the
    // release, so dragging off the track before letting go cancels it.
    void mousePressEvent(QMouseEvent *event) override { event->accept(); }

    void mouseReleaseEvent(QMouseEvent *event) override {
        event->accept();
        const QPoint at = event->position().toPoint();
        if (event->button() != Qt::LeftButton || !rect().contains(at) || !_onSelect)
            return;
        // Splits the full width evenly and ignores the inset, so the track's edges are clickable
        // too. With two labels on a width of 520, x = 259 gives 518 / 520 = 0 and x = 260 gives
        // 520 / 520 = 1. `_selected` is not touched here; it changes when the owner answers with
        // `setSelected`.
        _onSelect(
            qBound(0, at.x() * int(_labels.size()) / qMax(1, width()), int(_labels.size()) - 1));
    }

    // Lays the invisible buttons over the painted segments, so that a focus ring surrounds the
    // right label. At a width of 520 each segment is (520 - 6) / 2 = 257 wide and the second
    // starts at 3 + 257 = 260. `paintEvent` repeats this arithmetic, so a change to one has to be
    // made in the other.
    void resizeEvent(QResizeEvent *) override {
        const qreal segment = (width() - 2.0 * inset) / qMax<qsizetype>(1, _labels.size());
        for (qsizetype i = 0; i < _segments.size(); ++i)
            _segments[i]->setGeometry(
                QRectF(inset + i * segment, inset, segment, height() - 2 * inset).toRect());
    }

    void paintEvent(QPaintEvent *) override {
        const AppColors colors = AppColors::of(this);
        QPainter painter(this);
        paintBox(painter, rect(), {.fill = colors.surface, .radius = tokens::tileRadius});

        const qreal segment = (width() - 2 * inset) / qMax<qsizetype>(1, _labels.size());
        const QRectF raised(inset + _position * segment, inset, segment, height() - 2 * inset);
        paintBox(
            painter, raised,
            {.fill = colors.background, .border = colors.border, .radius = tokens::controlRadius});

        painter.setFont(font());
        for (qsizetype i = 0; i < _labels.size(); ++i) {
            // A label's colour follows the raised segment instead of switching at the end: at
            // `_position` 0.25 the first label is 0.75 of the way to the full text colour and the
            // second 0.25. Labels a whole segment or more away stay muted.
            const qreal nearness = qMax(0.0, 1.0 - qAbs(i - _position));
            painter.setPen(mixColors(colors.textMuted, colors.text, nearness));
            painter.drawText(QRectF(inset + i * segment, 0, segment, height()), Qt::AlignCenter,
                             _labels[i]);
        }
    }

private:
    // Paints only its focus ring: the track draws the labels and the raised segment.
    class SegmentButton : public TapButton {
    public:
        SegmentButton(const QString &label, QWidget *parent) : TapButton(parent) {
            setText(label);
            setCheckable(true);
            // Exclusivity works among buttons with the same parent, so the segments need no button
            // group, but they must all stay direct children of the track.
            setAutoExclusive(true);
            // The track takes the clicks; these serve the keyboard and assistive technology.
            setAttribute(Qt::WA_TransparentForMouseEvents);
        }

    protected:
        void paintEvent(QPaintEvent *) override {
            QPainter painter(this);
            paintFocusRing(painter, rect(), tokens::controlRadius);
        }
    };

    static constexpr qreal inset = 3;
    QStringList _labels;
    QList<SegmentButton *> _segments;
    std::function<void(int)> _onSelect;
    int _selected = 0;
    qreal _position = 0;
    QVariantAnimation _motion;
};

// A thin horizontal slider that stops at whole numbers: the part left of the round thumb in
// `accent`, the rest in `border`. A press jumps to the pointer; the keys work as on any slider.
class Slider : public QAbstractSlider {
public:
    static constexpr int thumb = 16;
    static constexpr qreal groove = 4;
    // The thumb's focus ring reaches this far from its centre; the ends of the groove keep that
    // room so the ring is not cut at the edges.
    static constexpr qreal ringReach = thumb / 2.0 + 3;

    explicit Slider(QWidget *parent) : QAbstractSlider(parent) {
        setOrientation(Qt::Horizontal);
        setFocusPolicy(Qt::StrongFocus);
        setCursor(Qt::PointingHandCursor);
        // The 24 pixels hold the focus ring, which is 2 * 11 = 22 high, with a pixel to spare
        // above and below.
        setFixedHeight(thumb + 8);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setSingleStep(1);
    }

protected:
    // The slider counts as held down from here to the release, and `mouseMoveEvent` follows the
    // pointer only in that state. `setValue` reports only a real change, so moving the pointer
    // within one step does not make a new password.
    void mousePressEvent(QMouseEvent *event) override {
        if (event->button() != Qt::LeftButton)
            return QAbstractSlider::mousePressEvent(event);
        event->accept();
        setSliderDown(true);
        setValue(valueAt(event->position().x()));
    }
    void mouseMoveEvent(QMouseEvent *event) override {
        event->accept();
        if (isSliderDown())
            setValue(valueAt(event->position().x()));
    }
    void mouseReleaseEvent(QMouseEvent *event) override {
        event->accept();
        setSliderDown(false);
    }
    void focusInEvent(QFocusEvent *event) override {
        _keyboardFocus = isKeyboardReason(event->reason());
        QAbstractSlider::focusInEvent(event);
    }
    void focusOutEvent(QFocusEvent *event) override {
        _keyboardFocus = false;
        QAbstractSlider::focusOutEvent(event);
    }

    void paintEvent(QPaintEvent *) override {
        const AppColors colors = AppColors::of(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const qreal mid = height() / 2.0;
        const qreal left = ringReach;
        const qreal right = width() - ringReach;
        const qreal x = left + (right - left) * fraction();
        // The groove is painted in full first and the accent part laid over it up to the thumb's
        // centre. At the minimum `x` equals `left`, so the accent part has no width.
        paintBox(painter, QRectF(left, mid - groove / 2, right - left, groove),
                 {.fill = colors.border, .radius = groove / 2});
        paintBox(painter, QRectF(left, mid - groove / 2, x - left, groove),
                 {.fill = colors.accent, .radius = groove / 2});
        if (hasFocus() && _keyboardFocus) {
            paintRing(painter, QRectF(x - ringReach, mid - ringReach, 2 * ringReach, 2 * ringReach),
                      colors.accent, ringReach);
            // The ring is drawn with a pen; clearing it keeps the thumb that follows free of an
            // outline.
            painter.setPen(Qt::NoPen);
        }
        painter.setBrush(colors.accent);
        painter.drawEllipse(QPointF(x, mid), thumb / 2.0, thumb / 2.0);
    }

private:
    // The inverse of `valueAt`: 0 at the minimum, 1 at the maximum. A range of a single value
    // gives 0 instead of dividing by zero, which leaves the thumb at the left end.
    qreal fraction() const {
        const int span = maximum() - minimum();
        return span > 0 ? qreal(value() - minimum()) / span : 0.0;
    }

    // Maps a pointer position to the nearest whole value, measured along the groove and not the
    // widget. For 8 to 64 on a width of 300 the track is 300 - 22 = 278; x = 150 gives 139 / 278 =
    // 0.5 and so 8 + 28 = 36. Positions beyond either end give the minimum or maximum, and the
    // lower bound of 1 on the track avoids dividing by zero or less in a very narrow widget.
    int valueAt(qreal x) const {
        const qreal track = qMax(1.0, width() - 2 * ringReach);
        const qreal at = qBound(0.0, (x - ringReach) / track, 1.0);
        return minimum() + int(std::lround(at * (maximum() - minimum())));
    }

    bool _keyboardFocus = false;
};

// A label, a slider from `minimum` to `maximum` in whole steps and the value in monospace.
class SliderRow : public QWidget {
public:
    SliderRow(const QString &label, int minimum, int maximum, QWidget *parent)
        : QWidget(parent), _slider(new Slider(this)),
          _number(new ThemedLabel(QString(), &AppColors::text, tokens::textBody, this)) {
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(tokens::space16);
        auto *name = new ThemedLabel(label, &AppColors::text, tokens::textBody, this);
        // The name and the number have fixed widths, so the groove neither moves nor changes
        // length when the value goes from 9 to 10.
        name->setFixedWidth(96);
        _slider->setAccessibleName(label);
        _slider->setRange(minimum, maximum);
        // About eight page steps cross the range: 8 to 64 gives 56 / 8 = 7. For 3 to 10 the
        // division gives 0, which would make Page Up and Page Down do nothing, hence the minimum
        // of 1.
        _slider->setPageStep(qMax(1, (maximum - minimum) / 8));
        _number->setFont(monospaceFont(tokens::textEmphasis));
        _number->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        _number->setFixedWidth(28);
        row->addWidget(name);
        row->addWidget(_slider, 1);
        row->addWidget(_number);
        // The number beside the slider is not updated here. It follows when the owner answers with
        // `setValue`, so an owner that leaves this out shows a stale number.
        connect(_slider, &QAbstractSlider::valueChanged, this, [this](int value) {
            if (_onChange)
                _onChange(value);
        });
    }

    void setOnChange(std::function<void(double)> action) { _onChange = std::move(action); }

    void setValue(double value) {
        // Without the blocker, setting a different value from code would call `_onChange`, and the
        // owner would generate again in the middle of its refresh. The blocker ends with this
        // method, so later moves by the user are reported as usual.
        const QSignalBlocker quiet(_slider);
        _slider->setValue(int(std::lround(value)));
        _slider->update();
        _number->setText(QString::number(std::lround(value)));
    }

    QAbstractSlider *slider() const { return _slider; }
    QString valueText() const { return _number->text(); }

private:
    Slider *_slider;
    ThemedLabel *_number;
    std::function<void(double)> _onChange;
};

// A label across the free width and a switch at the right end; a click on the label toggles
// the switch as well.
class SwitchRow : public QWidget {
public:
    SwitchRow(const QString &label, QWidget *parent)
        : QWidget(parent), _switch(new AppSwitch(this)) {
        setFixedHeight(40);
        setCursor(Qt::PointingHandCursor);
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(0, 0, 0, 0);
        row->addWidget(new ThemedLabel(label, &AppColors::text, tokens::textBody, this), 1);
        _switch->setAccessibleName(label);
        row->addWidget(_switch);
        connect(_switch, &AppSwitch::clicked, this, [this](bool on) {
            if (_onChange)
                _onChange(on);
        });
    }

    void setOnChange(std::function<void(bool)> action) { _onChange = std::move(action); }
    void setValue(bool on) { _switch->setChecked(on); }
    AppSwitch *toggle() const { return _switch; }

protected:
    void mousePressEvent(QMouseEvent *event) override { event->accept(); }
    void mouseReleaseEvent(QMouseEvent *event) override {
        event->accept();
        // Goes through the switch's own click, so a click on the label takes the same path to
        // `_onChange` as one on the switch. Releasing outside the row cancels it.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            _switch->click();
    }

private:
    AppSwitch *_switch;
    std::function<void(bool)> _onChange;
};

// The generated text: large, monospace, wrapping anywhere and never at punctuation or a
// passphrase's hyphens, so every line but the last is full and the height follows the length
// alone; selectable with the standard context menu.
class ValueText : public SecretTextEdit {
public:
    explicit ValueText(QWidget *parent) : SecretTextEdit(parent) {
        setFrameShape(QFrame::NoFrame);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setLineWrapMode(QTextEdit::WidgetWidth);
        setWordWrapMode(QTextOption::WrapAnywhere);
        setFont(monospaceFont(tokens::textValue));
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        document()->setDocumentMargin(0);
        // Read-only, it would be a Tab stop with neither caret nor ring; the copy button is the
        // keyboard's way to the value.
        setFocusPolicy(Qt::ClickFocus);
        viewport()->setAutoFillBackground(false);
        QPalette own = palette();
        own.setColor(QPalette::Base, Qt::transparent);
        setPalette(own);
    }

    // Setting the text again would drop the user's selection and caret, so unchanged text is left
    // alone. Its height is still right then, because `resizeEvent` refits after each change of
    // width.
    void showText(const QString &text) {
        if (text == toPlainText())
            return;
        setPlainText(text);
        fit();
    }

protected:
    void resizeEvent(QResizeEvent *event) override {
        QTextEdit::resizeEvent(event);
        fit();
    }

private:
    // Wraps the document at the current width and makes the widget exactly as high as the result;
    // with both scroll bars off, anything beyond that height would be out of sight. Changing the
    // height triggers `resizeEvent`, which calls this again; the comparison ends that, since the
    // second pass wants the height just set.
    void fit() {
        document()->setTextWidth(viewport()->width());
        const int wanted = qCeil(document()->size().height());
        if (wanted != height())
            setFixedHeight(wanted);
    }
};

} // namespace generator_view_detail

using namespace generator_view_detail;

namespace {

constexpr int columnWidth = 520;

// Rounds to the nearest whole number, where a plain cast would cut 19.999 down to 19. The options
// are kept as doubles, while the generators and their settings take whole numbers.
int whole(double value) {
    return int(std::lround(value));
}

// The rounded box in `surface` that holds the generated text and its two buttons.
class ValueBox : public QWidget {
public:
    explicit ValueBox(QWidget *parent) : QWidget(parent) {}

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        paintBox(painter, rect(), {.fill = AppColors::of(this).surface});
    }
};

} // namespace

// Creates each control once, for both modes; `_refresh` later shows the options of one and hides
// the other's. The callbacks are attached before the first refresh, which is harmless only because
// the setters it uses do not report.
GeneratorView::GeneratorView(QWidget *parent) : QWidget(parent) {
    auto *columnWidget = new QWidget;
    columnWidget->setMaximumWidth(columnWidth);
    auto *page = new ScrollPage(
        columnWidget, QMargins(tokens::space32, tokens::space40, tokens::space32, tokens::space40),
        ColumnPlacement::centred, Qt::AlignTop, this);
    page->fill(this);
    QVBoxLayout *column = page->column();

    addPageHeading(column, columnWidget, QStringLiteral("Generator"),
                   QStringLiteral("Password acak untuk akun baru, atau passphrase yang mudah "
                                  "diingat dan diketik."),
                   tokens::space6);
    column->addSpacing(tokens::space24);

    _segmented =
        new Segmented({QStringLiteral("Acak"), QStringLiteral("Passphrase")}, columnWidget);
    _segmented->setOnSelect(
        [this](int index) { _setMode(index == 0 ? Mode::password : Mode::passphrase); });
    column->addWidget(_segmented);
    column->addSpacing(tokens::space16);

    auto *box = new ValueBox(columnWidget);
    auto *boxRow = new QHBoxLayout(box);
    boxRow->setContentsMargins(tokens::space18, tokens::space16, tokens::space12, tokens::space16);
    boxRow->setSpacing(tokens::space4);
    _valueText = new ValueText(box);
    // Copying a selection of it is copying a secret.
    _valueText->setSecretCopy([this](const QString &selected) {
        copyConfirmed(this, selected,
                      QStringLiteral("Disalin · dihapus dari clipboard dalam 30 detik"));
    });
    _regenerateButton =
        new AppIconButton(QStringLiteral("refresh-cw"), QStringLiteral("Buat ulang"), 30, box);
    QObject::connect(_regenerateButton, &QAbstractButton::clicked, _regenerateButton,
                     [this] { _regenerate(); });
    _copyButton = new AppIconButton(QStringLiteral("copy"), QStringLiteral("Salin"), 30, box);
    // Reads `_value` at the time of the click, so it copies the whole current text, whatever part
    // of it is selected.
    QObject::connect(_copyButton, &QAbstractButton::clicked, _copyButton, [this] {
        copyConfirmed(this, _value,
                      QStringLiteral("Disalin · dihapus dari clipboard dalam 30 detik"));
    });
    boxRow->addWidget(_valueText, 1, Qt::AlignVCenter);
    boxRow->addSpacing(tokens::space8);
    boxRow->addWidget(_regenerateButton, 0, Qt::AlignVCenter);
    boxRow->addWidget(_copyButton, 0, Qt::AlignVCenter);
    column->addWidget(box);
    column->addSpacing(tokens::space12);

    _meter = new StrengthMeter(columnWidget);
    column->addWidget(_meter);
    column->addSpacing(tokens::space28);

    _passwordOptions = new QWidget(columnWidget);
    auto *options = new QVBoxLayout(_passwordOptions);
    options->setContentsMargins(0, 0, 0, 0);
    options->setSpacing(0);
    _lengthRow = new SliderRow(QStringLiteral("Panjang"), 8, 64, _passwordOptions);
    _lengthRow->setOnChange([this](double value) {
        _length = value;
        _regenerate();
    });
    options->addWidget(_lengthRow);
    options->addSpacing(tokens::space12);
    // `option` names the member a switch controls, so one callback serves all three. The inner
    // lambda outlives this constructor and therefore copies `option`; the outer one may capture by
    // reference because it is used only here.
    const auto addSwitch = [&](const QString &label, bool GeneratorView::*option) {
        auto *row = new SwitchRow(label, _passwordOptions);
        row->setOnChange([this, option](bool value) {
            this->*option = value;
            _regenerate();
        });
        options->addWidget(row);
        return row;
    };
    _upperRow = addSwitch(QStringLiteral("Huruf besar (A–Z)"), &GeneratorView::_upper);
    _digitsRow = addSwitch(QStringLiteral("Angka (0–9)"), &GeneratorView::_digits);
    _symbolsRow = addSwitch(QStringLiteral("Simbol (!@#…)"), &GeneratorView::_symbols);
    column->addWidget(_passwordOptions);

    _wordsRow = new SliderRow(QStringLiteral("Jumlah kata"), 3, 10, columnWidget);
    _wordsRow->setOnChange([this](double value) {
        _words = value;
        _regenerate();
    });
    column->addWidget(_wordsRow);
    column->addStretch(1);

    // Has to come last: `_refresh` uses the segments, the text, the meter and every option row,
    // and those pointers have no value until they are created above.
    _value = _generate();
    _refresh();
}

QWidget *GeneratorView::modeControl() const {
    return _segmented;
}

QTextEdit *GeneratorView::valueText() const {
    return _valueText;
}

// The answer depends on the mode, so a pointer kept across a change of mode belongs to the hidden
// row.
QAbstractSlider *GeneratorView::slider() const {
    return (_mode == Mode::password ? _lengthRow : _wordsRow)->slider();
}

QString GeneratorView::sliderValueText() const {
    return (_mode == Mode::password ? _lengthRow : _wordsRow)->valueText();
}

AppSwitch *GeneratorView::upperSwitch() const {
    return _upperRow->toggle();
}

AppSwitch *GeneratorView::digitsSwitch() const {
    return _digitsRow->toggle();
}

AppSwitch *GeneratorView::symbolsSwitch() const {
    return _symbolsRow->toggle();
}

QString GeneratorView::_generate() const {
    if (_mode == Mode::passphrase)
        return generatePassphrase(whole(_words));
    return generatePassword(
        {.length = whole(_length), .upper = _upper, .digits = _digits, .symbols = _symbols});
}

void GeneratorView::_regenerate() {
    _value = _generate();
    _refresh();
}

// Does not check whether the mode is new: clicking the segment already selected makes a fresh
// value, just as the regenerate button does.
void GeneratorView::_setMode(Mode mode) {
    _mode = mode;
    _regenerate();
}

// Writes the state into every control, the hidden ones too, so that switching modes finds them up
// to date. It generates nothing: `_value` must already match the mode and the options when this is
// called.
void GeneratorView::_refresh() {
    const bool password = _mode == Mode::password;
    _segmented->setSelected(password ? 0 : 1);
    _valueText->showText(_value);
    _valueText->setAccessibleName(password ? QStringLiteral("Password")
                                           : QStringLiteral("Passphrase"));
    _meter->setPassword(_value);
    _lengthRow->setValue(_length);
    _wordsRow->setValue(_words);
    _upperRow->setValue(_upper);
    _digitsRow->setValue(_digits);
    _symbolsRow->setValue(_symbols);
    _passwordOptions->setVisible(password);
    _wordsRow->setVisible(!password);
}

} // namespace sepal
