#pragma once
// SHA-256 of a byte string, for the salted hashes of player secrets. Ours so
// the service needs no crypto library; only the digest is needed, no HMAC.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace scores {

std::array<std::uint8_t, 32> Sha256(std::string_view data);
std::string Sha256Hex(std::string_view data);

}  // namespace scores
