// tests/xboard/edit_undo_test.cpp — edit mode, undo and remove, setboard with good and refused positions, end to end.
#include <algorithm>
#include <gtest/gtest.h>
#include "xboard/protocol_texts.h"
#include "support/engine_process.h"

using namespace protocol;

namespace {

// What xboard, new and `lines` print after the new game's text, without the counters at the end.
std::string AfterNewGame(const std::vector<std::string>& lines) {
  std::vector<std::string> all{"xboard", "post", "new"};
  all.insert(all.end(), lines.begin(), lines.end());
  EngineRun run = RunEngine(all);
  EXPECT_TRUE(run.ended);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.errors, "");
  const std::string head = XboardStart + NewGameText();
  EXPECT_EQ(run.output.substr(0, head.size()), head);
  const std::string& out = run.output;
  if (out.size() < head.size() + Counters.size() || out.substr(out.size() - Counters.size()) != Counters) {
    ADD_FAILURE() << "no counters at the end:\n" << out;
    return out;
  }
  return out.substr(head.size(), out.size() - head.size() - Counters.size());
}

bool OneOf(const std::string& s, std::initializer_list<const char*> set) {
  return std::find(set.begin(), set.end(), s) != set.end();
}

// "# Undoing move N. " or "N... " (a comment in xboard mode) with the text of an uncaptured move given in coordinates.
std::string UndoLine(int number, bool black, const std::string& m) {
  return "# Undoing move " + std::to_string(number) + (black ? "... " : ". ") + m.substr(0, 2) + "-" + m.substr(2, 2) +
         " \n";
}
}  // namespace

TEST(ProtocolEdit, PlacesThePiecesAndTheEngineSearchesFromThem) {
  const std::string out = AfterNewGame({"force", "edit", "#", "Ke1", "Pe2", "c", "Ke8", ".", "sd 3", "go"});
  // Edit mode prints nothing: the empty board's line is a blank line, which xboard mode leaves out.
  const std::string head = "# depth set to 3\n" + EndgameLines;
  ASSERT_EQ(out.substr(0, head.size()), head) << out;
  auto moves = MoveLines(out);
  ASSERT_EQ(moves.size(), 1u) << out;
  EXPECT_TRUE(OneOf(moves[0], {"e1d1", "e1d2", "e1f1", "e1f2", "e2e3", "e2e4"})) << moves[0];
  EXPECT_EQ(ThinkingLines(out).size(), 3u);
}

TEST(ProtocolEdit, ASecondPieceOnASquareIsAnErrorAndMalformedLinesAreIgnored) {
  EXPECT_EQ(AfterNewGame({"edit", "Ke1", "Ke1", "Ki1", "ke1", "K", "Ka0", "Xe4", "Qe", "", "c", "Ke8", "Re8", "."}),
            "# ERROR: wrong square in piece 'WKe1'\n# ERROR: wrong square in piece 'BRe8'\n");
}

TEST(ProtocolEdit, ASeventeenthPieceOfOneColourIsRefused) {
  EXPECT_EQ(AfterNewGame({"edit", "Ke1", "Pa2", "Pb2", "Pc2", "Pd2", "Pe2", "Pf2", "Pg2", "Ph2", "Ra1", "Rh1", "Nb1",
                          "Ng1",  "Bc1", "Bf1", "Qd1", "Qd4", "c",   "Ke8", "Pa7", "Pb7", "Pc7", "Pd7", "Pe7", "Pf7",
                          "Pg7",  "Ph7", "Ra8", "Rh8", "Nb8", "Ng8", "Bc8", "Bf8", "Qd8", "Qd5", "Qd6", "."}),

            "# ERROR: no room for piece 'WQd4'\n# ERROR: no room for piece 'BQd5'\n"
            "# ERROR: no room for piece 'BQd6'\n");
}

TEST(ProtocolEdit, KingsAndRooksAtHomeMayCastle) {
  // In force mode the engine's colour is Black, so Black's castling is stored in the engine's own form.
  EXPECT_EQ(AfterNewGame({"force", "edit", "Ke1", "Rh1", "Ra2", "c", "Ke8", "Ra8", ".", "e1g1", "e8c8", "undo 2"}),
            "# Undoing move 1... 0-0-0 \n# Undoing move 1. e1-g1 \n");
  // Without a rook on a1 White has no long castling.
  EXPECT_EQ(AfterNewGame({"force", "edit", "Ke1", "Rh1", "Ra2", "c", "Ke8", ".", "e1c1"}), "Illegal move: e1c1\n");
}

