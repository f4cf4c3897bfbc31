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
// Small shapes, where a 6 px corner would read as a pill: checkboxes, the list's "2FA" tag and
// the focus ring round a text link.
inline constexpr qreal tagRadius = 4;

// The width of an outline, and so how far what sits inside an outlined box keeps clear of it.
inline constexpr int hairline = 1;
// The width of the accent ring that shows the keyboard focus on every control.
inline constexpr qreal focusRingWidth = 2;

// The spacing scale.
inline constexpr int space4 = 4;
inline constexpr int space8 = 8;
inline constexpr int space12 = 12;
inline constexpr int space16 = 16;
inline constexpr int space24 = 24;
inline constexpr int space32 = 32;

// The steps between, for the places where the scale's own step reads too loose or too tight.
// Between the lines of one item (a title over its subtitle) and between icon buttons in a row.
inline constexpr int space2 = 2;
// A label over its field, a heading over its lead sentence, the texts of a compact row.
inline constexpr int space6 = 6;
// Inside compact rows: an icon beside its text, a field's and a row's side padding.
inline constexpr int space10 = 10;
// Between the fields of a form, inside cards and settings rows, a button's side padding.
inline constexpr int space14 = 14;
// Around what opens a block: the sidebar's header, a mark or badge above its heading, the
// import's steps.
inline constexpr int space18 = 18;
// Below a heading block, before what it introduces.
inline constexpr int space20 = 20;
// Above the options after the value they shape, the detail's top edge, and the maker's mark
// above the lock screens' bottom edge.
inline constexpr int space28 = 28;
// Above and below the centred column of a tool page (health, generator), past the scale's end.
inline constexpr int space40 = 40;

// Type sizes of the system face.
inline constexpr int textSmall = 12;
inline constexpr int textBody = 13;
inline constexpr int textSection = 15;
inline constexpr int textHeading = 20;
inline constexpr int textProduct = 28;
inline constexpr int textScore = 56;

// The sizes between, each for one kind of text.
// The "2FA" tag of the list, the tagline under the mark, and the licence texts, which must fit
// a page to be read whole.
inline constexpr int textTiny = 10;
// Pills, captions and the group headings of the sidebar.
inline constexpr int textCaption = 11;
// A step over the body: the title of a tinted box, the number beside a slider.
inline constexpr int textEmphasis = 14;
// Values meant to be read at a glance: the generated value, the counts of the import's boxes.
inline constexpr int textValue = 22;
// The counts on the health screen's cards, under its score.
inline constexpr int textStat = 26;

} // namespace sepal::tokens
