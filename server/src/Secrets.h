#pragma once
// Random identifiers and the salted hashes of player secrets. A player's
// bearer token is "<player id>.<secret>"; only sha256(salt + secret) is
// stored, and the comparison takes the same time wherever the hashes differ.
#include <string>
#include <string_view>

namespace scores {

// Hex text of `bytes` bytes from the kernel's random source.
std::string RandomHex(std::size_t bytes);

std::string HashSecret(std::string_view salt, std::string_view secret);
bool SameText(std::string_view a, std::string_view b);

struct BearerToken {
  std::string player;
  std::string secret;
};
// Splits "Bearer <player>.<secret>"; false when the header is anything else.
bool ParseBearer(std::string_view header, BearerToken& out);

}  // namespace scores
