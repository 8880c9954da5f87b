#!/usr/bin/env python3
"""A real GNOME Chess game against the engine, registered as an xboard (CECP) engine.

GNOME Chess never sends "new" or "protover": it starts the engine, sends "xboard", its
option lines and then "go" (engine White) or "force", the human's move and "go". The
human's moves are clicked with xdotool on a 1280x900 virtual screen. Passes when the
game reaches the given number of moves for both sides, every engine move is one GNOME
Chess accepted (its debug log, G_MESSAGES_DEBUG=all, shows both directions), and the
GUI never says "The computer player is confused".

Run under a virtual display:
    xvfb-run -a -s "-screen 0 1280x900x24" python3 gnome_chess_game.py --engine build/mirvane \
        --engine-plays white --workdir /tmp/gc
Exit status: 0 passed, 1 failed, 77 skipped (GNOME Chess, xdotool or dbus-launch missing).
"""
import argparse
import os
import re
import shutil
import subprocess
import sys
import time

GNOME_CHESS = "/usr/games/gnome-chess"
# Square centres on the default window of a 1280x900 screen, White at the bottom.
FILE_X = {f: 182 + 48 * i for i, f in enumerate("abcdefgh")}
RANK_Y = {r: 442 - 48 * (int(r) - 1) for r in "12345678"}
# The human's first move; later ones come from a second engine process at depth 1, so that they are
# legal whatever the engine played.
FIRST_MOVE = {"white": "e2e4", "black": "e7e5"}
WRITTEN = re.compile(r"Writing line to engine: '(.*)'$")
READ = re.compile(r"Read from engine: '(.*)'$")
MOVE_WORD = re.compile(r"^[a-h][1-8][a-h][1-8][qrbn]?$")


def parse_log(path):
    """The moves of the game in order, with who made each, and the engine's lines."""
    moves, sent, read = [], [], []
    try:
        with open(path, errors="replace") as f:
            text = f.read()
    except OSError:
        return moves, sent, read, ""
    for line in text.splitlines():
        m = WRITTEN.search(line)
        if m:
            sent.append(m.group(1))
            if MOVE_WORD.match(m.group(1)):
                moves.append(("human", m.group(1)))
            continue
        m = READ.search(line)
        if m:
            read.append(m.group(1))
            if m.group(1).startswith("move "):
                moves.append(("engine", m.group(1)[5:].strip()))
    return moves, sent, read, text


def click(square):
    subprocess.run(["xdotool", "mousemove", str(FILE_X[square[0]]), str(RANK_Y[square[1]]), "click", "1"],
                   check=False)


def helper_move(engine, moves):
    """A legal move for the side to move after `moves`, from a separate engine process."""
    lines = "xboard\nforce\n" + "".join(m + "\n" for m in moves) + "sd 1\ngo\n"
    proc = subprocess.Popen([engine], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True,
                            cwd=os.path.dirname(engine))
    proc.stdin.write(lines)
    proc.stdin.flush()
    move = None
    for line in proc.stdout:
        if line.startswith("move "):
            move = line[5:].strip()
            break
    proc.stdin.close()
    proc.wait(10)
    return move


