// tests/xboard/ponder_test.cpp — pondering on the opponent's time, "hint", and the order of answers after a stopped search.
#include <gtest/gtest.h>
#include <memory>
#include <ostream>
#include <string>
#include <vector>
#include "xboard/protocol_texts.h"
#include "xboard/san_referee.h"
#include "support/engine_fixture.h"
#include "support/engine_process.h"

using namespace protocol;

namespace {
// Lines written in one piece: the search sees them all at its first look at the input.
struct StoppedSearchCase {
  const char* name;
  std::vector<std::string> lines;
};

class PongAfterOwedMove : public testing::TestWithParam<StoppedSearchCase> {};
void PrintTo(const StoppedSearchCase& c, std::ostream* os) { *os << c.name; }
}  // namespace

// A command that stopped a search is handled, and the engine's turn comes before the lines after it:
// a "ping" sent after the engine was given its turn is answered after its move.
TEST_P(PongAfterOwedMove, PongFollowsTheMove) {
  std::vector<std::string> lines{"xboard", "protover 2", "new", "sd 3"};
  lines.insert(lines.end(), GetParam().lines.begin(), GetParam().lines.end());
  lines.push_back("ping 1");
  const EngineRun run = RunEngine(lines);
  ASSERT_TRUE(run.ended) << run.output;
  const size_t pong = run.output.find("pong 1\n");
  const size_t move = run.output.rfind("\nmove ");
  ASSERT_NE(pong, std::string::npos) << run.output;
  ASSERT_NE(move, std::string::npos) << run.output;
  EXPECT_LT(move, pong) << run.output;
}

