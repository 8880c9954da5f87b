#!/usr/bin/python3
"""Play a short match under xboard and check that the engine behaved.

Debian packages needed (the CI script installs the same list):
    xboard xvfb xauth fairymax hoichess

Usage:
    xboard_match.py --engine PATH --opponent CMD [--games N] [--tc 0:15]
                    [--inc 0.1] [--lpf FENFILE] [--lpi N] [--workdir DIR]
                    [--timeout SECONDS] [--expect-castle] [--expect-first SAN,...]
                    [--expect-draw-declined]

The engine is xboard's first engine, so it plays White in odd games and Black
in even games.  xboard runs on a virtual display (xvfb-run); the match is
killed and counted as failed when it exceeds the timeout.  Afterwards the saved
PGN and xboard's debug log are checked:
  - every game of the match is in the PGN and has a result other than "*";
  - no game ended on time, by a crash or exit, by an illegal move, or by a
    false claim of any kind;
  - colours alternated as expected;
  - every move our engine sent is a well-formed "move e2e4" line, and it sent
    one such line for each of its moves in the PGN;
  - the engine never answered a move from xboard with "Illegal move".
Optional scenario checks:
  --expect-castle         the engine castled in at least one game (whether it castles
                          in a given game is its own choice; that it can is the point);
  --expect-first SANS     in each game where the engine moves first, its first
                          move is one of the given SAN moves (e.g. c8=R);
  --expect-draw-declined  the opponent offered a draw in at least one game, and
                          in every such game the engine neither accepted it nor
                          the game ended "Draw agreed"; the game went on.
Exit status 0 only when every check passes.
"""

import argparse
import os
import re
import shlex
import signal
import subprocess
import sys
import tempfile
import time

XVFB_RUN = "/usr/bin/xvfb-run"
XBOARD = "/usr/games/xboard"

MOVE_LINE = re.compile(r"^move [a-h][1-8][a-h][1-8][qrbn]?$")
# debug-log line: optional millisecond stamp, direction, engine tag, text
LOG_LINE = re.compile(r"^(?:\d+ )?([<>])(first |second): ?(.*)$")
NEW_GAME = re.compile(r"^New game \((\d+)\): (.*) \(([wb])\)\s*$")
BAD_ENDINGS = [
    (re.compile(r"on time", re.I), "time forfeit"),
    (re.compile(r"crash", re.I), "engine crash"),
    (re.compile(r"program exits|exited", re.I), "engine exited"),
    (re.compile(r"False illegal-move claim", re.I), "false illegal-move claim"),
    (re.compile(r"illegal move|invalid move", re.I), "illegal move"),
    (re.compile(r"false .*claim", re.I), "false claim"),
]


# ---------------------------------------------------------------- PGN reading

def read_pgn(text):
    """Split a PGN file into games: list of dicts with tags, moves, comments."""
    games = []
    starts = [m.start() for m in re.finditer(r"(?m)^\[Event ", text)]
    for i, start in enumerate(starts):
        chunk = text[start:starts[i + 1] if i + 1 < len(starts) else len(text)]
        tags = dict(re.findall(r'(?m)^\[(\w+)\s+"((?:[^"\\]|\\.)*)"\]\s*$', chunk))
        body = re.sub(r'(?m)^\[.*\]\s*$', "", chunk)
        games.append(parse_movetext(body, tags))
    return games


def parse_movetext(body, tags):
    tokens = re.findall(r"\{[^}]*\}|;[^\n]*|\([^)]*\)|\$\d+|\d+\.(?:\.\.)?|"
                        r"1-0|0-1|1/2-1/2|\*|[^\s{};()$]+", body)
    first = "b" if tags.get("FEN", "").split(" ")[1:2] == ["b"] else "w"
    moves, comments, result, last_comment = [], [], None, ""
    colour = first
    for tok in tokens:
        if tok.startswith("{"):
            text = tok[1:-1].replace("\n", " ").strip()
            comments.append((len(moves), text))
            last_comment = text
        elif tok in ("1-0", "0-1", "1/2-1/2", "*"):
            result = tok
            break
        elif tok.startswith((";", "(", "$")) or re.match(r"^\d+\.", tok):
            continue
        else:
            moves.append((colour, tok))
            colour = "b" if colour == "w" else "w"
    return {"tags": tags, "moves": moves, "comments": comments,
            "result": result, "ending": last_comment, "first": first}


