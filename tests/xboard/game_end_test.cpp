// tests/xboard/game_end_test.cpp — resignation, draw claims, draw offers and answers, the endgame switch, end to end.
#include <gtest/gtest.h>
#include <regex>
#include "xboard/protocol_texts.h"
#include "support/engine_process.h"

using namespace protocol;

namespace {
// White has two queens against the bare black king; the engine plays Black. White's moves below stay
// legal whatever the black king does, and never mate or stalemate it.
const char* const TwoQueens = "setboard 7k/8/8/8/8/8/Q7/KQ6 w - - 0 1";
const char* const ThreeQueens = "setboard 7k/8/8/8/8/Q7/Q7/KQ6 w - - 0 1";

std::vector<long> ResignScores(const std::string& output, int threshold) {
  // Only whole lines: the server's copy of the line begins with "tellics whisper".
  std::regex pattern("(?:^|\n)# \\[mirvane\\] score is (-?\\d+) \\| concede score is -" + std::to_string(threshold) +
                     "(?=\n)");
  std::vector<long> scores;
  for (std::sregex_iterator it(output.begin(), output.end(), pattern), end; it != end; ++it)
    scores.push_back(std::stol((*it)[1]));
  return scores;
}

// One engine turn after each of White's moves, each move sent once the turn before is over
// (a move line, a resignation or a draw claim).
std::string PlayTurns(EngineProcess& engine, const std::vector<std::string>& whiteMoves) {
  static const std::regex turnOver("(^|\n)(move \\S+|resign|game is a draw)\n");
  for (const auto& m : whiteMoves) {
    const size_t from = engine.Output().size();
    if (!engine.Send(m)) break;
    while (!std::regex_search(engine.Output().substr(from), turnOver))
      if (!engine.WaitFor("\n", engine.Output().size())) return engine.Output();
  }
  return engine.Output();
}

std::string Suffix(const std::string& s, size_t n) { return n > s.size() ? s : s.substr(s.size() - n); }
}  // namespace

TEST(ProtocolGameEnd, ThreeLosingScoresInARowEndInResignation) {
  for (bool ics : {false, true}) {
    TempDir dir;
    dir.WriteFile("mirvane.ini", "*use_resign 1\n");
    std::vector<std::string> lines{"xboard", "post"};
    if (ics) lines.push_back("ics fics");
    for (const char* l : {"new", TwoQueens, "sd 2", "b1c1", "c1d1", "d1e1", "e1f1", "ping 9"}) lines.push_back(l);
    EngineRun run = RunEngine(lines, {}, dir.Path());
    ASSERT_TRUE(run.ended);
    EXPECT_EQ(run.status, 0);
    const std::string& out = run.output;
    auto scores = ResignScores(out, 900);
    ASSERT_EQ(scores.size(), 3u) << out;
    for (long s : scores) EXPECT_LT(s, -900);
    // Two moves are played; at the third turn the move is neither printed nor made, and the game is over:
    // the lines still waiting are never read.
    EXPECT_EQ(MoveLines(out).size(), 2u) << out;
    const std::string last = "[mirvane] score is " + std::to_string(scores[2]) + " | concede score is -900\n";
    const std::string tail = ics ? "# " + last + "tellics whisper " + last + "resign\ntellics say I resign\n" + Counters
                                 : "# " + last + "resign\n" + Counters;
    EXPECT_EQ(Suffix(out, tail.size()), tail);
    EXPECT_EQ(CountOf(out, "tellics whisper [mirvane] score is "), ics ? 3 : 0);
    EXPECT_EQ(CountOf(out, "pong"), 0);
    // The endgame lines come once, at the start of the first turn.
    EXPECT_EQ(CountOf(out, EndgameLines), 1);
    EXPECT_NE(out.find("# depth set to 2\n" + EndgameLines), std::string::npos);
  }
}

