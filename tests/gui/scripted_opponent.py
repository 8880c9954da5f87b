#!/usr/bin/python3
"""A tiny xboard-protocol opponent with scripted behaviour, for GUI match tests.

It keeps a full legal move generator (castling, en passant, promotion), so
whatever the other side plays it only answers with legal moves.  Move choice,
in order of preference:
  1. the next move of --line, while the game so far has followed that line
     from the standard start position ("any" in the line stands for any move);
  2. castling, when --castling prefer is given and castling is legal
     (--castling never keeps it from ever castling);
  3. a promotion, to the piece given by --promote (default q);
  4. the most valuable capture (MVV-LVA);
  5. a seeded pseudo-random legal move.
With --offer-draw-at N it prints "offer draw" once per game, just before its
first move at or after full move N.

--fault KIND@N makes it misbehave at its N-th move of a game, so the match
harness can be shown to catch each kind of fault:
  crash      exit with status 3 instead of moving; crash@0 exits on xboard's
             "computer" command, before any move, as a crashing opponent does
  illegal    play an illegal move
  badformat  print the move as "move e2-e4"
  stall      stop answering (loses on time)
  falseclaim claim "1/2-1/2 {Draw by repetition}" falsely
  reject     answer the opponent's last (legal) move with "Illegal move"
  acceptdraw accept any draw offer (N is ignored)
With --fault-once FILE the fault happens only while FILE does not exist, and
creates it: the next start of the program plays cleanly (an opponent that
crashes once and then plays).
"""

import argparse
import os
import random
import sys
import time

START_FEN = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"
KNIGHT_STEPS = [(1, 2), (2, 1), (2, -1), (1, -2), (-1, -2), (-2, -1), (-2, 1), (-1, 2)]
KING_STEPS = [(1, 0), (1, 1), (0, 1), (-1, 1), (-1, 0), (-1, -1), (0, -1), (1, -1)]
ROOK_DIRS = [(1, 0), (-1, 0), (0, 1), (0, -1)]
BISHOP_DIRS = [(1, 1), (1, -1), (-1, 1), (-1, -1)]
VALUE = {"p": 1, "n": 3, "b": 3, "r": 5, "q": 9, "k": 0}


