// tests/uci/multipv_test.cpp — several best lines at once through the binary, and the answer when no move is left.
#include <gtest/gtest.h>
#include <cstring>
#include <map>
#include <regex>
#include <set>
#include "xboard/protocol_texts.h"
#include "support/engine_process.h"

using namespace protocol;

namespace {
// White mates with Ra8 or wins the queen with Nxd4; after any other move Black's queen gets away.
const char* const MateBesideQueen = "6k1/5ppp/3p4/8/3q4/5N2/5PPP/R5K1 w - - 0 1";
// White is in check with two answers: Kh2 keeps the bishop, Bf1 loses it to Rxf1.
const char* const TwoLegalMoves = "k7/8/8/8/8/3B4/6P1/4r2K w - - 0 1";
const char* const Opening = "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3";

struct Line {
  std::string score;  // "cp 12" or "mate 1"
  std::string pv;
  std::string First() const { return pv.substr(0, pv.find(' ')); }
  int Centipawns() const { return score.rfind("cp ", 0) == 0 ? std::stoi(score.substr(3)) : 0; }
};

// The lines of the deepest iteration shown, by their multipv number, and that depth.
std::map<int, Line> DeepestLines(const std::string& out, int& depth) {
  static const std::regex pattern(
      R"(info depth (\d+) seldepth \d+ multipv (\d+) score (cp -?\d+|mate -?\d+) nodes \d+ nps \d+ time \d+ hashfull \d+ pv ([a-h1-8qrbn ]+))");
  std::map<int, std::map<int, Line>> byDepth;
  for (auto it = std::sregex_iterator(out.begin(), out.end(), pattern); it != std::sregex_iterator(); ++it)
    byDepth[std::stoi((*it)[1])][std::stoi((*it)[2])] = {(*it)[3], (*it)[4]};
  depth = byDepth.empty() ? 0 : byDepth.rbegin()->first;
  return byDepth.empty() ? std::map<int, Line>{} : byDepth.rbegin()->second;
}

std::string Search(const std::vector<std::string>& lines) {
  EngineProcess engine;
  EXPECT_TRUE(engine.Converse(lines, "bestmove")) << engine.Output();
  engine.Send("quit");
  EXPECT_TRUE(engine.ReadToEnd());
  EXPECT_EQ(engine.Wait(), 0);
  EXPECT_EQ(engine.Errors(), "");
  return engine.Output();
}

std::string BestMoveLine(const std::string& out) {
  const size_t at = out.rfind("bestmove ");
  return at == std::string::npos ? "" : out.substr(at, out.find('\n', at) - at);
}
}  // namespace

TEST(UciMultiPv, TheBestLinesComeInOrderEachWithItsOwnMoveAndNumber) {
  struct Case {
    const char* position;
    const char* go;
    std::vector<std::string> firstMoves;  // the known order, best first ("" : any other move)
    const char* bestmove;
  } cases[] = {
      // the mate first, the queen second, then a move that lets the queen go
      {MateBesideQueen, "go depth 4", {"a1a8", "f3d4", ""}, "bestmove a1a8"},
      // three asked for, two exist
      {TwoLegalMoves, "go depth 5", {"h1h2", "d3f1"}, "bestmove h1h2"},
      // only the moves asked for, still in order
      {MateBesideQueen, "go depth 4 searchmoves h2h3 f3d4 a1b1", {"f3d4", "", ""}, "bestmove f3d4"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.position) + " " + c.go);
    const std::string out = Search(
        {"uci", "setoption name MultiPV value 3", std::string("position fen ") + c.position, c.go});
    int depth = 0;
    const std::map<int, Line> lines = DeepestLines(out, depth);
    EXPECT_EQ(depth, std::stoi(std::string(c.go).substr(9))) << out;
    ASSERT_EQ(lines.size(), c.firstMoves.size()) << out;
    EXPECT_EQ(CountOf(out, " multipv 4 "), 0);
    std::set<std::string> moves;
    for (size_t k = 1; k <= lines.size(); k++) {
      const Line& line = lines.at(int(k));
      moves.insert(line.First());
      if (!c.firstMoves[k - 1].empty()) EXPECT_EQ(line.First(), c.firstMoves[k - 1]) << out;
      if (k > 1 && line.score.rfind("cp ", 0) == 0 && lines.at(int(k - 1)).score.rfind("cp ", 0) == 0)
        EXPECT_LE(line.Centipawns(), lines.at(int(k - 1)).Centipawns()) << out;
    }
    EXPECT_EQ(moves.size(), lines.size()) << "a root move shown twice\n" << out;
    EXPECT_EQ(BestMoveLine(out).substr(0, strlen(c.bestmove)), c.bestmove) << out;
  }
  // The mate is a mate, the queen is worth more than any move that lets it go, the lost bishop shows.
  int depth = 0;
  auto mate = DeepestLines(Search({"uci", "setoption name MultiPV value 3",
                                   std::string("position fen ") + MateBesideQueen, "go depth 4"}),
                           depth);
  ASSERT_EQ(mate.size(), 3u);
  EXPECT_EQ(mate[1].score, "mate 1");
  EXPECT_GT(mate[2].Centipawns() - mate[3].Centipawns(), 500);
  auto two = DeepestLines(Search({"uci", "setoption name MultiPV value 3", std::string("position fen ") + TwoLegalMoves,
                                  "go depth 5"}),
                          depth);
  ASSERT_EQ(two.size(), 2u);
  EXPECT_GT(two[1].Centipawns() - two[2].Centipawns(), 200);
}

