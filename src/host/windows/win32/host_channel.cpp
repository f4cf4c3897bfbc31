/*
 * Picks a clipboard operation by method name, checks the argument's kind and turns the outcome
 * into a reply. A successful copySecret answers with the clipboard's sequence number; clearSecret
 * takes such a number and empties the clipboard only while it still matches.
 */
#include "host_channel.h"

namespace sepal::win32 {

ChannelReply HostChannel::handle(std::string_view method, const ChannelValue &argument) {
    if (method == "copySecret") {
        return _copySecret(argument);
    }
    if (method == "clearSecret") {
        return _clearSecret(argument);
    }
    return ChannelReply::notImplemented();
}

ChannelReply HostChannel::_copySecret(const ChannelValue &argument) {
    const auto *text = std::get_if<ChannelText>(&argument);
    if (!text) {
        return ChannelReply::error("bad_args", "Expected a string");
    }
    const DWORD sequenceNumber = copySecret(_clipboard, _owner, text->utf8());
    if (sequenceNumber == 0) {
        return ChannelReply::error("clipboard", "Could not open the clipboard");
    }
    // Zero-extended: the counter is unsigned.
    return ChannelReply::success(static_cast<std::int64_t>(sequenceNumber));
}

ChannelReply HostChannel::_clearSecret(const ChannelValue &argument) {
    // Any other kind of argument leaves -1, which the clipboard's clearSecret ignores, so the call
    // succeeds without touching the clipboard.
    std::int64_t sequenceNumber = -1;
    if (const auto *narrow = std::get_if<std::int32_t>(&argument)) {
        sequenceNumber = *narrow;
    } else if (const auto *wide = std::get_if<std::int64_t>(&argument)) {
        sequenceNumber = *wide;
    }
    clearSecret(_clipboard, _owner, sequenceNumber);
    return ChannelReply::success();
}

} // namespace sepal::win32
