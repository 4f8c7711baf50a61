// What the password digest takes from the platform's cryptography: random
// bytes for salts and PBKDF2 with HMAC-SHA-256. OpenSSL supplies them on
// Linux, the system's CNG (bcrypt) on Windows; password_digest.cpp builds the
// digest's text form on them.
#ifndef K57260_SIM_SECURITY_PASSWORD_DIGEST_PLATFORM_H_
#define K57260_SIM_SECURITY_PASSWORD_DIGEST_PLATFORM_H_

#include <cstddef>
#include <string_view>
#include <vector>

namespace sim::security::platform {

using Bytes = std::vector<unsigned char>;

// `count` bytes from the system's cryptographic random source. Raises an
// InternalError when it supplies none.
Bytes RandomBytes(size_t count);

// PBKDF2-HMAC-SHA-256 of `password` (its bytes as given) and `salt`: `length`
// bytes after `iterations` rounds. Raises an InternalError when the
// derivation fails.
Bytes DeriveKey(std::string_view password, const Bytes& salt, int iterations,
                size_t length);

}  // namespace sim::security::platform

#endif  // K57260_SIM_SECURITY_PASSWORD_DIGEST_PLATFORM_H_
