// The digest's cryptography by OpenSSL.
#include <openssl/evp.h>
#include <openssl/rand.h>

#include "automation/error.h"
#include "sim/security/password_digest_platform.h"

namespace sim::security::platform {

Bytes RandomBytes(size_t count) {
  Bytes bytes(count);
  // RAND_bytes returns 1 on success and 0 or -1 on failure, so a test for nonzero would take -1 as
  // success and let unfilled bytes become a salt.
  if (RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) != 1) {
    throw automation::InternalError("password digest: no random bytes");
  }
  return bytes;
}

Bytes DeriveKey(std::string_view password, const Bytes& salt, int iterations,
                size_t length) {
  Bytes key(length);
  // Passing the length lets the password hold zero bytes and lack a terminator, as a string_view
  // may; key.size() sets how many bytes are derived.
  if (PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()),
                        salt.data(), static_cast<int>(salt.size()), iterations,
                        EVP_sha256(), static_cast<int>(key.size()),
                        key.data()) != 1) {
    throw automation::InternalError("password digest: key derivation failed");
  }
  return key;
}

}  // namespace sim::security::platform