INSTANTIATE_TEST_SUITE_P(
    StoppedSearches, PongAfterOwedMove,
    testing::Values(StoppedSearchCase{"ForceThenNewGame", {"go", "force", "new", "sd 3", "go"}},
                    StoppedSearchCase{"NewGameAlone", {"go", "new", "sd 3", "go"}},
                    StoppedSearchCase{"NewGameAsBlack", {"go", "force", "new", "sd 3", "e2e4"}},
                    StoppedSearchCase{
                        "SetBoard", {"go", "setboard rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "go"}},
                    StoppedSearchCase{"TwoStopsInARow", {"go", "force", "go", "force", "go"}}),
    [](const testing::TestParamInfo<StoppedSearchCase>& info) { return std::string(info.param.name); });

namespace {
// How long any answer here may take: far more than a move under "st 1", and finite where an
// unstopped ponder never ends.
constexpr double Patience = 5.0;
const char* const Kiwipete = "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1";

// The move of the first "move" line from `from` on, once the whole line is there; "" when none came.
std::string WaitForMove(EngineProcess& engine, size_t from) {
  // From the newline that ends what came before, so that a move line right at `from` is found too.
  from = from > 0 ? from - 1 : 0;
  if (!engine.WaitFor("\nmove ", from, Patience)) return "";
  const size_t at = engine.Output().find("\nmove ", from) + 6;
  if (!engine.WaitFor("\n", at, Patience)) return "";
  return engine.Output().substr(at, engine.Output().find('\n', at) - at);
}

// The move of the first "Hint:" line from `from` on; "" when none came.
std::string WaitForHint(EngineProcess& engine, size_t from) {
  if (!engine.WaitFor("Hint: ", from, Patience)) return "";
  const size_t at = engine.Output().find("Hint: ", from) + 6;
  if (!engine.WaitFor("\n", at, Patience)) return "";
  return engine.Output().substr(at, engine.Output().find('\n', at) - at);
}

// What came before the first move line: the next turn's thinking is left out.
std::string BeforeMove(const std::string& output) { return output.substr(0, output.find("move ")); }

// Whether the output before its move line holds a thinking line of an iteration's first ply: the
// start of a new search.
bool ShowsFirstIteration(const std::string& output) {
  for (const ThinkingLine& line : ThinkingLines(BeforeMove(output)))
    if (line.depth == 1) return true;
  return false;
}

// The second move of a principal line, in coordinates, read in the test's copy of the position
// before the line's first move.
std::string SecondMove(BoardContext& board, const ThinkingLine& line) {
  const std::string first = FirstWord(line.line);
  std::string why;
  if (!PlaySan(board, first, why)) return "";
  const size_t blank = line.line.find(' ');
  const std::string second = blank == std::string::npos
                                 ? ""
                                 : SanToCoordinates(board, FirstWord(line.line.substr(blank + 1)));
  UnmakeMove(board);
  return second;
}

// An engine playing White under "st 1", pondering, that has made its first move; `moved` is where
// the output after its move line begins, and `board` the test's copy of the game.
struct PonderingGame {
  EngineProcess engine;
  std::string engineMove;
  size_t moved = 0;
  std::unique_ptr<BoardContext> board;
  PonderingGame() {
    EXPECT_TRUE(engine.Converse({"xboard", "protover 2", "new", "hard", "post", "st 1", "go"}, "feature done=1\n"));
    engineMove = WaitForMove(engine, 0);
    moved = engine.Output().find('\n', engine.Output().find("\nmove ") + 1) + 1;
    board = NewStartBoard();
    if (!engineMove.empty()) MakeMove(*board, FindMove(*board, engineMove.c_str()));
  }
};
}  // namespace

// The opponent plays the expected reply: the ponder search goes on as the engine's own, on the clock
// of its move. Clock reports, "hint" and "ping" meanwhile are answered at once and stop nothing.
TEST(XboardPonder, ExpectedReplyContinuesThePonderSearch) {
  PonderingGame game;
  ASSERT_FALSE(game.engineMove.empty()) << game.engine.Output();
  EngineProcess& engine = game.engine;
  BoardContext& board = *game.board;
  // Thinking lines while the engine waits for the opponent.
  ASSERT_TRUE(engine.WaitFor("\n 3 ", game.moved - 1, Patience)) << engine.Output().substr(game.moved);
  const size_t asked = engine.Output().size();
  ASSERT_TRUE(engine.Send("hint"));
  ASSERT_TRUE(engine.Send("ping 5"));
  const std::string reply = WaitForHint(engine, asked);
  ASSERT_FALSE(reply.empty()) << engine.Output().substr(asked);
  ASSERT_TRUE(engine.WaitFor("pong 5\n", asked, Patience)) << engine.Output().substr(asked);
  MakeMove(board, FindMove(board, reply.c_str()));
  for (const char* line : {"time 100", "otim 100"}) ASSERT_TRUE(engine.Send(line));
  ASSERT_TRUE(engine.Send(reply));
  const std::string move = WaitForMove(engine, asked);
  ASSERT_FALSE(move.empty()) << engine.Output().substr(asked);
  FindMove(board, move.c_str());
  // The ponder search went on: no new search began with its first iteration.
  EXPECT_FALSE(ShowsFirstIteration(engine.Output().substr(asked))) << engine.Output().substr(asked);
}

// Another reply stops the ponder at once; the real position is searched and answered.
TEST(XboardPonder, OtherReplyIsSearchedAfresh) {
  PonderingGame game;
  ASSERT_FALSE(game.engineMove.empty()) << game.engine.Output();
  EngineProcess& engine = game.engine;
  BoardContext& board = *game.board;
  const size_t asked = engine.Output().size();
  ASSERT_TRUE(engine.Send("hint"));
  const std::string expected = WaitForHint(engine, asked);
  ASSERT_FALSE(expected.empty()) << engine.Output().substr(asked);
  std::string other;
  for (const Move& m : LegalMoves(board))
    if (Coordinates(m) != expected) other = Coordinates(m);
  ASSERT_FALSE(other.empty());
  MakeMove(board, FindMove(board, other.c_str()));
  const size_t sent = engine.Output().size();
  for (const std::string& line : {std::string("time 100"), std::string("otim 100"), other})
    ASSERT_TRUE(engine.Send(line));
  const std::string move = WaitForMove(engine, sent);
  ASSERT_FALSE(move.empty()) << engine.Output().substr(sent);
  // A legal move of the real position, found by a search of its own.
  FindMove(board, move.c_str());
  EXPECT_TRUE(ShowsFirstIteration(engine.Output().substr(sent))) << engine.Output().substr(sent);
}

// A ponder search that ended by itself waits for the opponent, and on the expected reply plays at once.
// With "easy" there is no ponder: nothing is thought between the moves, and the reply is searched anew.
TEST(XboardPonder, HardPondersAndEasyDoesNot) {
  for (const bool hard : {true, false}) {
    SCOPED_TRACE(hard ? "hard" : "easy");
    EngineProcess engine;
    ASSERT_TRUE(engine.Converse({"xboard", "protover 2", "new", "hard", hard ? "post" : "easy", "post", "sd 3", "go"},
                                "feature done=1\n"));
    const std::string first = WaitForMove(engine, 0);
    ASSERT_FALSE(first.empty()) << engine.Output();
    const size_t moved = engine.Output().find("\nmove ") + 1;
    // The last line of the engine's search expects the reply that "hint" names.
    const std::vector<ThinkingLine> searched = ThinkingLines(engine.Output().substr(0, moved));
    ASSERT_FALSE(searched.empty()) << engine.Output();
    const auto board = NewStartBoard();
    const std::string lineReply = SecondMove(*board, searched.back());
    MakeMove(*board, FindMove(*board, first.c_str()));
    if (hard) ASSERT_TRUE(engine.WaitFor("\n 3 ", moved, Patience)) << engine.Output().substr(moved);
    ASSERT_TRUE(engine.Converse({"ping 1"}, "pong 1\n", Patience)) << engine.Output().substr(moved);
    const std::string between = engine.Output().substr(moved, engine.Output().find("pong 1\n", moved) - moved);
    EXPECT_EQ(ThinkingLines(between).empty(), !hard) << between;
    const size_t asked = engine.Output().size();
    ASSERT_TRUE(engine.Send("hint"));
    const std::string reply = WaitForHint(engine, asked);
    EXPECT_EQ(reply, lineReply) << engine.Output();
    ASSERT_FALSE(reply.empty());
    MakeMove(*board, FindMove(*board, reply.c_str()));
    const size_t sent = engine.Output().size();
    ASSERT_TRUE(engine.Send(reply));
    const std::string move = WaitForMove(engine, sent);
    ASSERT_FALSE(move.empty()) << engine.Output().substr(sent);
    FindMove(*board, move.c_str());
    const std::string turn = engine.Output().substr(sent);
    EXPECT_EQ(ThinkingLines(BeforeMove(turn)).empty(), hard) << turn;
  }
}

namespace {
struct HintCase {
  const char* name;
  std::vector<std::string> lines;
  const char* fen;                 // the position the hint is for; nullptr: the start position
  std::vector<std::string> moves;  // played from it
  bool answered;
};

class XboardHint : public testing::TestWithParam<HintCase> {};
void PrintTo(const HintCase& c, std::ostream* os) { *os << c.name; }
}  // namespace

// "hint" names a legal move of the side to move, before any search too; nothing without a legal move.
TEST_P(XboardHint, NamesALegalMoveOfTheSideToMove) {
  const HintCase& c = GetParam();
  std::vector<std::string> lines{"xboard", "protover 2"};
  lines.insert(lines.end(), c.lines.begin(), c.lines.end());
  lines.push_back("hint");
  const EngineRun run = RunEngine(lines);
  ASSERT_TRUE(run.ended) << run.output;
  EXPECT_EQ(run.status, 0);
  const size_t at = run.output.find("Hint: ");
  if (!c.answered) {
    EXPECT_EQ(at, std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("Error"), std::string::npos) << run.output;
    return;
  }
  ASSERT_NE(at, std::string::npos) << run.output;
  EXPECT_EQ(CountOf(run.output, "Hint: "), 1) << run.output;
  const std::string hint = run.output.substr(at + 6, run.output.find('\n', at) - at - 6);
  const auto board = c.fen ? NewBoard(c.fen) : NewStartBoard();
  for (const std::string& m : c.moves) MakeMove(*board, FindMove(*board, m.c_str()));
  FindMove(*board, hint.c_str());
}

INSTANTIATE_TEST_SUITE_P(
    Positions, XboardHint,
    testing::Values(
        HintCase{"BeforeAnySearch", {"new"}, nullptr, {}, true},
        HintCase{"BeforeTheFirstMoveAsWhite", {"new", "white"}, nullptr, {}, true},
        HintCase{"AfterMovesInForceMode", {"new", "force", "e2e4", "e7e5"}, nullptr, {"e2e4", "e7e5"}, true},
        HintCase{"SetBoard", {"new", "force", std::string("setboard ") + Kiwipete}, Kiwipete, {}, true},
        HintCase{"Mated", {"new", "force", "f2f3", "e7e5", "g2g4", "d8h4"}, nullptr, {}, false},
        HintCase{"Stalemated", {"new", "force", "setboard 7k/8/6QK/8/8/8/8/8 b - - 0 1"}, nullptr, {}, false}),
    [](const testing::TestParamInfo<HintCase>& info) { return std::string(info.param.name); });
