// A move from outside the generators (a table entry's) is taken only when the generators would make it.
#include <gtest/gtest.h>
#include <fstream>
#include <memory>
#include <string>
#include <vector>
#include "board/board.h"
#include "engine/engine.h"
#include "eval/eval.h"
#include "support/engine_fixture.h"

namespace {

// Every record a table entry can decode to for a piece of the side to move: each target square, each
// move kind, each promotion piece, with the captured piece the decoder reads from the board and with a
// wrong one.
std::vector<Move> CandidateMoves(BoardContext& ctx) {
  const Position& p = ctx.position;
  const int s = p.sideToMove;
  const uint8_t kinds[] = {0,
                           MoveDoublePush,
                           MoveCastleShort,
                           MoveCastleLong,
                           MoveCapture,
                           MoveCapture | MoveEnPassant,
                           MovePromotion,
                           MovePromotion | MoveCapture};
  const uint8_t promotions[] = {uint8_t(s | Queen), uint8_t(s | Knight), uint8_t(s | Rook), uint8_t(s | Bishop)};
  std::vector<Move> moves;
  for (int from = a1; from <= h8; from++) {
    const uint8_t piece = p.board[from];
    if (piece == Empty || (piece & OffBoard) || (piece & 1) != s) continue;
    for (int to = a1; to <= h8; to++) {
      if (p.board[to] & OffBoard) continue;
      for (uint8_t kind : kinds) {
        const uint8_t decoded = (kind & MoveEnPassant) ? uint8_t((1 - s) | Pawn)
                                : (kind & MoveCapture) ? p.board[to]
                                                       : 0;
        const uint8_t wrong = decoded == ((1 - s) | Knight) ? uint8_t((1 - s) | Bishop) : uint8_t((1 - s) | Knight);
        for (uint8_t captured : {decoded, wrong}) {
          if (kind & MovePromotion) {
            for (uint8_t promotion : promotions)
              moves.push_back({uint16_t(from), uint16_t(to), captured, promotion, kind});
          } else {
            moves.push_back({uint16_t(from), uint16_t(to), captured, 0, kind});
          }
        }
      }
    }
  }
  return moves;
}

bool Generated(const std::vector<Move>& legal, const Move& m) {
  for (const Move& l : legal)
    if (SameMove(l, m)) return true;
  return false;
}

// Each candidate is accepted exactly when the generator lists it.
void ExpectExactlyTheLegalMoves(BoardContext& ctx, const std::string& where) {
  const std::vector<Move> legal = LegalMoves(ctx);
  int accepted = 0;
  for (const Move& m : CandidateMoves(ctx)) {
    const bool expected = Generated(legal, m);
    accepted += expected;
    ASSERT_EQ(MoveIsLegal(ctx, m), expected)
        << where << ": " << Coordinates(m) << " flags " << int(m.flags) << " captured " << int(m.captured);
  }
  EXPECT_EQ(accepted, int(legal.size())) << where;
}

std::vector<std::string> TestPositions() {
  std::vector<std::string> fens;
  std::ifstream suite(std::string(TEST_DATA_DIR) + "/perft-suite.epd");
  for (std::string line; std::getline(suite, line);)
    if (!line.empty() && line[0] != '#') fens.push_back(line.substr(0, line.find(" ;")));
  for (int i = 0; i < benchPositionCount; i++) fens.push_back(benchPositions[i]);
  // En passant that uncovers the own king along the rank; castling out of, through and into check; a
  // pinned piece; promotions with and without a capture; a double check.
  for (const char* fen : {"8/8/8/KPp4r/8/8/8/7k w - c6 0 2", "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1",
                          "r3k2r/8/8/8/2b5/8/8/R3K2R w KQkq - 0 1", "r3k2r/8/8/8/4q3/8/8/R3K2R w KQkq - 0 1",
                          "r3k2r/8/8/8/8/8/6p1/R3K2R w KQkq - 0 1", "4k3/8/8/8/1b6/8/3N4/4K3 w - - 0 1",
                          "1r2k3/P7/8/8/8/8/8/4K3 w - - 0 1", "4k3/8/8/8/8/5n2/8/r3K3 w - - 0 1"})
    fens.push_back(fen);
  return fens;
}

// The roots and every position one move from them.
void ExpectExactlyTheLegalMovesAround(const std::vector<std::string>& fens, bool chess960) {
  for (const std::string& fen : fens) {
    auto board = std::make_unique<BoardContext>();
    board->chess960 = chess960;
    SetPieceValues(*board);
    ASSERT_TRUE(SetupFen(*board, fen.c_str())) << fen;
    ExpectExactlyTheLegalMoves(*board, fen);
    if (::testing::Test::HasFatalFailure()) return;
    for (const Move& m : LegalMoves(*board)) {
      MakeMove(*board, m);
      ExpectExactlyTheLegalMoves(*board, fen + " after " + Coordinates(m));
      UnmakeMove(*board);
      if (::testing::Test::HasFatalFailure()) return;
    }
  }
}

std::vector<std::string> Chess960Positions() {
  std::vector<std::string> fens;
  std::ifstream suite(std::string(TEST_DATA_DIR) + "/chess960-perft.epd");
  for (std::string line; std::getline(suite, line);)
    if (!line.empty() && line[0] != '#') fens.push_back(line.substr(0, line.find(" ;")));
  return fens;
}
}  // namespace

TEST(MoveLegality, AcceptsExactlyTheGeneratedMoves) { ExpectExactlyTheLegalMovesAround(TestPositions(), false); }

// Chess960 castles by the position's rules: a king that lands on its rook or stays on its square, an
// inner rook, a rook beside the king that hides an attacker.
TEST(MoveLegality, AcceptsExactlyTheGeneratedChess960Moves) {
  const std::vector<std::string> fens = Chess960Positions();
  ASSERT_GE(fens.size(), 10u);
  ExpectExactlyTheLegalMovesAround(fens, true);
}
