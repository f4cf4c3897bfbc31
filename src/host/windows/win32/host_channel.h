#pragma once

#include "channel_value.h"
#include "clipboard.h"

#include <string_view>

namespace sepal::win32 {

// This host's end of the system channel: copySecret and clearSecret on the clipboard with the
// main window as its owner; every other method, the biometric ones too, is not implemented.
class HostChannel {
public:
    HostChannel(ClipboardApi &clipboard, HWND owner) : _clipboard(clipboard), _owner(owner) {}

    // `method` is compared by length and bytes.
    ChannelReply handle(std::string_view method, const ChannelValue &argument);

private:
    ChannelReply _copySecret(const ChannelValue &argument);
    ChannelReply _clearSecret(const ChannelValue &argument);

    ClipboardApi &_clipboard;
    HWND _owner;
};

} // namespace sepal::win32
