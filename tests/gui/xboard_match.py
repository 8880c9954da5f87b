#!/usr/bin/python3
"""Play a short match under xboard and check that the engine behaved.

Debian packages needed (the CI script installs the same list):
    xboard xvfb xauth fairymax hoichess

Usage:
    xboard_match.py --engine PATH --opponent CMD [--games N] [--tc 0:15]
                    [--inc 0.1 | --st SECONDS] [--lpf FENFILE] [--lpi N]
                    [--workdir DIR] [--timeout SECONDS] [--expect-castle]
                    [--expect-first SAN,...] [--expect-draw-declined]
                    [--expect-answer MOVE] [--min-mean-move-time SECONDS]
                    [--max-move-time SECONDS]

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
                          the game ended "Draw agreed"; the game went on;
  --expect-answer MOVE    in at least one game the engine had Black and xboard's
                          first move to it was MOVE (coordinates, e.g. a2a3), and
                          in every such game the engine answered it with a move;
  --min-mean-move-time S  the engine's mean thinking time per move (from xboard
                          sending it the move or "go" to its "move" line) is at
                          least S seconds;
  --max-move-time S       no move took the engine longer than S seconds (under
                          --st xboard keeps no clock, so nothing else would
                          catch a move that overruns its time).

The opponent runs under opponent_guard.py, which notes whether it died while
xboard was still talking to it.  When the opponent dies or stops reading
(xboard: "Error writing to second chess program", "second chess program ...
exited"), the failures that may follow from that are not held against the
engine: the match is played once more with a fresh opponent.  If the opponent
fails the same way again, the match is reported as skipped, with its reason.
A fault that is the engine's own (a malformed or rejected move, a game it lost
by a time forfeit, illegal move or false claim, xboard's complaints about the
first engine) fails the match whatever the opponent did.

Exit status 0 when every check passes, 77 when the match was skipped because
the opponent failed twice, 1 or 2 otherwise.
"""

import argparse
import os
import re
import shlex
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

XVFB_RUN = "/usr/bin/xvfb-run"
XBOARD = "/usr/games/xboard"
GUARD = os.path.join(os.path.dirname(os.path.abspath(__file__)), "opponent_guard.py")
SKIPPED = 77
# After the opponent died, xboard gets this long to end the game by itself
# before the attempt is cut short (it may instead wait for the dead engine).
DEATH_GRACE = 5.0

MOVE_LINE = re.compile(r"^move [a-h][1-8][a-h][1-8][qrbn]?$")
# a move xboard relays to the engine, with or without the usermove prefix
MOVE_IN = re.compile(r"^(?:usermove )?([a-h][1-8][a-h][1-8][qrbn]?)$")
# debug-log line: optional millisecond stamp, direction, engine tag, text
LOG_LINE = re.compile(r"^(?:(\d+) )?([<>])(first |second): ?(.*)$")
NEW_GAME = re.compile(r"^New game \((\d+)\): (.*) \(([wb])\)\s*$")
BAD_ENDINGS = [
    (re.compile(r"on time", re.I), "time forfeit"),
    (re.compile(r"crash", re.I), "engine crash"),
    (re.compile(r"program exits|exited", re.I), "engine exited"),
    (re.compile(r"False illegal-move claim", re.I), "false illegal-move claim"),
    (re.compile(r"illegal move|invalid move", re.I), "illegal move"),
    (re.compile(r"false .*claim", re.I), "false claim"),
]
# xboard's words when an engine process fails to start, dies or stops reading:
# "Error writing to %s chess program", "Error reading from %s chess program (%s)",
# "Error: %s chess program (%s) exited unexpectedly", "%s program exits in draw
# position (%s)", "Failed to start %s chess program %s on %s: %s".  Its other
# lines about the programs ("Feeding moves ... to second chess program") are not.
def program_trouble(which):
    return re.compile(r"(?i)error.*\b%s chess program|\b%s chess program.*exited|"
                      r"\b%s program exits|failed to start %s chess program" % ((which,) * 4))


OPPONENT_TROUBLE = program_trouble("second")
ENGINE_TROUBLE = program_trouble("first")


class Failure(str):
    """A failed check.  own: it is the engine's fault whatever the opponent did;
    otherwise it may follow from the opponent dying in the middle of the match."""

    def __new__(cls, text, own=False):
        obj = str.__new__(cls, text)
        obj.own = own
        return obj