# ----------------------------------------------------------- debug-log reading

def read_debug_log(text):
    """Group the first engine's traffic by game number ("New game (N)" lines).

    Returns ({game: {"colour": "w"/"b", "names": str, "lines": [(dir, text)]}},
    [xboard's own complaints about the first engine]).
    A game's section runs from its "New game" line to the next one; the
    start-up traffic before the first such line goes to game 1.
    """
    games, pending, current, trouble = {}, [], None, []
    for raw in text.splitlines():
        m = NEW_GAME.match(raw)
        if m:
            current = {"colour": m.group(3), "names": m.group(2), "lines": pending}
            games[int(m.group(1))] = current
            pending = []
            continue
        if not LOG_LINE.match(raw) and re.search(
                r"(?i)error.*first chess program|first chess program.*exited", raw):
            trouble.append(raw.strip())
            continue
        m = LOG_LINE.match(raw)
        if not m or m.group(2) != "first ":
            continue
        entry = (m.group(1), m.group(3))
        if current is not None:
            current["lines"].append(entry)
        else:
            pending.append(entry)
    return games, trouble


# ------------------------------------------------------------------ checking

def strip_san(san):
    return san.rstrip("+#!?")


def check_game(no, game, log, args):
    """Return (summary, [failures], [warnings]) for one game."""
    fails, warns = [], []
    tags = game["tags"]
    expect_colour = "w" if no % 2 == 1 else "b"
    result = game["result"] or tags.get("Result")
    ending = game["ending"]

    if result is None or result == "*" or tags.get("Result", "*") == "*":
        fails.append("game has no result (Result %r)" % tags.get("Result"))
    loser = {"1-0": "b", "0-1": "w"}.get(result)
    for pattern, what in BAD_ENDINGS:
        if pattern.search(ending):
            who = ""
            if loser and log is not None:
                who = " (lost by the %s)" % ("engine" if loser == log["colour"] else "opponent")
            fails.append("%s: {%s}%s" % (what, ending, who))
            break

    if log is None:
        fails.append("no 'New game (%d)' section in the xboard debug log" % no)
        log = {"colour": expect_colour, "names": "", "lines": []}
    if log["colour"] != expect_colour:
        fails.append("engine played %s, expected %s" % (log["colour"], expect_colour))
    white, black = tags.get("White", "?"), tags.get("Black", "?")
    pair = white + "-" + black if log["colour"] == "w" else black + "-" + white
    if log["names"] and pair != log["names"]:
        fails.append("PGN players %r/%r do not match xboard's pairing %r"
                     % (white, black, log["names"]))
    me = log["colour"]
    engine_name = white if me == "w" else black

    sent = [text for d, text in log["lines"] if d == "<"]
    move_lines = [t for t in sent if t.startswith("move")]
    malformed = [t for t in move_lines if not MOVE_LINE.match(t)]
    for t in malformed:
        fails.append("malformed move line from engine: %r" % t)
    for t in sent:
        if re.match(r"^illegal move", t, re.I):
            fails.append("engine rejected a move from xboard: %r" % t)
    errors = sorted({t for t in sent if t.startswith("Error")})
    if errors:
        warns.append("engine answered with errors: " + "; ".join(errors))

    mine = [san for colour, san in game["moves"] if colour == me]
    # A move may cross with the end of the game (e.g. the opponent resigns),
    # so the log may hold one more move line than the PGN, never fewer.
    if not len(mine) <= len(move_lines) <= len(mine) + 1:
        fails.append("engine has %d moves in the PGN but sent %d 'move' lines"
                     % (len(mine), len(move_lines)))

    castles = [s for s in mine if s.startswith("O-O")]
    promos = [s for s in mine if "=" in s]
    opp_castles = [s for c, s in game["moves"] if c != me and s.startswith("O-O")]
    opp_promos = [s for c, s in game["moves"] if c != me and "=" in s]
    if args.expect_first and game["first"] == me:
        wanted = {strip_san(s) for s in args.expect_first.split(",")}
        if not mine or strip_san(mine[0]) not in wanted:
            fails.append("engine's first move was %s, expected one of %s"
                         % (mine[0] if mine else "nothing", ",".join(sorted(wanted))))

    offered = False
    if args.expect_draw_declined:
        idx = [i for i, (d, t) in enumerate(log["lines"]) if d == ">" and t == "draw"]
        if idx:
            offered = True
            after = log["lines"][idx[0] + 1:]
            later_moves = [t for d, t in after if d == "<" and MOVE_LINE.match(t)]
            # xboard reads any non-comment line with "offer" and "draw" as an offer,
            # which after the opponent's offer means acceptance
            accepts = [t for d, t in after if d == "<" and not t.startswith("#")
                       and "offer" in t and "draw" in t]
            notes = [t for d, t in after if d == "<" and t.startswith("#")]
            if accepts:
                fails.append("engine accepted the draw offer: %r" % accepts[0])
            if re.search(r"draw agreed", ending, re.I):
                fails.append("game ended {%s} after the draw offer" % ending)
            if not later_moves:
                fails.append("engine sent no move after the draw offer")
            if notes:
                warns.append("after the offer the engine said: %r" % notes[0])
            warns.append("draw offer relayed to the engine; it moved %d more times"
                         % len(later_moves))

    outcome = {None: "drew", me: "lost"}.get(loser, "won") if result in ("1-0", "0-1", "1/2-1/2") \
        else "unfinished"
    summary = "game %d: engine %s (%s) vs %s: %s {%s}, engine %s, %d plies; engine castled %s, " \
              "promoted %s; opponent castled %s, promoted %s" % (
                  no, engine_name, "White" if me == "w" else "Black",
                  black if me == "w" else white, result, ending, outcome, len(game["moves"]),
                  ",".join(castles) or "-", ",".join(promos) or "-",
                  ",".join(opp_castles) or "-", ",".join(opp_promos) or "-")
    return summary, fails, warns, offered


