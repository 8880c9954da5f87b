#!/usr/bin/env python3
# tools/chess960_perft_check.py — Chess960 perft counts of the perft tool against an independent referee.
"""Compares the perft tool's leaf counts with a referee's for Chess960 positions.

Every one of the 960 start positions is counted to --depth (3 unless told), and a sample of them
(--sample, drawn with --seed) to --sample-depth (5), plus each position of --fens (one FEN per line,
'#' comments). The referee is python-chess (`chess.Board(fen, chess960=True)`) or, with
--referee stockfish, a UCI engine that plays Chess960 (`go perft N`). The FENs alternate between
X-FEN (KQkq) and Shredder (HAha) castling letters, so that both forms are read.

Exits 0 when every count agrees, 1 on a mismatch, 77 when python-chess is missing.
"""
import argparse
import random
import subprocess
import sys

try:
    import chess
except ImportError:
    print("python-chess not found (set PYTHONPATH); skipping", file=sys.stderr)
    sys.exit(77)


def tool_count(perft, fen, depth):
    out = subprocess.run([perft, "--chess960", fen, str(depth)], capture_output=True, text=True, check=True).stdout
    for line in out.splitlines():
        if line.startswith("Nodes: "):
            return int(line.split()[1])
    raise RuntimeError("no count from the perft tool for " + fen)


def python_chess_count(board, depth):
    if depth == 1:
        return board.legal_moves.count()
    total = 0
    for move in board.legal_moves:
        board.push(move)
        total += python_chess_count(board, depth - 1)
        board.pop()
    return total


class StockfishReferee:
    def __init__(self, path):
        self.proc = subprocess.Popen([path], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        self.send("uci")
        self.wait_for("uciok")
        self.send("setoption name UCI_Chess960 value true")

    def send(self, line):
        self.proc.stdin.write(line + "\n")
        self.proc.stdin.flush()

    def wait_for(self, prefix):
        while True:
            line = self.proc.stdout.readline()
            if not line:
                raise RuntimeError("referee engine ended")
            if line.startswith(prefix):
                return line

    def count(self, fen, depth):
        self.send("position fen " + fen)
        self.send("go perft %d" % depth)
        return int(self.wait_for("Nodes searched").split(":")[1])

    def close(self):
        self.send("quit")
        self.proc.wait()


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--perft", default="build/perft", help="the perft tool (default build/perft)")
    parser.add_argument("--depth", type=int, default=3, help="depth for all 960 start positions")
    parser.add_argument("--sample", type=int, default=12, help="start positions counted deeper")
    parser.add_argument("--sample-depth", type=int, default=5)
    parser.add_argument("--seed", type=int, default=960)
    parser.add_argument("--fens", help="file of further Chess960 FENs, counted to --sample-depth")
    parser.add_argument("--referee", default="python-chess", help="python-chess, or the path of a UCI engine")
    args = parser.parse_args()

    referee = None if args.referee == "python-chess" else StockfishReferee(args.referee)

    def reference(fen, depth):
        if referee:
            return referee.count(fen, depth)
        return python_chess_count(chess.Board(fen, chess960=True), depth)

    jobs = []
    for n in range(960):
        board = chess.Board.from_chess960_pos(n)
        jobs.append(("start %d" % n, board.shredder_fen() if n % 2 else board.fen(), args.depth))
    rng = random.Random(args.seed)
    for n in sorted(rng.sample(range(960), args.sample)):
        board = chess.Board.from_chess960_pos(n)
        jobs.append(("start %d" % n, board.fen(), args.sample_depth))
    if args.fens:
        with open(args.fens) as f:
            for line in f:
                line = line.split("#")[0].strip()
                if line:
                    jobs.append(("fen", line, args.sample_depth))

    failures = 0
    for name, fen, depth in jobs:
        ours, theirs = tool_count(args.perft, fen, depth), reference(fen, depth)
        if ours != theirs:
            failures += 1
            print("MISMATCH %s depth %d: %d, referee %d: %s" % (name, depth, ours, theirs, fen))
    if referee:
        referee.close()
    print("%d positions counted, %d mismatches (referee %s)" % (len(jobs), failures, args.referee))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
