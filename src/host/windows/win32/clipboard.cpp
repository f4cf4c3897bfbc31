#include "clipboard.h"

namespace sepal::win32 {

namespace {

// A global memory block of ours until the clipboard takes it; wiped before it is freed, as it
// may hold the secret.
class GlobalBlock {
public:
    GlobalBlock(ClipboardApi &clipboard, std::size_t bytes)
        : _block(clipboard.allocate(bytes)), _bytes(bytes) {}
    GlobalBlock(const GlobalBlock &) = delete;
    GlobalBlock &operator=(const GlobalBlock &) = delete;
    ~GlobalBlock() {
        if (!_block) {
            return;
        }
        if (void *data = GlobalLock(_block)) {
            SecureZeroMemory(data, _bytes);
            GlobalUnlock(_block);
        }
        GlobalFree(_block);
    }

    explicit operator bool() const { return _block != nullptr; }

    // Gives the block's memory to `fill`, locked; false when it cannot be locked.
    template <typename Fill> bool write(Fill fill) {
        void *data = GlobalLock(_block);
        if (!data) {
            return false;
        }
        const bool filled = fill(data);
        GlobalUnlock(_block);
        return filled;
    }

    // Hands the block to the clipboard; it stays ours if the clipboard refuses it.
    bool setAs(ClipboardApi &clipboard, UINT format) {
        if (!clipboard.setData(format, _block)) {
            return false;
        }
        _block = nullptr;
        return true;
    }

private:
    HGLOBAL _block;
    std::size_t _bytes;
};

// Whether every marker format is set to 0 on the open clipboard.
bool setMarkers(ClipboardApi &clipboard) {
    for (const wchar_t *name : secretMarkerFormats) {
        const UINT format = clipboard.registerFormat(name);
        GlobalBlock block(clipboard, sizeof(DWORD));
        if (format == 0 || !block) {
            return false;
        }
        const bool written = block.write([](void *data) {
            *static_cast<DWORD *>(data) = 0;
            return true;
        });
        if (!written || !block.setAs(clipboard, format)) {
            return false;
        }
    }
    return true;
}

} // namespace

bool SystemClipboard::open(HWND owner) {
    return OpenClipboard(owner) != FALSE;
}

bool SystemClipboard::empty() {
    return EmptyClipboard() != FALSE;
}

void SystemClipboard::close() {
    CloseClipboard();
}

DWORD SystemClipboard::sequenceNumber() {
    return GetClipboardSequenceNumber();
}

UINT SystemClipboard::registerFormat(const wchar_t *name) {
    return RegisterClipboardFormatW(name);
}

HGLOBAL SystemClipboard::allocate(std::size_t bytes) {
    return GlobalAlloc(GMEM_MOVEABLE, bytes);
}

bool SystemClipboard::setData(UINT format, HGLOBAL block) {
    return SetClipboardData(format, block) != nullptr;
}

DWORD copySecret(ClipboardApi &clipboard, HWND owner, const std::string &utf8) {
    // Counted up to the first zero character, which is counted too.
    const int units =
        MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.c_str(), -1, nullptr, 0);
    if (units <= 0) {
        return 0;
    }
    // Made before the clipboard is opened, so that a failure leaves the clipboard untouched.
    GlobalBlock text(clipboard, static_cast<std::size_t>(units) * sizeof(wchar_t));
    const bool converted = text && text.write([&](void *data) {
        return MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.c_str(), -1,
                                   static_cast<wchar_t *>(data), units) == units;
    });
    if (!converted || !clipboard.open(owner)) {
        return 0;
    }
    clipboard.empty();
    const bool placed = text.setAs(clipboard, CF_UNICODETEXT) && setMarkers(clipboard);
    if (!placed) {
        // Without every marker, clipboard history or the cloud would keep the secret.
        clipboard.empty();
    }
    clipboard.close();
    return placed ? clipboard.sequenceNumber() : 0;
}

void clearSecret(ClipboardApi &clipboard, HWND owner, std::int64_t sequenceNumber) {
    if (sequenceNumber < 0) {
        return;
    }
    const auto expected = static_cast<DWORD>(sequenceNumber & 0xFFFFFFFF);
    if (clipboard.sequenceNumber() != expected || !clipboard.open(owner)) {
        return;
    }
    // Compared again while no other program can write.
    if (clipboard.sequenceNumber() == expected) {
        clipboard.empty();
    }
    clipboard.close();
}

} // namespace sepal::win32
