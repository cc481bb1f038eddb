#pragma once
// JSON text written straight into a kept buffer, as the JSON library writes it, without building a
// document: no heap call beyond the buffer's own growth.

#include <string>
#include <string_view>

namespace engine {

// Whether `text` is well-formed UTF-8: no stray continuation bytes, no overlong forms, no UTF-16
// surrogates, nothing above U+10FFFF. The JSON library refuses to write anything else.
bool IsUtf8(std::string_view text);

// `text` in double quotes, escaped as the library's dump escapes it (UTF-8 left as it stands).
// Bytes that are not UTF-8 go through the library, which replaces them with U+FFFD (and allocates).
void AppendJsonString(std::string& out, std::string_view text);

// A number in the library's own shortest round-trip form ("1.5", "0.0", "1e+20"); null when not
// finite.
void AppendJsonNumber(std::string& out, double value);

}  // namespace engine