TEST(ProtocolGameEnd, ResignationNeedsTheSettingAndAPositiveCount) {
  for (const char* ini :
       {"", "*use_resign 1\n*resign_count 0\n", "*use_resign 0\n", "*use_resign 1\n*resign_score 300\n"}) {
    TempDir dir;
    if (*ini) dir.WriteFile("mirvane.ini", ini);
    EngineRun run = RunEngine({"xboard", "post", "new", TwoQueens, "sd 2", "b1c1", "c1d1", "d1e1", "ping 9"}, {},
                              dir.Path());
    ASSERT_TRUE(run.ended);
    EXPECT_EQ(run.status, 0);
    // A threshold of 3000 is above what two queens are worth: no turn counts as lost.
    EXPECT_EQ(CountOf(run.output, "[mirvane] score is "), 0) << ini;
    EXPECT_EQ(CountOf(run.output, "resign\n"), 0) << ini;
    EXPECT_EQ(MoveLines(run.output).size(), 3u) << ini << run.output;
    EXPECT_EQ(After(run.output, "\nmove " + MoveLines(run.output).back() + "\n"), "pong 9\n" + Counters);
  }
}

// A score of exactly minus the threshold is not losing and breaks the streak. The threshold is ten times the
// file's value, so it is set to the score the engine gives at its third turn when that is a multiple of ten.
TEST(ProtocolGameEnd, AScoreOfExactlyTheThresholdResetsTheStreak) {
  const std::vector<std::string> firstMoves{"b1c1", "c1d1", "d1e1"};
  long third;
  {
    TempDir dir;
    dir.WriteFile("mirvane.ini", "*use_resign 1\n*resign_count 100\n*resign_score 1\n");
    EngineProcess engine({}, dir.Path());
    ASSERT_TRUE(engine.Converse({"xboard", "post", "new", TwoQueens, "sd 2", "ping 1"}, "pong 1\n"));
    auto scores = ResignScores(PlayTurns(engine, firstMoves), 10);
    ASSERT_EQ(scores.size(), 3u) << engine.Output();
    third = scores[2];
    if (third % 10 != 0 || scores[0] >= third || scores[1] >= third)
      GTEST_SKIP() << "the third score, " << third << ", does not make a usable threshold";
  }
  TempDir dir;
  dir.WriteFile("mirvane.ini", "*use_resign 1\n*resign_score " + std::to_string(-third / 10) + "\n");
  EngineProcess engine({}, dir.Path());
  ASSERT_TRUE(engine.Converse({"xboard", "post", "new", TwoQueens, "sd 2", "ping 1"}, "pong 1\n"));
  PlayTurns(engine, firstMoves);
  const int threshold = int(-third);
  // Two losing turns, then the turn at exactly the threshold: no score line, and the move is played.
  ASSERT_EQ(ResignScores(engine.Output(), threshold).size(), 2u) << engine.Output();
  ASSERT_EQ(MoveLines(engine.Output()).size(), 3u) << engine.Output();
  // Three more losing turns are needed now; the extra queen keeps them below the threshold.
  ASSERT_TRUE(engine.Converse({ThreeQueens, "ping 2"}, "pong 2\n"));
  PlayTurns(engine, {"b1c1", "c1d1", "d1e1"});
  engine.CloseInput();
  ASSERT_TRUE(engine.ReadToEnd());
  EXPECT_EQ(engine.Wait(), 0);
  EXPECT_EQ(ResignScores(engine.Output(), threshold).size(), 5u) << engine.Output();
  EXPECT_EQ(MoveLines(engine.Output()).size(), 5u);
  EXPECT_EQ(After(engine.Output(), " | concede score is -" + std::to_string(threshold) + "\nresign\n"), Counters);
}

struct ClaimCase {
  std::string fen;
  bool claim;
};

void PrintTo(const ClaimCase& c, std::ostream* os) { *os << c.fen; }

class ProtocolInsufficientMaterial : public ::testing::TestWithParam<ClaimCase> {};

