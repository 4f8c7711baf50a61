// The digest's text form and its checking; the cryptography itself is the
// platform's (password_digest_platform.h).
#include "sim/security/password_digest.h"

#include <charconv>
#include <cstdint>
#include <optional>
#include <vector>

#include "sim/security/password_digest_platform.h"

namespace sim::security {
namespace {

constexpr std::string_view kScheme = "pbkdf2-sha256";
// OWASP's current recommendation for PBKDF2-HMAC-SHA-256.
constexpr int kIterations = 600'000;
// What the writer wrote before; its files still open.
constexpr int kOldIterations = 20'000;
constexpr size_t kSaltBytes = 16;
constexpr size_t kHashBytes = 32;

using platform::Bytes;

std::string Hex(const Bytes& bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  for (unsigned char b : bytes) {
    text += kDigits[b >> 4];
    text += kDigits[b & 15];
  }
  return text;
}

std::optional<Bytes> FromHex(std::string_view text) {
  if (text.size() % 2 != 0) return std::nullopt;
  Bytes bytes(text.size() / 2);
  for (size_t i = 0; i < bytes.size(); ++i) {
    auto [end, ec] = std::from_chars(text.data() + 2 * i,
                                     text.data() + 2 * i + 2, bytes[i], 16);
    if (ec != std::errc() || end != text.data() + 2 * i + 2)
      return std::nullopt;
  }
  return bytes;
}

// Equal bytes, compared in a time that does not depend on where they first
// differ, so that the time a check takes tells nothing about the digest.
bool SameBytes(const Bytes& a, const Bytes& b) {
  if (a.size() != b.size()) return false;
  unsigned char difference = 0;
  for (size_t i = 0; i < a.size(); ++i) difference |= a[i] ^ b[i];
  return difference == 0;
}

struct Parsed {
  int iterations = 0;
  Bytes salt;
  Bytes hash;
};

std::optional<Parsed> Parse(std::string_view digest) {
  std::vector<std::string_view> parts;
  for (size_t start = 0;;) {
    const size_t end = digest.find('$', start);
    parts.push_back(digest.substr(start, end - start));
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  if (parts.size() != 4 || parts[0] != kScheme) return std::nullopt;
  Parsed p;
  auto [end, ec] = std::from_chars(
      parts[1].data(), parts[1].data() + parts[1].size(), p.iterations);
  // Only the forms the writer produces, now or before: a file must not choose
  // the work a check costs (its rounds, or its hash length, each block of which
  // costs the rounds again).
  if (ec != std::errc() || end != parts[1].data() + parts[1].size() ||
      p.iterations < kOldIterations || p.iterations > kIterations) {
    return std::nullopt;
  }
  auto salt = FromHex(parts[2]);
  auto hash = FromHex(parts[3]);
  if (!salt || !hash || salt->size() != kSaltBytes ||
      hash->size() != kHashBytes) {
    return std::nullopt;
  }
  p.salt = std::move(*salt);
  p.hash = std::move(*hash);
  return p;
}

}  // namespace

std::string DigestPassword(std::string_view password) {
  if (password.empty()) return "";
  const Bytes salt = platform::RandomBytes(kSaltBytes);
  return std::string(kScheme) + "$" + std::to_string(kIterations) + "$" +
         Hex(salt) + "$" +
         Hex(platform::DeriveKey(password, salt, kIterations, kHashBytes));
}

bool PasswordOpens(std::string_view digest, std::string_view password) {
  if (digest.empty()) return true;
  const std::optional<Parsed> p = Parse(digest);
  if (!p) return false;
  return SameBytes(
      platform::DeriveKey(password, p->salt, p->iterations, p->hash.size()),
      p->hash);
}

bool IsPasswordDigest(std::string_view text) { return Parse(text).has_value(); }

bool HasDigestScheme(std::string_view text) {
  return text.size() > kScheme.size() && text.starts_with(kScheme) &&
         text[kScheme.size()] == '$';
}

}  // namespace sim::security
