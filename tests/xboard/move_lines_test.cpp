// tests/xboard/move_lines_test.cpp — the engine's move lines and their whispers, mate and stalemate, scores, timing, games.
#include <chrono>
#include <gtest/gtest.h>
#include "xboard/protocol_texts.h"
#include "xboard/san_referee.h"
#include "support/engine_fixture.h"
#include "support/engine_process.h"

using namespace protocol;

namespace {

// The engine's move from a position: the engine plays the side to move of `fen` at depth `depth`.
struct EngineAnswer {
  std::string output;
  std::vector<std::string> moves;
};

EngineAnswer AnswerTo(const std::string& fen, int depth, bool ics = false, const std::string& dir = "") {
  std::vector<std::string> lines{"xboard", "post"};
  if (ics) lines.push_back("ics fics");
  for (const std::string& l :
       {std::string("new"), std::string("force"), "setboard " + fen, "sd " + std::to_string(depth), std::string("go")})
    lines.push_back(l);
  EngineRun run = RunEngine(lines, {}, dir);
  EXPECT_TRUE(run.ended);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.errors, "");
  return {run.output, MoveLines(run.output)};
}
}  // namespace

struct MoveCase {
  const char* fen;
  int depth;
  const char* move;     // the "move" line's word
  const char* whisper;  // the 7-character move text the server gets
};

void PrintTo(const MoveCase& c, std::ostream* os) { *os << c.fen << " -> " << c.move; }

class ProtocolMoveLine : public ::testing::TestWithParam<MoveCase> {};

TEST_P(ProtocolMoveLine, UsesCoordinatesAndTheServerGetsTheMoveText) {
  const MoveCase& c = GetParam();
  EngineAnswer plain = AnswerTo(c.fen, c.depth);
  EXPECT_EQ(plain.moves, std::vector<std::string>{c.move}) << plain.output;
  EXPECT_EQ(After(plain.output, std::string("\nmove ") + c.move + "\n"), Counters);
  EngineAnswer ics = AnswerTo(c.fen, c.depth, true);
  EXPECT_EQ(After(ics.output, std::string("\nmove ") + c.move + "\n"),
            std::string("tellics whisper kibitz ") + c.whisper + "\n" + Counters)
      << ics.output;
}

INSTANTIATE_TEST_SUITE_P(Positions, ProtocolMoveLine,
                         ::testing::Values(
                             // Castling is worth its bonus here; the move line gives the king's step.
                             MoveCase{"4k3/8/8/8/8/8/5PPP/4K2R w K - 0 1", 3, "e1g1", "  0-0  "},
                             MoveCase{"4k2r/5ppp/8/8/8/8/8/4K3 b k - 0 1", 3, "e8g8", "  0-0  "},
                             // Promotions to a queen with check, for White and for Black, and one taking a rook.
                             MoveCase{"7k/P6r/8/8/8/8/8/K7 w - - 0 1", 3, "a7a8q", " a7-a8q"},
                             MoveCase{"k7/7R/8/8/8/8/p7/7K b - - 0 1", 3, "a2a1q", " a2-a1q"},
                             MoveCase{"1r5k/P7/8/8/8/8/8/K7 w - - 0 1", 3, "a7b8q", " a7xb8q"},
                             // Only the knight promotion forks king and queen.
                             MoveCase{"8/2q1P1k1/8/8/8/8/8/7K w - - 0 1", 3, "e7e8n", " e7-e8n"},
                             MoveCase{"7k/8/8/8/8/8/2Q1p1K1/8 b - - 0 1", 3, "e2e1n", " e2-e1n"},
                             // The only legal move, a capture.
                             MoveCase{"k7/8/8/8/8/8/1r6/K1r5 w - - 0 1", 1, "a1b2", " a1xb2 "}));

