#pragma once

#include <QImage>
#include <QPointer>
#include <QWidget>

namespace sepal {

// The screen switch, on a layer above both screens: a picture of the incoming screen blends into
// what the window shows, step by step, so that the window is at each moment the outgoing screen
// and the incoming one mixed as far as the fade has come. The live screens beneath are not drawn
// while it lasts, so a frame costs one picture however large the screen or the vault. The
// incoming screen already has the keyboard and the pointer, and shows itself live at the end.
class CrossFade : public QWidget {
    Q_OBJECT
public:
    // `picture` is the buffer the incoming screen is drawn into, kept by the caller from one fade
    // to the next so that its memory is not fetched anew each time. The incoming screen is
    // pictured in a later turn, once it has been filled and laid out; the fade starts there.
    CrossFade(QWidget *incoming, QImage &picture, int durationMs, QWidget *parent);

    // How far the incoming screen has come in, 0 to 1.
    qreal progress() const { return _progress; }

signals:
    // The incoming screen is the one shown; the layer deletes itself.
    void finished();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void _start(int durationMs);
    void _finish();

    QPointer<QWidget> _incoming;
    QImage &_picture;
    bool _pictured = false;
    qreal _progress = 0;
    // How far the window's own pixels have come.
    qreal _shown = 0;
    bool _running = true;
};

} // namespace sepal