TEST(ProtocolEdit, A2a3BeforeTheEditPutsBlackToMove) {
  EXPECT_EQ(AfterNewGame({"force", "a2a3", "edit", "Ke1", "c", "Ke8", ".", "e1d1", "e8d8", "undo"}),
            "Illegal move: e1d1\n# Undoing move 1... e8-d8 \n");
}

TEST(ProtocolEdit, UndoAfterAnEditHasNothingToTakeBack) {
  EXPECT_EQ(AfterNewGame({"force", "e2e4", "edit", "Ke1", "c", "Ke8", ".", "undo"}),
            "# ERROR: no moves to take back\n");
}

// "#" empties the board whatever was placed before it, "x" with a square empties that square: what
// the engine then accepts or refuses shows the board it kept.
struct EditCase {
  std::vector<std::string> edit;  // the lines between "edit" and "."
  std::string word;               // then, in force mode
  std::string answer;             // a line the answer holds
};

class ProtocolEditLines : public ::testing::TestWithParam<EditCase> {};

TEST_P(ProtocolEditLines, ChangeTheBoardAsTheProtocolSays) {
  std::vector<std::string> lines{"force", "edit"};
  lines.insert(lines.end(), GetParam().edit.begin(), GetParam().edit.end());
  lines.insert(lines.end(), {".", GetParam().word, "undo"});
  const std::string out = AfterNewGame(lines);
  EXPECT_NE(out.find(GetParam().answer), std::string::npos) << out;
}

INSTANTIATE_TEST_SUITE_P(
    Boards, ProtocolEditLines,
    ::testing::Values(
        // Pieces placed before "#" are gone: no kings, no position to play.
        EditCase{{"Ke1", "Qd1", "c", "Ke8", "#"}, "go", "tellusererror Illegal position: "},
        EditCase{{"Ke1", "Qd1", "#", "Ke1", "c", "Ke8"}, "d1d8", "Illegal move: d1d8\n"},
        EditCase{{"Ke1", "Qd1", "#", "Ke1", "Qd2", "c", "Ke8"}, "d2d8", "# Undoing move 1. d2-d8 \n"},
        EditCase{{"Ke1", "Qd1", "xd1", "c", "Ke8"}, "d1d8", "Illegal move: d1d8\n"},
        EditCase{{"Ke1", "Qd1", "Ra1", "xd1", "c", "Ke8"}, "a1a8", "# Undoing move 1. a1-a8 \n"},
        EditCase{{"Ke1", "c", "Ke8", "Qd8", "xd8"}, "e1d1", "# Undoing move 1. e1-d1 \n"},
        EditCase{{"Ke1", "c", "Ke8", "xe8"}, "go", "tellusererror Illegal position: "},
        // An empty square stays empty, and the colour of later pieces is as before.
        EditCase{{"Ke1", "xe4", "Qa2", "c", "Ke8"}, "a2a7", "# Undoing move 1. a2-a7 \n"}));

// "quit" ends the engine in edit mode as everywhere else; the lines after it are never read.
TEST(ProtocolEdit, QuitEndsTheEngineInEditMode) {
  EngineRun run = RunEngine({"xboard", "new", "edit", "Ke1", "quit", "ping 5"});
  EXPECT_TRUE(run.ended);
  EXPECT_EQ(run.status, 0);
  EXPECT_NE(run.output.find("mirvane terminating!"), std::string::npos) << run.output;
  EXPECT_EQ(run.output.find("pong 5"), std::string::npos) << run.output;
}

TEST(ProtocolEdit, APositionTheEngineCannotPlayIsRefusedAndTheLoopGoesOn) {
  for (const std::vector<std::string>& pieces :
       {std::vector<std::string>{"Ke1"}, {"Ke1", "Kd4", "c", "Ke8"}, {"Ke1", "Qe7", "c", "Ke8"}}) {
    std::vector<std::string> lines{"force", "edit"};
    lines.insert(lines.end(), pieces.begin(), pieces.end());
    for (const char* l : {".", "sd 2", "go", "ping 1", "go", "ping 2"}) lines.push_back(l);
    const std::string out = AfterNewGame(lines);
    const std::string refusal = "tellusererror Illegal position: ";
    EXPECT_EQ(CountOf(out, "\n" + refusal), 2) << out;
    EXPECT_EQ(MoveLines(out).size(), 0u) << out;
    EXPECT_EQ(ThinkingLines(out).size(), 0u) << out;
    EXPECT_NE(out.find("\npong 1\n" + refusal), std::string::npos) << out;
    EXPECT_EQ(out.substr(out.size() - 7), "pong 2\n");
  }
}