# ------------------------------------------------------------------ running

def descendants(pid):
    """All live descendant pids of pid, from /proc."""
    children = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open("/proc/%s/stat" % entry) as f:
                stat = f.read()
            ppid = int(stat[stat.rfind(")") + 2:].split()[1])
        except (OSError, ValueError, IndexError):
            continue
        children.setdefault(ppid, []).append(int(entry))
    out, todo = [], [pid]
    while todo:
        p = todo.pop()
        for c in children.get(p, []):
            out.append(c)
            todo.append(c)
    return out


def kill_tree(proc):
    pids = descendants(proc.pid) + [proc.pid]
    for sig in (signal.SIGTERM, signal.SIGKILL):
        for p in pids:
            try:
                os.kill(p, sig)
            except ProcessLookupError:
                pass
        time.sleep(1.0)
    try:
        proc.wait(timeout=5)
    except subprocess.TimeoutExpired:
        pass


def absolute_words(cmd):
    """Make words of cmd that name existing files absolute (engines run elsewhere)."""
    words = shlex.split(cmd)
    return " ".join(shlex.quote(os.path.abspath(w)) if os.path.exists(w) and not w.startswith("-")
                    else shlex.quote(w) for w in words)


def parse_tc(tc):
    parts = tc.split(":")
    return int(parts[0]) * 60 + float(parts[1]) if len(parts) == 2 else float(parts[0]) * 60


