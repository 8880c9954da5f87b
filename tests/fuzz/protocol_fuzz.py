#!/usr/bin/python3
"""Bounded protocol fuzz run: seeded random and mutated xboard sessions piped into the engine binary."""

# Each session runs in a fresh temporary directory (sometimes with a random mirvane.ini) and must end
# with exit status 0, without a sanitizer report, within its time bound, and -- unless it ended by
# "quit"/"exit" -- with both allocation counters at 0.  Session i uses seed S+i, so
# "--seed S+i --sessions 1" replays it; a failing session's input is written to a file.

import argparse
import os
import random
import re
import shutil
import subprocess
import sys
import tempfile
import threading
import time
from concurrent.futures import ThreadPoolExecutor

FILES = "abcdefgh"

# Words after which the engine's search is no longer capped, or which end/restructure the session.
# Generated noise must never produce them by accident, or the session stops being bounded.
RISKY_WORDS = {b"quit", b"exit", b"new", b"analyze", b"edit", b"go", b"sd"}

HUGE = "99999999999"
NUMBER_TOKENS = ["", "-1", "-5", "0", "1", "2", "3", "7", "40", "300", HUGE, "-" + HUGE, "2147483647",
                 "2147483648", "-2147483648", "-2147483649", "abc", "x1", "1x", "+", "-", "--3", "+4",
                 "0.5", ".5", "1.", "3.5.6", "1e9", "0x10", "\t12", "  8  9", "12abc", "-0", "00000000000000000003",
                 "0:30", "5:00", "\x00", "\xff\xfe"]

KEYS = ["use_bookthinker", "use_resign", "pawn_value", "knight_value", "bishop_value", "rook_value",
        "queen_value", "king_value", "Use_New", "Use_Big1", "Use_BigAll", "Use_Deep", "Use_Old",
        "show_hash_stats", "castling_incentive", "use_draw_offer", "use_hashsize", "time_adjust",
        "resign_count", "resign_score", "pawn_value_endgame", "knight_value_endgame",
        "bishop_value_endgame", "rook_value_endgame", "queen_value_endgame", "king_value_endgame",
        "use_insuf_draw"]

FENS = [
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
    "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
    "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8",
    "n1n5/PPPk4/8/8/8/8/4Kppp/5N1N b - - 0 1",
    "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3",
    "4k3/8/8/8/8/8/8/4K2R w K - 0 1",
    "7k/5Q2/6K1/8/8/8/8/8 b - - 0 1",
    "k7/8/1Q6/8/8/8/8/7K b - - 0 1",
    "8/8/8/4k3/8/8/8/4K3 w - - 0 1",
    "8/8/8/4k3/8/8/8/3BK3 w - - 0 1",
    "8/P7/8/8/8/8/7p/K6k w - - 0 1",
    "1k6/8/8/8/8/8/8/QQQQKQQQ w - - 0 1",
]

# Moves that are legal somewhere in an ordinary game, plus promotions and castling words.
COMMON_MOVES = ("e2e4 e7e5 d2d4 d7d5 g1f3 g8f6 b1c3 b8c6 f1c4 f8c5 f1b5 c7c6 c2c4 e7e6 g2g3 g7g6 f1g2 "
                "f8g7 e1g1 e8g8 e1c1 e8c8 d1h5 d8h4 e4d5 d5e4 e5d6 h2h4 a7a5 a2a3 b2b4 e7e8q e7e8n "
                "a7a8r b2b1b h7h8q a2a1q e4e5 f7f5 e5f6 d4e5 c1g5 c8g4 g5f6 f3e5 c6e5 e1e2 e8e7 "
                "e1f1 e8f8 a1a2 h8h7 b7b8q g2g1n").split()

SHUFFLE = ["g1f3", "g8f6", "f3g1", "f6g8"]

# Few pieces: the engine's games from here reach mates, draw offers and insufficient-material claims.
ENDGAME_FENS = ["4k3/8/8/8/8/8/8/R3K3 w - - 0 1", "4k3/8/8/8/8/8/8/RR2K3 w - - 0 1", "4k3/8/8/8/8/8/8/2B1K3 w - - 0 1",
                "4k3/8/8/8/8/8/8/1N2K3 b - - 0 1", "4k3/8/8/8/8/8/3q4/4K3 w - - 0 1", "r3k3/8/8/8/8/8/8/4K2R w - - 0 1",
                "4k3/8/8/8/8/8/4P3/4K3 w - - 0 1", "4k3/8/8/8/8/8/8/1NN1K3 w - - 0 1", "7k/8/8/8/8/8/1Q6/K7 w - - 0 1"]


# ---------------------------------------------------------------------------------------------
# A small board model, used only to make positions that are legal enough to be searched.

