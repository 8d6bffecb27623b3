// The forms a [Registry] entry's ValueData takes by its ValueType, read the same way by the
// builder (to refuse a bad one before a setup carries it) and by the setup (to write it).
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace wendrix {

// "{break}" separates the strings of a multisz value (any letter case). It is known to the
// multisz reader only: anywhere else it is an unknown constant.
inline constexpr std::string_view kMultiSzBreak = "{break}";

// A dword or qword: decimal digits, or hex digits after "$" or "0x"; false when the text is no
// such number or the number exceeds `max`.
bool ParseRegistryNumber(std::string_view text, uint64_t max, uint64_t& value);

// A binary value: two hex digits per byte, bytes separated by blanks ("01 a2 ff"; "" no byte);
// false for anything else.
bool ParseRegistryBinary(std::string_view text, std::vector<uint8_t>& bytes);

// The strings of a multisz value, split at each {break}, constants left in place.
std::vector<std::string> SplitMultiSz(std::string_view text);

}  // namespace wendrix
