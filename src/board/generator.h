// board/generator.h — routines shared by the full and the quiescence move generators.
#pragma once
#include <cstring>
#include "board/board.h"

namespace gen {
inline bool IsEnemy(uint8_t code, int s) { return code && !(code & OffBoard) && (code & 1) != s; }
inline bool MayMoveAlong(int pin, int step) { return pin == 0 || pin == step || pin == -step; }
inline int PromotionRank(int s) { return s == White ? 7 : 2; }

// One 8-byte store per move record (the record is 7 bytes and a zero pad).
inline void Add(Move* buf, int& n, int from, int to, uint8_t captured, uint8_t promotion, uint8_t flags) {
  static_assert(sizeof(Move) == 8, "a move record is packed into one word");
  const uint64_t word = uint64_t(uint16_t(from)) | uint64_t(uint16_t(to)) << 16 | uint64_t(captured) << 32 |
                        uint64_t(promotion) << 40 | uint64_t(flags) << 48;
  memcpy(&buf[n++], &word, sizeof(word));
}

// Queen, knight, rook, bishop: the order in which promotions are listed.
inline void AddPromotions(Move* buf, int& n, int s, int from, int to, uint8_t captured) {
  uint8_t flags = captured ? uint8_t(MovePromotion | MoveCapture) : MovePromotion;
  Add(buf, n, from, to, captured, uint8_t(s | Queen), flags);
  Add(buf, n, from, to, captured, uint8_t(s | Knight), flags);
  Add(buf, n, from, to, captured, uint8_t(s | Rook), flags);
  Add(buf, n, from, to, captured, uint8_t(s | Bishop), flags);
}

void PawnCaptureMoves(Move* buf, int& n, int q);
void GenerateKingMoves(Move* buf, int& n, int q);
void CaptureChecker(Move* buf, int& n, const CheckInfo& c);
void PawnCapturesChecker(Move* buf, int& n, const CheckInfo& c);
void BlockCheck(Move* buf, int& n, const CheckInfo& c);
void GenerateEvasions(Move* buf, int& n);
// Hands the filled block to the caller, or takes it back when it holds nothing.
void FinishList(Move* buf, int n, Move*& list, int& count);
}  // namespace gen
