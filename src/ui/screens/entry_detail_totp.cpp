/*
 * Shows one row with the current two-factor code and the seconds it has left, and keeps it in step
 * with the clock while it is visible. setUri(), showEvent() and the timer lead to tick(), which
 * works the code out afresh from the stored secret and the injected clock, then arms the timer for
 * the next second. Copying asks for a code of its own and does not read the labels.
 */
#include "ui/screens/entry_detail_totp.h"

#include "ui/controls/app_icon_button.h"
#include "ui/controls/copy_confirmed.h"
#include "ui/controls/design_tokens.h"
#include "ui/controls/themed_label.h"

#include "core/totp.h"
#include "core/wipe.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include <algorithm>

namespace sepal::entry_detail_parts {

namespace {

constexpr int valueFontSize = tokens::textBody;
constexpr int rowButtonSize = 30;

// Until the clock's next whole second, so that the countdown steps with it.
int msecsToNextSecond(const DateTime &now) {
    // At 12.345 s the part within the second is 345, so the wait is 655 ms. A time before the
    // epoch leaves a negative remainder, moved up by 1000. The lower bound of 20 keeps a tick just
    // short of the boundary from rearming with almost no wait.
    const qint64 intoSecond = (now.usecsSinceEpoch() / 1000) % 1000;
    return int(
        std::clamp<qint64>(1000 - (intoSecond < 0 ? intoSecond + 1000 : intoSecond), 20, 1000));
}

} // namespace

TotpRow::TotpRow(Clock clock, QWidget *parent)
    : FieldRow(QStringLiteral("Kode 2FA"), parent), _clock(std::move(clock)) {
    auto *line = new QHBoxLayout;
    line->setSpacing(tokens::space8);
    _code = new ThemedLabel(QString(), &AppColors::text, valueFontSize, this);
    _code->setObjectName(QStringLiteral("totpCode"));
    _code->setFont(monospaceFont(valueFontSize + 2));
    _countdown = new ThemedLabel(QString(), &AppColors::textMuted, tokens::textSmall, this);
    _countdown->setObjectName(QStringLiteral("totpCountdown"));
    line->addWidget(_code);
    line->addWidget(_countdown, 0, Qt::AlignVCenter);
    line->addStretch();
    value()->addLayout(line);
    auto *copy = new AppIconButton(QStringLiteral("copy"), QStringLiteral("Salin kode 2FA"),
                                   rowButtonSize, this);
    copy->setObjectName(QStringLiteral("copyTotp"));
    connect(copy, &QAbstractButton::clicked, this, [this] { copyCode(); });
    addAction(copy);
    // Single shot, because tick() measures each wait anew; a fixed interval would drift away from
    // the whole second.
    _timer.setSingleShot(true);
    connect(&_timer, &QTimer::timeout, this, [this] { tick(); });
}

TotpRow::~TotpRow() {
    wipe(_uri);
}

void TotpRow::setUri(const QString &uri) {
    if (uri == _uri)
        return;
    wipe(_uri);
    _uri = uri;
    tick();
}

QString TotpRow::codeText() const {
    return _code->text();
}

QString TotpRow::countdownText() const {
    return _countdown->text();
}

void TotpRow::showEvent(QShowEvent *event) {
    FieldRow::showEvent(event);
    tick();
}

void TotpRow::hideEvent(QHideEvent *event) {
    FieldRow::hideEvent(event);
    _timer.stop();
}

void TotpRow::tick() {
    const DateTime now = _clock();
    const std::optional<totp::Code> code = totp::codeAt(_uri, now);
    _code->setText(code ? totp::grouped(code->digits) : QString());
    _countdown->setText(code ? QStringLiteral("· %1 dtk").arg(code->secondsLeft) : QString());
    _countdown->setRole(code && code->secondsLeft < warnBelowSeconds ? &AppColors::warning
                                                                     : &AppColors::textMuted);
    // Hidden, or without a code, the row arms nothing; showEvent() or a new secret calls tick()
    // again and restarts the chain.
    if (code && isVisible())
        _timer.start(msecsToNextSecond(now));
    else
        _timer.stop();
}

void TotpRow::copyCode() {
    // The code of this moment, not the one last drawn.
    if (const std::optional<totp::Code> code = totp::codeAt(_uri, _clock()))
        copyConfirmed(this, code->digits,
                      QStringLiteral("Kode 2FA disalin · dihapus dalam 30 detik"));
}

} // namespace sepal::entry_detail_parts
