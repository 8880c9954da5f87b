// board/board.h — the position and its board-level context, move records, geometry tables and the move generators.
#pragma once
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include "config/say.h"

// ---------------------------------------------------------------------------
// Squares: 16 columns by 12 rows, square = 16 * (rank + 1) + file, file 1..8 = a..h.
//
//   row 11  . . . . . . . . . . . . . . . .     rows 0, 1, 10, 11 and columns
//   row  9  . a8 ...                h8 . . .    0 and 9..15 are off the board,
//   ...                                         so every knight jump and slider
//   row  2  . a1 b1 c1 d1 e1 f1 g1 h1 . . .     step from a real square lands
//   row  0  . . . . . . . . . . . . . . . .     inside the 192-entry board.
// ---------------------------------------------------------------------------
constexpr int BoardSize = 192;
constexpr int SquareCount = 153;  // tables indexed by square: 0..152
constexpr int NoSquare = 1;       // "no en-passant square"

constexpr int SquareOf(int file, int rank) { return 16 * (rank + 1) + file; }
constexpr int FileOf(int square) { return square & 15; }
constexpr int RankOf(int square) { return (square >> 4) - 1; }
// Bit number of a square in the bit sets, and back.
constexpr int BitOf(int square) { return 8 * ((square >> 4) - 2) + (square & 15) - 1; }
constexpr int SquareOfBit(int bit) { return 16 * ((bit >> 3) + 2) + (bit & 7) + 1; }
constexpr uint64_t SquareBit(int square) { return uint64_t(1) << BitOf(square); }
static_assert(BitOf(33) == 0 && BitOf(152) == 63 && SquareOfBit(63) == 152, "bit numbering");

constexpr int a1 = SquareOf(1, 1), b1 = SquareOf(2, 1), c1 = SquareOf(3, 1), d1 = SquareOf(4, 1);
constexpr int e1 = SquareOf(5, 1), f1 = SquareOf(6, 1), g1 = SquareOf(7, 1), h1 = SquareOf(8, 1);
constexpr int a8 = SquareOf(1, 8), b8 = SquareOf(2, 8), c8 = SquareOf(3, 8), d8 = SquareOf(4, 8);
constexpr int e8 = SquareOf(5, 8), f8 = SquareOf(6, 8), g8 = SquareOf(7, 8), h8 = SquareOf(8, 8);
static_assert(a1 == 33 && h1 == 40 && e8 == 149 && h8 == 152, "square numbering");

// ---------------------------------------------------------------------------
// Piece byte: bit 0 colour (1 White, 0 Black), one type bit of 1..6, bit 7 off board.
// ---------------------------------------------------------------------------
constexpr int Black = 0, White = 1;
constexpr uint8_t Empty = 0, Pawn = 2, Knight = 4, Bishop = 8, Rook = 16, Queen = 32, King = 64, OffBoard = 128;
// The type a piece code's key and evaluation tables go by: its first type bit, tested from pawn (0)
// to king (5); -1 for a code with none.
constexpr int TableTypeOf(int code) {
  for (int type = 0; type < 6; type++)
    if (code & (Pawn << type)) return type;
  return -1;
}

// Move flags; the generators produce only 0, 1, 2, 4, 16, 24, 32 and 48.
constexpr uint8_t MoveDoublePush = 1, MoveCastleShort = 2, MoveCastleLong = 4, MoveEnPassant = 8, MoveCapture = 16,
                  MovePromotion = 32;

// Castling rights, one bit per castling rook: bit CastlingRuleIndex(colour, long side).
constexpr uint8_t CastleWhiteShort = 1, CastleWhiteLong = 2, CastleBlackShort = 4, CastleBlackLong = 8;
constexpr int CastlingRuleIndex(int colour, bool longSide) { return (colour == White ? 0 : 2) + (longSide ? 1 : 0); }

