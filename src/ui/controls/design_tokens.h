#pragma once

#include <QtGlobal>

// The sizes every screen shares, in logical pixels, so that the screens agree without each
// repeating the numbers.
namespace sepal::tokens {

// Corner radii: buttons, fields, list rows and icon buttons; cards, boxes and dialogs; and the
// small tiles (icon tiles, avatars, the segmented control's track, toasts) between the two.
inline constexpr qreal controlRadius = 6;
inline constexpr qreal tileRadius = 8;
inline constexpr qreal boxRadius = 10;

// The spacing scale.
inline constexpr int space4 = 4;
inline constexpr int space8 = 8;
inline constexpr int space12 = 12;
inline constexpr int space16 = 16;
inline constexpr int space24 = 24;
inline constexpr int space32 = 32;

// Type sizes of the system face.
inline constexpr int textSmall = 12;
inline constexpr int textBody = 13;
inline constexpr int textSection = 15;
inline constexpr int textHeading = 20;
inline constexpr int textProduct = 28;
inline constexpr int textScore = 56;

} // namespace sepal::tokens