def own(text):
    return Failure(text, own=True)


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

    Returns ({game: {"colour": "w"/"b", "names": str, "lines": [(dir, text, ms)]}},
    [xboard's own complaints about the first engine],
    [xboard's own lines about the second engine's failure]).
    A game's section runs from its "New game" line to the next one; the
    start-up traffic before the first such line goes to game 1.  ms is
    xboard's time stamp (milliseconds since it started), None if missing.
    """
    games, pending, current, trouble, opponent = {}, [], None, [], []
    for raw in text.splitlines():
        m = NEW_GAME.match(raw)
        if m:
            current = {"colour": m.group(3), "names": m.group(2), "lines": pending}
            games[int(m.group(1))] = current
            pending = []
            continue
        m = LOG_LINE.match(raw)
        if not m:
            if raw.startswith("GE("):
                continue  # repeats the GameEnds line before it
            # "GameEnds(26, Error writing to second chess program, 2)"
            ends = re.match(r"^GameEnds\(\d+, (.*), \d+\)\s*$", raw)
            said = ends.group(1) if ends else raw.strip()
            if ENGINE_TROUBLE.search(raw):
                trouble.append(said)
            elif OPPONENT_TROUBLE.search(raw):
                opponent.append(said)
            continue
        if m.group(3) != "first ":
            continue
        entry = (m.group(2), m.group(4), int(m.group(1)) if m.group(1) else None)
        if current is not None:
            current["lines"].append(entry)
        else:
            pending.append(entry)
    return games, trouble, opponent


def think_times(lines):
    """Seconds the engine took for each of its moves: from the last move or "go"
    xboard sent it to its "move" line."""
    times, start = [], None
    for d, text, ms in lines:
        if ms is None:
            continue
        if d == ">":
            if text == "go" or MOVE_IN.match(text):
                start = ms
            elif text in ("force", "new", "edit") or text.startswith("setboard"):
                start = None
        elif MOVE_LINE.match(text) and start is not None:
            times.append((ms - start) / 1000.0)
            start = None
    return times


# ------------------------------------------------------------------ checking

def strip_san(san):
    return san.rstrip("+#!?")


def check_game(no, game, log, args):
    """Return (summary, [Failure], [warnings], facts) for one game; facts holds
    what the match-wide checks need."""
    fails, warns = [], []
    facts = {"offered": False, "castled": False, "answered": None, "times": [],
             "opponent": []}
    tags = game["tags"]
    expect_colour = "w" if no % 2 == 1 else "b"
    result = game["result"] or tags.get("Result")
    ending = game["ending"]

    if result is None or result == "*" or tags.get("Result", "*") == "*":
        fails.append(Failure("game has no result (Result %r)" % tags.get("Result")))
    if log is None:
        fails.append(Failure("no 'New game (%d)' section in the xboard debug log" % no))
        log = {"colour": expect_colour, "names": "", "lines": []}
    me = log["colour"]
    loser = {"1-0": "b", "0-1": "w"}.get(result)
    if OPPONENT_TROUBLE.search(ending):
        facts["opponent"].append("xboard: game %d ended {%s}" % (no, ending))
    else:
        for pattern, what in BAD_ENDINGS:
            if pattern.search(ending):
                who = ""
                if loser:
                    who = " (lost by the %s)" % ("engine" if loser == me else "opponent")
                mine_fault = loser == me or ENGINE_TROUBLE.search(ending) is not None
                fails.append(Failure("%s: {%s}%s" % (what, ending, who), own=mine_fault))
                break

    if me != expect_colour:
        fails.append(Failure("engine played %s, expected %s" % (me, expect_colour)))
    white, black = tags.get("White", "?"), tags.get("Black", "?")
    pair = white + "-" + black if me == "w" else black + "-" + white
    if log["names"] and pair != log["names"]:
        fails.append(Failure("PGN players %r/%r do not match xboard's pairing %r"
                             % (white, black, log["names"])))
    engine_name = white if me == "w" else black

    sent = [text for d, text, _ in log["lines"] if d == "<"]
    move_lines = [t for t in sent if t.startswith("move")]
    for t in move_lines:
        if not MOVE_LINE.match(t):
            fails.append(own("malformed move line from engine: %r" % t))
    for t in sent:
        if re.match(r"^illegal move", t, re.I):
            fails.append(own("engine rejected a move from xboard: %r" % t))
    errors = sorted({t for t in sent if t.startswith("Error")})
    if errors:
        warns.append("engine answered with errors: " + "; ".join(errors))

    mine = [san for colour, san in game["moves"] if colour == me]
    # A move may cross with the end of the game (e.g. the opponent resigns),
    # so the log may hold one more move line than the PGN, never fewer.
    if not len(mine) <= len(move_lines) <= len(mine) + 1:
        fails.append(Failure("engine has %d moves in the PGN but sent %d 'move' lines"
                             % (len(mine), len(move_lines))))

    castles = [s for s in mine if s.startswith("O-O")]
    promos = [s for s in mine if "=" in s]
    opp_castles = [s for c, s in game["moves"] if c != me and s.startswith("O-O")]
    opp_promos = [s for c, s in game["moves"] if c != me and "=" in s]
    facts["castled"] = bool(castles)
    if args.expect_first and game["first"] == me:
        wanted = {strip_san(s) for s in args.expect_first.split(",")}
        if not mine:
            fails.append(Failure("engine made no first move, expected one of %s"
                                 % ",".join(sorted(wanted))))
        elif strip_san(mine[0]) not in wanted:
            fails.append(own("engine's first move was %s, expected one of %s"
                             % (mine[0], ",".join(sorted(wanted)))))

    if args.expect_draw_declined:
        check_draw_declined(log["lines"], ending, fails, warns, facts)
    if args.expect_answer and me == "b":
        check_answer(log["lines"], args.expect_answer, fails, facts)
    facts["times"] = think_times(log["lines"])

    outcome = {None: "drew", me: "lost"}.get(loser, "won") if result in ("1-0", "0-1", "1/2-1/2") \
        else "unfinished"
    summary = "game %d: engine %s (%s) vs %s: %s {%s}, engine %s, %d plies; engine castled %s, " \
              "promoted %s; opponent castled %s, promoted %s" % (
                  no, engine_name, "White" if me == "w" else "Black",
                  black if me == "w" else white, result, ending, outcome, len(game["moves"]),
                  ",".join(castles) or "-", ",".join(promos) or "-",
                  ",".join(opp_castles) or "-", ",".join(opp_promos) or "-")
    return summary, fails, warns, facts


def check_draw_declined(lines, ending, fails, warns, facts):
    idx = [i for i, (d, t, _) in enumerate(lines) if d == ">" and t == "draw"]
    if not idx:
        return
    facts["offered"] = True
    after = lines[idx[0] + 1:]
    later_moves = [t for d, t, _ in after if d == "<" and MOVE_LINE.match(t)]
    # xboard reads any non-comment line with "offer" and "draw" as an offer,
    # which after the opponent's offer means acceptance
    accepts = [t for d, t, _ in after if d == "<" and not t.startswith("#")
               and "offer" in t and "draw" in t]
    notes = [t for d, t, _ in after if d == "<" and t.startswith("#")]
    if accepts:
        fails.append(own("engine accepted the draw offer: %r" % accepts[0]))
    if re.search(r"draw agreed", ending, re.I):
        fails.append(own("game ended {%s} after the draw offer" % ending))
    if not later_moves:
        fails.append(Failure("engine sent no move after the draw offer"))
    if notes:
        warns.append("after the offer the engine said: %r" % notes[0])
    warns.append("draw offer relayed to the engine; it moved %d more times" % len(later_moves))


def check_answer(lines, move, fails, facts):
    """The engine, playing Black, was sent MOVE as White's first move: it must answer."""
    relayed = [(i, MOVE_IN.match(t).group(1)) for i, (d, t, _) in enumerate(lines)
               if d == ">" and MOVE_IN.match(t)]
    if not relayed or relayed[0][1] != move:
        return
    first = relayed[0][0]
    replies = [t for d, t, _ in lines[first + 1:] if d == "<" and t.startswith("move")]
    facts["answered"] = bool(replies)
    if not replies:
        fails.append(Failure("engine, as Black, never answered White's first move %s" % move))
    elif not re.match(r"^move [a-h][78]", replies[0]):
        # from the start position only Black's pieces stand on ranks 7 and 8
        fails.append(own("engine answered White's first move %s with %r, not a Black move"
                         % (move, replies[0])))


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


def guard_deaths(path):
    """Opponent ends the guard recorded while xboard was still talking to it:
    [(epoch seconds, description)]."""
    deaths = []
    if not os.path.exists(path):
        return deaths
    for line in open(path, errors="replace"):
        words = line.split(None, 5)
        if len(words) == 6 and words[4] == "during":
            deaths.append((float(words[0]), "opponent %s (pid %s) ended by %s %s while the "
                           "match was on" % (words[5].strip(), words[1], words[2], words[3])))
    return deaths


def run_xboard(cmd, env, cwd, out_path, timeout, deaths_path):
    """Run xboard until it exits, the timeout passes, or it lingers after the
    opponent died.  Returns (status, why it was cut short or None, the
    opponent's deaths).  The deaths are read before anything is killed, so the
    harness's own kill is never taken for the opponent's crash."""
    with open(out_path, "w") as out:
        proc = subprocess.Popen(cmd, cwd=cwd, env=env, stdin=subprocess.DEVNULL,
                                stdout=out, stderr=subprocess.STDOUT)
        deadline = time.monotonic() + timeout
        while True:
            try:
                rc = proc.wait(timeout=0.5)
                return rc, None, guard_deaths(deaths_path)
            except subprocess.TimeoutExpired:
                pass
            deaths = guard_deaths(deaths_path)
            if deaths and time.time() > deaths[0][0] + DEATH_GRACE:
                kill_tree(proc)
                return proc.returncode, "xboard still running %.0f s after the opponent " \
                    "died; xboard and engines killed" % DEATH_GRACE, deaths
            if time.monotonic() > deadline:
                kill_tree(proc)
                return proc.returncode, "match did not finish within %.0f s; xboard and " \
                    "engines killed" % timeout, deaths


def play_match(args, engine, engine_dir, attempt_dir):
    """Play the match once under xboard, print what happened, and return
    (failures, opponent trouble)."""
    os.makedirs(attempt_dir, exist_ok=True)
    pgn_path = os.path.join(attempt_dir, "games.pgn")
    debug_path = os.path.join(attempt_dir, "xboard.debug")
    deaths_path = os.path.join(attempt_dir, "opponent.ends")
    for stale in (pgn_path, debug_path, deaths_path):
        if os.path.exists(stale):
            os.remove(stale)
    # A fresh working directory for each start of the opponent: nothing it
    # wrote in an earlier attempt can follow it.
    opponent_dir = os.path.join(attempt_dir, "opponent")
    shutil.rmtree(opponent_dir, ignore_errors=True)
    os.makedirs(opponent_dir)
    # xboard reads and rewrites ~/.xboardrc: give it a private home.
    home = os.path.join(attempt_dir, "home")
    os.makedirs(home, exist_ok=True)

    if args.st:
        # xboard reads -st as minutes[:seconds]
        clock = ["-st", "%d:%02d" % divmod(args.st, 60)]
        per_game = 2 * 150 * args.st + 15
    else:
        clock = ["-tc", args.tc, "-inc", str(args.inc)]
        per_game = 2 * (parse_tc(args.tc) + 150 * args.inc) + 15
    timeout = args.timeout or args.games * per_game + 30
    opponent = "%s %s %s -- %s" % (shlex.quote(sys.executable), shlex.quote(GUARD),
                                   shlex.quote(deaths_path), absolute_words(args.opponent))
    cmd = [XVFB_RUN, "-a", XBOARD,
           "-mg", str(args.games),
           "-fcp", shlex.quote(engine), "-fd", engine_dir,
           "-scp", opponent, "-sd", opponent_dir] + clock + [
           "-xponder", "-autoCallFlag", "true", "-testLegality", "true",
           "-testClaims", "true", "-checkMates", "true", "-materialDraws", "true",
           "-trivialDraws", "false", "-popupMoveErrors", "false",
           "-sgf", pgn_path, "-debug", "-nameOfDebugFile", debug_path,
           "-matchPause", "500", "-saveSettingsOnExit", "false",
           "-xexit", "-popupExitMessage", "false"]
    if args.lpf:
        cmd += ["-lpf", os.path.abspath(args.lpf), "-lpi", str(args.lpi)]
    env = dict(os.environ, HOME=home)
    print("running: " + " ".join(shlex.quote(c) for c in cmd))
    print("workdir: %s  timeout: %.0f s" % (attempt_dir, timeout))
    sys.stdout.flush()

    started = time.monotonic()
    rc, cut, deaths = run_xboard(cmd, env, attempt_dir, os.path.join(attempt_dir, "xboard.out"),
                                 timeout, deaths_path)
    elapsed = time.monotonic() - started

    failures, opponent_trouble = [], [d for _, d in deaths]
    if cut:
        failures.append(Failure(cut))
    elif rc != 0:
        failures.append(Failure("xboard exited with status %s" % rc))

    pgn_text = open(pgn_path, errors="replace").read() if os.path.exists(pgn_path) else ""
    log_text = open(debug_path, errors="replace").read() if os.path.exists(debug_path) else ""
    games = read_pgn(pgn_text)
    logs, trouble, said = read_debug_log(log_text)
    endings = " ".join(g["ending"] for g in games)
    opponent_trouble += ["xboard: " + t for t in said if t not in endings]
    failures += [own("xboard about the engine: " + t) for t in trouble]
    if len(games) != args.games:
        failures.append(Failure("PGN holds %d games, expected %d" % (len(games), args.games)))

    any_offer = any_castle = False
    answered, times = [], []
    for no, game in enumerate(games, 1):
        summary, fails, warns, facts = check_game(no, game, logs.get(no), args)
        any_offer |= facts["offered"]
        any_castle |= facts["castled"]
        if facts["answered"] is not None:
            answered.append(facts["answered"])
        times += facts["times"]
        opponent_trouble += facts["opponent"]
        print(("FAIL " if fails else "ok   ") + summary)
        for f in fails:
            print("       - " + f)
        for w in warns:
            print("       . " + w)
        failures += [Failure("game %d: %s" % (no, f), f.own) for f in fails]
    if args.expect_draw_declined and not any_offer:
        failures.append(Failure("no draw offer reached the engine in any game"))
    if args.expect_castle and not any_castle:
        failures.append(Failure("the engine castled in no game"))
    if args.expect_answer and not answered:
        failures.append(Failure("in no game was the engine, as Black, sent %s as White's "
                                "first move" % args.expect_answer))
    failures += check_move_times(times, args)

    print("elapsed %.1f s; PGN %s; debug log %s" % (elapsed, pgn_path, debug_path))
    return failures, list(dict.fromkeys(opponent_trouble))


def check_move_times(times, args):
    if not times:
        return [Failure("no thinking times found in the debug log")] \
            if args.min_mean_move_time or args.max_move_time else []
    mean = statistics.mean(times)
    print("engine's time per move over %d moves: mean %.3f s, median %.3f s, "
          "min %.3f s, max %.3f s" % (len(times), mean, statistics.median(times),
                                      min(times), max(times)))
    fails = []
    if args.min_mean_move_time and mean < args.min_mean_move_time:
        fails.append(own("engine's mean time per move %.3f s is below %.3f s (%d moves)"
                         % (mean, args.min_mean_move_time, len(times))))
    if args.max_move_time and max(times) > args.max_move_time:
        fails.append(own("engine took %.3f s for a move, more than %.3f s (%d of %d moves)"
                         % (max(times), args.max_move_time,
                            sum(t > args.max_move_time for t in times), len(times))))
    return fails


def report(failures, note=""):
    print("FAILED: %d problem(s)%s" % (len(failures), note))
    for f in failures:
        print("  " + f)
    return 1


def main():
    ap = argparse.ArgumentParser(description="Run and check an xboard match.")
    ap.add_argument("--engine", required=True, help="path of the engine under test")
    ap.add_argument("--opponent", required=True,
                    help="opponent command, e.g. /usr/games/fairymax or '/usr/games/hoichess -x'")
    ap.add_argument("--games", type=int, default=2)
    ap.add_argument("--tc", default="0:15", help="xboard -tc, minutes:seconds per game")
    ap.add_argument("--inc", type=float, default=0.1, help="increment per move in seconds")
    ap.add_argument("--st", type=int, metavar="SECONDS",
                    help="xboard -st: fixed time per move, instead of --tc and --inc")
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
    ap.add_argument("--expect-answer", metavar="MOVE",
                    help="White's first move (e.g. a2a3) the engine must answer as Black")
    ap.add_argument("--min-mean-move-time", type=float, metavar="SECONDS")
    ap.add_argument("--max-move-time", type=float, metavar="SECONDS")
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

    earlier = []
    for attempt, attempt_dir in enumerate((workdir, os.path.join(workdir, "retry")), 1):
        failures, trouble = play_match(args, engine, workdir, attempt_dir)
        mine = [f for f in failures if f.own]
        if not trouble:
            note = " (the first attempt lost its opponent: %s)" % "; ".join(earlier) \
                if earlier else ""
            if failures:
                return report(failures, note)
            print("PASSED: %d game(s)%s" % (args.games, note))
            return 0
        print("opponent failure: " + "; ".join(trouble))
        if mine:
            return report(mine, ", the engine's own, beside the opponent's failure")
        if failures:
            print("not held against the engine, as they may follow from it:")
            for f in failures:
                print("  " + f)
        if attempt == 1:
            print("trying once more with a fresh opponent")
            sys.stdout.flush()
        earlier = trouble
    print("SKIPPED: the opponent failed in both attempts: %s" % "; ".join(trouble))
    return SKIPPED


if __name__ == "__main__":
    sys.exit(main())