// What one castling right moves and needs. In standard chess the king stands on e1 and the rooks in the
// corners; in Chess960 the king and its rooks start anywhere on the home rank, and wherever they start,
// castling puts the king on g1 or c1 and the rook on f1 or d1 (or their squares on rank 8).
struct CastlingRule {
  uint16_t kingFrom, kingTo, rookFrom, rookTo;
  uint64_t mustBeEmpty;  // squares either piece crosses or lands on, the two pieces themselves aside
  uint64_t kingPath;     // squares the king crosses and lands on: no enemy may attack one of them
};

constexpr int MaxPlies = 1000;
// A game goes on no further than this many plies, so that the search always has room.
constexpr int MaxGamePlies = MaxPlies - 100;
// Generators write into blocks of this many moves. With at most 16 pieces a side no position has
// more: fifteen queens and a king make at most 15 * 27 + 8 + 2 moves.
constexpr int MaxMoves = 512;

struct Move {
  uint16_t from;      // origin; the king's square for castling
  uint16_t to;        // destination; the square passed over for en passant
  uint8_t captured;   // captured piece code, 0 for none
  uint8_t promotion;  // promoted-to piece with the mover's colour, 0 for none
  uint8_t flags;
};

inline bool SameMove(const Move& a, const Move& b) {
  return a.from == b.from && a.to == b.to && a.captured == b.captured && a.promotion == b.promotion &&
         a.flags == b.flags;
}

struct PieceEntry {
  uint16_t square;
  uint8_t piece;
};

struct CheckInfo {
  uint16_t square;    // the checking piece
  int16_t direction;  // step from the king toward a checking slider, 0 for knight or pawn
};

// ---------------------------------------------------------------------------
// The position: everything make and unmake change, in one place, so that a copy of it is a
// snapshot. Aligned to cache lines so the board and bit sets start on a line of their own.
// ---------------------------------------------------------------------------
struct alignas(64) Position {
  uint8_t board[BoardSize];
  uint8_t sideToMove = White;
  PieceEntry pieceList[2][16];
  uint8_t pieceCount[2];
  uint8_t pieceIndex[BoardSize];
  uint16_t kingSquare[2];
  // Bit sets kept beside the board for the attack, check and pin tests, which do not depend on the
  // order of anything: one set per piece code (bit 8 * (rank - 1) + file - 1) and one per colour.
  alignas(64) uint64_t pieceBits[128];
  uint64_t colourBits[2];
  int32_t material[2];
  int16_t positionalSum[2];
  uint16_t ply;
  uint16_t cachedPlies;
  uint16_t lastToSquare;
  // Half-move clock of a position set up from a FEN; counts toward the fifty-move rule
  // until the first pawn move or capture.
  int setupHalfmoveClock;
  // The castling of this game, set up with the position: one rule per right, and the rights lost when
  // a piece leaves or lands on a square (the king's and the rooks' start squares).
  CastlingRule castlingRules[4];
  uint8_t castlingLoss[SquareCount];

  // Per-ply history: entry p describes the position after p moves.
  uint8_t castlingRights[MaxPlies];
  uint16_t enPassantSquare[MaxPlies];
  uint64_t hashKey[MaxPlies];
  uint16_t lastIrreversible[MaxPlies];
  Move moveHistory[MaxPlies];
  char moveText[MaxPlies][8];
};

// The evaluation's terms that make and unmake keep up to date in material and positionalSum.
// The evaluation fills them (piece values, the per-colour tables of the phase); the board only reads.
struct IncrementalTerms {
  int16_t pieceValue[256] = {};
  int16_t pawnEvalTable[2][SquareCount] = {}, knightEvalTable[2][SquareCount] = {},
          bishopEvalTable[2][SquareCount] = {}, rookEvalTable[2][SquareCount] = {}, queenEvalTable[2][SquareCount] = {},
          kingEvalTable[2][SquareCount] = {};
  // Table for every piece code (nullptr for codes without a type bit), pointing into this object:
  // filled as it is made, and never copied.
  const int16_t* evalTableOf[256] = {};
  int32_t exchangeBonus = 30;
  IncrementalTerms();
  IncrementalTerms(const IncrementalTerms&) = delete;
  IncrementalTerms& operator=(const IncrementalTerms&) = delete;
};

