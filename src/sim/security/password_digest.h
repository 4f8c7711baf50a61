// Passwords that protect simulated workbooks and sheets are never kept in the
// clear: in memory and in workbook files the application holds only a salted,
// slow digest, and a password given later is checked against it.
#ifndef K57260_SIM_SECURITY_PASSWORD_DIGEST_H_
#define K57260_SIM_SECURITY_PASSWORD_DIGEST_H_

#include <string>
#include <string_view>

namespace sim::security {

// A new digest of `password` with a fresh random salt, as text:
// "pbkdf2-sha256$<iterations>$<salt hex>$<hash hex>", 600,000 iterations, 16
// bytes of salt, 32 of hash; "" for the empty password, which is no password
// at all. Raises an InternalError when the system cannot supply random bytes.
std::string DigestPassword(std::string_view password);

// True when `password` opens what `digest` protects: the digest was made from
// it, or the digest is "" (no password). A malformed digest is opened by no
// password.
bool PasswordOpens(std::string_view digest, std::string_view password);

// True when `text` has a form DigestPassword produces, or produced before its
// rounds were raised (20,000 to 600,000 iterations): what a workbook file may
// hold.
bool IsPasswordDigest(std::string_view text);

// True when `text` begins as a digest does ("pbkdf2-sha256$"), whether or not
// it is one IsPasswordDigest accepts.
bool HasDigestScheme(std::string_view text);

}  // namespace sim::security

#endif  // K57260_SIM_SECURITY_PASSWORD_DIGEST_H_
