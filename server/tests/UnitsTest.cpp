// The small pieces with rules of their own: bearer tokens, salted hashes, names
// and the day and week a moment falls in.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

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

namespace scores::test {
namespace {

// Connections that arrive together wait for the acceptor in the listening
// socket's queue; a short queue drops the rest, whose clients retry a second
// later or give up (a load run's "no answer (ConnectionTimeout)"). Nothing
// accepts here: the queue alone must hold them.
TEST(Http, ManyConnectionsArrivingAtOnceAllWaitToBeAccepted) {
  TempDir dir;
  auto db = OpenSqlite((dir.path / "s.db").string(), 1);
  ScoreStore store(*db);
  ScoreService service(store, {}, [] { return kMonday; });
  HttpServer http(service, {"127.0.0.1", 0, "", 4, false});
  ASSERT_TRUE(http.Bind());
  constexpr int kConnections = 64;
  std::vector<int> socks;
  for (int i = 0; i < kConnections; ++i) {
    int s = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    ASSERT_GE(s, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(std::uint16_t(http.Port()));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::connect(s, reinterpret_cast<sockaddr*>(&to), sizeof to);
    socks.push_back(s);
  }
  // A dropped handshake is retried only after a second: well after this.
  std::vector<pollfd> fds;
  for (int s : socks) fds.push_back({s, POLLOUT, 0});
  ::poll(fds.data(), fds.size(), 300);
  int connected = 0;
  for (int s : socks) {
    int error = -1;
    socklen_t len = sizeof error;
    pollfd p{s, POLLOUT, 0};
    if (::poll(&p, 1, 0) == 1 && ::getsockopt(s, SOL_SOCKET, SO_ERROR, &error, &len) == 0 && error == 0) ++connected;
    ::close(s);
  }
  EXPECT_EQ(connected, kConnections);
}

}  // namespace
}  // namespace scores::test
