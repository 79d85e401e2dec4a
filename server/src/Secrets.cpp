/*
 * Turns kernel randomness into lowercase hex and accepts only that alphabet when a bearer header
 * is split, so text from RandomHex passes the parser if it fits the length caps. Hashing and
 * comparing are separate steps that share no state.
 */
#include "Secrets.h"

#include <sys/random.h>

#include <cerrno>
#include <cstdint>
#include <stdexcept>
#include <vector>

#include "engine/core/Sha256.h"

namespace scores {

std::string RandomHex(std::size_t bytes) {
  std::vector<std::uint8_t> buf(bytes);
  std::size_t got = 0;
  // getrandom may deliver fewer bytes than asked or be interrupted by a signal, so the loop
  // continues from `got`.
  while (got < bytes) {
    ssize_t n = getrandom(buf.data() + got, bytes - got, 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      throw std::runtime_error("no random source");
    }
    got += std::size_t(n);
  }
  static const char* digits = "0123456789abcdef";
  std::string s;
  s.reserve(bytes * 2);
  for (auto b : buf) { s += digits[b >> 4]; s += digits[b & 15]; }
  return s;
}

std::string HashSecret(std::string_view salt, std::string_view secret) {
  std::string joined;
  joined.reserve(salt.size() + secret.size());
  // Salt goes first; changing the order would invalidate every stored hash.
  joined.append(salt).append(secret);
  return eng::Sha256Hex(joined);
}

bool SameText(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  unsigned char diff = 0;
  // Differences accumulate without an early exit, so timing doesn't reveal the first mismatch.
  for (std::size_t i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
  return diff == 0;
}

namespace {
bool IsHex(std::string_view s) {
  for (char c : s)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return !s.empty();
}
}  // namespace

bool ParseBearer(std::string_view header, BearerToken& out) {
  constexpr std::string_view prefix = "Bearer ";
  if (header.substr(0, prefix.size()) != prefix) return false;
  std::string_view token = header.substr(prefix.size());
  auto dot = token.find('.');
  // A second dot lands in the secret and fails IsHex; `out` is written only on success.
  if (dot == std::string_view::npos || dot > 64 || token.size() - dot - 1 > 128) return false;
  std::string_view player = token.substr(0, dot), secret = token.substr(dot + 1);
  if (!IsHex(player) || !IsHex(secret)) return false;
  out.player = std::string(player);
  out.secret = std::string(secret);
  return true;
}

}  // namespace scores
