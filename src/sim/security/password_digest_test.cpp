#include "sim/security/password_digest.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace sim::security {
namespace {

TEST(PasswordDigestTest, Digest_SamePassword_MatchesAndHidesTheText) {
  const std::string digest = DigestPassword("kap2003");
  EXPECT_TRUE(PasswordOpens(digest, "kap2003"));
  EXPECT_EQ(digest.find("kap2003"), std::string::npos);
  EXPECT_TRUE(IsPasswordDigest(digest));
}

TEST(PasswordDigestTest, Digest_NearMisses_DoNotMatch) {
  const std::string digest = DigestPassword("kap2003");
  for (const char* other : {"KAP2003", "kap2003 ", "kap200", "", "kap2004"}) {
    SCOPED_TRACE(other);
    EXPECT_FALSE(PasswordOpens(digest, other));
  }
}

// Digests made elsewhere open on every platform: PBKDF2-HMAC-SHA-256 in
// this file's form, its first four from the published test vectors. Each
// password without its last character is the near miss.
TEST(PasswordDigestTest, KnownDigests_OpenWithTheirPasswordOnly) {
  struct Case {
    std::string password;
    std::string digest;
  };
  for (const Case& c : std::vector<Case>{
           {"password",
            "pbkdf2-sha256$1$73616c74$"
            "120fb6cffcf8b32c43e7225256c4f837a86548c92ccc35480805987cb70be17b"},
           {"password",
            "pbkdf2-sha256$2$73616c74$"
            "ae4d0c95af6b46d32d0adff928f06dd02a303f8ef3c251dfd6e2d85a95474c43"},
           {"password",
            "pbkdf2-sha256$4096$73616c74$"
            "c5e478d59288c841aa530db6845c4c8d962893a001ce4e11a4963873aa98134a"},
           {"passwd",
            "pbkdf2-sha256$1$73616c74$"
            "55ac046e56e3089fec1691c22544b605f94185216dde0465e68b9d57c20dacbc"},
           // The writer's rounds, and a password's UTF-8 bytes as they are.
           {"mot de passé",
            "pbkdf2-sha256$20000$000102030405060708090a0b0c0d0e0f$"
            "297c3a978b1c401f269ae8294200da4d5532e6089af89de583d6f6cdcd3d9a24"},
           // Longer than a block of SHA-256, so HMAC hashes the key first.
           {std::string(100, 'x'),
            "pbkdf2-sha256$3$4e61436c$"
            "4c30796e6689521cd28c4f9b63504cb12c46446be99119ec073508a526c7814c"},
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

TEST(PasswordDigestTest, MalformedDigest_MatchesNothing) {
  for (const char* digest :
       {"kap2003", "pbkdf2-sha256$1$00$", "pbkdf2-sha256$x$0011$0011",
        "pbkdf2-sha256$0$0011$0011", "pbkdf2-sha256$99999999999$0011$0011",
        "md5$1$0011$0011", "pbkdf2-sha256$1$0g11$0011",
        "pbkdf2-sha256$1$001$0011", "pbkdf2-sha256$1$0011$0011$00"}) {
    SCOPED_TRACE(digest);
    EXPECT_FALSE(IsPasswordDigest(digest));
    EXPECT_FALSE(PasswordOpens(digest, ""));
    EXPECT_FALSE(PasswordOpens(digest, "kap2003"));
  }
}

}  // namespace
}  // namespace sim::security
