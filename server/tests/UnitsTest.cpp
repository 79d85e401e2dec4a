// The small pieces with rules of their own: bearer tokens, salted hashes, names
// and the day and week a moment falls in.
#include <gtest/gtest.h>

#include "Fixture.h"
#include "Secrets.h"
#include "engine/core/Sha256.h"

namespace scores::test {
namespace {

TEST(Secrets, BearerTokensAndSaltedHashes) {
  struct Case { const char* header; bool ok; };
  for (Case c : {Case{"Bearer 0a1b.ff00", true}, Case{"bearer 0a1b.ff00", false}, Case{"Bearer 0a1b", false},
                 Case{"Bearer .ff00", false}, Case{"Bearer 0a1b.", false}, Case{"Bearer 0A1B.ff00", false},
                 Case{"Bearer 0a1b.ff00 ", false}, Case{"Basic 0a1b.ff00", false}, Case{"", false}}) {
    BearerToken t;
    EXPECT_EQ(ParseBearer(c.header, t), c.ok) << c.header;
  }
  EXPECT_NE(HashSecret("salt1", "secret"), HashSecret("salt2", "secret"));
  EXPECT_EQ(HashSecret("s", "x"), eng::Sha256Hex("sx"));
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
