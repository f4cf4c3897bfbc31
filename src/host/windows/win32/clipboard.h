#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace sepal::win32 {

// The Win32 clipboard calls that copying and clearing a secret make, behind an interface so that
// tests can make any one of them fail.
class ClipboardApi {
public:
    virtual ~ClipboardApi() = default;

    virtual bool open(HWND owner) = 0;
    virtual bool empty() = 0;
    virtual void close() = 0;
    virtual DWORD sequenceNumber() = 0;
    virtual UINT registerFormat(const wchar_t *name) = 0;
    // A movable global memory block, or null.
    virtual HGLOBAL allocate(std::size_t bytes) = 0;
    // On success the clipboard owns the block.
    virtual bool setData(UINT format, HGLOBAL block) = 0;
};

// The system's clipboard.
class SystemClipboard : public ClipboardApi {
public:
    bool open(HWND owner) override;
    bool empty() override;
    void close() override;
    DWORD sequenceNumber() override;
    UINT registerFormat(const wchar_t *name) override;
    HGLOBAL allocate(std::size_t bytes) override;
    bool setData(UINT format, HGLOBAL block) override;
};

// The named formats that keep a secret out of clipboard history, out of the cloud clipboard and
// away from clipboard monitors, each set to the 32-bit value 0, in the order they are set.
inline constexpr const wchar_t *secretMarkerFormats[] = {
    L"ExcludeClipboardContentFromMonitorProcessing",
    L"CanIncludeInClipboardHistory",
    L"CanUploadToCloudClipboard",
};

// Replaces the clipboard's content with `utf8` as Unicode text (up to its first zero
// character) and the three marker formats, with `owner` as the clipboard's owner. Gives the
// clipboard's sequence number right after, or 0 when the text is not on the clipboard with all
// its markers; then the clipboard holds nothing of it.
DWORD copySecret(ClipboardApi &clipboard, HWND owner, const std::string &utf8);

// Empties the clipboard if `sequenceNumber` is 0 or more and its low 32 bits are the clipboard's
// sequence number, that is when nothing has been written to the clipboard since.
void clearSecret(ClipboardApi &clipboard, HWND owner, std::int64_t sequenceNumber);

} // namespace sepal::win32
