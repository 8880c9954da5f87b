// tests/uci/chess960_test.cpp — Chess960 over UCI: the UCI_Chess960 option, king-takes-rook castling both ways, go perft.
#include <gtest/gtest.h>
#include <regex>
#include <string>
#include <vector>
#include "support/engine_process.h"

namespace {
// King b1 beside its rook c1: castling short takes the king to g1 over the square its rook stood on.
const char* const KingOnB1 = "rkr4n/pppppppp/8/8/8/8/PPPPPPPP/RKR4N w KQkq - 0 1";
// King b1 beside its rook a1: castling long takes the king to c1 and the rook over it to d1.
const char* const KingOnB1Long = "rk2r2n/pppppppp/8/8/8/8/PPPPPPPP/RK2R2N w KQkq - 0 1";
// An inner rook (b1, named B beside A) castles long, the corner rook h1 short.
const char* const InnerRook = "4k3/8/8/8/8/8/8/RR2K2R w BH - 0 1";

std::string Session(const std::vector<std::string>& lines, const std::string& until) {
  EngineProcess engine;
  EXPECT_TRUE(engine.Converse(lines, until)) << engine.Output();
  engine.Send("quit");
  EXPECT_TRUE(engine.ReadToEnd());
  EXPECT_EQ(engine.Wait(), 0);
  EXPECT_EQ(engine.Errors(), "");
  return engine.Output();
}

std::string LastMatch(const std::string& out, const std::regex& pattern) {
  std::string found;
  for (auto it = std::sregex_iterator(out.begin(), out.end(), pattern); it != std::sregex_iterator(); ++it)
    found = (*it)[1];
  return found;
}

std::string BestMove(const std::string& out) { return LastMatch(out, std::regex(R"(bestmove (\S+))")); }
std::string LastPv(const std::string& out) { return LastMatch(out, std::regex(R"( pv ([a-h1-8qrbn ]+)\n)")); }
std::string Chess960On() { return "setoption name UCI_Chess960 value true"; }
}  // namespace

TEST(UciChess960, TheOptionIsListedOffByDefault) {
  const std::string out = Session({"uci"}, "uciok");
  EXPECT_NE(out.find("\noption name UCI_Chess960 type check default false\n"), std::string::npos) << out;
}

// With the option on, a castle is the king taking its own rook in every line the engine writes and
// reads; with it off, the king's two-square step as before.
TEST(UciChess960, CastlingIsTheKingTakingItsRookInMovesBestmoveAndPv) {
  struct Case {
    bool chess960;
    std::string position, castle;
  };
  const Case cases[] = {
      {true, std::string("fen ") + KingOnB1Long, "b1a1"},
      {true, std::string("fen ") + KingOnB1, "b1c1"},
      {true, std::string("fen ") + InnerRook, "e1b1"},
      {true, std::string("fen ") + InnerRook, "e1h1"},
      {true, "startpos moves e2e4 e7e5 g1f3 b8c6 f1c4 g8f6", "e1h1"},
      {false, "startpos moves e2e4 e7e5 g1f3 b8c6 f1c4 g8f6", "e1g1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.position + " " + c.castle);
    std::vector<std::string> lines = {"uci"};
    if (c.chess960) lines.push_back(Chess960On());
    lines.push_back("position " + c.position);
    lines.push_back("go depth 2 searchmoves " + c.castle);
    const std::string out = Session(lines, "bestmove");
    EXPECT_EQ(BestMove(out), c.castle) << out;
    EXPECT_EQ(LastPv(out).substr(0, 4), c.castle) << out;
    // Read back in a game's moves, the castle is played and Black has a reply.
    const std::string position = c.position.find(" moves ") == std::string::npos ? c.position + " moves "
                                                                                 : c.position + " ";
    lines[lines.size() - 2] = "position " + position + c.castle;
    lines.back() = "go depth 1";
    const std::string after = Session(lines, "bestmove");
    EXPECT_EQ(after.find("position refused"), std::string::npos) << after;
    EXPECT_NE(BestMove(after), "") << after;
    EXPECT_NE(BestMove(after), "0000") << after;
  }
}

// Castling long mates (the rook cannot reach d1 by itself): the search finds it and answers with the
// king taking its rook.
TEST(UciChess960, TheSearchFindsAMateByCastling) {
  const std::string out = Session({"uci", Chess960On(), "position fen 2rkr3/2p1p3/8/8/8/8/8/RK6 w A - 0 1",
                                   "go depth 2"},
                                  "bestmove");
  EXPECT_EQ(BestMove(out), "b1a1") << out;
  EXPECT_NE(out.find(" score mate 1 "), std::string::npos) << out;
}

// Shredder letters are Chess960's: standard chess refuses them as it always has, and a right with
// no rook to carry it is refused in Chess960.
TEST(UciChess960, FenCastlingFieldsAreReadByTheVariant) {
  struct Case {
    bool chess960;
    const char* fen;
    bool refused;
  };
  const Case cases[] = {
      {true, "rkr3nn/pppppppp/8/8/8/8/PPPPPPPP/RKR3NN w CAca - 0 1", false},
      {true, "rkr3nn/pppppppp/8/8/8/8/PPPPPPPP/RKR3NN w KQkq - 0 1", false},
      {false, "rkr3nn/pppppppp/8/8/8/8/PPPPPPPP/RKR3NN w CAca - 0 1", true},
      {true, "rk4nn/pppppppp/8/8/8/8/PPPPPPPP/RK4NN w KQkq - 0 1", true},
      {true, "rkr3nn/pppppppp/8/8/8/8/PPPPPPPP/RKR3NN w D - 0 1", true},
      {true, "rkr3nn/pppppppp/8/8/8/8/PPPPPPP1/RR4NK w KQ - 0 1", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fen);
    std::vector<std::string> lines = {"uci"};
    if (c.chess960) lines.push_back(Chess960On());
    lines.push_back(std::string("position fen ") + c.fen);
    lines.push_back("go depth 1");
    const std::string out = Session(lines, "bestmove");
    EXPECT_EQ(out.find("info string bad FEN, position refused") != std::string::npos, c.refused) << out;
  }
}

// "go perft N": one line per root move, then the sum, in both variants, and no best move.
TEST(UciChess960, GoPerftCountsEachRootMove) {
  struct Case {
    bool chess960;
    std::string position;
    int depth;
    std::string rootLine;
    unsigned long total;
  };
  const Case cases[] = {
      {false, "startpos", 3, "e2e4: 600", 8902},
      {true, "fen bqnb1rkr/pp3ppp/3ppn2/2p5/5P2/P2P4/NPP1P1PP/BQ1BNRKR w HFhf - 2 9", 3, "a3a4: 523", 12189},
      {true, std::string("fen ") + InnerRook, 2, "e1b1: 3", 137},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.position);
    std::vector<std::string> lines = {"uci"};
    if (c.chess960) lines.push_back(Chess960On());
    lines.push_back("position " + c.position);
    lines.push_back("go perft " + std::to_string(c.depth));
    lines.push_back("isready");
    const std::string out = Session(lines, "readyok");
    EXPECT_NE(out.find("\n" + c.rootLine), std::string::npos) << out;
    EXPECT_NE(out.find("\nNodes searched: " + std::to_string(c.total) + "\n"), std::string::npos) << out;
    EXPECT_EQ(out.find("bestmove"), std::string::npos) << out;
  }
}
