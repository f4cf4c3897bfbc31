#include "channel_value.h"

#include <windows.h>

namespace sepal::win32 {

ChannelText::~ChannelText() {
    // Up to the capacity: a moved-from short string keeps its old characters in place.
    SecureZeroMemory(_utf8.data(), _utf8.capacity());
}

} // namespace sepal::win32
