// The digest's cryptography by the system's CNG (bcrypt.dll).
#include <windows.h>
// bcrypt.h needs the types of windows.h first.
#include <bcrypt.h>

#include <climits>

#include "automation/error.h"
#include "sim/security/password_digest_platform.h"

namespace sim::security::platform {
namespace {

// The HMAC-SHA-256 provider, opened once for the process: opening a provider
// costs far more than one derivation's set-up, and the handle may be shared
// by threads. It is left to the process's end, which releases it.
BCRYPT_ALG_HANDLE HmacSha256() {
  static const BCRYPT_ALG_HANDLE provider = [] {
    BCRYPT_ALG_HANDLE handle = nullptr;
    if (!BCRYPT_SUCCESS(BCryptOpenAlgorithmProvider(
            &handle, BCRYPT_SHA256_ALGORITHM, nullptr,
            BCRYPT_ALG_HANDLE_HMAC_FLAG))) {
      throw automation::InternalError(
          "password digest: no HMAC-SHA-256 provider");
    }
    return handle;
  }();
  return provider;
}

ULONG SystemLength(size_t length) {
  if (length > ULONG_MAX) {
    throw automation::InternalError("password digest: input too long");
  }
  return static_cast<ULONG>(length);
}

}  // namespace

Bytes RandomBytes(size_t count) {
  Bytes bytes(count);
  if (!BCRYPT_SUCCESS(BCryptGenRandom(nullptr, bytes.data(),
                                      SystemLength(bytes.size()),
                                      BCRYPT_USE_SYSTEM_PREFERRED_RNG))) {
    throw automation::InternalError("password digest: no random bytes");
  }
  return bytes;
}

Bytes DeriveKey(std::string_view password, const Bytes& salt, int iterations,
                size_t length) {
  Bytes key(length);
  // The system takes the password and salt through non-const pointers but
  // only reads them.
  auto* password_bytes =
      reinterpret_cast<PUCHAR>(const_cast<char*>(password.data()));
  auto* salt_bytes = const_cast<PUCHAR>(salt.data());
  if (!BCRYPT_SUCCESS(BCryptDeriveKeyPBKDF2(
          HmacSha256(), password_bytes, SystemLength(password.size()),
          salt_bytes, SystemLength(salt.size()),
          static_cast<ULONGLONG>(iterations), key.data(),
          SystemLength(key.size()), 0))) {
    throw automation::InternalError("password digest: key derivation failed");
  }
  return key;
}

}  // namespace sim::security::platform