TEST(UciMultiPv, EveryLineHasTheScoreOfItsMoveSearchedAlone) {
  const std::string position = std::string("position fen ") + Opening;
  int depth = 0;
  const auto lines = DeepestLines(Search({"uci", "setoption name MultiPV value 3", position, "go depth 4"}), depth);
  ASSERT_EQ(depth, 4);
  ASSERT_EQ(lines.size(), 3u);
  static const std::regex last(R"(info depth 4 seldepth \d+ score (cp -?\d+|mate -?\d+) )");
  for (const auto& [k, line] : lines) {
    const std::string alone = Search({"uci", position, "go depth 4 searchmoves " + line.First()});
    std::string score;
    for (auto it = std::sregex_iterator(alone.begin(), alone.end(), last); it != std::sregex_iterator(); ++it)
      score = (*it)[1];
    EXPECT_EQ(line.score, score) << "line " << k << " " << line.pv << "\n" << alone;
  }
}

TEST(UciMultiPv, TheOptionIsListedAndItsValuesChecked) {
  const std::string out = Search({"uci", "setoption name MultiPV value 0", "setoption name MultiPV value 65",
                                  "setoption name MultiPV value two", "setoption name MultiPV value 2",
                                  "setoption name MultiPV value 99", std::string("position fen ") + Opening,
                                  "go depth 2"});
  EXPECT_NE(out.find("\noption name MultiPV type spin default 1 min 1 max 64\n"), std::string::npos) << out;
  EXPECT_EQ(CountOf(out, "info string MultiPV must be a number from 1 to 64; it stays 1\n"), 3) << out;
  EXPECT_EQ(CountOf(out, "info string MultiPV must be a number from 1 to 64; it stays 2\n"), 1) << out;
  int depth = 0;
  EXPECT_EQ(DeepestLines(out, depth).size(), 2u) << out;
  // One line is the plain form, without a number.
  const std::string one = Search({"uci", "setoption name MultiPV value 1", "position startpos", "go depth 2"});
  EXPECT_EQ(one.find("multipv"), std::string::npos) << one;
  EXPECT_NE(one.find("info depth 2 seldepth 2 score "), std::string::npos) << one;
}

TEST(UciMultiPv, NoLegalMoveAnswersWithTheGameScoreAndANullMove) {
  struct Case {
    const char* fen;
    const char* info;
  } cases[] = {
      {"7k/6Q1/6K1/8/8/8/8/8 b - - 0 1", "info depth 0 score mate 0\ninfo string no legal move: mate\n"},
      {"7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", "info depth 0 score cp 0\ninfo string no legal move: stalemate\n"},
  };
  for (const Case& c : cases)
    for (const char* multiPv : {"1", "3"}) {
      const std::string out = Search({"uci", std::string("setoption name MultiPV value ") + multiPv,
                                      std::string("position fen ") + c.fen, "go depth 3"});
      EXPECT_NE(out.find(std::string(c.info) + "bestmove 0000\n"), std::string::npos) << c.fen << "\n" << out;
    }
}