// What FindChecksAndPins leaves for the generators and the evaluation: the checks on the king of
// the side to move, and for each of its pinned pieces the step of the line it may still move along
// (0: not pinned).
// Aligned, with the small fields first, so that every run finds those on one cache line.
struct alignas(64) ChecksAndPins {
  uint8_t checkCount;
  CheckInfo checkers[2];
  // The squares the last run gave a pin direction, so that the next clears only those; at most
  // eight pieces can be pinned.
  int pinnedCount;
  uint8_t pinnedSquares[8];
  int16_t pinDirection[SquareCount];
};

// The board layer's counts: generator calls and moves generated, for the search's statistics.
struct MoveCounters {
  uint32_t generatorCalls;
  uint32_t movesGenerated;
};

// Where the transposition table lies, so that making a move can start loading the new
// position's entries; the search takes it from the table as it starts. Base nullptr: no table.
struct KeyPrefetch {
  const char* base;
  uint32_t mask;       // index bits of one level
  uint32_t slotBytes;  // a slot's two entries, side by side in one cache line
};

// What the transposition table saw of one context's probes and stores: each search counts its own.
struct TableStats {
  uint32_t reads, hits, writes, collisions;
};

// Where the layers that play the game keep the two values the move texts read (the engine's colour and
// force mode), so that the board formats its game moves without owning either. Unset: the engine plays
// Black and is not forced.
struct MoveTextSides {
  const uint8_t* engineSide = nullptr;
  const int32_t* forced = nullptr;
};

// What one search changes at the board level: its position, the check-and-pin analysis of the node
// it stands on, the generator's counts and the evaluation terms make and unmake keep the sums with.
// Every board, evaluation and table function that reads or changes one is handed it.
struct BoardContext {
  Position position;
  ChecksAndPins checksAndPins;
  MoveCounters moveCounters;
  IncrementalTerms terms;
  // Chess960: the castling field of a FEN names rooks anywhere on the home rank (KQkq the outermost,
  // file letters any), and each right it names must have its king and rook.
  bool chess960 = false;
  // Chess960 notation: castling is written and read as the king taking its own rook (e1h1), which
  // names every castle whatever squares its king and rook start on.
  bool kingTakesRook = false;
  // True while the search plays its own moves: MakeMove then writes no move text (only game moves
  // are shown) and starts loading the new position's table entry.
  bool searchMakesMoves = false;
  KeyPrefetch keyPrefetch{};
  TableStats tableStats{};
  MoveTextSides textSides;
  // Called by ClearBoard once this board is empty, by the layer that owns the board: the game's
  // board recomputes its positional sums and clears its search history. nullptr: nothing.
  void (*afterCleared)(BoardContext& ctx) = nullptr;
  // The generators write the moves of ply p into frame p: a node's list lives while the plies below
  // it are searched, and nothing has to be given back. A caller that generates again at the same ply
  // while it still reads a list (the root, whose line a reporter walks) keeps a copy of its own.
  Move moveFrames[MaxPlies][MaxMoves];
};

// Starts loading the slot a key maps to, both its entries, so that a later probe finds them in the cache.
inline void PrefetchKey(const BoardContext& ctx, uint64_t key) {
  const KeyPrefetch& at = ctx.keyPrefetch;
  if (at.base) __builtin_prefetch(at.base + size_t(uint32_t(key) & at.mask) * at.slotBytes);
}

// Starts loading the table entries of the position that m, not yet made, leads to.
void PrefetchAfter(BoardContext& ctx, const Move& m);

const int16_t* BadEvalTable(uint8_t code);
// Evaluation table [SquareCount] of a piece's type and colour.
inline const int16_t* GetEvalTable(const BoardContext& ctx, uint8_t code) {
  const int16_t* table = ctx.terms.evalTableOf[code];
  return table ? table : BadEvalTable(code);
}

void ClearBoard(BoardContext& ctx);
void PlacePiece(BoardContext& ctx, uint8_t piece, int square);
void InitBoard(BoardContext& ctx);

[[noreturn]] void FatalOutOfMemory();

