#pragma once
// SHA-256 of a byte string, as 64 lower-case hex digits: how a shipped file
// is recognised before anything trusts its content.
#include <string>
#include <string_view>

namespace eng {

std::string Sha256Hex(std::string_view bytes);

}  // namespace eng