def attacks(pieces, origin, target):
    """True when the piece on origin attacks target, other pieces blocking its lines."""
    p = pieces[origin]
    t = p.upper()
    df, dr = target[0] - origin[0], target[1] - origin[1]
    if (df, dr) == (0, 0):
        return False
    if t == "P":
        return abs(df) == 1 and dr == (1 if p.isupper() else -1)
    if t == "N":
        return {abs(df), abs(dr)} == {1, 2}
    if t == "K":
        return max(abs(df), abs(dr)) == 1
    straight, diagonal = df == 0 or dr == 0, abs(df) == abs(dr)
    if not (straight and t in "RQ" or diagonal and t in "BQ"):
        return False
    sf, sr = (df > 0) - (df < 0), (dr > 0) - (dr < 0)
    x, y = origin[0] + sf, origin[1] + sr
    while (x, y) != target:
        if (x, y) in pieces:
            return False
        x, y = x + sf, y + sr
    return True


def checkers(pieces, king_white):
    """How many pieces give check to the king of the given colour."""
    king = next(s for s, p in pieces.items() if p == ("K" if king_white else "k"))
    return sum(1 for s, p in pieces.items() if p.isupper() != king_white and attacks(pieces, s, king))


def to_fen(pieces, white_to_move, castling="-", ep="-", halfmove="0", fullmove="1"):
    ranks = []
    for r in range(7, -1, -1):
        row, empty = "", 0
        for f in range(8):
            p = pieces.get((f, r))
            if p:
                if empty:
                    row += str(empty)
                row += p
                empty = 0
            else:
                empty += 1
        if empty:
            row += str(empty)
        ranks.append(row)
    return "/".join(ranks) + " %s %s %s %s %s" % ("w" if white_to_move else "b", castling, ep, halfmove, fullmove)


def random_position(rng, queens=False, legal=True, monster=False):
    """Pieces as {(file, rank): letter}; legal ones pass the engine's checks for a setboard.

    With a handful of queens a side a depth-3 search stays quick; a monster (eight queens and more a
    side) makes even the first iteration run for a minute, which only a stop command may cut short."""
    for _ in range(200):
        pieces = {}
        squares = [(f, r) for f in range(8) for r in range(8)]
        rng.shuffle(squares)
        wk, bk = squares.pop(), squares.pop()
        if max(abs(wk[0] - bk[0]), abs(wk[1] - bk[1])) <= 1:
            continue
        pieces[wk], pieces[bk] = "K", "k"
        for upper in (True, False):
            if monster:
                counts = {"Q": rng.randint(8, 9), "R": 2, "N": 1}
            elif queens:
                counts = {"Q": rng.randint(3, 6), "R": rng.randint(0, 1), "P": rng.randint(0, 2)}
            else:
                counts = {"P": rng.randint(0, 8), "N": rng.randint(0, 2), "B": rng.randint(0, 2),
                          "R": rng.randint(0, 2), "Q": rng.randint(0, 1)}
            for letter, n in counts.items():
                for _ in range(n):
                    if not squares:
                        break
                    s = squares.pop()
                    if letter == "P" and s[1] in (0, 7):
                        continue
                    pieces[s] = letter if upper else letter.lower()
        white_to_move = rng.random() < 0.5
        if not legal:
            return pieces, white_to_move
        # The side not to move may not be in check; the side to move at most by two pieces.
        if checkers(pieces, not white_to_move) > 0 or checkers(pieces, white_to_move) > 2:
            continue
        return pieces, white_to_move
    return {(4, 0): "K", (4, 7): "k", (3, 0): "Q"}, True


# ---------------------------------------------------------------------------------------------
# What the engine makes of a line: its first 255 bytes (the rest is dropped), read up to a NUL byte.

def engine_words(data):
    words = []
    rest = data
    while rest:
        nl = rest.find(b"\n")
        line, rest = (rest[:nl + 1], rest[nl + 1:]) if nl >= 0 else (rest, b"")
        piece = line[:255].split(b"\0", 1)[0]
        parts = piece.split()
        words.append(parts[0] if parts else b"")
    return words


def harmless(data):
    return not any(w in RISKY_WORDS for w in engine_words(data))