// Recomputes key, material, sums, lists and bit sets from the board and compares (tests and debug checks).
bool PositionIsConsistent(BoardContext& ctx);
uint64_t ComputeKeyFromScratch(BoardContext& ctx);

// ---------------------------------------------------------------------------
// Geometry tables: computed by the compiler, read-only for everyone.
// ---------------------------------------------------------------------------
struct PawnPush {
  uint16_t single;
  uint16_t dbl;
};

inline constexpr int16_t knightOffsets[8] = {33, 31, -31, -33, 18, -14, 14, -18};
inline constexpr int16_t bishopDirections[4] = {17, 15, -15, -17};
inline constexpr int16_t rookDirections[4] = {16, -16, 1, -1};
inline constexpr int16_t pawnCaptureDirections[2][2] = {{-15, -17}, {17, 15}};

struct BoardGeometry {
  // Target lists end in 0 where fewer squares are reachable.
  uint16_t knightTargets[SquareCount][8];
  uint16_t diagonalRays[SquareCount][4][13];
  uint16_t straightRays[SquareCount][4][14];
  PawnPush pawnPushes[2][SquareCount];
  uint16_t pawnCaptures[2][SquareCount][2];
  // Bit sets by square: where a knight or king of the square reaches, where a pawn of a colour
  // stands to attack the square, the lines through it, and the squares strictly between two squares.
  uint64_t knightBits[SquareCount];
  uint64_t kingBits[SquareCount];
  uint64_t pawnAttackerBits[2][SquareCount];
  uint64_t diagonalLineBits[SquareCount];
  uint64_t straightLineBits[SquareCount];
  uint64_t betweenBits[64][64];
  // The squares of each ray of straightRays (0..3) and diagonalRays (4..7).
  uint64_t rayBits[SquareCount][8];
  // The neighbouring squares a slider steps to first, by (code >> 3) & 7: 1 bishop, 2 rook, 4 queen.
  uint64_t sliderStepBits[8][SquareCount];

  uint8_t squareIndex[SquareCount];
  uint16_t indexSquare[64];
  uint8_t promotionPieces[4];
  uint8_t promotionIndex[128];
  uint8_t moveKinds[8];
  uint8_t moveKindIndex[64];
  char pieceChar[256];
};
extern const BoardGeometry geometry;

// The tables by the names the generators and the evaluation read.
inline constexpr const auto& knightTargets = geometry.knightTargets;
inline constexpr const auto& diagonalRays = geometry.diagonalRays;
inline constexpr const auto& straightRays = geometry.straightRays;
inline constexpr const auto& pawnPushes = geometry.pawnPushes;
inline constexpr const auto& pawnCaptures = geometry.pawnCaptures;
inline constexpr const auto& knightBits = geometry.knightBits;
inline constexpr const auto& kingBits = geometry.kingBits;
inline constexpr const auto& pawnAttackerBits = geometry.pawnAttackerBits;
inline constexpr const auto& diagonalLineBits = geometry.diagonalLineBits;
inline constexpr const auto& straightLineBits = geometry.straightLineBits;
inline constexpr const auto& betweenBits = geometry.betweenBits;
inline constexpr const auto& rayBits = geometry.rayBits;
inline constexpr const auto& sliderStepBits = geometry.sliderStepBits;
inline constexpr const auto& squareIndex = geometry.squareIndex;
inline constexpr const auto& indexSquare = geometry.indexSquare;
inline constexpr const auto& promotionPieces = geometry.promotionPieces;
inline constexpr const auto& promotionIndex = geometry.promotionIndex;
inline constexpr const auto& moveKinds = geometry.moveKinds;
inline constexpr const auto& moveKindIndex = geometry.moveKindIndex;
inline constexpr const auto& pieceChar = geometry.pieceChar;

