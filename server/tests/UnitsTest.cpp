// The small pieces with rules of their own: the hash, bearer tokens, names
// and the day and week a moment falls in.
#include <gtest/gtest.h>

#include "Fixture.h"
#include "Secrets.h"
#include "Sha256.h"

namespace scores::test {
namespace {

TEST(Sha256, KnownDigestsAcrossBlockBoundaries) {
  EXPECT_EQ(Sha256Hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_EQ(Sha256Hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  // 56 bytes: the length no longer fits the first block.
  EXPECT_EQ(Sha256Hex("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
            "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
  EXPECT_EQ(Sha256Hex(std::string(1000, 'a')), "41edece42d63e8d9bf515a9ba6932e1c20cbc9f5a5d134645adb5db1b9737ea3");
}

TEST(Secrets, BearerTokensAndSaltedHashes) {
  struct Case { const char* header; bool ok; };
  for (Case c : {Case{"Bearer 0a1b.ff00", true}, Case{"bearer 0a1b.ff00", false}, Case{"Bearer 0a1b", false},
                 Case{"Bearer .ff00", false}, Case{"Bearer 0a1b.", false}, Case{"Bearer 0A1B.ff00", false},
                 Case{"Bearer 0a1b.ff00 ", false}, Case{"Basic 0a1b.ff00", false}, Case{"", false}}) {
    BearerToken t;
    EXPECT_EQ(ParseBearer(c.header, t), c.ok) << c.header;
  }
  EXPECT_NE(HashSecret("salt1", "secret"), HashSecret("salt2", "secret"));
  EXPECT_EQ(HashSecret("s", "x"), Sha256Hex("sx"));
  EXPECT_NE(RandomHex(16), RandomHex(16));
}

TEST(Names, LettersDigitsSpacesAndThreeMarks) {
  for (const char* ok : {"A", "Ann-Lee_2.0", "twenty characters ok"}) EXPECT_TRUE(ScoreService::ValidName(ok)) << ok;
  for (const char* bad : {"", "twenty-one characters", " lead", "trail ", "a/b", "a'b", "<b>", "tab\there",
                          "caf\xc3\xa9", "semi;colon"})
    EXPECT_FALSE(ScoreService::ValidName(bad)) << bad;
}

TEST(Periods, DaysTurnAtMidnightUtcAndWeeksOnMonday) {
  const std::int64_t sundayLate = kMonday - 10 * 3600 * 1000 - 1;  // 23:59:59.999 on Sunday
  EXPECT_EQ(PeriodOf(View::Day, kMonday) - PeriodOf(View::Day, sundayLate), 1);
  EXPECT_EQ(PeriodOf(View::Week, kMonday) - PeriodOf(View::Week, sundayLate), 1);
  EXPECT_EQ(PeriodOf(View::Week, kMonday + 6 * kDay), PeriodOf(View::Week, kMonday));
  EXPECT_EQ(PeriodOf(View::All, kMonday), 0);
  // Before the epoch the numbers round down, not toward zero.
  EXPECT_EQ(PeriodOf(View::Day, -1), -1);
}

}  // namespace
}  // namespace scores::test
