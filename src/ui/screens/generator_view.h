#pragma once

#include <QWidget>

class QAbstractSlider;
class QTextEdit;

namespace sepal {

class AppIconButton;
class AppSwitch;
class StrengthMeter;
class ThemedLabel;

namespace generator_view_detail {
class Segmented;
class SliderRow;
class SwitchRow;
class ValueText;
} // namespace generator_view_detail

// Makes random passwords and passphrases and copies them through the clipboard guard.
class GeneratorView : public QWidget {
    Q_OBJECT
public:
    enum class Mode { password, passphrase };

    explicit GeneratorView(QWidget *parent = nullptr);

    Mode mode() const { return _mode; }
    // The text shown, made for the options shown.
    QString value() const { return _value; }

    // The parts a test drives and reads.
    QWidget *modeControl() const;
    QTextEdit *valueText() const;
    AppIconButton *regenerateButton() const { return _regenerateButton; }
    AppIconButton *copyButton() const { return _copyButton; }
    StrengthMeter *meter() const { return _meter; }
    // The slider of the mode shown and the number beside it.
    QAbstractSlider *slider() const;
    QString sliderValueText() const;
    AppSwitch *upperSwitch() const;
    AppSwitch *digitsSwitch() const;
    AppSwitch *symbolsSwitch() const;

private:
    QString _generate() const;
    void _regenerate();
    void _setMode(Mode mode);
    void _refresh();

    Mode _mode = Mode::password;
    double _length = 20;
    double _words = 5;
    bool _upper = true;
    bool _digits = true;
    bool _symbols = true;
    QString _value;

    generator_view_detail::Segmented *_segmented;
    generator_view_detail::ValueText *_valueText;
    AppIconButton *_regenerateButton;
    AppIconButton *_copyButton;
    StrengthMeter *_meter;
    QWidget *_passwordOptions;
    generator_view_detail::SliderRow *_lengthRow;
    generator_view_detail::SwitchRow *_upperRow;
    generator_view_detail::SwitchRow *_digitsRow;
    generator_view_detail::SwitchRow *_symbolsRow;
    generator_view_detail::SliderRow *_wordsRow;
};

} // namespace sepal