TEST_P(ProtocolInsufficientMaterial, IsClaimedAfterTheSearchInsteadOfAMove) {
  const ClaimCase& c = GetParam();
  TempDir dir;
  dir.WriteFile("mirvane.ini", "*use_insuf_draw 1\n");
  EngineRun run = RunEngine({"xboard", "post", "new", "setboard " + c.fen, "sd 2", "e1e2", "ping 9"}, {}, dir.Path());
  ASSERT_TRUE(run.ended);
  EXPECT_EQ(run.status, 0);
  const std::string& out = run.output;
  // The search still runs before the claim.
  EXPECT_EQ(Iterations(out), 2) << out;
  if (c.claim) {
    // The endgame lines come at the engine's turn, before its search.
    EXPECT_EQ(After(out, "# depth set to 2\n" + EndgameLines).substr(0, 3), " 1 ");
    const std::string tail =
        "# [Mirvane] claiming draw (insufficiant material)\ngame is a draw\n"
        "1/2-1/2 {Insufficient material}\n" +
        Counters;
    EXPECT_EQ(Suffix(out, tail.size()), tail) << out;
    EXPECT_EQ(MoveLines(out).size(), 0u);
  } else {
    EXPECT_EQ(CountOf(out, "claiming draw"), 0);
    EXPECT_EQ(MoveLines(out).size(), 1u);
    EXPECT_EQ(After(out, "\nmove " + MoveLines(out)[0] + "\n"), "pong 9\n" + Counters);
  }
}

INSTANTIATE_TEST_SUITE_P(Material, ProtocolInsufficientMaterial,
                         ::testing::Values(ClaimCase{"4k3/8/8/8/8/8/8/2B1K3 w - - 0 1", true},
                                           ClaimCase{"4k3/8/8/8/8/8/8/4K1N1 w - - 0 1", true},
                                           ClaimCase{"2b1k3/8/8/8/8/8/8/4K3 w - - 0 1", true},
                                           ClaimCase{"4k3/8/8/8/8/8/8/4K3 w - - 0 1", true},
                                           ClaimCase{"4k3/8/8/8/8/8/8/2B1KB2 w - - 0 1", false},
                                           ClaimCase{"4k3/8/8/8/8/8/7P/4K3 w - - 0 1", false},
                                           ClaimCase{"4k3/8/8/8/8/8/8/4K2R w - - 0 1", false}));

TEST(ProtocolGameEnd, NoClaimWithoutTheSetting) {
  EngineRun run = RunEngine({"xboard", "post", "new", "setboard 4k3/8/8/8/8/8/8/2B1K3 w - - 0 1", "sd 2", "e1e2"});
  EXPECT_EQ(CountOf(run.output, "claiming draw"), 0);
  EXPECT_EQ(MoveLines(run.output).size(), 1u) << run.output;
  EXPECT_EQ(run.status, 0);
}

// Two pieces besides the kings: some pairs make the engine offer a draw with its move.
struct OfferCase {
  std::string fen;
  bool offer;
};

void PrintTo(const OfferCase& c, std::ostream* os) { *os << c.fen; }

class ProtocolDrawOffers : public ::testing::TestWithParam<OfferCase> {};

TEST_P(ProtocolDrawOffers, ComesBeforeTheMoveWithEveryTurn) {
  const OfferCase& c = GetParam();
  TempDir dir;
  dir.WriteFile("mirvane.ini", "*use_draw_offer 1\n");
  EngineProcess engine({}, dir.Path());
  ASSERT_TRUE(engine.Converse({"xboard", "post", "new", "setboard " + c.fen, "sd 2", "e1e2"}, "\nmove "));
  ASSERT_TRUE(engine.WaitFor("\n", engine.Output().find("\nmove ") + 1));
  // The same position again for the second turn: the offer is repeated.
  ASSERT_TRUE(engine.Converse({"setboard " + c.fen, "e1e2"}, "\nmove "));
  engine.CloseInput();
  ASSERT_TRUE(engine.ReadToEnd());
  EXPECT_EQ(engine.Wait(), 0);
  const std::string& out = engine.Output();
  auto moves = MoveLines(out);
  ASSERT_EQ(moves.size(), 2u) << out;
  for (const auto& m : moves) {
    const bool offered = out.find(DrawOffer + "move " + m + "\n") != std::string::npos;
    EXPECT_EQ(offered, c.offer) << out;
  }
  EXPECT_EQ(CountOf(out, "offer draw"), c.offer ? 2 : 0);
}