// ---------------------------------------------------------------------------
// Make and unmake.
// ---------------------------------------------------------------------------
void MakeMove(BoardContext& ctx, const Move& m);
void UnmakeMove(BoardContext& ctx);
// Sets the context's searchMakesMoves for the lifetime of a search.
struct SearchMakesMovesScope {
  explicit SearchMakesMovesScope(BoardContext& on) : ctx(on) { ctx.searchMakesMoves = true; }
  ~SearchMakesMovesScope() { ctx.searchMakesMoves = false; }
  SearchMakesMovesScope(const SearchMakesMovesScope&) = delete;
  SearchMakesMovesScope& operator=(const SearchMakesMovesScope&) = delete;
  BoardContext& ctx;
};

// ---------------------------------------------------------------------------
// Move generation.
// ---------------------------------------------------------------------------

// The legal moves (the captures, or the evasions in check) in the current ply's frame: the list holds
// until the next generation at this ply. With no move, list keeps what it held.
void GenerateMoves(BoardContext& ctx, Move*& list, int& count);
void GenerateCaptures(BoardContext& ctx, Move*& list, int& count);
void FindChecksAndPins(BoardContext& ctx);
bool IsAttacked(BoardContext& ctx, int square, int colour);
// IsAttacked with the given squares taken as occupied (the king lifted off, say).
bool IsAttackedThrough(BoardContext& ctx, int square, int colour, uint64_t occupied);
// Rebuilds the bit sets from the board.
void ComputePieceBits(BoardContext& ctx);
bool FirstPieceOnRay(BoardContext& ctx, const uint16_t* ray, int maxCount, int& square, uint8_t& code);
// Whether a move the generators did not make here (a table entry's, which another search may have
// written for another position) is one of the position's legal moves.
bool MoveIsLegal(BoardContext& ctx, const Move& m);

// Perft: the leaves of the legal move tree `depth` plies deep (the moves are made silently when the
// context's searchMakesMoves is set), and the same for each root move, written into moves and counts
// (MaxMoves each); returns the number of root moves.
uint64_t CountLeaves(BoardContext& ctx, int depth);
int CountLeavesByMove(BoardContext& ctx, int depth, Move* moves, uint64_t* counts);

// ---------------------------------------------------------------------------
// Positions from FEN text (setboard, perft, tests).
// ---------------------------------------------------------------------------
// Sets up the position; returns false and leaves the board cleared when the text is malformed.
bool SetupFen(BoardContext& ctx, const char* fen);
// A position the search can play from: one king each, the side not to move not in check,
// at most two checkers.
bool PositionIsPlayable(BoardContext& ctx, const char** reason);
// Piece counts a game can reach: no pawn on the first or last rank, extra pieces from promotions.
bool PieceCountsPossible(BoardContext& ctx, const char** reason);
// Gives each king and rook on its home square its castling right.
void GrantHomeCastlingRights(BoardContext& ctx);
// The standard castling rules, with no right granted: what ClearBoard leaves.
void SetStandardCastlingRules(Position& pos);
// Sets the rule of one right for a king and rook on their home rank; the loss table follows.
void SetCastlingRule(Position& pos, int right, int kingFrom, int rookFrom);
// The rule a castling move follows, by its colour (the rank of its origin) and side.
inline const CastlingRule& CastlingRuleOf(const Position& pos, const Move& m) {
  return pos.castlingRules[CastlingRuleIndex(RankOf(m.from) == 1 ? White : Black, (m.flags & MoveCastleLong) != 0)];
}
// Whether the castling move m fits the board as it stands: its right held, king and rook on their
// squares, the squares between them empty (a table move is checked with this; attacks are not).
bool CastleFitsBoard(const Position& pos, const Move& m);
// Sets the side to move, keeping the key's side toggle in step with it.
void SetSideToMove(BoardContext& ctx, int colour);
// Forgets the plies of the game that no draw rule can still need, so that a game can go on past the
// per-ply capacity; the current position and what the search sees of its past stay as they were.
void DropOldHistory(BoardContext& ctx);

// A copy of the whole position, to put back when a new one turns out unusable.
using PositionSnapshot = Position;
void SavePosition(BoardContext& ctx, PositionSnapshot& snapshot);
void RestorePosition(BoardContext& ctx, const PositionSnapshot& snapshot);