def main():
    ap = argparse.ArgumentParser(description="Run and check an xboard match.")
    ap.add_argument("--engine", required=True, help="path of the engine under test")
    ap.add_argument("--opponent", required=True,
                    help="opponent command, e.g. /usr/games/fairymax or '/usr/games/hoichess -x'")
    ap.add_argument("--games", type=int, default=2)
    ap.add_argument("--tc", default="0:15", help="xboard -tc, minutes:seconds per game")
    ap.add_argument("--inc", type=float, default=0.1, help="increment per move in seconds")
    ap.add_argument("--lpf", help="FEN file to start the games from (one FEN a line)")
    ap.add_argument("--lpi", type=int, default=-2,
                    help="xboard -lpi: line to use, -1 next line each game, "
                         "-2 next line every two games (default)")
    ap.add_argument("--workdir", help="directory for the engine, PGN and logs "
                                      "(default: a new temporary one)")
    ap.add_argument("--timeout", type=float, help="hard limit in seconds for the whole match")
    ap.add_argument("--expect-castle", action="store_true")
    ap.add_argument("--expect-first", metavar="SAN[,SAN...]")
    ap.add_argument("--expect-draw-declined", action="store_true")
    args = ap.parse_args()

    engine = os.path.abspath(args.engine)
    if not os.access(engine, os.X_OK):
        print("FAIL: engine %s is not an executable file" % engine)
        return 2
    for tool in (XVFB_RUN, XBOARD):
        if not os.path.exists(tool):
            print("FAIL: %s not found (install the Debian packages listed in this script)" % tool)
            return 2
    workdir = os.path.abspath(args.workdir or tempfile.mkdtemp(prefix="xbmatch-"))
    os.makedirs(workdir, exist_ok=True)
    pgn_path = os.path.join(workdir, "games.pgn")
    debug_path = os.path.join(workdir, "xboard.debug")
    for stale in (pgn_path, debug_path):
        if os.path.exists(stale):
            os.remove(stale)
    # xboard reads and rewrites ~/.xboardrc: give it a private home.
    home = os.path.join(workdir, "home")
    os.makedirs(home, exist_ok=True)

    base = parse_tc(args.tc)
    timeout = args.timeout or args.games * (2 * (base + 150 * args.inc) + 15) + 30

    cmd = [XVFB_RUN, "-a", XBOARD,
           "-mg", str(args.games),
           "-fcp", shlex.quote(engine), "-fd", workdir,
           "-scp", absolute_words(args.opponent), "-sd", workdir,
           "-tc", args.tc, "-inc", str(args.inc),
           "-xponder", "-autoCallFlag", "true", "-testLegality", "true",
           "-testClaims", "true", "-checkMates", "true", "-materialDraws", "true",
           "-trivialDraws", "false", "-popupMoveErrors", "false",
           "-sgf", pgn_path, "-debug", "-nameOfDebugFile", debug_path,
           "-matchPause", "500", "-saveSettingsOnExit", "false",
           "-xexit", "-popupExitMessage", "false"]
    if args.lpf:
        lpf = os.path.abspath(args.lpf)
        cmd += ["-lpf", lpf, "-lpi", str(args.lpi)]
    env = dict(os.environ, HOME=home)
    print("running: " + " ".join(shlex.quote(c) for c in cmd))
    print("workdir: %s  timeout: %.0f s" % (workdir, timeout))
    sys.stdout.flush()

    started = time.monotonic()
    with open(os.path.join(workdir, "xboard.out"), "w") as out:
        proc = subprocess.Popen(cmd, cwd=workdir, env=env, stdin=subprocess.DEVNULL,
                                stdout=out, stderr=subprocess.STDOUT)
        try:
            rc = proc.wait(timeout=timeout)
            timed_out = False
        except subprocess.TimeoutExpired:
            kill_tree(proc)
            rc, timed_out = proc.returncode, True
    elapsed = time.monotonic() - started

    failures = []
    if timed_out:
        failures.append("match did not finish within %.0f s; xboard and engines killed" % timeout)
    elif rc != 0:
        failures.append("xboard exited with status %s" % rc)

    pgn_text = open(pgn_path, errors="replace").read() if os.path.exists(pgn_path) else ""
    log_text = open(debug_path, errors="replace").read() if os.path.exists(debug_path) else ""
    games = read_pgn(pgn_text)
    logs, trouble = read_debug_log(log_text)
    failures += ["xboard about the engine: " + t for t in trouble]
    if len(games) != args.games:
        failures.append("PGN holds %d games, expected %d" % (len(games), args.games))

    any_offer = False
    any_castle = False
    for no, game in enumerate(games, 1):
        summary, fails, warns, offered = check_game(no, game, logs.get(no), args)
        any_offer |= offered
        any_castle |= "engine castled O-O" in summary
        print(("FAIL " if fails else "ok   ") + summary)
        for f in fails:
            print("       - " + f)
        for w in warns:
            print("       . " + w)
        failures += ["game %d: %s" % (no, f) for f in fails]
    if args.expect_draw_declined and not any_offer:
        failures.append("no draw offer reached the engine in any game")
    if args.expect_castle and not any_castle:
        failures.append("the engine castled in no game")

    print("elapsed %.1f s; PGN %s; debug log %s" % (elapsed, pgn_path, debug_path))
    if failures:
        print("FAILED: %d problem(s)" % len(failures))
        for f in failures:
            print("  " + f)
        return 1
    print("PASSED: %d game(s)" % len(games))
    return 0


if __name__ == "__main__":
    sys.exit(main())