INSTANTIATE_TEST_SUITE_P(Material, ProtocolDrawOffers,
                         ::testing::Values(OfferCase{"r3k3/8/8/8/8/8/8/4K2R w - - 0 1", true},
                                           // Two rooks of the engine's own against a bare king win.
                                           OfferCase{"r3k2r/8/8/8/8/8/8/4K3 w - - 0 1", false},
                                           OfferCase{"n3k3/8/8/8/8/8/8/4K1N1 w - - 0 1", true},
                                           OfferCase{"r3k3/8/8/8/8/8/8/2B1K3 w - - 0 1", true},
                                           OfferCase{"4k3/8/8/8/8/8/8/2B1KB2 w - - 0 1", true},
                                           // The mirror case, a black bishop against a white rook, is no draw.
                                           OfferCase{"b3k3/8/8/8/8/8/8/4K2R w - - 0 1", false},
                                           OfferCase{"2b1kb2/8/8/8/8/8/8/4K3 w - - 0 1", false},
                                           OfferCase{"2b1k3/8/8/8/8/8/8/2B1K3 w - - 0 1", false}));

TEST(ProtocolGameEnd, NoOfferWithoutTheSettingButTheDrawIsAccepted) {
  EngineProcess engine;
  ASSERT_TRUE(engine.Converse({"xboard", "post", "new", "setboard r3k3/8/8/8/8/8/8/4K2R w - - 0 1", "sd 2", "e1e2"},
                              "\nmove "));
  ASSERT_TRUE(engine.WaitFor("\n", engine.Output().find("\nmove ") + 1));
  ASSERT_TRUE(engine.Converse({"draw", "ping 1"}, "pong 1\n"));
  engine.CloseInput();
  ASSERT_TRUE(engine.ReadToEnd());
  EXPECT_EQ(engine.Wait(), 0);
  const std::string& out = engine.Output();
  EXPECT_EQ(After(out, "\nmove " + MoveLines(out)[0] + "\n"), DrawOffer + "pong 1\n" + Counters);
}

TEST(ProtocolGameEnd, DrawIsDeclinedUnlessLostOrAlreadyOffered) {
  // Before any search the last score is 0: declined, and asking again changes nothing.
  EngineRun start = RunEngine({"xboard", "post", "new", "draw", "draw"});
  EXPECT_EQ(start.output, XboardStart + NewGameText() + DrawDeclined + DrawDeclined + Counters);

  EngineRun ics = RunEngine({"xboard", "post", "ics fics", "new", "draw"});
  EXPECT_EQ(After(ics.output, Commented(TableListing(19)) + "tellics say Thanks for playing me!\n"),
            DrawDeclined + "tellics say draw offer declined!\ntellics say still optimistic about my chances\n" +
                Counters);

  // An even opening position: still declined after a search.
  EngineProcess even;
  ASSERT_TRUE(even.Converse({"xboard", "post", "new", "sd 2", "e2e4"}, "\nmove "));
  ASSERT_TRUE(even.WaitFor("\n", even.Output().find("\nmove ") + 1));
  ASSERT_TRUE(even.Converse({"draw", "ping 1"}, "pong 1\n"));
  EXPECT_EQ(After(even.Output(), "\nmove " + MoveLines(even.Output())[0] + "\n"), DrawDeclined + "pong 1\n");

  // Two queens down the last score is far below -300: accepted, in ICS mode also told to the server.
  for (bool icsMode : {false, true}) {
    EngineProcess lost;
    std::vector<std::string> lines{"xboard", "post"};
    if (icsMode) lines.push_back("ics fics");
    for (const char* l : {"new", TwoQueens, "sd 2", "b1c1"}) lines.push_back(l);
    lines.push_back("ping 0");
    // "ping" waits for the engine's move, and in ICS mode its whisper.
    ASSERT_TRUE(lost.Converse(lines, "pong 0\n"));
    ASSERT_EQ(MoveLines(lost.Output()).size(), 1u);
    const size_t from = lost.Output().size();
    ASSERT_TRUE(lost.Converse({"draw", "ping 1"}, "pong 1\n"));
    EXPECT_EQ(lost.Output().substr(from),
              icsMode ? DrawOffer + "tellics say offer draw\npong 1\n" : DrawOffer + "pong 1\n");
  }
}
