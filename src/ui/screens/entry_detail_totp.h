#pragma once

#include "ui/screens/entry_detail_parts.h"

#include "core/date_time.h"

#include <QTimer>

namespace sepal {

class AppIconButton;
class ThemedLabel;

namespace entry_detail_parts {

// The "Kode 2FA" row: the current code of the entry's two-factor secret, the seconds it has left,
// and its copy button. It follows the clock by itself, so the pane is not rebuilt every second.
class TotpRow : public FieldRow {
    Q_OBJECT
public:
    static constexpr int warnBelowSeconds = 6;

    TotpRow(Clock clock, QWidget *parent);
    ~TotpRow() override;

    void setUri(const QString &uri);
    // The code as shown ("482 915") and the countdown ("· 17 dtk").
    QString codeText() const;
    QString countdownText() const;

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void tick();
    void copyCode();

    Clock _clock;
    QString _uri;
    QTimer _timer;
    ThemedLabel *_code;
    ThemedLabel *_countdown;
};

} // namespace entry_detail_parts

} // namespace sepal