TEST(ProtocolUndo, ReportsEachMoveWithItsNumberAndRestoresThePosition) {
  EXPECT_EQ(AfterNewGame({"undo"}), "# ERROR: no moves to take back\n");
  // Black's moves read with three dots; afterwards White is to move in the initial position again.
  EXPECT_EQ(AfterNewGame({"force", "e2e4", "e7e5", "undo 2", "e7e5", "e2e4", "undo"}),
            "# Undoing move 1... e7-e5 \n# Undoing move 1. e2-e4 \nIllegal move: e7e5\n# Undoing move 1. e2-e4 \n");
  EXPECT_EQ(AfterNewGame({"force", "e2e4", "e7e5", "g1f3", "undo 5", "undo"}),
            "# Undoing move 2. g1-f3 \n# Undoing move 1... e7-e5 \n# Undoing move 1. e2-e4 \n"
            "# ERROR: no moves to take back\n");
  EXPECT_EQ(AfterNewGame({"force", "e2e4", "e7e5", "undo 0", "undo -1", "undo x", "undo"}),
            "# Undoing move 1... e7-e5 \n");
  // Captures made by either side in force mode read with '-'.
  EXPECT_EQ(AfterNewGame({"force", "e2e4", "d7d5", "e4d5", "undo"}), "# Undoing move 2. e4-d5 \n");
}

TEST(ProtocolUndo, NumbersMovesFromAPositionWithBlackToMove) {
  // 1... Kd8 2. Kd1: White's move is the second; more moves asked for than played takes back all.
  EXPECT_EQ(AfterNewGame({"force", "setboard 4k3/8/8/8/8/8/8/4K3 b - - 0 1", "e8d8", "e1d1", "e8e7", "undo 3"}),
            "Illegal move: e8e7\n# Undoing move 2. e1-d1 \n# Undoing move 1... e8-d8 \n");
}

TEST(ProtocolUndo, RemoveTakesBackTheEngineMoveAndTheOpponentMove) {
  EngineProcess engine;
  ASSERT_TRUE(engine.Converse({"xboard", "post", "new", "sd 2", "e2e4", "ping 1"}, "pong 1\n"));
  auto moves = MoveLines(engine.Output());
  ASSERT_EQ(moves.size(), 1u) << engine.Output();
  const size_t from = engine.Output().size();
  ASSERT_TRUE(engine.Converse({"remove", "ping 2"}, "pong 2\n"));
  EXPECT_EQ(engine.Output().substr(from), UndoLine(1, true, moves[0]) + UndoLine(1, false, "e2e4") + "pong 2\n");
  // The initial position again, and the engine still plays Black.
  ASSERT_TRUE(engine.Converse({"e2e4", "ping 3"}, "pong 3\n"));
  EXPECT_EQ(MoveLines(engine.Output()).size(), 2u);
  engine.CloseInput();
  ASSERT_TRUE(engine.ReadToEnd());
  EXPECT_EQ(engine.Wait(), 0);
  EXPECT_EQ(After(engine.Output(), "pong 3\n"), Counters);
}

TEST(ProtocolSetboard, TheEngineAnswersFromTheFenPosition) {
  // White to move with a single legal move.
  std::string out = AfterNewGame({"force", "setboard k7/8/8/8/8/8/1r6/K1r5 w - - 0 1", "go"});
  EXPECT_EQ(MoveLines(out), std::vector<std::string>{"a1b2"}) << out;
  // Black to move outside force mode: a new position is no move of the opponent's, so the engine
  // waits for "go" (or a move) and then plays Black.
  out = AfterNewGame({"setboard K7/8/8/8/8/8/1R6/k1R5 b - - 0 1", "ping 1", "go"});
  EXPECT_EQ(MoveLines(out), std::vector<std::string>{"a1b2"}) << out;
  EXPECT_LT(out.find("pong 1\n"), out.find("\nmove a1b2\n")) << out;
  // A FEN from a real game, what an analysing GUI sends: lines for Black's moves there, and no move.
  out = AfterNewGame({"setboard rnbqkbnr/pppp1ppp/8/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R b KQkq - 1 2", "sd 2", "ping 1"});
  EXPECT_TRUE(MoveLines(out).empty()) << out;
  EXPECT_TRUE(ThinkingLines(out).empty()) << out;
  // The engine then takes the move that comes for White: it plays the side not to move.
  out = AfterNewGame({"setboard rnbqkbnr/pppp1ppp/8/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 1 2", "sd 2", "f3e5"});
  auto moves = MoveLines(out);
  ASSERT_EQ(moves.size(), 1u) << out;
  EXPECT_EQ(moves[0][1] >= '5' && moves[0][1] <= '8', true) << moves[0];
}