def start_session_bus(env):
    out = subprocess.run(["dbus-launch", "--sh-syntax"], env=env, capture_output=True, text=True, check=True).stdout
    pid = None
    for m in re.finditer(r"(\w+)='([^']*)';", out):
        env[m.group(1)] = m.group(2)
    m = re.search(r"DBUS_SESSION_BUS_PID=(\d+)", out)
    if m:
        pid = int(m.group(1))
    return pid


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--engine", required=True)
    ap.add_argument("--engine-plays", choices=["white", "black"], required=True)
    ap.add_argument("--workdir", required=True)
    ap.add_argument("--moves", type=int, default=5, help="full moves both sides must reach")
    ap.add_argument("--seconds", type=float, default=150)
    args = ap.parse_args()

    for tool in (GNOME_CHESS,):
        if not os.access(tool, os.X_OK):
            print("gnome_chess: %s not installed, skipping" % tool)
            return 77
    for tool in ("xdotool", "dbus-launch", "gsettings"):
        if not shutil.which(tool):
            print("gnome_chess: %s not installed, skipping" % tool)
            return 77
    if not os.environ.get("DISPLAY"):
        print("gnome_chess: no DISPLAY; run it under xvfb-run")
        return 1

    work = os.path.abspath(args.workdir)
    shutil.rmtree(work, ignore_errors=True)
    home = os.path.join(work, "home")
    os.makedirs(os.path.join(home, ".config", "gnome-chess"))
    engine = os.path.abspath(args.engine)
    # The engine's depth per difficulty, as the README suggests (sent after "xboard").
    with open(os.path.join(home, ".config", "gnome-chess", "engines.conf"), "w") as f:
        f.write("[MirVane]\nprotocol=cecp\nbinary=%s\n"
                "option-easy-0=sd 2\noption-normal-0=sd 4\noption-hard-0=sd 6\n" % engine)
    env = dict(os.environ, HOME=home, XDG_CONFIG_HOME=os.path.join(home, ".config"),
               XDG_DATA_HOME=os.path.join(home, ".local", "share"), XDG_CACHE_HOME=os.path.join(home, ".cache"),
               G_MESSAGES_DEBUG="all", NO_AT_BRIDGE="1")
    bus_pid = start_session_bus(env)
    human = "black" if args.engine_plays == "white" else "white"
    quiet = dict(env)
    del quiet["G_MESSAGES_DEBUG"]
    for key, value in (("opponent", "MirVane"), ("play-as", human), ("difficulty", "normal"),
                       ("duration", "0"), ("board-side", "white")):
        subprocess.run(["gsettings", "set", "org.gnome.Chess", key, value], env=quiet, check=False)
    log_path = os.path.join(work, "gnome-chess.log")
    log = open(log_path, "w")
    gui = subprocess.Popen([GNOME_CHESS], env=env, stdout=log, stderr=subprocess.STDOUT, cwd=work)
    failures = []
    deadline = time.time() + args.seconds
    tried = {}
    started = None
    try:
        while time.time() < deadline:
            time.sleep(0.5)
            moves, sent, read, text = parse_log(log_path)
            if "confused" in text:
                failures.append("GNOME Chess says the computer player is confused")
                break
            if gui.poll() is not None:
                failures.append("GNOME Chess ended (status %s)" % gui.returncode)
                break
            if len(moves) >= 2 * args.moves:
                break
            white_to_move = len(moves) % 2 == 0
            human_to_move = (human == "white") == white_to_move
            # The window needs its first seconds; the engine's turn is the engine's.
            if not human_to_move or not sent:
                continue
            if started is None:
                started = time.time()
            if time.time() - started < 3.0:
                continue
            if time.time() - tried.get(("wait", len(moves)), 0) < 1.0:
                continue
            attempts = tried.setdefault(len(moves), 0)
            if attempts >= 3:
                failures.append("GNOME Chess took none of the clicks at ply %d" % (len(moves) + 1))
                break
            tried[len(moves)] = attempts + 1
            move = FIRST_MOVE[human] if len(moves) < 2 else helper_move(engine, [m for _, m in moves])
            if not move:
                failures.append("no move for the human at ply %d" % (len(moves) + 1))
                break
            click(move[:2])
            time.sleep(1.0)
            click(move[2:4])
            # Give the GUI a moment to send it; an unused click selects nothing lasting.
            for _ in range(8):
                time.sleep(0.25)
                if len(parse_log(log_path)[0]) > len(moves):
                    break
            else:
                # A click beside the board drops the selection of a click that was not taken.
                subprocess.run(["xdotool", "mousemove", "640", "300", "click", "1"], check=False)
            tried[("wait", len(moves))] = time.time()
        moves, sent, read, text = parse_log(log_path)
        engine_moves = [m for who, m in moves if who == "engine"]
        if len(moves) < 2 * args.moves and not failures:
            failures.append("the game reached only %d plies in %.0f s" % (len(moves), args.seconds))
        if "xboard" not in sent:
            failures.append("GNOME Chess never sent xboard")
        if any(line.lower().startswith("illegal move") for line in read):
            failures.append("the engine refused a move: " +
                            next(line for line in read if line.lower().startswith("illegal move")))
        # The engine moves only on its own turns: every second ply, beginning with White's when it is White.
        first = 0 if args.engine_plays == "white" else 1
        for i, (who, m) in enumerate(moves):
            if (who == "engine") != (i % 2 == first):
                failures.append("ply %d (%s) was made by the %s out of turn" % (i + 1, m, who))
                break
        try:
            subprocess.run(["import", "-window", "root", os.path.join(work, "end.png")], env=env,
                           timeout=20, check=False, stderr=subprocess.DEVNULL)
        except (OSError, subprocess.TimeoutExpired):
            pass
    finally:
        gui.terminate()
        try:
            gui.wait(10)
        except subprocess.TimeoutExpired:
            gui.kill()
        log.close()
        if bus_pid:
            try:
                os.kill(bus_pid, 15)
            except OSError:
                pass
    print("gnome_chess: engine %s, moves: %s" % (args.engine_plays, " ".join(m for _, m in moves)))
    print("gnome_chess: engine moves %d, lines sent to the engine: %s" % (len(engine_moves), sent[:8]))
    if failures:
        for f in failures:
            print("gnome_chess: FAIL: " + f)
        print("gnome_chess: log in " + log_path)
        return 1
    print("gnome_chess: passed (%d plies, no confusion)" % len(moves))
    return 0


if __name__ == "__main__":
    sys.exit(main())