TEST(ProtocolMoveLines, TheEngineMatedOrStalematedAnnouncesItAndMakesNoMove) {
  const std::string head = XboardStart + NewGameText();
  // The fool's mate, White to move: the engine takes White at "go".
  EngineRun white = RunEngine(
      {"xboard", "post", "new", "force", "f2f3", "e7e5", "g2g4", "d8h4", "go", "ping 1", "go", "ping 2"});
  EXPECT_EQ(white.output,
            head + "# [Mirvane] Mate\n0-1 {Black mates}\npong 1\n# [Mirvane] Mate\n0-1 {Black mates}\npong 2\n" +
                Counters);
  EXPECT_EQ(white.status, 0);
  // Black mated, Black to move: a new position waits for "go", which gives the engine Black.
  EngineRun black = RunEngine({"xboard", "post", "new",
                               "setboard rnbqkbnr/ppppp2p/5p2/6pQ/4P3/8/PPPP1PPP/RNB1KBNR b KQkq - 1 3", "ping 1",
                               "go"});
  EXPECT_EQ(black.output, head + "pong 1\n# [Mirvane] Mate\n1-0 {White mates}\n" + Counters);
  EngineRun stalemate = RunEngine({"xboard", "post", "new", "setboard 7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", "go"});
  EXPECT_EQ(stalemate.output,
            head + EndgameLines + "# [Mirvane] Stalemate\ngame is a draw\n1/2-1/2 {Stalemate}\n" + Counters);
}

TEST(ProtocolMoveLines, ThinkingScoresAreCentipawnsOfTheCurrentPawnValue) {
  // White is a rook up in the middle game: 600 / 140 pawns, about 428 centipawns by default.
  const char* rookUp = "1nbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQk - 0 1";
  struct Case {
    const char* ini;
    long low, high;
  };
  for (const Case& c : {Case{"", 380, 480}, Case{"*pawn_value 100\n", 540, 660}, Case{"*pawn_value 200\n", 260, 340}}) {
    TempDir dir;
    if (*c.ini) dir.WriteFile("mirvane.ini", c.ini);
    EngineAnswer a = AnswerTo(rookUp, 2, false, dir.Path());
    auto lines = ThinkingLines(a.output);
    ASSERT_FALSE(lines.empty()) << a.output;
    EXPECT_EQ(lines.back().depth, 2) << a.output;
    for (const auto& l : lines) {
      EXPECT_GE(l.score, c.low) << c.ini << a.output;
      EXPECT_LE(l.score, c.high) << c.ini << a.output;
    }
  }
}

TEST(ProtocolMoveLines, AMateInTwoScoresAsMateDistance) {
  EngineAnswer a = AnswerTo("3r2k1/5ppp/8/8/8/8/4R3/4R1K1 w - - 0 1", 3);
  auto lines = ThinkingLines(a.output);
  ASSERT_FALSE(lines.empty()) << a.output;
  for (const auto& l : lines)
    if (l.depth >= 2) EXPECT_EQ(l.score, 100002) << a.output;
  EXPECT_EQ(lines.back().depth, 3) << a.output;
  EXPECT_EQ(lines.back().line.substr(0, 4), "Re8+") << a.output;
  EXPECT_EQ(a.moves, std::vector<std::string>{"e2e8"});
}

// Every thinking line is one line: ply, score, time, nodes and the principal line in SAN, which the
// referee plays out from the searched position; the move played is the first of the last line.
TEST(ProtocolMoveLines, ThinkingLinesHaveThePostFormInSan) {
  struct Case {
    const char* fen;
    int depth;
  } cases[] = {
      {"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1", 6},
      // Castling, promotions, captures and checks in the lines.
      {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 4},
      {"8/2P5/8/8/3k4/8/5p2/4K3 w - - 0 1", 6},
      // Here a later root move overtakes the first one at depth 5.
      {"rnb2bnr/pppk1ppp/3q4/3pp3/1P6/P1N2N2/2PPPPPP/R1BQKB1R w KQ - 4 3", 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fen);
    EngineAnswer a = AnswerTo(c.fen, c.depth);
    const auto lines = ThinkingLines(a.output);
    ASSERT_FALSE(lines.empty()) << a.output;
    EXPECT_EQ(lines.back().depth, c.depth) << a.output;
    // No continuation rows, no quiescence marks.
    EXPECT_EQ(a.output.find("\n    "), std::string::npos) << a.output;
    int depth = 0;
    unsigned long nodes = 0;
    for (const auto& l : lines) {
      EXPECT_GE(l.depth, depth);
      EXPECT_GE(l.nodes, nodes);
      depth = l.depth;
      nodes = l.nodes;
      const auto board = NewBoard(c.fen);
      std::string why;
      EXPECT_TRUE(LineIsSan(*board, l.line, why)) << why << "\n" << a.output;
      EXPECT_FALSE(l.line.empty());
    }
    // The move played is the one the last line begins with.
    ASSERT_EQ(a.moves.size(), 1u) << a.output;
    const auto played = NewBoard(c.fen);
    std::string why;
    const std::string first = lines.back().line.substr(0, lines.back().line.find(' '));
    ASSERT_TRUE(PlaySan(*played, first, why)) << why;
    EXPECT_EQ(Coordinates(played->position.moveHistory[played->position.ply - 1]), a.moves[0]) << a.output;
  }
}

