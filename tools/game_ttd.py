#!/usr/bin/env python3
"""tools/game_ttd.py — time to a fixed depth along the positions of played games, as in play.

A bench searches each position from an empty table; in a game the table is kept from move to move, and
a second thread or a faster table shows its worth there. This replays the games of a PGN through one
engine over UCI: `ucinewgame` before each game, then for every position after the game's moves FIRST to
LAST `position ... moves ...` and `go depth D`. It prints the searches, the wall seconds from `go` to
`bestmove` and the nodes of each search's last `info` line, summed. Two builds, or two thread counts,
run in turn on the same games tell which reaches the depth sooner, and at what speed. The engine draws
its hash keys from the clock's second at start-up, so that two runs fill the table a little differently
and their node totals differ by a few per cent (runs started in the same second agree, at one thread):
compare nodes per second, or many runs.
Reading the games' moves needs python-chess (github niklasf/python-chess) on the Python path.
usage: tools/game_ttd.py ENGINE GAMES.pgn [--threads N] [--depth D] [--hash MB] [--games G]
                         [--first M] [--last M]
"""
import argparse
import subprocess
import sys
import time

try:
    import chess.pgn
except ImportError:
    sys.exit("game_ttd: python-chess is not on the Python path (set PYTHONPATH to a copy of it)")


class Engine:
    def __init__(self, command):
        self.process = subprocess.Popen([command], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True,
                                        bufsize=1)

    def send(self, line):
        self.process.stdin.write(line + "\n")
        self.process.stdin.flush()

    def read_until(self, prefix):
        """The nodes of the last info line before a line starting with prefix."""
        nodes = 0
        for line in self.process.stdout:
            if line.startswith("info") and " nodes " in line:
                words = line.split()
                nodes = int(words[words.index("nodes") + 1])
            if line.startswith(prefix):
                return nodes
        sys.exit(f"game_ttd: the engine ended before '{prefix}'")


def main():
    parser = argparse.ArgumentParser(description="time to depth along the positions of played games")
    parser.add_argument("engine")
    parser.add_argument("pgn")
    parser.add_argument("--threads", type=int, default=1)
    parser.add_argument("--depth", type=int, default=7)
    parser.add_argument("--hash", type=int, default=64, help="MB")
    parser.add_argument("--games", type=int, default=6)
    # Past the opening, where the positions are the engine's own, and before most games are decided.
    parser.add_argument("--first", type=int, default=9, help="first move (half-moves, from 1) searched after")
    parser.add_argument("--last", type=int, default=71)
    args = parser.parse_args()

    engine = Engine(args.engine)
    engine.send("uci")
    engine.read_until("uciok")
    engine.send(f"setoption name Threads value {args.threads}")
    engine.send(f"setoption name Hash value {args.hash}")
    searches, seconds, nodes = 0, 0.0, 0
    with open(args.pgn, encoding="utf-8", errors="replace") as pgn:
        for _ in range(args.games):
            game = chess.pgn.read_game(pgn)
            if game is None:
                break
            fen = game.headers.get("FEN")
            start = f"position fen {fen}" if fen else "position startpos"
            engine.send("ucinewgame")
            engine.send("isready")
            engine.read_until("readyok")
            moves = []
            for played, move in enumerate(game.mainline_moves(), 1):
                moves.append(move.uci())
                if played < args.first or played > args.last:
                    continue
                engine.send(start + " moves " + " ".join(moves))
                began = time.monotonic()
                engine.send(f"go depth {args.depth}")
                nodes += engine.read_until("bestmove")
                seconds += time.monotonic() - began
                searches += 1
    engine.send("quit")
    engine.process.wait()
    print(f"{args.engine} threads {args.threads} depth {args.depth} hash {args.hash}: "
          f"{searches} searches, {seconds:.2f} s, {nodes} nodes, {nodes / seconds if seconds else 0:.0f} nps")


if __name__ == "__main__":
    main()
