#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

namespace sepal::win32 {

// A text argument of the channel as UTF-8. The only text the application sends to this host is
// a secret, so every copy wipes its buffer when it goes, moved-from ones included.
class ChannelText {
public:
    explicit ChannelText(std::string utf8) : _utf8(std::move(utf8)) {}
    ChannelText(const ChannelText &) = default;
    ChannelText(ChannelText &&) = default;
    ChannelText &operator=(const ChannelText &) = delete;
    ChannelText &operator=(ChannelText &&) = delete;
    ~ChannelText();

    const std::string &utf8() const { return _utf8; }

private:
    std::string _utf8;
};

// A value of a kind this host never reads (byte array, map, floating point).
struct OtherValue {};

// A call's argument in plain values: none, boolean, the two integer widths of the codec, text,
// or anything else.
using ChannelValue =
    std::variant<std::monostate, bool, std::int32_t, std::int64_t, ChannelText, OtherValue>;

// The answer to a call. This host's success values are none or a 64-bit integer.
struct ChannelReply {
    enum class Kind { success, error, notImplemented };

    Kind kind = Kind::notImplemented;
    std::optional<std::int64_t> value;
    std::string code;
    std::string message;

    static ChannelReply success(std::optional<std::int64_t> value = std::nullopt) {
        return {Kind::success, value, {}, {}};
    }
    static ChannelReply error(std::string code, std::string message) {
        return {Kind::error, std::nullopt, std::move(code), std::move(message)};
    }
    static ChannelReply notImplemented() { return {}; }
};

} // namespace sepal::win32