TEST(ProtocolSetboard, KeepsCastlingAndEnPassantOnlyWhereTheyArePossible) {
  struct Case {
    const char* fen;
    const char* move;
    bool legal;
  };
  for (const Case& c : {Case{"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1g1", true},
                        Case{"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1c1", true},
                        Case{"r3k2r/8/8/8/8/8/8/R3K2R w kq - 0 1", "e1g1", false},
                        Case{"r3k2r/8/8/8/8/8/7R/R3K3 w KQkq - 0 1", "e1g1", false},
                        Case{"r3k2r/8/8/8/8/8/7R/R3K3 w KQkq - 0 1", "e1c1", true},
                        Case{"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "e8g8", true},
                        Case{"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", "e5d6", true},
                        Case{"4k3/8/8/3pP3/8/8/8/4K3 w - - 0 1", "e5d6", false},
                        // No black pawn on d5 can have left d6 behind.
                        Case{"4k3/8/8/4P3/8/8/8/4K3 w - d6 0 1", "e5d6", false}}) {
    const std::string out = AfterNewGame({"force", std::string("setboard ") + c.fen, c.move, "undo"});
    const std::string m = c.move;
    const bool black = c.fen[std::string(c.fen).find(' ') + 1] == 'b';
    // Black castling in force mode is Black, the engine's colour, castling: its own text.
    const std::string undone = m == "e8g8" ? "# Undoing move 1...  0-0  \n" : UndoLine(1, black, m);
    EXPECT_EQ(out, (c.legal ? undone : "Illegal move: " + m + "\n# ERROR: no moves to take back\n"))
        << c.fen << " " << c.move;
  }
}

class ProtocolRefusedFen : public ::testing::TestWithParam<const char*> {};

TEST_P(ProtocolRefusedFen, LeavesThePositionBeforeIt) {
  const std::string out = AfterNewGame(
      {"force", "setboard 4k3/8/8/8/8/8/8/R3K3 w Q - 0 1", std::string("setboard ") + GetParam(), "a1a8", "undo"});
  // A refused FEN may have emptied a scratch board first, whose blank line xboard mode leaves out.
  const std::string refusal = "tellusererror Illegal position (";
  const size_t at = out.find(refusal), end = out.find('\n', at);
  ASSERT_NE(end, std::string::npos) << out;
  const std::string before = out.substr(0, at), line = out.substr(at, end - at);
  EXPECT_EQ(before, "") << out;
  // The refusal names the FEN it refused, after the reason.
  const std::string fen = GetParam();
  const std::string tail = fen.empty() ? ")" : "): " + fen;
  ASSERT_GE(line.size(), refusal.size() + tail.size()) << line;
  EXPECT_EQ(line.substr(line.size() - tail.size()), tail) << line;
  EXPECT_EQ(out.substr(end + 1), "# Undoing move 1. a1-a8 \n") << out;
}

INSTANTIATE_TEST_SUITE_P(Fens, ProtocolRefusedFen,
                         ::testing::Values("garbage", "", "8/8/8/8/8/8/8/8 w - - 0 1",
                                           "4k3/8/8/8/8/P7/PPPPPPPP/4K3 w - - 0 1", "4k3/8/8/8/8/8/8/3KK3 w - - 0 1",
                                           "3kk3/8/8/8/8/8/8/4K3 w - - 0 1", "4k3/8/8/8/8/8/8/4K2r b - - 0 1",
                                           "P3k3/8/8/8/8/8/8/4K3 w - - 0 1", "4k3/8/8/8/8/8/8/p3K3 w - - 0 1",
                                           "4k3/8/8/8/8/8/8/4K3 x - - 0 1", "4k3/8/8/8/8/8/8/4K3/8 w - - 0 1",
                                           "4k3/8/8/8/8/8/8/4K4 w - - 0 1", "4k3/8/8/8/8/8/8/4KZ2 w - - 0 1",
                                           "4r1k1/8/8/8/1b6/3n4/8/4K3 w - - 0 1", "4k3/8/8/8/8/8/8/4K3",
                                           "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNRR w KQkq - 0 1",
                                           "rnbqkbnr/pppppppp/8/8/8/N7/PPPPPPPP/RNBQKBNR w KQkq - 0 1"));
