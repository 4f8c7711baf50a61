#include "sim/security/password_digest.h"

#include <gtest/gtest.h>

#include <iomanip>
#include <sstream>
#include <string>
#include <vector>

#include "sim/security/password_digest_platform.h"

namespace sim::security {
namespace {

std::string Hex(const platform::Bytes& bytes) {
  std::ostringstream text;
  for (unsigned char b : bytes)
    text << std::hex << std::setw(2) << std::setfill('0') << int{b};
  return text.str();
}

TEST(PasswordDigestTest, Digest_SamePassword_MatchesAndHidesTheText) {
  const std::string digest = DigestPassword("kap2003");
  EXPECT_TRUE(PasswordOpens(digest, "kap2003"));
  EXPECT_EQ(digest.find("kap2003"), std::string::npos);
  EXPECT_TRUE(IsPasswordDigest(digest));
  EXPECT_EQ(digest.rfind("pbkdf2-sha256$600000$", 0), 0u) << digest;
}

TEST(PasswordDigestTest, Digest_NearMisses_DoNotMatch) {
  const std::string digest = DigestPassword("kap2003");
  for (const char* other : {"KAP2003", "kap2003 ", "kap200", "", "kap2004"}) {
    SCOPED_TRACE(other);
    EXPECT_FALSE(PasswordOpens(digest, other));
  }
}

// The platform's PBKDF2-HMAC-SHA-256 gives the published test vectors.
TEST(PasswordDigestTest, DeriveKey_PublishedVectors) {
  struct Case {
    std::string password;
    std::string salt;
    int iterations;
    std::string hash;
  };
  for (const Case& c : std::vector<Case>{
           {"password", "salt", 1,
            "120fb6cffcf8b32c43e7225256c4f837a86548c92ccc35480805987cb70be17b"},
           {"password", "salt", 2,
            "ae4d0c95af6b46d32d0adff928f06dd02a303f8ef3c251dfd6e2d85a95474c43"},
           {"password", "salt", 4096,
            "c5e478d59288c841aa530db6845c4c8d962893a001ce4e11a4963873aa98134a"},
           {"passwd", "salt", 1,
            "55ac046e56e3089fec1691c22544b605f94185216dde0465e68b9d57c20dacbc"},
           // Longer than a block of SHA-256, so HMAC hashes the key first.
           {std::string(100, 'x'), "NaCl", 3,
            "4c30796e6689521cd28c4f9b63504cb12c46446be99119ec073508a526c7814c"},
       }) {
    SCOPED_TRACE(c.hash);
    const platform::Bytes key = platform::DeriveKey(
        c.password, platform::Bytes(c.salt.begin(), c.salt.end()), c.iterations,
        32);
    EXPECT_EQ(Hex(key), c.hash);
  }
}

// Digests made elsewhere open on every platform, at the writer's rounds and
// at those it wrote before. Each password without its last character is the
// near miss.
TEST(PasswordDigestTest, KnownDigests_OpenWithTheirPasswordOnly) {
  struct Case {
    std::string password;
    std::string digest;
  };
  for (const Case& c : std::vector<Case>{
           // A password's UTF-8 bytes as they are.
           {"mot de passé",
            "pbkdf2-sha256$20000$000102030405060708090a0b0c0d0e0f$"
            "297c3a978b1c401f269ae8294200da4d5532e6089af89de583d6f6cdcd3d9a24"},
           {"clé de l’examen",
            "pbkdf2-sha256$600000$101112131415161718191a1b1c1d1e1f$"
            "08ab226a8d008d63470d227554064c38f698d867ac9952658f43f48168237072"},
       }) {
    SCOPED_TRACE(c.digest);
    EXPECT_TRUE(IsPasswordDigest(c.digest));
    EXPECT_TRUE(PasswordOpens(c.digest, c.password));
    EXPECT_FALSE(
        PasswordOpens(c.digest, c.password.substr(0, c.password.size() - 1)));
  }
}

TEST(PasswordDigestTest, EmptyPassword_IsNoPassword) {
  EXPECT_EQ(DigestPassword(""), "");
  EXPECT_TRUE(PasswordOpens("", ""));
  EXPECT_TRUE(PasswordOpens("", "anything"));
}

TEST(PasswordDigestTest, Digest_TwiceTheSamePassword_SaltsDiffer) {
  EXPECT_NE(DigestPassword("x"), DigestPassword("x"));
}

// Malformed, or in a form the writer never produced: a file must not choose
// what a check costs (rounds, hash length), so these open with no password,
// and none of them is derived.
TEST(PasswordDigestTest, MalformedOrForeignDigest_MatchesNothing) {
  const std::string salt = "000102030405060708090a0b0c0d0e0f";
  const std::string hash(64, 'a');
  const std::vector<std::string> digests = {
      "kap2003",
      "pbkdf2-sha256$1$00$",
      "pbkdf2-sha256$x$" + salt + "$" + hash,
      "md5$20000$" + salt + "$" + hash,
      "pbkdf2-sha256$20000$" + salt + "$" + hash + "$00",
      "pbkdf2-sha256$20000$0g" + salt.substr(2) + "$" + hash,
      "pbkdf2-sha256$20000$" + salt.substr(1) + "$" + hash,
      // Rounds outside what the writer wrote.
      "pbkdf2-sha256$0$" + salt + "$" + hash,
      "pbkdf2-sha256$1$" + salt + "$" + hash,
      "pbkdf2-sha256$4096$" + salt + "$" + hash,
      "pbkdf2-sha256$19999$" + salt + "$" + hash,
      "pbkdf2-sha256$600001$" + salt + "$" + hash,
      "pbkdf2-sha256$10000000$" + salt + "$" + hash,
      "pbkdf2-sha256$99999999999$" + salt + "$" + hash,
      "pbkdf2-sha256$-20000$" + salt + "$" + hash,
      // Salt and hash of other lengths.
      "pbkdf2-sha256$20000$73616c74$" + hash,
      "pbkdf2-sha256$20000$" + salt + salt + "$" + hash,
      "pbkdf2-sha256$20000$" + salt + "$" + hash.substr(2),
      "pbkdf2-sha256$20000$" + salt + "$" + hash + "aa",
      "pbkdf2-sha256$20000$" + salt + "$" + std::string(250, 'a'),
  };
  for (const std::string& digest : digests) {
    SCOPED_TRACE(digest);
    EXPECT_FALSE(IsPasswordDigest(digest));
    EXPECT_FALSE(PasswordOpens(digest, ""));
    EXPECT_FALSE(PasswordOpens(digest, "kap2003"));
    EXPECT_EQ(HasDigestScheme(digest), digest.starts_with("pbkdf2-sha256$"));
  }
}

}  // namespace
}  // namespace sim::security
