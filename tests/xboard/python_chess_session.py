#!/usr/bin/env python3
"""tests/xboard/python_chess_session.py — games and analyses through python-chess's xboard driver.

python-chess logs "Unexpected engine output" for every line it does not know as a protocol message.
This plays a few short games (engine against itself, with an opponent name, draw offers and
take-backs that the driver sends as "undo"/"remove") and analyses positions of them, counts those
warnings and prints the count. The driver sends "." when it stops an analysis, and the engine answers
with the protocol's "stat01:" line, which the driver does not parse: those are counted apart. Exit
status: 0 with no other warning, 1 with any, 77 when python-chess is not installed (the test is then
skipped).

Usage: python_chess_session.py ENGINE [GAMES]
"""
import logging
import os
import sys
import tempfile

try:
    import chess
    import chess.engine
except ImportError:
    print("python-chess is not installed: skipped")
    sys.exit(77)

START_FENS = [
    chess.STARTING_FEN,
    "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3",
    # Few pieces: the endgame banner and the draw rules come into play.
    "4k3/8/8/8/8/8/4P3/R3K3 w Q - 0 1",
    "8/5k2/8/8/8/8/2B5/4K3 w - - 0 1",
]


class UnexpectedOutput(logging.Handler):
    """Collects the driver's warnings about lines it does not know."""

    def __init__(self):
        super().__init__(logging.WARNING)
        self.lines = []

    def emit(self, record):
        message = record.getMessage()
        if "Unexpected engine output" in message:
            self.lines.append(message)

    def status_answers(self):
        return [line for line in self.lines if "output: 'stat01: " in line]

    def others(self):
        return [line for line in self.lines if "output: 'stat01: " not in line]


def play_game(engine, fen, plies, opponent):
    board = chess.Board(fen)
    for ply in range(plies):
        if board.is_game_over(claim_draw=True):
            break
        result = engine.play(board, chess.engine.Limit(depth=2), info=chess.engine.INFO_ALL,
                             draw_offered=ply % 7 == 3, opponent=opponent if ply == 0 else None)
        if result.resigned or result.move is None:
            break
        board.push(result.move)
    return board


def analyse_back(engine, board):
    # A position a few moves back: the driver takes moves back with "undo" and "remove".
    for back in (1, 2, 3):
        if len(board.move_stack) < back:
            return
        earlier = board.copy()
        for _ in range(back):
            earlier.pop()
        engine.analyse(earlier, chess.engine.Limit(depth=3))


def main():
    if len(sys.argv) < 2:
        print(__doc__)
        return 2
    binary = os.path.abspath(sys.argv[1])
    games = int(sys.argv[2]) if len(sys.argv) > 2 else len(START_FENS)
    handler = UnexpectedOutput()
    logging.getLogger("chess.engine").addHandler(handler)
    with tempfile.TemporaryDirectory() as work:
        # A settings file whose records the engine reports at every new game.
        with open(os.path.join(work, "mirvane.ini"), "w") as ini:
            ini.write("*knight_value 400\n*use_resign 1\n*use_draw_offer 1\n*use_insuf_draw 1\n")
        engine = chess.engine.SimpleEngine.popen_xboard(binary, cwd=work)
        try:
            engine.configure({"memory": 4})
            opponent = chess.engine.Opponent(name="Tester", title=None, rating=None, is_engine=True)
            plies = 0
            for i in range(games):
                board = play_game(engine, START_FENS[i % len(START_FENS)], 24, opponent)
                plies += len(board.move_stack)
                analyse_back(engine, board)
                engine.ping()
        finally:
            engine.quit()
    for line in handler.others():
        print(line)
    print(f"Unexpected engine output: {len(handler.others())} warnings in {games} games ({plies} plies) and "
          f"{3 * games} analyses, besides {len(handler.status_answers())} for stat01 answers to '.'")
    return 1 if handler.others() else 0


if __name__ == "__main__":
    sys.exit(main())
