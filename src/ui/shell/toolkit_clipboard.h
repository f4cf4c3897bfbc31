#pragma once

#include "core/clipboard_guard.h"

namespace sepal {

// The toolkit's own plain-text clipboard, for the clipboard guard when the host does not copy.
class ToolkitClipboard : public PlainClipboard {
public:
    std::optional<QString> text() const override;
    void setText(const QString &text) override;
};

} // namespace sepal
