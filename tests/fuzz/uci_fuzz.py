#!/usr/bin/env python3
# tests/fuzz/uci_fuzz.py — random UCI sessions with fixed seeds: every session must end cleanly, with one
# "bestmove" for every "go", nothing on standard error (the sanitizers write there) and no hang.
# Usage: uci_fuzz.py --engine BINARY [--sessions N] [--seed S]
import argparse
import os
import random
import subprocess
import sys
import tempfile

FENS = ["startpos",
        "fen r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
        "fen 8/P6k/8/8/8/8/8/K7 w - - 0 1",
        "fen 7k/5Q2/6K1/8/8/8/8/8 b - - 0 1",
        "fen 6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1",
        "fen rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3",
        "fen K7/8/8/8/8/8/8/k7 w - - 0 1",
        "fen garbage x", "fen 8/8/8/8/8/8/8/8 w - - 0 1", "fen", "nonsense"]
MOVES = "e2e4 e7e5 g1f3 b8c6 a7a8q a7a8n e5f6 e1g1 e8g8 h7g6 d1d8 zz 0000 e2e5 e7e8q".split()
GOS = ["go depth 3", "go movetime 50", "go nodes 3000", "go mate 1", "go mate 2", "go mate -1",
       "go wtime 100 btime 100", "go wtime 5000 btime 4000 winc 10 binc 10 movestogo 3", "go infinite",
       "go ponder", "go searchmoves e2e4 d2d4 depth 2", "go searchmoves zz depth 1", "go depth -5",
       "go depth 999 movetime 30", "go nodes -3 movetime 30", "go movetime x", "go"]
OTHERS = ["stop", "isready", "ponderhit", "ucinewgame", "debug on", "foo", "uci"]


def option(r):
    return r.choice(["setoption name Hash value %d" % r.randint(-5, 300), "setoption name Clear Hash",
                     "setoption name pawn_value value %d" % r.randint(-5, 2000),
                     "setoption name knight_value value %d" % r.randint(1, 3000),
                     "setoption name castling_incentive value abc", "setoption name", "setoption"])


def session(seed):
    r = random.Random(seed)
    lines = ["uci"]
    for _ in range(r.randint(3, 25)):
        k = r.random()
        if k < 0.3:
            moves = " ".join(r.choice(MOVES) for _ in range(r.randint(0, 6)))
            lines.append("position " + r.choice(FENS) + (" moves " + moves if r.random() < 0.6 else ""))
        elif k < 0.6:
            lines.append(r.choice(GOS))
        elif k < 0.7:
            lines.append(r.choice(OTHERS))
        elif k < 0.8:
            lines.append(option(r))
        else:
            lines.append("".join(chr(r.randint(1, 255)) for _ in range(r.randint(0, 40))).replace("\n", " "))
    if r.random() < 0.5:
        lines.append("stop")
    if r.random() < 0.3:
        lines.append("quit")
    return lines


def check(engine, seed, workdir):
    lines = session(seed)
    data = ("\n".join(lines) + "\n").encode("latin-1")
    try:
        run = subprocess.run([engine], input=data, capture_output=True, timeout=60, cwd=workdir)
    except subprocess.TimeoutExpired:
        return "no end within 60 s"
    if run.returncode != 0:
        return "exit status %d" % run.returncode
    if run.stderr:
        return "standard error: %r" % run.stderr[:400]
    gos = sum(1 for line in lines if line.split()[:1] == ["go"])
    answers = run.stdout.count(b"\nbestmove ")
    if "quit" not in lines and answers != gos:
        return "%d go, %d bestmove" % (gos, answers)
    if answers > gos:
        return "%d go, %d bestmove" % (gos, answers)
    return None


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--engine", required=True)
    parser.add_argument("--sessions", type=int, default=100)
    parser.add_argument("--seed", type=int, default=0)
    args = parser.parse_args()
    failed = 0
    with tempfile.TemporaryDirectory() as workdir:
        for seed in range(args.seed, args.seed + args.sessions):
            problem = check(os.path.abspath(args.engine), seed, workdir)
            if problem:
                failed += 1
                print("uci fuzz: seed %d FAILED: %s\n    input: %r" % (seed, problem, session(seed)))
    print("uci fuzz: %d sessions passed, %d failed" % (args.sessions - failed, failed))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
