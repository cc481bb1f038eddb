#pragma once
// Colour texts in the HTML style, both ways.
//
// TryParseHtmlString accepts:
//   - "#RGB", "#RGBA", "#RRGGBB", "#RRGGBBAA": hexadecimal digits in either case; a short form
//     doubles each digit ("#F80" is "#FF8800"); alpha is 1 when it is not given.
//   - these colour names, in any letter case, with their HTML values:
//       black #000000   white #FFFFFF   gray/grey #808080   silver #C0C0C0
//       red #FF0000     maroon #800000  orange #FFA500      brown #A52A2A
//       yellow #FFFF00  olive #808000   lime #00FF00        green #008000
//       teal #008080    cyan/aqua #00FFFF  lightblue #ADD8E6  blue #0000FF
//       darkblue #00008B  navy #000080  purple #800080      magenta/fuchsia #FF00FF
//     (so "yellow" is the HTML yellow, not Color::yellow()).
// Anything else (surrounding spaces, a name with '#', hex without '#', other lengths) is refused:
// the answer is false and `color` is left as it was.
//
// ToHtmlStringRGB / RGBA write each channel as two upper-case hexadecimal digits: the value times
// 255 rounded to the nearest integer, halves to even (0.5 gives 128), limited to 0..255 (NaN is 0).

#include <string>
#include <string_view>

#include "engine/math/Color.h"

namespace engine::ColorUtility {

bool TryParseHtmlString(std::string_view text, Color& color);
std::string ToHtmlStringRGB(Color color);
std::string ToHtmlStringRGBA(Color color);

}  // namespace engine::ColorUtility
