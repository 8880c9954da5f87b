#!/usr/bin/env python3
# tests/fuzz/uci_fuzz.py — random UCI sessions with fixed seeds: every session must end cleanly, with one
# "bestmove" for every "go", nothing on standard error (the sanitizers write there) and no hang. Half the
# sessions trickle their lines in, so that they arrive while the engine searches; before the input closes
# every session asks "stop" and "isready", which must be answered, with every "go", while it is still open.
# Usage: uci_fuzz.py --engine BINARY [--sessions N] [--seed S]
import argparse
import os
import random
import re
import subprocess
import sys
import tempfile
import threading
import time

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
OTHERS = ["stop", "isready", "ponderhit", "ucinewgame", "debug on", "debug off", "foo", "uci", "register later"]
# Numbers of every size and sign, and words where numbers should be.
EXTREME = ["0", "1", "-1", "2", "50", "2147483647", "2147483648", "-2147483648", "-2147483649", "1073741824",
           "1073741825", "4294967296", "99999999999", "99999999999999999999", "-99999999999999999999", "+7", "x",
           "1x", ""]
GO_NUMBERS = ["wtime", "btime", "winc", "binc", "movestogo", "movetime", "depth", "nodes", "mate"]
# Lines with a NUL byte: the engine reads each up to it.
NUL_LINES = ["go\0depth 3", "isready\0junk", "stop\0", "position startpos\0moves e2e4", "setoption name Hash\0value 3",
             "\0isready", "junk\0go infinite", "uci\0\0\0"]


def extreme_go(r):
    words = ["go"]
    for key in r.sample(GO_NUMBERS, r.randint(1, 4)):
        words += [key, r.choice(EXTREME)]
    if r.random() < 0.2:
        words.append(r.choice(["infinite", "ponder", "searchmoves e2e4"]))
    return " ".join(words)


def extreme_position(r):
    fen = r.choice(["4k3/8/8/8/8/8/8/4K2R w K -", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -"])
    return "position fen %s %s %s" % (fen, r.choice(EXTREME + ["-"]), r.choice(EXTREME + ["-"]))


def option(r):
    if r.random() < 0.4:
        name = r.choice(["Hash", "hash", "Threads", "pawn_value", "QUEEN_VALUE", "castling_incentive", "Ponder"])
        return "setoption name %s value %s" % (name, r.choice(EXTREME + ["true", "FALSE"]))
    return r.choice(["setoption name Hash value %d" % r.randint(-5, 300), "setoption name Clear Hash",
                     "setoption name pawn_value value %d" % r.randint(-5, 2000),
                     "setoption name knight_value value %d" % r.randint(1, 3000),
                     "setoption name castling_incentive value abc", "setoption name", "setoption",
                     "setoption  name  Ponder  value  true", "setoption name Hash value", "setoption name Threads"])


def session(seed, threads=1):
    r = random.Random(seed)
    # A thread count above one searches every "go" of the session on that many threads.
    lines = ["uci"] + (["setoption name Threads value %d" % threads] if threads > 1 else [])
    for _ in range(r.randint(3, 25)):
        k = r.random()
        if k < 0.25:
            moves = " ".join(r.choice(MOVES) for _ in range(r.randint(0, 6)))
            lines.append("position " + r.choice(FENS) + (" moves " + moves if r.random() < 0.6 else ""))
        elif k < 0.3:
            lines.append(extreme_position(r))
        elif k < 0.45:
            lines.append(r.choice(GOS))
        elif k < 0.6:
            lines.append(extreme_go(r))
        elif k < 0.7:
            lines.append(r.choice(OTHERS))
        elif k < 0.8:
            lines.append(option(r))
        elif k < 0.85:
            lines.append(r.choice(NUL_LINES))
        elif k < 0.87:
            lines.append(r.choice(["x" * 100000, "position startpos moves " + " ".join(["g1f3 g8f6 f3g1 f6g8"] * 300)]))
        else:
            lines.append("".join(chr(r.randint(0, 255)) for _ in range(r.randint(0, 40))).replace("\n", " "))
    if r.random() < 0.5:
        lines.append("stop")
    if r.random() < 0.2:
        lines.append("quit")
    return lines


# The engine reads a line up to a NUL byte and splits it at the C library's white space.
def first_word(line):
    words = re.split(r"[ \t\v\f\r]+", line.split("\0")[0].strip(" \t\v\f\r"))
    return words[0] if words else ""


class Output:
    """Reads the engine's output as it comes."""

    def __init__(self, stream):
        self.data = bytearray()
        self.lock = threading.Lock()
        self.thread = threading.Thread(target=self.run, args=(stream,), daemon=True)
        self.thread.start()

    def run(self, stream):
        for chunk in iter(lambda: stream.read1(65536), b""):
            with self.lock:
                self.data += chunk

    def count(self, text):
        with self.lock:
            return self.data.count(text)


def check(engine, seed, workdir, threads):
    lines = session(seed, threads)
    r = random.Random(seed + 1000000)
    trickle = r.random() < 0.5
    run = subprocess.Popen([engine], stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                           cwd=workdir)
    out = Output(run.stdout)
    err = Output(run.stderr)
    quits = "quit" in [first_word(line) for line in lines]
    gos = sum(1 for line in lines if first_word(line) == "go")
    readies = sum(1 for line in lines if first_word(line) == "isready")
    problem = None
    try:
        for i, line in enumerate(lines):
            run.stdin.write(line.encode("latin-1") + b"\n")
            if trickle and r.random() < 0.5:
                run.stdin.flush()
                time.sleep(r.choice([0.0, 0.01, 0.05, 0.2]))
        if not quits:
            # Still open: the searches must stop on "stop", and "isready" be answered, now.
            run.stdin.write(b"stop\nisready\n")
            run.stdin.flush()
            deadline = time.time() + 20
            while time.time() < deadline and (out.count(b"\nreadyok") < readies + 1 or
                                              out.count(b"\nbestmove ") < gos):
                time.sleep(0.01)
            if out.count(b"\nreadyok") < readies + 1:
                problem = "isready unanswered with the input open"
            elif out.count(b"\nbestmove ") < gos:
                problem = "%d go, %d bestmove with the input open" % (gos, out.count(b"\nbestmove "))
        run.stdin.close()
    except BrokenPipeError:
        if not quits:
            problem = "the engine stopped reading"
    try:
        run.wait(timeout=60)
    except subprocess.TimeoutExpired:
        run.kill()
        run.wait()
        return problem or "no end within 60 s"
    out.thread.join(5)
    err.thread.join(5)
    if run.returncode != 0:
        return "exit status %d" % run.returncode
    if err.data:
        return "standard error: %r" % bytes(err.data[:400])
    answers = out.count(b"\nbestmove ")
    if problem:
        return problem
    if not quits and answers != gos:
        return "%d go, %d bestmove" % (gos, answers)
    if answers > gos:
        return "%d go, %d bestmove" % (gos, answers)
    return None


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--engine", required=True)
    parser.add_argument("--sessions", type=int, default=100)
    parser.add_argument("--seed", type=int, default=0)
    parser.add_argument("--threads", type=int, default=1, help="the search threads of every session")
    args = parser.parse_args()
    failed = 0
    with tempfile.TemporaryDirectory() as workdir:
        for seed in range(args.seed, args.seed + args.sessions):
            problem = check(os.path.abspath(args.engine), seed, workdir, args.threads)
            if problem:
                failed += 1
                print("uci fuzz: seed %d FAILED: %s\n    input: %r" % (seed, problem, session(seed, args.threads)))
    print("uci fuzz: %d sessions passed, %d failed" % (args.sessions - failed, failed))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