TEST(ProtocolMoveLines, StHalfASecondAnswersWithinASecond) {
  EngineProcess engine;
  ASSERT_TRUE(engine.Converse({"xboard", "post", "new", "st 0.5", "ping 1"}, "pong 1\n"));
  const auto start = std::chrono::steady_clock::now();
  ASSERT_TRUE(engine.Converse({"e2e4"}, "\nmove ", 5.0));
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_LT(seconds, 1.0);
  // The fraction is read: a budget of 0 would answer after the first iteration, at once.
  EXPECT_GT(seconds, 0.3);
  EXPECT_GT(ThinkingLines(engine.Output()).size(), 2u);
}

TEST(ProtocolMoveLines, EveryNewGameStartsAfresh) {
  EngineProcess engine;
  // Game 1 ends with no White queen's pawn on the board; game 2 must know it again.
  ASSERT_TRUE(
      engine.Converse({"xboard", "post", "new", "setboard 4k3/8/8/8/8/8/8/R3K3 w - - 0 1", "sd 2", "e1e2", "ping 1"},
                      "pong 1\n"));
  ASSERT_EQ(MoveLines(engine.Output()).size(), 1u) << engine.Output();
  const size_t game2 = engine.Output().size();
  ASSERT_TRUE(
      engine.Converse({"new", "setboard 4k3/8/8/8/8/8/8/4K2R w - - 0 1", "sd 2", "e1e2", "ping 2"}, "pong 2\n"));
  const size_t game3 = engine.Output().size();
  ASSERT_TRUE(engine.Converse({"new", "sd 2", "d2d4", "ping 3"}, "pong 3\n"));
  engine.CloseInput();
  ASSERT_TRUE(engine.ReadToEnd());
  EXPECT_EQ(engine.Wait(), 0);
  const std::string& out = engine.Output();
  // Set up at the first command ("xboard", so already as comments), then at each of the three games.
  EXPECT_EQ(CountOf(out, ConsoleNewGameText()), 0);
  EXPECT_EQ(CountOf(out, NewGameText()), 4);
  // The endgame switch is reset by "new": both endgame games announce it.
  EXPECT_EQ(CountOf(out.substr(game2, game3 - game2), EndgameLines), 1);
  EXPECT_EQ(CountOf(out.substr(game3), EndgameLines), 0);
  auto moves = MoveLines(out.substr(game3));
  ASSERT_EQ(moves.size(), 1u) << out.substr(game3);
  EXPECT_TRUE(moves[0][1] == '7' || moves[0][1] == '8') << moves[0];
  EXPECT_EQ(CountOf(out, "Illegal"), 0);
  EXPECT_EQ(After(out, "pong 3\n"), Counters);
}

// The referee of the test above refuses what GUIs cannot read.
TEST(ProtocolMoveLines, TheSanRefereeRefusesOtherNotations) {
  const char* start = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
  for (const char* bad : {"e2-e4", "e2e4", "Ng1-f3", "Nf3+", "e4 e5 ", "e4  e5", "exd5", ". e4", "0-0", "Pe4", "Nd2"}) {
    const auto board = NewBoard(start);
    std::string why;
    EXPECT_FALSE(LineIsSan(*board, bad, why)) << bad;
  }
  const auto board = NewBoard(start);
  std::string why;
  EXPECT_TRUE(LineIsSan(*board, "e4 e5 Nf3 Nc6 Bb5 a6 Bxc6 dxc6 O-O", why)) << why;
  EXPECT_EQ(board->position.ply, 0);
}
