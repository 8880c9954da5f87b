// tests/uci/uci_protocol_test.cpp — the UCI front end through the binary, as UCI GUIs and tools drive it.
#include <gtest/gtest.h>
#include <chrono>
#include <regex>
#include <sstream>
#include "xboard/protocol_texts.h"
#include "support/engine_process.h"

using namespace protocol;

namespace {
const char* const Kiwipete = "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1";

double Since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The output after the banner's prompt, split into lines.
std::vector<std::string> LinesAfterBanner(const std::string& out) {
  std::vector<std::string> lines;
  std::istringstream in(out.size() > Banner.size() ? out.substr(Banner.size()) : "");
  std::string line;
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

// The move of the last "bestmove" line (empty when there is none).
std::string BestMove(const std::string& out) {
  static const std::regex pattern(R"(bestmove (\S+))");
  std::string move;
  for (auto it = std::sregex_iterator(out.begin(), out.end(), pattern); it != std::sregex_iterator(); ++it)
    move = (*it)[1];
  return move;
}

struct Info {
  int depth = 0;
  std::string score;  // "cp 12" or "mate 2"
  unsigned long nodes = 0;
  std::string pv;
};

std::vector<Info> Infos(const std::string& out) {
  static const std::regex pattern(
      R"(info depth (\d+) seldepth \d+ score (cp -?\d+|mate -?\d+) nodes (\d+) nps \d+ time \d+ hashfull \d+ pv ([a-h1-8qrbn ]+))");
  std::vector<Info> infos;
  for (auto it = std::sregex_iterator(out.begin(), out.end(), pattern); it != std::sregex_iterator(); ++it)
    infos.push_back({std::stoi((*it)[1]), (*it)[2], std::stoul((*it)[3]), (*it)[4]});
  return infos;
}

// Runs a whole UCI session; the input stays open until `until` is seen (or the deadline).
std::string Session(const std::vector<std::string>& lines, const std::string& until = "bestmove",
                    const std::string& dir = "") {
  EngineProcess engine({}, dir);
  EXPECT_TRUE(engine.Converse(lines, until)) << engine.Output();
  engine.Send("quit");
  EXPECT_TRUE(engine.ReadToEnd());
  EXPECT_EQ(engine.Wait(), 0);
  EXPECT_EQ(engine.Errors(), "");
  return engine.Output();
}
}  // namespace

TEST(UciProtocol, HandshakeNamesTheEngineListsItsOptionsAndSaysNothingElse) {
  const std::string out = Session({"uci", "isready", "ucinewgame", "position startpos", "go depth 3"});
  ASSERT_EQ(out.substr(0, Banner.size()), Banner);
  const auto lines = LinesAfterBanner(out);
  ASSERT_GE(lines.size(), 6u) << out;
  // The banner's prompt is ended first, so that every answer stands on its own line.
  EXPECT_EQ(lines[0], "");
  EXPECT_EQ(lines[1], "id name MirVane 1.20wb QT");
  EXPECT_EQ(lines[2], "id author T.Kolsted");
  EXPECT_NE(out.find("\noption name Hash type spin default 10 min 1 max 1024\n"), std::string::npos);
  EXPECT_NE(out.find("\noption name Clear Hash type button\n"), std::string::npos);
  EXPECT_NE(out.find("\noption name pawn_value type spin default 140 min 1 max 1000\n"), std::string::npos);
  EXPECT_NE(out.find("\noption name castling_incentive type spin default 80 min 0 max 1000\n"), std::string::npos);
  // Testers and GUIs look for these two before they ponder or start a match.
  EXPECT_NE(out.find("\noption name Ponder type check default false\n"), std::string::npos);
  EXPECT_NE(out.find("\noption name Threads type spin default 1 min 1 max 256\n"), std::string::npos);
  EXPECT_EQ(out.find("resign"), std::string::npos);
  // Nothing but UCI lines: no settings listing, no table listing, no empty lines, no counters.
  static const std::regex uciLine(R"((id|option|uciok|readyok|info|bestmove)( .*)?)");
  for (size_t i = 1; i < lines.size(); i++) EXPECT_TRUE(std::regex_match(lines[i], uciLine)) << "line: " << lines[i];
  EXPECT_NE(out.find("\nuciok\nreadyok\n"), std::string::npos);
  ASSERT_FALSE(Infos(out).empty()) << out;
  EXPECT_EQ(Infos(out).back().depth, 3);
}

TEST(UciProtocol, OptionsAreCheckedAndOverrideTheSettingsFile) {
  // White is a knight up: the score tells which knight value the search used.
  const std::string position = "position fen 4k3/8/8/8/8/8/8/1N2K3 w - - 0 1";
  auto score = [&](const std::vector<std::string>& options, const std::string& ini) {
    TempDir dir;
    if (!ini.empty()) dir.WriteFile("mirvane.ini", ini);
    std::vector<std::string> lines{"uci"};
    lines.insert(lines.end(), options.begin(), options.end());
    lines.push_back(position);
    lines.push_back("go depth 1");
    const std::string out = Session(lines, "bestmove", dir.Path());
    EXPECT_FALSE(Infos(out).empty()) << out;
    return Infos(out).empty() ? 0 : std::stoi(Infos(out).back().score.substr(3));
  };
  const int plain = score({}, "");
  EXPECT_GT(score({"setoption name knight_value value 800"}, ""), plain + 100);
  EXPECT_GT(score({}, "* knight_value 800\n"), plain + 100);
  EXPECT_EQ(score({"setoption name knight_value value 400"}, "* knight_value 800\n"), plain);

  // Names in any case and blanks in any number; every refusal says which option keeps which value.
  const std::string out = Session({"uci",
                                   "setoption name Hash value 0",
                                   "setoption name Hash value lots",
                                   "setoption name Hash value 1025",
                                   "setoption name Hash value",
                                   "setoption name hash value 64",
                                   "setoption  name  HASH  value  99999999999",
                                   "setoption name pawn_value value 0",
                                   "setoption name castling_incentive value 1x",
                                   "setoption name Nonsense value 3",
                                   "setoption name Clear Hash",
                                   "setoption name clear hash",
                                   "setoption name Ponder value true",
                                   "setoption name ponder value FALSE",
                                   "setoption name Ponder value maybe",
                                   "setoption name Ponder",
                                   "setoption name Threads value 1",
                                   "setoption name threads value 2",
                                   "setoption name Threads value 257",
                                   "setoption name Threads value",
                                   "setoption value 3",
                                   "isready"},
                                  "readyok");
  for (const char* line :
       {"Hash must be a number from 1 to 1024; it stays 10\n", "Hash must be a number from 1 to 1024; it stays 64\n",
        "Hash needs a value; it stays 10\n", "pawn_value must be a number from 1 to 1000; it stays 140\n",
        "castling_incentive must be a number from 0 to 1000; it stays 80\n", "no such option: Nonsense\n",
        "Ponder must be true or false; it stays false\n", "Ponder needs a value; it stays false\n",
        "Threads must be a number from 1 to 256; it stays 2\n", "Threads needs a value; it stays 2\n",
        "setoption needs a name\n"})
    EXPECT_NE(out.find(std::string("\ninfo string ") + line), std::string::npos) << line << out;
  EXPECT_EQ(CountOf(out, "info string"), 13) << out;
  EXPECT_EQ(CountOf(out, "info string Hash must be"), 4) << out;
}

// The search doubles its own pawn values for the last pawn on the board; the options keep what was set.
TEST(UciProtocol, LastPawnLeavesThePawnOptionsAsTheyWere) {
  EngineProcess engine;
  ASSERT_TRUE(engine.Converse({"uci", "position fen 4k3/8/8/8/8/8/4P3/4K3 w - - 0 10", "go depth 2"}, "bestmove"))
      << engine.Output();
  const size_t from = engine.Output().size();
  ASSERT_TRUE(
      engine.Converse({"setoption name pawn_value value 0", "setoption name pawn_value_endgame value 0", "isready"},
                      "readyok"))
      << engine.Output();
  const std::string out = engine.Output().substr(from);
  EXPECT_NE(out.find("info string pawn_value must be a number from 1 to 1000; it stays 140\n"), std::string::npos)
      << out;
  EXPECT_NE(out.find("info string pawn_value_endgame must be a number from 1 to 1000; it stays 160\n"),
            std::string::npos)
      << out;
  engine.Send("quit");
  EXPECT_TRUE(engine.ReadToEnd());
  EXPECT_EQ(engine.Wait(), 0);
}

// A setting that only a new game can apply keeps the position the GUI set.
TEST(UciProtocol, SetoptionBetweenPositionAndGoKeepsThePosition) {
  for (const std::string option : {"setoption name pawn_value value 150", "setoption name Hash value 16",
                                   "setoption name knight_value value 500", "setoption name Clear Hash"}) {
    const std::string out = Session({"uci", "position fen 4k3/8/8/8/8/8/8/4K2R w K - 0 1", option, "go depth 2"});
    const std::string best = BestMove(out);
    // Only the king on e1 and the rook on h1 can move.
    EXPECT_TRUE(best.substr(0, 2) == "e1" || best.substr(0, 2) == "h1") << option << "\n" << out;
  }
  // And the moves of the position, with them the side to move.
  const std::string out = Session(
      {"uci", "position startpos moves e2e4", "setoption name pawn_value value 150", "go depth 1 searchmoves e7e5"});
  EXPECT_EQ(BestMove(out), "e7e5") << out;
}
TEST(UciProtocol, PositionsFromFenWithSideCastlingAndEnPassant) {
  struct Case {
    std::string position, go, best;
  } cases[] = {
      // en passant is legal only through the FEN's square
      {"position fen rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3", "go depth 2 searchmoves e5f6",
       "e5f6"},
      // Black to move, castling as the king's move
      {"position fen r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "go depth 2 searchmoves e8c8", "e8c8"},
      {"position fen r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1 moves e8g8 e1c1", "go depth 1 searchmoves f8f1", "f8f1"},
      // a promotion as the GUI writes it
      {"position fen 8/P6k/8/8/8/8/8/K7 w - - 0 1 moves a7a8n h7g6", "go depth 1 searchmoves a8c7", "a8c7"},
      // moves from the start, past a line's usual length
      {"position startpos moves e2e4 e7e5 g1f3 b8c6 f1b5 a7a6 b5a4 g8f6 e1g1 f8e7 f1e1 b7b5 a4b3 d7d6 c2c3 e8g8 "
       "h2h3 c6a5 b3c2 c7c5 d2d4 d8c7 b1d2 c5d4 c3d4 a5c6 d2b3 a6a5 c1e3 a5a4 b3d2 c8d7 a1c1 c7b7 d2f1 f8c8",
       "go depth 2 searchmoves d4d5", "d4d5"},
  };
  for (const Case& c : cases) {
    const std::string out = Session({"uci", c.position, c.go});
    EXPECT_EQ(BestMove(out), c.best) << c.position << "\n" << out;
    EXPECT_EQ(out.find("info string"), std::string::npos) << out;
  }
}

// After a refused position the GUI's board and the engine's differ: no move is played until a
// position is accepted again.
TEST(UciProtocol, ARefusedPositionIsAnsweredWithNoMove) {
  const std::string before = std::string("position fen ") + Kiwipete;
  for (const std::string bad :
       {"position fen nonsense", "position fen 8/8/8/8/8/8/8/8 w - - 0 1", "position fen rnbqkbnr/pppppppp/8",
        "position startpos moves e2e4 e2e4", "position startpos moves e2e5", "position startpos moves e7e5",
        "position startpos moves e2", "position", "position fen 4k3/8/8/8/8/8/8/4K2R w K - 0 1 moves g1f3"}) {
    const std::string out = Session({"uci", before, bad, "go depth 1", "go infinite", "go movetime 50", "isready"},
                                    "readyok");
    EXPECT_NE(out.find(" position refused"), std::string::npos) << bad << "\n" << out;
    EXPECT_EQ(CountOf(out, "info string no search: the last position was refused\nbestmove 0000\n"), 3) << bad << out;
    EXPECT_EQ(out.find("info depth"), std::string::npos) << bad << "\n" << out;
    // A good position ends it.
    EXPECT_EQ(BestMove(Session({"uci", bad, before, "go depth 1 searchmoves e2a6"})), "e2a6") << bad;
  }
  EXPECT_NE(Session({"uci", "position startpos moves e2e5", "go depth 1"}, "bestmove 0000")
                .find("info string illegal move e2e5, position refused\n"),
            std::string::npos);
}

// Games longer than the position's arrays are played from their last position; the draw rules still
// see what they need: the hundred plies of the fifty-move rule, reset by a pawn move.
TEST(UciProtocol, GamesOfAnyLength) {
  // White is a queen up; both sides shuffle a knight, four plies a round.
  const std::string start = "position fen 1n5k/8/8/8/8/3Q4/P7/K6N w - - 0 1 moves";
  auto shuffled = [&](int rounds, const std::string& tail) {
    std::string line = start;
    for (int i = 0; i < rounds; i++) line += " h1g3 b8c6 g3h1 c6b8";
    return line + tail;
  };
  struct Case {
    int rounds;
    std::string tail;
    bool drawn;
  } cases[] = {
      {2, "", false},          // 8 plies: a queen up
      {30, "", true},          // 120 plies without a pawn move or capture: the fifty-move rule
      {300, "", true},         // 1,200 plies, which the arrays do not hold
      {300, " a2a3", false},   // a pawn move starts the count afresh (Black to move)
      {2500, " a2a3", false},  // 10,001 plies
  };
  for (const Case& c : cases) {
    // A move that is neither a pawn move nor a capture: the count goes on below it.
    const std::string go = c.tail.empty() ? "go depth 3 searchmoves d3d4" : "go depth 3 searchmoves h8g8";
    const std::string out = Session({"uci", shuffled(c.rounds, c.tail), go});
    EXPECT_EQ(out.find("info string"), std::string::npos) << c.rounds << out.substr(out.size() - 500);
    ASSERT_FALSE(Infos(out).empty()) << c.rounds;
    const std::string score = Infos(out).back().score;
    if (c.drawn)
      EXPECT_EQ(score, "cp 0") << c.rounds;
    else
      EXPECT_GT(std::abs(std::stoi(score.substr(3))), 300) << c.rounds << " " << score;
  }
}

TEST(UciProtocol, EveryFormOfGo) {
  // depth
  const auto depth = Infos(Session({"uci", "position startpos", "go depth 4"}));
  ASSERT_FALSE(depth.empty());
  EXPECT_EQ(depth.back().depth, 4);
  // nodes: the search stops on the count, and its last info line says so
  for (const std::string position :
       {std::string("position startpos moves e2e4 e7e5"), std::string("position fen ") + Kiwipete})
    for (unsigned long n : {1000ul, 20000ul, 100000ul, 400000ul}) {
      const auto nodes = Infos(Session({"uci", position, "go nodes " + std::to_string(n)}));
      ASSERT_FALSE(nodes.empty());
      const unsigned long margin = n / 100 > 2048 ? n / 100 : 2048;
      EXPECT_GE(nodes.back().nodes + margin, n) << position << " " << n;
      EXPECT_LE(nodes.back().nodes, n + 2048) << position << " " << n;
    }
  // mate: a mate in two is found and ends the search
  const std::string mate = Session({"uci", "position fen 6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1", "go mate 2"});
  ASSERT_FALSE(Infos(mate).empty()) << mate;
  EXPECT_EQ(Infos(mate).back().score, "mate 1") << mate;
  EXPECT_EQ(BestMove(mate), "d1d8");
  // mated: the only move Kh2 is answered by Rh8
  const std::string mated = Session({"uci", "position fen 1r6/8/8/8/8/r7/5k2/7K w - - 0 1", "go depth 3"});
  ASSERT_FALSE(Infos(mated).empty()) << mated;
  EXPECT_EQ(Infos(mated).back().score, "mate -1") << mated;
  EXPECT_EQ(BestMove(mated), "h1h2");
  // movetime and a clock: a move inside the time
  for (const std::string go : {"go movetime 300", "go wtime 3000 btime 3000 winc 0 binc 0",
                               "go wtime 1000 btime 60000 movestogo 5", "go btime 100 wtime 100 binc 10 winc 10"}) {
    const auto start = std::chrono::steady_clock::now();
    const std::string out = Session({"uci", std::string("position fen ") + Kiwipete, go});
    EXPECT_LT(Since(start), 1.5) << go;
    EXPECT_FALSE(BestMove(out).empty()) << go;
  }
  // movetime is a limit, not a target: the answer comes inside it (clients forfeit a late one)
  for (int ms : {50, 200, 500}) {
    const auto start = std::chrono::steady_clock::now();
    const std::string out = Session(
        {"uci", std::string("position fen ") + Kiwipete, "go movetime " + std::to_string(ms)});
    EXPECT_LT(Since(start), ms / 1000.0 + 0.3);
    static const std::regex time(R"( time (\d+) )");
    std::smatch m;
    for (std::string rest = out; std::regex_search(rest, m, time); rest = m.suffix()) EXPECT_LT(std::stoi(m[1]), ms);
  }
  // short clocks: no move over 8% of the clock, its hard limit, with a little for the pipes; the last
  // move before the control (movestogo 1) uses most of what is left, and stays inside it
  for (const std::string go :
       {"go wtime 2000 btime 2000", "go wtime 500 btime 500 winc 0 binc 0", "go wtime 1000 btime 1000 movestogo 1"}) {
    EngineProcess engine;
    ASSERT_TRUE(engine.Converse({"uci", std::string("position fen ") + Kiwipete, "isready"}, "readyok"));
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(engine.Converse({go}, "bestmove"));
    const double seconds = Since(start);
    const double clock = go.find(" 2000") != std::string::npos ? 2.0 : go.find(" 500") != std::string::npos ? 0.5 : 1.0;
    if (go.find("movestogo 1") != std::string::npos) {
      EXPECT_GE(seconds, clock * 0.4) << go;
      EXPECT_LT(seconds, clock) << go;
    } else {
      EXPECT_LE(seconds, clock * 0.08 + 0.1) << go;
    }
  }
  // both clocks at zero with an increment (Knights keeps its own clock): the move takes the increment
  {
    const auto start = std::chrono::steady_clock::now();
    const std::string out = Session(
        {"uci", std::string("position fen ") + Kiwipete, "go wtime 0 btime 0 winc 1000 binc 1000 movestogo 1"});
    EXPECT_LT(Since(start), 1.5);
    ASSERT_FALSE(Infos(out).empty()) << out;
    EXPECT_GT(Infos(out).back().depth, 2) << out;
  }
  // a clock overdrawn below zero still gets a move at once
  const auto overdrawn = std::chrono::steady_clock::now();
  EXPECT_FALSE(
      BestMove(Session({"uci", "position startpos moves e2e4", "go wtime 5000 btime -10 winc 100 binc 100"})).empty());
  EXPECT_LT(Since(overdrawn), 1.5);
  // searchmoves skips a word that is no legal move and reads on
  EXPECT_EQ(BestMove(Session({"uci", "position startpos", "go depth 3 searchmoves e2e5 a2a3"})), "a2a3");
  // no legal move
  const std::string stalemate = Session({"uci", "position fen 7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", "go depth 3"});
  EXPECT_NE(stalemate.find("info string no legal move: stalemate\nbestmove 0000\n"), std::string::npos);
  const std::string checkmate = Session({"uci", "position fen 7k/6Q1/6K1/8/8/8/8/8 b - - 0 1", "go movetime 100"});
  EXPECT_NE(checkmate.find("info string no legal move: mate\nbestmove 0000\n"), std::string::npos);
}

// A GUI that stops a search and asks "isready" at once (Scid on a ponder miss) reads up to "readyok"
// and takes the next "bestmove" as the answer to its next "go": the stopped search answers first.
TEST(UciProtocol, ReadyokAfterAStopComesAfterTheStoppedSearchsMove) {
  for (const char* go : {"go infinite", "go ponder wtime 60000 btime 60000", "go wtime 60000 btime 60000"}) {
    EngineProcess engine;
    ASSERT_TRUE(engine.Converse({"uci", std::string("position fen ") + Kiwipete, go}, "info depth 2 ")) << go;
    const size_t from = engine.Output().size();
    ASSERT_TRUE(engine.SendRaw("stop\nisready\n"));
    ASSERT_TRUE(engine.WaitFor("readyok", from, 5.0)) << go;
    const std::string after = engine.Output().substr(from);
    const size_t move = after.find("bestmove");
    ASSERT_NE(move, std::string::npos) << go << "\n" << after;
    EXPECT_LT(move, after.find("readyok")) << go << "\n" << after;
    engine.Send("quit");
    EXPECT_EQ(engine.Wait(), 0);
  }
}

TEST(UciProtocol, InfiniteAndPonderWaitForStopOrPonderhit) {
  EngineProcess engine;
  ASSERT_TRUE(engine.Converse({"uci", std::string("position fen ") + Kiwipete, "go infinite"}, "info depth 3 "));
  // isready is answered at once, and the search goes on
  size_t from = engine.Output().size();
  ASSERT_TRUE(engine.Converse({"isready"}, "readyok", 2.0));
  EXPECT_EQ(engine.Output().find("bestmove", from), std::string::npos);
  // stop ends it at once, with the move of the line last shown
  from = engine.Output().size();
  const auto start = std::chrono::steady_clock::now();
  ASSERT_TRUE(engine.Converse({"stop"}, "bestmove", 2.0));
  const double stopSeconds = Since(start);
  EXPECT_LT(stopSeconds, 0.2) << "stop took " << stopSeconds << " s";
  ASSERT_TRUE(engine.WaitFor("\n", engine.Output().find("bestmove", from)));
  const std::string all = engine.Output();
  ASSERT_FALSE(Infos(all).empty());
  EXPECT_EQ(BestMove(all), Infos(all).back().pv.substr(0, 4));
  // A mate found early still waits for "stop".
  from = engine.Output().size();
  ASSERT_TRUE(engine.Converse({"position fen 6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1", "go infinite"}, "mate 1", 5.0));
  ASSERT_TRUE(engine.Converse({"isready"}, "readyok"));
  EXPECT_EQ(engine.Output().find("bestmove", from), std::string::npos);
  ASSERT_TRUE(engine.Converse({"stop"}, "bestmove d1d8"));
  // ponder: searched without end until ponderhit makes it the timed search
  from = engine.Output().size();
  ASSERT_TRUE(
      engine.Converse({std::string("position fen ") + Kiwipete, "go ponder wtime 2000 btime 2000"}, "info depth 2 "));
  ASSERT_TRUE(engine.Converse({"isready"}, "readyok"));
  EXPECT_EQ(engine.Output().find("bestmove", from), std::string::npos);
  ASSERT_TRUE(engine.Converse({"ponderhit"}, "bestmove", 2.0));
  engine.Send("quit");
  ASSERT_TRUE(engine.ReadToEnd());
  EXPECT_EQ(engine.Wait(), 0);
}

// Whatever arrives during a search, "isready", "stop", "ponderhit" and "quit" act at once; the other
// lines are carried out in order once the search has answered.
TEST(UciProtocol, NoLineHidesStop) {
  struct Case {
    std::string line, after, best;  // `after` is searched once the search has answered
  } cases[] = {
      {"debug on", "go depth 1 searchmoves e2a6", "e2a6"},
      {"ucinewgame", "go depth 1 searchmoves e2e4", "e2e4"},
      {"position startpos moves e2e4", "go depth 1 searchmoves e7e5", "e7e5"},
      {"setoption name Hash value 16", "go depth 1 searchmoves e2a6", "e2a6"},
      {"setoption name pawn_value value 150", "go depth 1 searchmoves e2a6", "e2a6"},
      {"nonsense words", "go depth 1 searchmoves e2a6", "e2a6"},
      {"register later", "go depth 1 searchmoves e2a6", "e2a6"},
      {"go depth 1", "go depth 1 searchmoves e2a6", "e2a6"},
      {std::string("junk") + '\0' + "stop", "go depth 1 searchmoves e2a6", "e2a6"},
  };
  for (const std::string go : {"go infinite", "go ponder wtime 2000 btime 2000"})
    for (const Case& c : cases) {
      EngineProcess engine;
      ASSERT_TRUE(engine.Converse({"uci", std::string("position fen ") + Kiwipete, go}, "info depth 3 "));
      size_t from = engine.Output().size();
      ASSERT_TRUE(engine.Converse({c.line, "isready"}, "readyok", 2.0)) << c.line;
      EXPECT_EQ(engine.Output().find("bestmove", from), std::string::npos) << c.line;
      const auto start = std::chrono::steady_clock::now();
      ASSERT_TRUE(engine.Converse({go == "go infinite" ? "stop" : "ponderhit"}, "bestmove", 5.0)) << go << c.line;
      if (go == "go infinite") EXPECT_LT(Since(start), 0.5) << c.line;
      // A "go" that waited gets its own answer; then the line after it is carried out.
      if (c.line == "go depth 1") ASSERT_TRUE(engine.WaitFor("bestmove", engine.Output().find("bestmove", from) + 8));
      from = engine.Output().size();
      ASSERT_TRUE(engine.Converse({c.after}, "bestmove")) << c.line;
      EXPECT_EQ(BestMove(engine.Output().substr(from)), c.best) << go << " / " << c.line << "\n" << engine.Output();
      engine.Send("quit");
      ASSERT_TRUE(engine.ReadToEnd());
      EXPECT_EQ(engine.Wait(), 0);
      EXPECT_EQ(engine.Errors(), "");
    }
  // A "stop" behind a waiting "go" ends both searches: every "go" is answered.
  EngineProcess engine;
  ASSERT_TRUE(engine.Converse({"uci", "position startpos", "go infinite"}, "info depth 3 "));
  ASSERT_TRUE(engine.Converse({"go infinite", "stop"}, "bestmove"));
  ASSERT_TRUE(engine.WaitFor("bestmove", engine.Output().find("bestmove") + 8, 5.0)) << engine.Output();
  // quit ends the process at once, whatever waits before it
  engine.Send("go infinite");
  engine.Send("position startpos");
  const auto start = std::chrono::steady_clock::now();
  engine.Send("quit");
  ASSERT_TRUE(engine.ReadToEnd(2.0));
  EXPECT_LT(Since(start), 0.5);
  EXPECT_EQ(engine.Wait(), 0);
}

// Numbers of any size: taken into their ranges, never overflowing (the sanitizer build aborts on that).
TEST(UciProtocol, NumbersFromAGuiNeverOverflow) {
  const std::string rook = "position fen 4k3/8/8/8/8/8/8/4K2R w K - ";
  for (const std::string position : {rook + "0 1073741825", rook + "- -2147483649", rook + "0 -2147483649",
                                     rook + "99999999999999999999 99999999999999999999", rook + "-5 0"})
    for (const std::string go :
         {"go depth 2", "go mate 1073741824", "go mate -2147483649", "go mate 0", "go depth 2147483648",
          "go depth -2147483649", "go depth 0", "go nodes 0", "go nodes -1", "go nodes 99999999999999999999",
          "go movetime -2147483649", "go movetime 99999999999999999999",
          "go wtime 99999999999999999999 btime -99999999999999999999 winc 99999999999 binc -99999999999 movestogo "
          "99999999999",
          "go wtime -99999999999999999999 btime 99999999999999999999 movestogo -99999999999"}) {
      EngineProcess engine;
      // The searches without an end of their own are stopped.
      ASSERT_TRUE(engine.Converse({"uci", position, go, "isready"}, "readyok")) << go;
      engine.Send("stop");
      ASSERT_TRUE(engine.WaitFor("bestmove ")) << position << " / " << go;
      ASSERT_TRUE(engine.WaitFor("\n", engine.Output().find("bestmove ")));
      const std::string best = BestMove(engine.Output());
      EXPECT_TRUE(best.substr(0, 2) == "e1" || best.substr(0, 2) == "h1") << position << " / " << go;
      engine.Send("quit");
      ASSERT_TRUE(engine.ReadToEnd());
      EXPECT_EQ(engine.Wait(), 0);
      EXPECT_EQ(engine.Errors(), "") << position << " / " << go;
    }
}

// Bytes that are no text and lines of megabytes: one echo line of at most 100 characters each.
TEST(UciProtocol, EchoesAreOneShortLine) {
  const std::string junk(10 << 20, 'j');
  const std::string out = Session(
      {"uci", std::string("foo") + '\0' + "bar", "x\x01\x1by", junk, "position startpos", "go depth 1"});
  EXPECT_NE(out.find("\ninfo string unknown command: foo\n"), std::string::npos) << out.substr(0, 2000);
  EXPECT_NE(out.find("\ninfo string unknown command: x??y\n"), std::string::npos);
  EXPECT_NE(out.find("\ninfo string unknown command: " + std::string(100, 'j') + "\n"), std::string::npos);
  EXPECT_EQ(out.find(std::string(101, 'j')), std::string::npos);
  EXPECT_EQ(out.find('\0'), std::string::npos);
  EXPECT_NE(out.find("\nbestmove "), std::string::npos);
}

// The table is the largest that fits in the megabytes given, and so is the whole engine.
TEST(UciProtocol, Hash64StaysWithin64Megabytes) {
  EngineProcess engine;
  ASSERT_TRUE(engine.Converse({"uci", "setoption name Hash value 64", "position startpos", "go depth 5"}, "bestmove"));
  const long resident = engine.ResidentKilobytes();
  // The table of 2^21 entries, 32 MB, is all touched when it is cleared.
  EXPECT_GT(resident, 32 << 10);
  EXPECT_LT(resident, 64 << 10);
  engine.Send("quit");
  EXPECT_TRUE(engine.ReadToEnd());
}

// Under "ulimit -v 500000" a Hash of 1024 MB (a table of 512 MB) cannot be had: it is refused in a line
// of its own, the engine keeps the table it has (or, with none yet, the largest that can be had) and
// plays on. A size that fits afterwards is taken without a word.
TEST(UciProtocol, AHashThatCannotBeAllocatedIsRefused) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer reserves more address space than the limit leaves";
#endif
  const std::string refusal = "\ninfo string Hash 1024 MB cannot be allocated; the table keeps ";
  struct Case {
    std::vector<std::string> lines;
    std::string kept;  // what the refusal says the table keeps; empty: any size
  } cases[] = {
      {{"setoption name Hash value 1024", "position startpos", "go depth 1"}, ""},
      {{"position startpos", "setoption name Hash value 1024", "go depth 1"}, "10 MB\n"},
      {{"position startpos", "setoption name Hash value 1024", "setoption name Hash value 64", "ucinewgame",
        "position startpos", "go depth 3"},
       "10 MB\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines[0] + " / " + c.lines[1]);
    EngineProcess engine({}, "", MIRVANE_BINARY, 500000);
    std::vector<std::string> lines{"uci"};
    lines.insert(lines.end(), c.lines.begin(), c.lines.end());
    ASSERT_TRUE(engine.Converse(lines, "bestmove")) << engine.Output();
    engine.Send("quit");
    EXPECT_TRUE(engine.ReadToEnd());
    EXPECT_EQ(engine.Wait(), 0);
    const std::string& out = engine.Output();
    const size_t at = out.find(refusal);
    ASSERT_NE(at, std::string::npos) << out;
    EXPECT_EQ(out.find(refusal, at + 1), std::string::npos) << "refused once only";
    EXPECT_EQ(out.compare(at + refusal.size(), c.kept.size(), c.kept), 0) << out.substr(at);
    EXPECT_NE(out.find("\nbestmove ", at), std::string::npos);
    EXPECT_EQ(engine.Errors(), "");
  }
}

// "quit" stops the search at once, and its move is still answered before the process ends.
TEST(UciProtocol, QuitEndsTheProcessMidSearch) {
  EngineProcess engine;
  ASSERT_TRUE(engine.Converse({"uci", std::string("position fen ") + Kiwipete, "go infinite"}, "info depth 3 "));
  const auto start = std::chrono::steady_clock::now();
  engine.Send("quit");
  ASSERT_TRUE(engine.ReadToEnd(2.0));
  EXPECT_EQ(engine.Wait(), 0);
  EXPECT_LT(Since(start), 0.5);
  EXPECT_EQ(engine.Output().find("bestmove"), engine.Output().rfind("bestmove"));
  EXPECT_EQ(engine.Output().substr(engine.Output().rfind('\n', engine.Output().size() - 2) + 1, 9), "bestmove ");
}

// Every "go" is answered, also when "quit" comes in the same write as the search: the search stops,
// its closing line and its move are written, and the process ends. A "go" queued before the "quit"
// is searched and answered too.
TEST(UciProtocol, EveryGoIsAnsweredBeforeQuit) {
  struct Case {
    std::vector<std::string> lines;
    size_t answers;
  } cases[] = {
      {{"go infinite", "stop", "quit"}, 1},
      {{"go infinite", "quit"}, 1},
      {{"go depth 30", "quit"}, 1},
      {{"go ponder wtime 100000 btime 100000", "quit"}, 1},
      {{"go infinite", "position startpos moves e2e4", "go depth 30", "quit"}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines[0] + " ... " + c.lines.back());
    EngineProcess engine;
    ASSERT_TRUE(engine.Converse({"uci"}, "uciok\n"));
    std::string input = std::string("position fen ") + Kiwipete + "\n";
    for (const std::string& line : c.lines) input += line + "\n";
    ASSERT_TRUE(engine.SendRaw(input));
    ASSERT_TRUE(engine.ReadToEnd(10.0));
    EXPECT_EQ(engine.Wait(), 0);
    const std::vector<std::string> lines = LinesAfterBanner(engine.Output());
    size_t answers = 0;
    for (const std::string& line : lines) answers += line.compare(0, 9, "bestmove ") == 0;
    EXPECT_EQ(answers, c.answers) << engine.Output();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back().compare(0, 9, "bestmove "), 0) << lines.back();
    EXPECT_EQ(engine.Errors(), "");
  }
}

// The same search under either protocol: the keys are drawn from the clock's second, so the two
// engines start together; a pair that straddles a second is run again.
TEST(UciProtocol, AFixedDepthSearchIsTheSameAsUnderXboard) {
  static const std::regex statistics(R"((\d+) nodes \(int:)");
  bool same = false;
  std::string last;
  for (int attempt = 0; attempt < 4 && !same; attempt++) {
    TempDir dir;
    dir.WriteFile("mirvane.ini", "* show_hash_stats 1\n");
    EngineProcess xboard({}, dir.Path()), uci({}, dir.Path());
    ASSERT_TRUE(xboard.Send("xboard"));
    ASSERT_TRUE(uci.Send("uci"));
    ASSERT_TRUE(xboard.Converse({"new", "force", "e2e4", "e7e5", "g1f3", "sd 5", "go"}, "\nmove "));
    ASSERT_TRUE(uci.Converse({"position startpos moves e2e4 e7e5 g1f3", "go depth 5"}, "bestmove"));
    xboard.Send("quit");
    uci.Send("quit");
    xboard.ReadToEnd();
    uci.ReadToEnd();
    std::smatch a, b;
    const std::string x = xboard.Output(), u = uci.Output();
    ASSERT_TRUE(std::regex_search(x, a, statistics)) << x;
    ASSERT_TRUE(std::regex_search(u, b, statistics)) << u;
    ASSERT_EQ(MoveLines(x).size(), 1u);
    EXPECT_EQ(MoveLines(x)[0], BestMove(u));
    same = a[1] == b[1];
    last = std::string(a[1]) + " and " + std::string(b[1]);
  }
  EXPECT_TRUE(same) << last;
}