class Session:
    """The input of one session, built line by line while tracking the engine's mode."""

    def __init__(self, rng):
        self.rng = rng
        self.lines = []
        self.analyzing = False
        self.initialised = False

    def add(self, text):
        self.lines.append(text.encode("latin-1") + b"\n" if isinstance(text, str) else text)

    def noise(self, make):
        for _ in range(20):
            data = make()
            if harmless(data):
                self.lines.append(data)
                return
        self.add("ping 1")

    def cap(self):
        # Every search the engine starts must stay short: a depth limit survives clock commands.
        self.add("sd %d" % self.rng.choice([1, 1, 2, 2, 3]))
        if self.rng.random() < 0.3:
            self.add("st 0.05")

    def new_game(self):
        self.add("new")
        self.initialised = True
        self.cap()

    # --- pieces of sessions -------------------------------------------------------------------

    def numeric_command(self):
        r = self.rng
        word = r.choice(["sd", "st", "level", "time", "otim", "memory", "ping", "undo", "time", "otim", "sd", "nps",
                         "rating", "protover"])
        args = " ".join(r.choice(NUMBER_TOKENS) for _ in range(r.choice([0, 1, 1, 1, 2, 3])))
        if word == "level" and r.random() < 0.5:
            args = "%s %s %s" % (r.choice(NUMBER_TOKENS), r.choice(["0:30", "5", "0", "1:00", HUGE, "-3", "x"]),
                                 r.choice(NUMBER_TOKENS))
        sep = r.choice([" ", " ", "\t", "  ", ""])
        self.add(word + (sep + args if args else ""))
        if word == "sd" and not self.analyzing:
            self.cap()

    def moves(self, count=None):
        r = self.rng
        for _ in range(count or r.randint(1, 12)):
            kind = r.random()
            if kind < 0.6:
                m = r.choice(COMMON_MOVES)
            elif kind < 0.8:
                m = "%s%d%s%d" % (r.choice(FILES), r.randint(1, 8), r.choice(FILES), r.randint(1, 8))
                if r.random() < 0.2:
                    m += r.choice("qrbnkQRBNpx")
            else:
                m = r.choice(COMMON_MOVES)
                m = r.choice([m.upper(), m[:2] + "-" + m[2:], m[:3], m + "x", m + "+", m[:2] + "9" + m[3:],
                              "0-0", "0-0-0", "O-O", "e2", "a1a1", m + " " + m, m + "\r", "h9h1", "e2e4e5"])
            self.add(m)

    def misc_command(self):
        r = self.rng
        self.add(r.choice(["?", "draw", "post", "nopost", "hint", "bk", "computer", "easy", "hard", "random",
                           "xboard", "protover 2", "accepted setboard", "rejected usermove", "name Fuzzer",
                           "rating 2100 1800", "ics -", "ics freechess.org", "told hello there",
                           "variant normal", "variant suicide", "whispered x", "heardkibitz y", "a2a3",
                           ".", "ping", "ping abc", "name", "told", "usermove e2e4", "result 1-0 {x}",
                           "force", "white", "black", "remove", "undo", "result"]))
        if r.random() < 0.25:
            self.go()

    def go(self):
        self.add("go")
        if not self.initialised:
            self.initialised = True
            self.cap()

    def binary(self):
        r = self.rng

        def make():
            n = r.randint(1, 300)
            data = bytes(r.randrange(256) for _ in range(n))
            if r.random() < 0.5:
                data = r.choice([b"e2e4", b"ping", b"ping 7", b"name", b"undo"]) + b"\0" + data
            return data + b"\n"
        self.noise(make)

    def long_line(self):
        r = self.rng

        def make():
            kind = r.randrange(5)
            if kind == 0:
                body = "x" * 10000
            elif kind == 1:
                body = ("e2e4 " * 2000)[:10000]
            elif kind == 2:
                body = "".join(r.choice("abcdefgh12345678qrbn") for _ in range(10000))
            elif kind == 3:
                body = ("ping 12 " * 1250)[:10000]
            else:
                body = "name " + "z" * 9995
            return body.encode() + b"\n"
        self.noise(make)

    def position_lines(self, pieces):
        lines = ["#"]
        for upper in (True, False):
            if not upper:
                lines.append("c")
            for (f, rk), p in pieces.items():
                if p.isupper() == upper:
                    lines.append("%s%s%d" % (p.upper(), FILES[f], rk + 1))
        return lines

    def edit(self, close=True):
        r = self.rng
        self.add("edit")
        kind = r.randrange(7)
        if kind == 0:  # a position fit to be searched
            pieces, _ = random_position(r, queens=r.random() < 0.4)
            body = self.position_lines(pieces)
        elif kind == 1:  # seventeen and more pieces of one colour
            body = ["#", "Ke1"] + ["%s%s%d" % (r.choice("QRNB"), FILES[i % 8], 3 + i // 8) for i in range(r.randint(16, 24))]
            body += ["c", "Ke8"]
        elif kind == 2:  # pawns on the first and last rank
            body = ["#", "Ke1", "Pa1", "Ph8", "Pd8", "c", "Ke8", "Pa8", "Pb1"]
        elif kind == 3:  # no kings at all
            body = ["#", "Qd1", "Ra1", "c", "Qd8", "Pe7"]
        elif kind == 4:  # two kings of one colour, and the other king in check
            body = ["#", "Ke1", "Kh1", "Re2", "c", "Ke8", "Kb3"][: r.randint(2, 7)]
        elif kind == 5:  # kings in check from several pieces
            body = ["#", "Ke1", "Qe7", "Nd6", "Bb5", "c", "Ke8", "Qe2", "Rh1", "Nf3"]
        else:  # random lines of all kinds
            body = []
            for _ in range(r.randint(0, 40)):
                body.append(r.choice([
                    "%s%s%d" % (r.choice("KQRBNPkqrbnpXZ"), r.choice(FILES + "ijz"), r.randint(0, 9)),
                    "c", "#", "clear", "K", "Ki1", "ke1", "Pe", "", " Ke1", "Ke1 junk", "Qa1\0Qb1", "B" * 300]))
        for _ in range(r.randint(0, 3)):
            body.insert(r.randint(0, len(body)), r.choice(["c", "#", "Ke1", "Ke1", "zz", "\xff\xfe", "Pe2"]))
        for line in body:
            if line.startswith("."):
                line = "#" + line
            self.add(line)
        if close:
            self.add(r.choice([".", ".", ". trailing", "..", ".\r"]))
        if r.random() < 0.3:
            self.add(r.choice(["white", "black"]))

    def mutate_fen(self, fen):
        r = self.rng
        fields = fen.split(" ")
        for _ in range(r.randint(1, 4)):
            op = r.randrange(9)
            text = " ".join(fields)
            if op == 0 and text:
                i = r.randrange(len(text))
                text = text[:i] + r.choice("pnbrqkPNBRQK123456789/ -wbKQkq0xX") + text[i + 1:]
            elif op == 1 and text:
                i = r.randrange(len(text))
                text = text[:i] + text[i + 1:]
            elif op == 2:
                i = r.randrange(len(text) + 1)
                text = text[:i] + r.choice(["Q", "K", "k", "P", "8", "/", "9", "44", "/8", "\0", " "]) + text[i:]
            elif op == 3 and len(fields) > 1:
                fields[1] = r.choice(["w", "b", "W", "B", "x", "", "wb"])
                text = " ".join(fields)
            elif op == 4 and len(fields) > 2:
                fields[2] = r.choice(["KQkq", "-", "KQkqKQkq", "Zz", "qkQK", "K", "k", "AHah", ""])
                text = " ".join(fields)
            elif op == 5 and len(fields) > 3:
                fields[3] = r.choice(["-", "e3", "e6", "a9", "z0", "e4", "h6", "a3", "d6", "e"])
                text = " ".join(fields)
            elif op == 6 and len(fields) > 4:
                # the half-move clock and the move number, numbers of every size
                fields[r.choice([4, 5]) if len(fields) > 5 else 4] = r.choice(
                    ["0", "-1", HUGE, "abc", "", "150", "99", "1073741825", "-2147483649", "99999999999999999999"])
                text = " ".join(fields)
            elif op == 7:
                ranks = fields[0].split("/")
                i = r.randrange(len(ranks))
                choice = r.randrange(3)
                if choice == 0:
                    ranks.insert(i, ranks[i])
                elif choice == 1 and len(ranks) > 1:
                    del ranks[i]
                else:
                    ranks[i] = r.choice(["9", "44", "PPPPPPPPP", "0", "k7k", "QQQQQQQQ", "11111111", "8/8"])
                fields[0] = "/".join(ranks)
                text = " ".join(fields)
            else:
                text = text[: r.randint(0, len(text))]
            fields = text.split(" ")
        return " ".join(fields)

    def setboard(self):
        r = self.rng
        kind = r.random()
        if kind < 0.3:
            fen = r.choice(FENS)
        elif kind < 0.55:
            pieces, white = random_position(r, queens=r.random() < 0.5)
            fen = to_fen(pieces, white)
        elif kind < 0.7:
            pieces, white = random_position(r, legal=False)
            fen = to_fen(pieces, white)
        else:
            fen = self.mutate_fen(r.choice(FENS))
        self.add("setboard " + fen if r.random() < 0.95 else "setboard")

    def self_play(self):
        # "go" after every engine move makes it play both sides: mates, stalemates, resignations,
        # draw offers and claims come from such games.
        r = self.rng
        k = r.random()
        if k < 0.3:
            pieces, white = random_position(r)
            self.add("setboard " + to_fen(pieces, white))
        elif k < 0.6:
            self.add("setboard " + r.choice(ENDGAME_FENS))
        self.add("sd %d" % r.choice([1, 1, 2]))
        for _ in range(r.randint(10, 120)):
            self.add("go" if r.random() < 0.9 else r.choice(["draw", "?", "undo", "remove", "ping 5", "otim 100",
                                                              "time 5000", "hint", "easy"]))
        self.initialised = True
        self.cap()

    def stop_probe(self):
        # The engine starts a long first iteration at once and must act on the stop behind it promptly.
        r = self.rng
        pieces, white = random_position(r, monster=True)
        self.add("setboard " + to_fen(pieces, white))
        self.add("go")
        stopper = r.choice([["?", "force"], ["force"], ["new"], ["result 1-0"], ["?", "new"], ["edit", "Ke1", "c", "Ke8", "."]])
        for line in stopper:
            self.add(line)
        self.new_game()

    def many_undos(self):
        r = self.rng
        for _ in range(r.randint(100, 400)):
            self.add(r.choice(["undo", "undo", "undo", "remove", "undo 2", "undo " + HUGE, "undo -3", "undo x"]))

    def long_game(self):
        # Shuffling knights past the game-length limit, then handing the move to the engine.
        self.add("force")
        for i in range(self.rng.randint(880, 960)):
            self.add(SHUFFLE[i % 4])
        self.add(self.rng.choice(["go", "white", "undo", "remove"]))
        if self.rng.random() < 0.5:
            self.many_undos()

    def start_analysis(self):
        # "quit" ends the process in analysis mode too, so an analysis holds none; "force" in front
        # keeps the engine's own search out of it.
        forced = self.rng.random() < 0.6
        if forced:
            self.add("force")
        self.add("analyze")
        self.analyzing = True
        return forced

    def analysis(self):
        r = self.rng
        self.start_analysis()
        for _ in range(r.randint(1, 15)):
            k = r.random()
            if k < 0.35:
                self.moves(r.randint(1, 3))
            elif k < 0.5:
                self.add(".")
            elif k < 0.6:
                self.add(r.choice(["undo", "remove", "undo 3", "?", "bk", "hint"]))
            elif k < 0.7:
                self.setboard()
            elif k < 0.75:
                self.add("new")
            elif k < 0.8:
                self.edit()
            elif k < 0.9:
                self.numeric_command()
            else:
                self.binary()
        self.leave_analysis()

    def leave_analysis(self):
        self.add(self.rng.choice(["exit", "exit", "exit", "exit\r", " exit"]))
        self.analyzing = False
        self.cap()

    def ini_file(self):
        r = self.rng
        out = bytearray()
        if r.random() < 0.4:
            # Switch on resigning, draw offers and claims, with limits that games here can reach.
            for key, value in [("use_resign", "1"), ("resign_score", r.choice(["1", "5", "30"])),
                               ("resign_count", r.choice(["1", "2"])), ("use_insuf_draw", "1"), ("use_draw_offer", "1")]:
                if r.random() < 0.8:
                    out += ("*%s %s\n" % (key, value)).encode()
        for _ in range(r.randint(1, 25)):
            k = r.random()
            key = r.choice(KEYS)
            if k < 0.15:
                key = r.choice([key.upper(), key.capitalize(), key.lower(), key + "x", "k" * 200, ""])
            value = r.choice(["0", "1", "3", "-1", "-500", "150", "900", "4000", HUGE, "-" + HUGE, "2147483647",
                              "-2147483648", "abc", "", "12abc", "22", "164", "3", "7", "9" * 5000, "1.5"])
            if key == "use_hashsize" and value in ("164",):
                value = "22"  # a table of 2^23 entries makes every "new" slow under the sanitizer
            sep = r.choice([" ", " ", "\n", "\t", "   "])
            record = "%s*%s%s%s%s" % (r.choice(["", "", "# comment ", "x"]), key, sep, value, r.choice(["\n", " tail\n", ""]))
            out += record.encode("latin-1")
            if r.random() < 0.1:
                out += bytes(r.randrange(256) for _ in range(r.randint(1, 40)))
        if r.random() < 0.3:
            out += r.choice([b"*", b"* ", b"*pawn_value", b"*pawn_value ", b"\n*"])
        return bytes(out)


def build_session(seed):
    """The input (bytes), the settings file (bytes or None) and how the session ends."""
    r = random.Random(seed)
    s = Session(r)
    ini = s.ini_file() if r.random() < 0.35 else None
    if r.random() < 0.5:
        s.add("xboard")
        s.add("protover 2")
    if r.random() < 0.85:
        s.new_game()
    else:
        s.go()
    ops = [(s.moves, 20), (s.numeric_command, 14), (s.misc_command, 8), (s.go, 6), (s.binary, 4),
           (s.long_line, 3), (s.edit, 8), (s.setboard, 10), (s.many_undos, 2), (s.analysis, 6),
           (s.new_game, 5), (s.long_game, 1), (s.stop_probe, 1), (s.self_play, 4)]
    funcs = [f for f, _ in ops]
    weights = [w for _, w in ops]
    for _ in range(r.randint(8, 40)):
        r.choices(funcs, weights)[0]()
    ending = r.random()
    if ending < 0.1:
        s.start_analysis()
        s.moves(r.randint(0, 2))
        how = "eof-in-analysis"
    elif ending < 0.17:
        s.edit(close=False)
        how = "eof-in-edit"
    elif ending < 0.32:
        s.add(r.choice(["quit", "exit"]))
        how = "quit"
    else:
        how = "eof"
    data = b"".join(s.lines)
    if how == "eof" and r.random() < 0.1 and data.endswith(b"\n"):
        data = data[:-1]  # the last line without its newline
    return data, ini, how


# ---------------------------------------------------------------------------------------------
# Running one session and judging what came out.

SANITIZER = re.compile(rb"ERROR: (Address|Leak|Memory|Thread)Sanitizer|runtime error:|UndefinedBehaviorSanitizer")
FATAL_OUTPUT = re.compile(rb"^(ERROR: malloc van ptr mislukt|ERROR: nrTtBits must be|ERROR: wrong piece|ERROR: .*not unique)",
                          re.M)
MOVE_LINE = re.compile(rb"^move (.*)$", re.M)
GOOD_MOVE = re.compile(rb"[a-h][1-8][a-h][1-8][qrbn]?")
COUNTER = re.compile(rb"^(?:> )?Allocated (move lists|path moves): (-?\d+)$")
HEAD, TAIL = 1 << 20, 1 << 18
# The most telling kind of failure first: a sanitizer report explains the exit status that follows it.
KIND_ORDER = ["sanitizer", "signal", "fatal", "hang", "leak", "move-line", "ending", "status"]


class Capture:
    """Keeps the head and the tail of a stream and counts everything."""

    def __init__(self, stream, limit, on_runaway):
        self.head = bytearray()
        self.tail = bytearray()
        self.total = 0
        self.thread = threading.Thread(target=self.run, args=(stream, limit, on_runaway), daemon=True)
        self.thread.start()

    def run(self, stream, limit, on_runaway):
        while True:
            chunk = stream.read1(65536) if hasattr(stream, "read1") else stream.read(65536)
            if not chunk:
                break
            self.total += len(chunk)
            if len(self.head) < HEAD:
                self.head += chunk[: HEAD - len(self.head)]
            self.tail += chunk
            if len(self.tail) > 2 * TAIL:
                del self.tail[:-TAIL]
            if self.total > limit:
                on_runaway()
                break

    def text(self):
        if self.total <= HEAD:
            return bytes(self.head)
        return bytes(self.head) + b"\n[... output elided ...]\n" + bytes(self.tail[-TAIL:])

    def last(self):
        return bytes(self.head) if self.total <= HEAD else bytes(self.tail)


def run_engine(engine, data, ini, time_limit, trickle_seed=None, output_limit=8 << 20):
    """Runs one session; returns (status, stdout, stderr, seconds, why_killed)."""
    workdir = tempfile.mkdtemp(prefix="mirvane-fuzz-")
    killed = []
    try:
        if ini is not None:
            with open(os.path.join(workdir, "mirvane.ini"), "wb") as f:
                f.write(ini)
        env = dict(os.environ)
        env.setdefault("ASAN_OPTIONS", "detect_leaks=1:abort_on_error=0")
        env.setdefault("UBSAN_OPTIONS", "print_stacktrace=1")
        start = time.monotonic()
        proc = subprocess.Popen([engine], cwd=workdir, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                stderr=subprocess.PIPE, env=env)

        def runaway():
            killed.append("runaway output (more than %d MB)" % (output_limit >> 20))
            proc.kill()
        out = Capture(proc.stdout, output_limit, runaway)
        err = Capture(proc.stderr, output_limit, runaway)

        def feed():
            try:
                if trickle_seed is None:
                    proc.stdin.write(data)
                else:
                    # Lines in small groups with short pauses, so that some arrive while the engine searches.
                    tr = random.Random(trickle_seed)
                    lines = data.splitlines(keepends=True)
                    i = 0
                    while i < len(lines):
                        n = tr.randint(1, 8)
                        proc.stdin.write(b"".join(lines[i:i + n]))
                        proc.stdin.flush()
                        i += n
                        if tr.random() < 0.3:
                            time.sleep(tr.random() * 0.01)
                proc.stdin.close()
            except (BrokenPipeError, OSError):
                pass
        writer = threading.Thread(target=feed, daemon=True)
        writer.start()
        try:
            proc.wait(timeout=time_limit)
        except subprocess.TimeoutExpired:
            killed.append("no end within %.1f s (hang)" % time_limit)
            proc.kill()
            proc.wait()
        out.thread.join(5)
        err.thread.join(5)
        seconds = time.monotonic() - start
        return proc.returncode, out, err, seconds, (killed[0] if killed else None)
    finally:
        shutil.rmtree(workdir, ignore_errors=True)


def judge(data, how, status, out, err, killed):
    """The failure kinds found in one run; empty when the session passed."""
    problems = []
    if killed:
        problems.append(("hang", killed))
        return problems
    if status < 0:
        problems.append(("signal", "killed by signal %d" % -status))
    elif status != 0:
        problems.append(("status", "exit status %d" % status))
    sanitizer = SANITIZER.search(err.text())
    if sanitizer:
        line = err.text()[sanitizer.start():].split(b"\n", 1)[0].decode("latin-1")
        problems.append(("sanitizer", line))
    stdout = out.text()
    fatal = FATAL_OUTPUT.search(stdout)
    if fatal:
        problems.append(("fatal", stdout[fatal.start():].split(b"\n", 1)[0].decode("latin-1")))
    for m in MOVE_LINE.finditer(stdout):
        if not GOOD_MOVE.fullmatch(m.group(1)):
            problems.append(("move-line", "malformed line %r" % m.group(0).decode("latin-1")))
            break
    if problems:
        return problems
    lines = out.last().rstrip(b"\n").split(b"\n")
    # In server mode a chat line follows the farewell.
    while lines and lines[-1].startswith(b"tellics "):
        lines.pop()
    terminated = bool(lines) and lines[-1].strip() == b"mirvane terminating!"
    # Resigning and claiming a draw end the game before a final "quit" is read.
    game_ended = re.search(rb"^resign$|^\[Mirvane\] claiming draw", stdout, re.M) is not None
    if how == "quit" and not terminated and not game_ended:
        problems.append(("ending", "the final quit/exit did not end the engine: %r" % b"\n".join(lines[-3:])))
        return problems
    if terminated:
        if how != "quit":
            problems.append(("ending", "terminated although the input ends without quit/exit"))
        return problems
    last = lines[-2:]
    counters = [COUNTER.match(l) for l in last]
    if len(last) != 2 or not all(counters) or counters[0].group(1) != b"move lists" or counters[1].group(1) != b"path moves":
        problems.append(("ending", "output does not end with the two allocation counters: %r" % b"\n".join(last)))
    elif counters[0].group(2) != b"0" or counters[1].group(2) != b"0":
        problems.append(("leak", "%s / %s" % (last[0].decode(), last[1].decode())))
    return problems


def describe(data, limit=4000):
    text = data.decode("latin-1")
    return text if len(text) <= limit else text[:limit] + "\n[... %d more bytes ...]" % (len(text) - limit)


# ---------------------------------------------------------------------------------------------
# Shrinking a failing input to a few lines that still fail the same way.

def ddmin(items, fails):
    """A smaller list of items for which fails() still holds (delta debugging)."""
    n = 2
    while len(items) >= 2:
        size = max(1, len(items) // n)
        chunks = [items[i:i + size] for i in range(0, len(items), size)]
        for i in range(len(chunks)):
            rest = [x for j, c in enumerate(chunks) if j != i for x in c]
            if rest and fails(rest):
                items, n = rest, max(n - 1, 2)
                break
        else:
            if size == 1:
                break
            n = min(len(items), n * 2)
    return items


def minimise(engine, data, ini, how, kind, time_limit, log):
    lines = data.splitlines(keepends=True)
    # A final quit stays: without it the session would be judged by its end of input.
    fixed = [lines.pop()] if how == "quit" and lines else []

    def fails(body, settings):
        text = b"".join(body + fixed)
        status, out, err, _, killed = run_engine(engine, text, settings, time_limit)
        return any(k == kind for k, _ in judge(text, how, status, out, err, killed))

    if not fails(lines, ini):
        log("    (the failure does not show when the input arrives all at once; not minimised)")
        return None, ini
    if ini is not None and fails(lines, None):
        ini = None
    lines = ddmin(lines, lambda body: fails(body, ini))
    if ini is not None:
        # Settings records begin at a '*'; whatever stands between them is a comment.
        records = [b"*" + r for r in ini.split(b"*")[1:]]
        records = ddmin(records, lambda rs: fails(lines, b"\n".join(rs) + b"\n"))
        ini = b"\n".join(records) + b"\n"
    return b"".join(lines + fixed), ini


# ---------------------------------------------------------------------------------------------

def main():
    ap = argparse.ArgumentParser(description=__doc__)
    ap.add_argument("--engine", required=True, help="path of the engine binary")
    ap.add_argument("--sessions", type=int, default=60)
    ap.add_argument("--seed", type=int, default=20240601, help="session i uses seed SEED+i")
    ap.add_argument("--time-limit", type=float, default=20.0, help="seconds one session may take before it counts as hung")
    ap.add_argument("--jobs", type=int, default=2, help="sessions run at the same time")
    ap.add_argument("--failures", default=os.path.join(tempfile.gettempdir(), "mirvane-fuzz-failures"),
                    help="directory for the inputs and reports of failing sessions")
    ap.add_argument("--minimise", action="store_true", help="shrink each failing input before reporting it")
    ap.add_argument("--max-failures", type=int, default=10,
                    help="start no more sessions after this many have failed (0: no limit)")
    ap.add_argument("--verbose", action="store_true")
    args = ap.parse_args()

    engine = os.path.abspath(args.engine)
    if not os.access(engine, os.X_OK):
        sys.exit("fuzz: engine %s is not an executable file" % engine)
    lock = threading.Lock()

    def log(msg):
        with lock:
            print(msg, flush=True)

    failures = [0]

    def one(i):
        if args.max_failures and failures[0] >= args.max_failures:
            return None, None
        seed = args.seed + i
        data, ini, how = build_session(seed)
        trickle = seed if random.Random(seed * 7 + 1).random() < 0.35 else None
        status, out, err, seconds, killed = run_engine(engine, data, ini, args.time_limit, trickle)
        problems = judge(data, how, status, out, err, killed)
        if args.verbose or problems:
            log("session %d (seed %d, %d bytes%s, %s%s): %.2f s %s" % (
                i, seed, len(data), ", mirvane.ini" if ini is not None else "", how,
                ", trickled" if trickle is not None else "", seconds,
                "FAILED: " + "; ".join(m for _, m in problems) if problems else "ok"))
        if problems:
            with lock:
                failures[0] += 1
            report(seed, data, ini, how, trickle, status, out, err, problems)
        return seconds, problems

    def report(seed, data, ini, how, trickle, status, out, err, problems):
        os.makedirs(args.failures, exist_ok=True)
        base = os.path.join(args.failures, "seed-%d" % seed)
        with open(base + ".input", "wb") as f:
            f.write(data)
        with open(base + ".stdout", "wb") as f:
            f.write(out.text())
        if ini is not None:
            with open(base + ".ini", "wb") as f:
                f.write(ini)
        minimal = None
        if args.minimise:
            log("    minimising seed %d ..." % seed)
            kind = min((k for k, _ in problems), key=lambda k: KIND_ORDER.index(k))
            minimal, min_ini = minimise(engine, data, ini, how, kind, min(args.time_limit, 10.0), log)
            if minimal is not None:
                with open(base + ".min.input", "wb") as f:
                    f.write(minimal)
                if min_ini is not None:
                    with open(base + ".min.ini", "wb") as f:
                        f.write(min_ini)
        with open(base + ".txt", "w", encoding="latin-1") as f:
            f.write("seed %d: %s\n" % (seed, "; ".join("%s: %s" % p for p in problems)))
            f.write("ending: %s; delivery: %s; exit status %s\n" % (how, "trickled" if trickle is not None else "all at once", status))
            f.write("replay: %s --engine %s --seed %d --sessions 1\n" % (sys.argv[0], engine, seed))
            f.write("by hand: cd $(mktemp -d) && %s%s < %s.input\n" % (
                "cp %s.ini mirvane.ini && " % base if ini is not None else "", engine, base))
            if minimal is not None:
                f.write("\n--- minimal input%s ---\n%s\n" % (" (with %s.min.ini)" % base if min_ini is not None else "",
                                                             describe(minimal)))
            f.write("\n--- input ---\n%s\n" % describe(data, 20000))
            if ini is not None:
                f.write("\n--- mirvane.ini ---\n%s\n" % describe(ini))
            f.write("\n--- stderr ---\n%s\n" % err.text()[-20000:].decode("latin-1"))
            f.write("\n--- stdout (end; all of it in %s.stdout) ---\n%s\n" % (base, out.last()[-8000:].decode("latin-1")))
        log("    input: %s.input  report: %s.txt" % (base, base))
        if minimal is not None:
            log("    minimal input (%d bytes): %r" % (len(minimal), minimal[:600]))

    start = time.monotonic()
    with ThreadPoolExecutor(max_workers=max(1, args.jobs)) as pool:
        results = list(pool.map(one, range(args.sessions)))
    failed = sum(1 for _, p in results if p)
    skipped = sum(1 for s, _ in results if s is None)
    slowest = max((s for s, _ in results if s is not None), default=0.0)
    print("fuzz: %d sessions passed, %d failed%s (%.1f s, slowest session %.1f s)" % (
        args.sessions - failed - skipped, failed, ", %d not run after %d failures" % (skipped, failed) if skipped else "",
        time.monotonic() - start, slowest))
    if failed:
        print("fuzz: FAILED -- inputs and reports are in %s" % args.failures)
        sys.exit(1)


if __name__ == "__main__":
    main()
