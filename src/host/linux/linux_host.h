#pragma once

#include <QDBusConnection>
#include <QObject>

#include <memory>

class QClipboard;

namespace sepal {

class ClipboardHost;

// The Linux host's end of the system channel "tesk/system": serves copySecret and clearSecret
// with the clipboard, answers every other method as not implemented, and sends "lock" to the
// application whenever the session locks, the screen saver starts or the computer goes to
// sleep. The channel is served while this object lives.
class LinuxHost : public QObject {
    Q_OBJECT
public:
    LinuxHost(QClipboard *clipboard, QDBusConnection systemBus, QDBusConnection sessionBus,
              QObject *parent = nullptr);
    ~LinuxHost() override;

    // On the application's clipboard and the user's system and session buses.
    static std::unique_ptr<LinuxHost> create();

private:
    ClipboardHost *_clipboard;
};

} // namespace sepal
