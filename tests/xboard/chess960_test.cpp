// tests/xboard/chess960_test.cpp — Chess960 over xboard: variant fischerandom, castling words both ways, SAN lines.
#include <gtest/gtest.h>
#include "xboard/protocol_texts.h"
#include "support/engine_process.h"

using namespace protocol;

namespace {
// Castling long mates: the king goes from b1 to c1 and the rook from a1 over it to d1. The rook
// cannot reach d1 by itself, with its king in the way.
const char* const MateByCastlingLong = "2rkr3/2p1p3/8/8/8/8/8/RK6 w A - 0 1";
// An inner rook (b1, named B beside A) castles long, the corner rook h1 short.
const char* const InnerRook = "4k3/8/8/8/8/8/8/RR2K2R w BH - 0 1";

EngineRun RunSession(const std::vector<std::string>& lines) {
  EngineRun run = RunEngine(lines);
  EXPECT_TRUE(run.ended);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.errors, "");
  return run;
}
}  // namespace

// The engine's castle is O-O-O in its move line and in the SAN of its thinking lines.
TEST(XboardChess960, TheEnginesCastleIsWrittenOOO) {
  const EngineRun run = RunSession({"xboard", "protover 2", "post", "new", "variant fischerandom", "force",
                                    std::string("setboard ") + MateByCastlingLong, "sd 2", "go"});
  EXPECT_EQ(MoveLines(run.output), std::vector<std::string>{"O-O-O"}) << run.output;
  EXPECT_NE(run.output.find(" O-O-O#"), std::string::npos) << run.output;
}

// The opponent's castle: O-O and O-O-O, with zeros, and the king taking its rook, each read as the
// castle of its side; standard chess reads none of the Chess960 forms.
TEST(XboardChess960, TheOpponentsCastleIsReadInEveryForm) {
  struct Case {
    const char* variant;
    const char* word;
    const char* played;  // the undo line's text of the move made, "" for a refused word
  };
  const Case cases[] = {
      {"fischerandom", "O-O-O", " e1-c1 "},
      {"fischerandom", "0-0-0", " e1-c1 "},
      {"fischerandom", "e1b1", " e1-c1 "},
      {"fischerandom", "O-O", " e1-g1 "},
      {"fischerandom", "0-0", " e1-g1 "},
      {"fischerandom", "e1h1", " e1-g1 "},
      {"fischerandom", "O-O+", " e1-g1 "},
      {"normal", "O-O", ""},
      {"normal", "e1h1", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.variant) + " " + c.word);
    const std::string fen = std::string(c.variant) == "normal" ? "4k3/8/8/8/8/8/8/R3K2R w KQ - 0 1" : InnerRook;
    const EngineRun run = RunSession({"xboard", "protover 2", "new", std::string("variant ") + c.variant, "force",
                                      "setboard " + fen, c.word, "undo"});
    if (*c.played) {
      EXPECT_NE(run.output.find(std::string("# Undoing move 1.") + c.played + "\n"), std::string::npos) << run.output;
      EXPECT_EQ(run.output.find("Illegal move"), std::string::npos) << run.output;
    } else {
      EXPECT_NE(run.output.find(std::string("Illegal move: ") + c.word + "\n"), std::string::npos) << run.output;
    }
  }
}

// setboard reads X-FEN and Shredder letters in Chess960 and refuses a right no rook carries; after
// "variant normal" or "new" the game is standard chess again, where Shredder letters are malformed.
TEST(XboardChess960, SetboardReadsTheVariantsCastlingLetters) {
  struct Case {
    std::vector<std::string> before;
    const char* fen;
    bool refused;
  };
  const Case cases[] = {
      {{"variant fischerandom"}, "4k3/8/8/8/8/8/8/RR2K2R w BH - 0 1", false},
      {{"variant fischerandom"}, "bbqnnrkr/pppppppp/8/8/8/8/PPPPPPPP/BBQNNRKR w HFhf - 0 1", false},
      {{"variant fischerandom"}, "bbqnnrkr/pppppppp/8/8/8/8/PPPPPPPP/BBQNNRKR w KQkq - 0 1", false},
      {{"variant fischerandom"}, "bbqnnrkr/pppppppp/8/8/8/8/PPPPPPPP/BBQNNRKR w E - 0 1", true},
      {{"variant fischerandom", "variant normal"}, "bbqnnrkr/pppppppp/8/8/8/8/PPPPPPPP/BBQNNRKR w HFhf - 0 1", true},
      {{"variant fischerandom", "new"}, "bbqnnrkr/pppppppp/8/8/8/8/PPPPPPPP/BBQNNRKR w HFhf - 0 1", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.fen) + " after " + c.before.back());
    std::vector<std::string> lines = {"xboard", "protover 2", "new"};
    lines.insert(lines.end(), c.before.begin(), c.before.end());
    lines.push_back("force");
    lines.push_back(std::string("setboard ") + c.fen);
    const EngineRun run = RunSession(lines);
    EXPECT_EQ(run.output.find("tellusererror Illegal position") != std::string::npos, c.refused) << run.output;
  }
}
