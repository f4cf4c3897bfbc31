/*
 * Gives the user's light or dark setting from the registry and emits `changed` when it may have
 * switched. A watcher thread sleeps on the Personalize key and queues a callback to the
 * WindowsLook object, so the callback's read and the signal happen on that object's thread.
 * brightness() reads the registry anew at each call and works without the watcher.
 */
#include "windows_look.h"

#include <QSettings>

#include <qt_windows.h>

#include <functional>

namespace sepal {

namespace {

const wchar_t personalizeKey[] =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";

std::optional<Brightness> readAppsUseLightTheme() {
    const QSettings personalize(QStringLiteral("HKEY_CURRENT_USER\\") +
                                    QString::fromWCharArray(personalizeKey),
                                QSettings::NativeFormat);
    const QVariant light = personalize.value(QStringLiteral("AppsUseLightTheme"));
    if (!light.isValid())
        return std::nullopt;
    return light.toInt() == 0 ? Brightness::dark : Brightness::light;
}

} // namespace

// Waits on a thread of its own until a value under the Personalize key changes, then runs
// `changed` on the UI thread. Windows announces a switch of "AppsUseLightTheme" only this way.
class WindowsLook::Watch {
public:
    Watch(QObject *receiver, std::function<void()> changed)
        : _receiver(receiver), _changed(std::move(changed)) {
        if (RegOpenKeyExW(HKEY_CURRENT_USER, personalizeKey, 0, KEY_NOTIFY, &_key) !=
            ERROR_SUCCESS) {
            _key = nullptr;
            return;
        }
        // Manual reset, so a stop stays set once given; _signal resets itself, so one wake uses up
        // one notification.
        _stop = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        _signal = CreateEventW(nullptr, FALSE, FALSE, nullptr);
        if (_stop && _signal)
            _thread = CreateThread(nullptr, 0, &Watch::run, this, 0, nullptr);
    }
    Watch(const Watch &) = delete;
    Watch &operator=(const Watch &) = delete;

    ~Watch() {
        // The thread uses the key, both events and `_changed`, so it has to end before they go.
        if (_thread) {
            SetEvent(_stop);
            WaitForSingleObject(_thread, INFINITE);
            CloseHandle(_thread);
        }
        if (_signal)
            CloseHandle(_signal);
        if (_stop)
            CloseHandle(_stop);
        if (_key)
            RegCloseKey(_key);
    }

private:
    static DWORD WINAPI run(void *self) {
        static_cast<Watch *>(self)->watch();
        return 0;
    }

    void watch() {
        const HANDLE handles[] = {_stop, _signal};
        // One call reports one change, so the key is armed again on each pass. With both events
        // set the wait gives the lower index, so _stop at 0 wins and ends the loop.
        while (RegNotifyChangeKeyValue(_key, FALSE, REG_NOTIFY_CHANGE_LAST_SET, _signal, TRUE) ==
                   ERROR_SUCCESS &&
               WaitForMultipleObjects(2, handles, FALSE, INFINITE) == WAIT_OBJECT_0 + 1)
            QMetaObject::invokeMethod(_receiver, _changed, Qt::QueuedConnection);
    }

    QObject *_receiver;
    std::function<void()> _changed;
    HKEY _key = nullptr;
    HANDLE _stop = nullptr;
    HANDLE _signal = nullptr;
    HANDLE _thread = nullptr;
};

// Any value set under the key wakes the watch, so `changed` may come with the brightness
// unchanged.
WindowsLook::WindowsLook()
    : _watch(std::make_unique<Watch>(this, [this] {
          // A value that cannot be read leaves the shown brightness as it is.
          if (readAppsUseLightTheme())
              emit changed();
      })) {}

// Defined here because deleting Watch needs its full type.
WindowsLook::~WindowsLook() = default;

std::optional<Brightness> WindowsLook::brightness() {
    return readAppsUseLightTheme();
}

} // namespace sepal
