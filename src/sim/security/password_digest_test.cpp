#include "sim/security/password_digest.h"

#include <gtest/gtest.h>

#include <string>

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