def sq_name(sq):
    return "abcdefgh"[sq % 8] + str(sq // 8 + 1)


def parse_sq(text):
    f, r = "abcdefgh".find(text[0]), "12345678".find(text[1])
    if f < 0 or r < 0:
        raise ValueError(text)
    return r * 8 + f


def colour_of(piece):
    return "w" if piece.isupper() else "b"


class Position:
    def __init__(self, fen=START_FEN):
        parts = fen.split()
        if len(parts) < 4:
            raise ValueError("bad FEN: " + fen)
        self.board = ["."] * 64
        rows = parts[0].split("/")
        if len(rows) != 8:
            raise ValueError("bad FEN: " + fen)
        for i, row in enumerate(rows):
            rank, f = 7 - i, 0
            for ch in row:
                if ch.isdigit():
                    f += int(ch)
                elif ch.lower() in "pnbrqk" and f < 8:
                    self.board[rank * 8 + f] = ch
                    f += 1
                else:
                    raise ValueError("bad FEN: " + fen)
            if f != 8:
                raise ValueError("bad FEN: " + fen)
        self.stm = parts[1]
        self.castling = "" if parts[2] == "-" else parts[2]
        self.ep = None if parts[3] == "-" else parse_sq(parts[3])
        self.halfmove = int(parts[4]) if len(parts) > 4 else 0
        self.fullmove = int(parts[5]) if len(parts) > 5 else 1

    def copy(self):
        p = Position.__new__(Position)
        p.board = self.board[:]
        p.stm, p.castling, p.ep = self.stm, self.castling, self.ep
        p.halfmove, p.fullmove = self.halfmove, self.fullmove
        return p

    def own(self, piece, side):
        return piece != "." and colour_of(piece) == side

    def attacked(self, sq, by):
        """Is square sq attacked by side `by`?"""
        f, r = sq % 8, sq // 8
        b = self.board
        pawn_rank = r - 1 if by == "w" else r + 1
        pawn = "P" if by == "w" else "p"
        for df in (-1, 1):
            if 0 <= f + df < 8 and 0 <= pawn_rank < 8 and b[pawn_rank * 8 + f + df] == pawn:
                return True
        for steps, kind in ((KNIGHT_STEPS, "n"), (KING_STEPS, "k")):
            for df, dr in steps:
                nf, nr = f + df, r + dr
                if 0 <= nf < 8 and 0 <= nr < 8:
                    p = b[nr * 8 + nf]
                    if p != "." and p.lower() == kind and colour_of(p) == by:
                        return True
        for dirs, kinds in ((ROOK_DIRS, "rq"), (BISHOP_DIRS, "bq")):
            for df, dr in dirs:
                nf, nr = f + df, r + dr
                while 0 <= nf < 8 and 0 <= nr < 8:
                    p = b[nr * 8 + nf]
                    if p != ".":
                        if p.lower() in kinds and colour_of(p) == by:
                            return True
                        break
                    nf += df
                    nr += dr
        return False

    def king_sq(self, side):
        k = "K" if side == "w" else "k"
        return self.board.index(k) if k in self.board else None

    def in_check(self, side):
        k = self.king_sq(side)
        return k is not None and self.attacked(k, "b" if side == "w" else "w")

    def pseudo_moves(self):
        side, b = self.stm, self.board
        them = "b" if side == "w" else "w"
        moves = []
        for sq in range(64):
            p = b[sq]
            if not self.own(p, side):
                continue
            f, r = sq % 8, sq // 8
            kind = p.lower()
            if kind == "p":
                fwd = 1 if side == "w" else -1
                last = 7 if side == "w" else 0
                start = 1 if side == "w" else 6
                promos = "qrbn"

                def add(to):
                    if to // 8 == last:
                        moves.extend((sq, to, pr) for pr in promos)
                    else:
                        moves.append((sq, to, ""))

                one = sq + 8 * fwd
                if 0 <= one < 64 and b[one] == ".":
                    add(one)
                    two = one + 8 * fwd
                    if r == start and b[two] == ".":
                        moves.append((sq, two, ""))
                for df in (-1, 1):
                    nf, nr = f + df, r + fwd
                    if 0 <= nf < 8 and 0 <= nr < 8:
                        to = nr * 8 + nf
                        if self.own(b[to], them) or to == self.ep:
                            add(to)
            elif kind in "nk":
                for df, dr in (KNIGHT_STEPS if kind == "n" else KING_STEPS):
                    nf, nr = f + df, r + dr
                    if 0 <= nf < 8 and 0 <= nr < 8 and not self.own(b[nr * 8 + nf], side):
                        moves.append((sq, nr * 8 + nf, ""))
            else:
                dirs = {"r": ROOK_DIRS, "b": BISHOP_DIRS, "q": ROOK_DIRS + BISHOP_DIRS}[kind]
                for df, dr in dirs:
                    nf, nr = f + df, r + dr
                    while 0 <= nf < 8 and 0 <= nr < 8:
                        to = nr * 8 + nf
                        if self.own(b[to], side):
                            break
                        moves.append((sq, to, ""))
                        if b[to] != ".":
                            break
                        nf += df
                        nr += dr
        moves.extend(self.castle_moves())
        return moves

    def castle_moves(self):
        side, b = self.stm, self.board
        them = "b" if side == "w" else "w"
        base = 0 if side == "w" else 56
        king, rook = ("K", "R") if side == "w" else ("k", "r")
        out = []
        if b[base + 4] != king or self.attacked(base + 4, them):
            return out
        rights = ("K", "Q") if side == "w" else ("k", "q")
        if rights[0] in self.castling and b[base + 7] == rook \
                and b[base + 5] == "." and b[base + 6] == "." \
                and not self.attacked(base + 5, them) and not self.attacked(base + 6, them):
            out.append((base + 4, base + 6, ""))
        if rights[1] in self.castling and b[base] == rook \
                and b[base + 1] == "." and b[base + 2] == "." and b[base + 3] == "." \
                and not self.attacked(base + 3, them) and not self.attacked(base + 2, them):
            out.append((base + 4, base + 2, ""))
        return out

    def play(self, move):
        """Return the position after move (assumed pseudo-legal)."""
        fr, to, promo = move
        p = self.copy()
        b = p.board
        piece, captured = b[fr], b[to]
        side = self.stm
        b[to], b[fr] = piece, "."
        if piece.lower() == "p":
            if to == self.ep:
                b[to - 8 if side == "w" else to + 8] = "."
                captured = "p"
            if promo:
                b[to] = promo.upper() if side == "w" else promo
        if piece.lower() == "k" and abs(to - fr) == 2:
            if to > fr:
                b[fr + 1], b[fr + 3] = b[fr + 3], "."
            else:
                b[fr - 1], b[fr - 4] = b[fr - 4], "."
        p.ep = None
        if piece.lower() == "p" and abs(to - fr) == 16:
            p.ep = (fr + to) // 2
        lost = {4: "KQ", 0: "Q", 7: "K", 60: "kq", 56: "q", 63: "k"}
        for s in (fr, to):
            for right in lost.get(s, ""):
                p.castling = p.castling.replace(right, "")
        p.halfmove = 0 if piece.lower() == "p" or captured != "." else self.halfmove + 1
        if side == "b":
            p.fullmove += 1
        p.stm = "b" if side == "w" else "w"
        return p

    def legal_moves(self):
        out = []
        for m in self.pseudo_moves():
            if not self.play(m).in_check(self.stm):
                out.append(m)
        return out

    def parse_move(self, text):
        """Find the legal move written in coordinate notation, or None."""
        text = text.strip()
        if len(text) < 4:
            return None
        try:
            fr, to = parse_sq(text[0:2]), parse_sq(text[2:4])
        except ValueError:
            return None
        promo = text[4:5].lower()
        for m in self.legal_moves():
            if m[0] == fr and m[1] == to and m[2] == promo:
                return m
        return None


def move_text(move):
    return sq_name(move[0]) + sq_name(move[1]) + move[2]


class Scripted:
    def __init__(self, args):
        self.args = args
        self.line = args.line.replace(",", " ").split()
        self.fault_kind, self.fault_at = None, 0
        if args.fault and not (args.fault_once and os.path.exists(args.fault_once)):
            kind, _, at = args.fault.partition("@")
            self.fault_kind, self.fault_at = kind, int(at or "1")
        self.game = 0
        self.reset(START_FEN)

    def reset(self, fen):
        self.pos = Position(fen)
        self.from_start = fen == START_FEN
        self.history = []          # (position before, move text)
        self.engine_side = "b"     # after "new" the engine plays Black
        self.offered = False
        self.my_moves = 0
        self.rng = random.Random(self.args.seed * 1000 + self.game)

    def fault_now(self, kind, at):
        """Is this the moment of the scripted fault?  Marks a one-time fault as used."""
        if self.fault_kind != kind or self.fault_at != at:
            return False
        if self.args.fault_once:
            open(self.args.fault_once, "w").close()
        return True

    def out(self, text):
        sys.stdout.write(text + "\n")
        sys.stdout.flush()

    def choose(self):
        legal = self.pos.legal_moves()
        castles = [m for m in legal if self.pos.board[m[0]].lower() == "k"
                   and abs(m[1] - m[0]) == 2]
        if self.args.castling == "never":
            legal = [m for m in legal if m not in castles]
        if not legal:
            return None
        by_text = {move_text(m): m for m in legal}
        played = [mv for _, mv in self.history]
        n = len(played)
        followed = all(want in ("any", got) for want, got in zip(self.line, played))
        if self.from_start and n < len(self.line) and followed and self.line[n] in by_text:
            return by_text[self.line[n]]
        if self.args.castling == "prefer" and castles:
            return castles[0]
        promos = [m for m in legal if m[2] == self.args.promote]
        if promos:
            return promos[0]
        b = self.pos.board
        caps = [m for m in legal if b[m[1]] != "."]
        if caps:
            return max(caps, key=lambda m: (VALUE[b[m[1]].lower()] * 10 - VALUE[b[m[0]].lower()]))
        return self.rng.choice(legal)

    def apply(self, move):
        self.history.append((self.pos, move_text(move)))
        self.pos = self.pos.play(move)

    def think_and_move(self):
        if self.pos.stm != self.engine_side:
            return
        move = self.choose()
        if move is None:
            return  # mate or stalemate: the GUI ends the game
        self.my_moves += 1
        fault = self.fault_kind if self.fault_now(self.fault_kind, self.my_moves) else None
        if fault == "crash":
            sys.exit(3)
        if fault == "stall":
            self.engine_side = None
            return
        if fault == "falseclaim":
            self.out("1/2-1/2 {Draw by repetition}")
            return
        if self.args.offer_draw_at and not self.offered \
                and self.pos.fullmove >= self.args.offer_draw_at:
            self.offered = True
            self.out("offer draw")
        text = move_text(move)
        if fault == "illegal":
            legal = {move_text(m) for m in self.pos.legal_moves()}
            for fr in range(64):
                for to in range(64):
                    cand = sq_name(fr) + sq_name(to)
                    if fr != to and cand not in legal and self.pos.own(self.pos.board[fr], self.pos.stm):
                        text = cand
                        break
                if text != move_text(move):
                    break
            self.out("move " + text)
            return
        if fault == "badformat":
            self.apply(move)
            self.out("move %s-%s%s" % (text[0:2], text[2:4], text[4:]))
            return
        self.apply(move)
        self.out("move " + text)

    def user_move(self, text):
        move = self.pos.parse_move(text)
        if move is None:
            self.out("Illegal move: " + text)
            return
        if self.fault_now("reject", self.my_moves + 1):
            self.out("Illegal move: " + text)
            return
        self.apply(move)
        self.think_and_move()

    def run(self):
        for raw in sys.stdin:
            line = raw.strip()
            if not line:
                continue
            cmd, _, rest = line.partition(" ")
            if cmd == "protover":
                self.out('feature myname="Scripted" setboard=1 usermove=1 ping=1 '
                         'colors=0 sigint=0 sigterm=0 reuse=1 analyze=0 done=1')
            elif cmd == "new":
                self.game += 1
                self.reset(START_FEN)
            elif cmd == "setboard":
                try:
                    self.reset(rest)
                except ValueError:
                    self.out("tellusererror Illegal position")
                    continue
                self.engine_side = None
            elif cmd == "force":
                self.engine_side = None
            elif cmd == "go":
                self.engine_side = self.pos.stm
                self.think_and_move()
            elif cmd == "playother":
                self.engine_side = "b" if self.pos.stm == "w" else "w"
            elif cmd == "usermove":
                self.user_move(rest)
            elif cmd == "ping":
                self.out("pong " + rest)
            elif cmd in ("undo", "remove"):
                for _ in range(1 if cmd == "undo" else 2):
                    if self.history:
                        self.pos = self.history.pop()[0]
            elif cmd == "?":
                self.think_and_move()
            elif cmd == "quit":
                return
            elif cmd == "computer" and self.fault_now("crash", 0):
                sys.exit(3)
            elif cmd == "draw" and self.fault_kind == "acceptdraw":
                self.out("offer draw")
            elif cmd in ("xboard", "accepted", "rejected", "level", "st", "sd", "time", "otim",
                         "post", "nopost", "hard", "easy", "random", "computer", "name",
                         "rating", "result", "draw", "memory", "cores", "variant", "nps",
                         "option", "ics", "egtpath", "hint", "bk", "."):
                continue  # nothing to do; a draw offer is declined by ignoring it
            else:
                self.out("Error (unknown command): " + line)


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--line", default="e2e4 e7e5 g1f3 b8c6 f1c4 f8c5 c2c3 g8f6 d2d4 e5d4 "
                    "c3d4 c5b4 b1c3 f6e4 e1g1 e4c3 b2c3 b4c3 c1a3 d7d5",
                    help="opening line in coordinate moves, separated by blanks or commas, "
                         "followed while the game does; 'any' stands for any move")
    ap.add_argument("--castling", default="normal", choices=["normal", "prefer", "never"],
                    help="prefer: castle whenever legal; never: do not castle")
    ap.add_argument("--promote", default="q", choices="qrbn", help="piece to promote to")
    ap.add_argument("--offer-draw-at", type=int, default=0, metavar="N",
                    help="offer a draw once, before the first own move at full move >= N")
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--fault", default="", metavar="KIND@N",
                    help="misbehave at own N-th move: crash, illegal, badformat, stall, "
                         "falseclaim, reject, acceptdraw (crash@0: on 'computer')")
    ap.add_argument("--fault-once", metavar="FILE",
                    help="fault only while FILE does not exist; create it when faulting")
    args = ap.parse_args()
    try:
        Scripted(args).run()
    except BrokenPipeError:
        pass


if __name__ == "__main__":
    main()
