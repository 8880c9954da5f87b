#!/usr/bin/python3
"""One short match of the engine in UCI mode under xboard, through the polyglot adapter.

    uci_polyglot_match.py --engine PATH --opponent CMD [--games 2] [--tc 0:20] [--inc 1]
                          [--workdir DIR] [--timeout S]

xboard starts the engine with -fUCI, so it runs it as polyglot's child (polyglot
speaks xboard to xboard and UCI to the engine); the opponent is an xboard engine.
The engine is xboard's first engine: White in odd games, Black in even ones.
polyglot only passes whole seconds of increment to the engine (it sends no
winc/binc for -inc 0.2), hence the default of one second.

Afterwards the PGN, xboard's debug log and polyglot's log are judged:
  - xboard ended by itself, every game is in the PGN with a result;
  - no game ended on time against the engine, by its crash or exit, by an illegal
    move or a false claim; xboard never complained about the first program;
  - on the UCI side: each "go" got one well-formed "bestmove", the engine sent one
    for each of its moves in the PGN, polyglot found no illegal engine move, and the
    engine never said a command or move was wrong ("info string ..." notes are listed).
The opponent runs under this script's --guard mode, which notes how it ended:
xboard itself does not notice a dead second engine (it flags it and then hangs),
so on a crash the match is stopped at once and only the finished games are judged.
A game the opponent loses by its own fault (on time, by an illegal move or a false
claim) counts like its crash.
Exit status: 0 passed, 1 the engine failed, 3 the opponent crashed or failed (the
caller may retry: that is no fault of the engine), 2 the tools are missing.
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
POLYGLOT = "/usr/games/polyglot"
OPPONENT_CRASHED = 3

BESTMOVE = re.compile(r"^bestmove [a-h][1-8][a-h][1-8][qrbn]?( ponder [a-h][1-8][a-h][1-8][qrbn]?)?$")
# polyglot log line: time stamp, direction, text
PG_LINE = re.compile(r"^\d+\.\d+ (Adapter->Engine|Engine->Adapter|GUI->Adapter|Adapter->GUI|POLYGLOT):? ?(.*)$")
# the engine's own complaints about what it was sent
ENGINE_OBJECTS = re.compile(r"^info string (illegal move|bad FEN|unknown command|no such option|position needs)"
                            r"|^(Illegal move|Error)", re.I)


# ---------------------------------------------------------------- PGN reading

def read_pgn(text):
    """Games as dicts: tags, the side to move first, moves [(colour, san)], result, ending comment."""
    games = []
    starts = [m.start() for m in re.finditer(r"(?m)^\[Event ", text)]
    for i, start in enumerate(starts):
        chunk = text[start:starts[i + 1] if i + 1 < len(starts) else len(text)]
        tags = dict(re.findall(r'(?m)^\[(\w+)\s+"((?:[^"\\]|\\.)*)"\]\s*$', chunk))
        body = re.sub(r"(?m)^\[.*\]\s*$", "", chunk)
        colour = "b" if tags.get("FEN", "").split(" ")[1:2] == ["b"] else "w"
        moves, result, ending = [], None, ""
        for tok in re.findall(r"\{[^}]*\}|\d+\.(?:\.\.)?|1-0|0-1|1/2-1/2|\*|[^\s{}]+", body):
            if tok.startswith("{"):
                ending = tok[1:-1].replace("\n", " ").strip()
            elif tok in ("1-0", "0-1", "1/2-1/2", "*"):
                result = tok
                break
            elif not re.match(r"^\d+\.|^\$\d+$", tok):
                moves.append((colour, tok))
                colour = "b" if colour == "w" else "w"
        games.append({"tags": tags, "moves": moves, "result": result, "ending": ending})
    return games


# ----------------------------------------------------------- log reading

def xboard_complaints(debug_text):
    """xboard's own error lines about the first and the second program."""
    first, second = [], []
    for line in debug_text.splitlines():
        if re.match(r"^(\d+ )?[<>](first|second)", line):
            continue  # engine traffic, not xboard's words
        if re.search(r"(?i)error.*first chess program|first chess program.*exit", line):
            first.append(line.strip())
        if re.search(r"(?i)error.*second chess program|second chess program.*exit", line):
            second.append(line.strip())
    return first, second


def uci_games(pg_text):
    """The engine's UCI traffic, one list of (direction, text) per game that had a search.

    polyglot sends "ucinewgame" for each xboard "new"; a section without "go" is
    set-up only and is left out.
    """
    sections, current = [], []
    adapter_notes = []
    for raw in pg_text.splitlines():
        m = PG_LINE.match(raw)
        if not m:
            continue
        who, text = m.group(1), m.group(2)
        if who == "POLYGLOT":
            adapter_notes.append(text)
        if who == "Adapter->Engine" and text == "ucinewgame":
            sections.append(current)
            current = []
        if who in ("Adapter->Engine", "Engine->Adapter"):
            current.append((">" if who == "Adapter->Engine" else "<", text))
    sections.append(current)
    return [s for s in sections if any(d == ">" and t.startswith("go") for d, t in s)], adapter_notes


# ------------------------------------------------------------------ judging

def ending_fault(ending, loser, me):
    """(what, whose) for a game that did not end normally, or None. whose: 'engine'/'opponent'/'?'."""
    checks = [
        (r"on time", "time forfeit"),
        (r"crash|exit", "crash or exit"),
        (r"illegal|invalid|forfeit", "illegal move or forfeit"),
        (r"false.*claim", "false claim"),
    ]
    for pattern, what in checks:
        if re.search(pattern, ending, re.I):
            whose = "?" if loser is None else ("engine" if loser == me else "opponent")
            return what, whose
    return None


def judge_game(no, game, uci):
    """(summary, [failures], [notes], whether the opponent broke the game) for one game."""
    fails, notes = [], []
    me = "w" if no % 2 == 1 else "b"
    result = game["result"]
    if result not in ("1-0", "0-1", "1/2-1/2"):
        fails.append("game has no result (%r)" % result)
    loser = {"1-0": "b", "0-1": "w"}.get(result)
    fault = ending_fault(game["ending"], loser, me)
    crashed = False
    if fault:
        what, whose = fault
        if whose == "opponent":
            # The opponent's own fault (crash, flag, illegal move, false claim): the game cut short
            # neither blames nor clears the engine.
            crashed = True
            notes.append("the opponent lost by %s: {%s}" % (what, game["ending"]))
        else:
            fails.append("%s: {%s} (%s)" % (what, game["ending"], whose))

    if uci is None:
        fails.append("polyglot's log holds no searches for this game")
        uci = []
    sent = [t for d, t in uci if d == "<"]
    best = [t for t in sent if t.startswith("bestmove")]
    for t in best:
        if not BESTMOVE.match(t):
            fails.append("malformed answer: %r" % t)
    for t in sent:
        if ENGINE_OBJECTS.match(t):
            fails.append("the engine objected: %r" % t)
        elif t.startswith("info string"):
            notes.append("engine said: %r" % t)
    # each search gets its one answer before the next one starts
    waiting = 0
    for d, t in uci:
        if d == ">" and t.startswith("go"):
            if waiting:
                fails.append("a new %r while the last search had not answered" % t)
            waiting = 1
        elif d == "<" and t.startswith("bestmove"):
            if not waiting:
                fails.append("%r without a search" % t)
            waiting = 0
    if waiting and not crashed and result is not None:
        notes.append("the last search was still open when the game ended")

    mine = [san for colour, san in game["moves"] if colour == me]
    # the last answer may cross with the end of the game (the opponent resigns or flags)
    if not len(mine) <= len(best) <= len(mine) + 1:
        fails.append("the engine has %d moves in the PGN but sent %d bestmove lines" % (len(mine), len(best)))
    summary = "game %d: engine as %s, %s {%s}, %d plies, %d bestmove lines" % (
        no, "White" if me == "w" else "Black", result, game["ending"], len(game["moves"]), len(best))
    return summary, fails, notes, crashed


# ------------------------------------------------------------------ running

CRASH_SIGNALS = (signal.SIGSEGV, signal.SIGABRT, signal.SIGBUS, signal.SIGILL, signal.SIGFPE)


def guard(ends_file, command):
    """Runs the opponent on this process's pipes and notes how it ended in ends_file.

    xboard does not notice a second engine that dies: it flags it on time and then
    hangs waiting for its answers.  The note lets the match be stopped at once.
    Signals from xboard go on to the opponent, which handles them as it likes.
    """
    child = subprocess.Popen(command)
    for sig in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP):
        signal.signal(sig, lambda s, _f: child.send_signal(s))
    while True:
        try:
            status = child.wait()
            break
        except InterruptedError:
            continue
    with open(ends_file, "a") as f:
        f.write("%d\n" % status)
    return 0


def opponent_crash(ends_file):
    """How the opponent crashed, from the guard's notes, or None."""
    if not os.path.exists(ends_file):
        return None
    for line in open(ends_file).read().split():
        status = int(line)
        if status < 0 and -status in CRASH_SIGNALS:
            return "the opponent died of signal %s" % signal.Signals(-status).name
        if status > 0:
            return "the opponent exited with status %d" % status
    return None


def kill_tree(proc):
    """Ends xboard, Xvfb and the engines: everything in xboard's process group."""
    for sig in (signal.SIGTERM, signal.SIGKILL):
        try:
            os.killpg(proc.pid, sig)
        except ProcessLookupError:
            pass
        time.sleep(1.0)
    try:
        proc.wait(timeout=5)
    except subprocess.TimeoutExpired:
        pass


def parse_tc(tc):
    parts = tc.split(":")
    return int(parts[0]) * 60 + float(parts[1]) if len(parts) == 2 else float(parts[0]) * 60


def run_match(args, workdir):
    """Runs xboard; returns (status problem or None, the opponent's crash or None, seconds)."""
    pgn_path, debug_path, pg_log = (os.path.join(workdir, f) for f in ("games.pgn", "xboard.debug", "polyglot.log"))
    ends = os.path.join(workdir, "opponent.ends")
    for stale in (pgn_path, debug_path, pg_log, ends):
        if os.path.exists(stale):
            os.remove(stale)
    home = os.path.join(workdir, "home")  # xboard and polyglot keep their settings under HOME
    os.makedirs(home, exist_ok=True)
    base = parse_tc(args.tc)
    timeout = args.timeout or args.games * (2 * (base + 120 * args.inc) + 20) + 30
    adapter = 'polyglot -noini -log true -lf "%s" -ec "%%fcp" -ed "%%fd"' % pg_log
    cmd = [XVFB_RUN, "-a", XBOARD, "-mg", str(args.games),
           "-fcp", os.path.abspath(args.engine), "-fd", workdir, "-fUCI", "-adapterCommand", adapter,
           "-scp", " ".join(shlex.quote(w) for w in [sys.executable, os.path.abspath(__file__), "--guard", ends,
                                                    "--"] + shlex.split(args.opponent)),
           "-sd", workdir,
           "-tc", args.tc, "-inc", str(args.inc),
           "-xponder", "-autoCallFlag", "true", "-testLegality", "true", "-testClaims", "true",
           "-checkMates", "true", "-materialDraws", "true", "-trivialDraws", "false",
           "-popupMoveErrors", "false", "-sgf", pgn_path, "-debug", "-nameOfDebugFile", debug_path,
           "-matchPause", "500", "-saveSettingsOnExit", "false", "-xexit", "-popupExitMessage", "false"]
    # polyglot is found on PATH; the games directory holds it
    env = dict(os.environ, HOME=home, PATH="/usr/games:" + os.environ.get("PATH", "/usr/bin:/bin"))
    print("running: " + " ".join(shlex.quote(c) for c in cmd))
    print("workdir: %s  timeout: %.0f s" % (workdir, timeout))
    sys.stdout.flush()
    started = time.monotonic()
    with open(os.path.join(workdir, "xboard.out"), "w") as out:
        proc = subprocess.Popen(cmd, cwd=workdir, env=env, stdin=subprocess.DEVNULL, stdout=out,
                                stderr=subprocess.STDOUT, start_new_session=True)
        while proc.poll() is None:
            crash = opponent_crash(ends)
            if crash:
                kill_tree(proc)
                return None, crash, time.monotonic() - started
            if time.monotonic() - started > timeout:
                kill_tree(proc)
                return "the match did not end within %.0f s; xboard and the engines were killed" % timeout, \
                    None, time.monotonic() - started
            time.sleep(0.5)
    rc = proc.returncode
    return (None if rc == 0 else "xboard exited with status %s" % rc), opponent_crash(ends), \
        time.monotonic() - started


def read(path):
    return open(path, errors="replace").read() if os.path.exists(path) else ""


def main():
    if sys.argv[1:2] == ["--guard"] and sys.argv[3:4] == ["--"]:
        return guard(sys.argv[2], sys.argv[4:])
    ap = argparse.ArgumentParser(description="Run and judge a UCI match under xboard and polyglot.")
    ap.add_argument("--engine", required=True)
    ap.add_argument("--opponent", required=True, help="xboard engine command line")
    ap.add_argument("--games", type=int, default=2)
    ap.add_argument("--tc", default="0:20", help="xboard -tc, minutes:seconds per game")
    ap.add_argument("--inc", type=int, default=1, help="whole seconds of increment per move")
    ap.add_argument("--workdir")
    ap.add_argument("--timeout", type=float)
    args = ap.parse_args()
    for tool in (XVFB_RUN, XBOARD, POLYGLOT):
        if not os.path.exists(tool):
            print("%s not found" % tool)
            return 2
    if not os.access(args.engine, os.X_OK):
        print("FAIL: engine %s is not executable" % args.engine)
        return 1
    workdir = os.path.abspath(args.workdir or tempfile.mkdtemp(prefix="ucimatch-"))
    os.makedirs(workdir, exist_ok=True)

    problem, crash_seen, elapsed = run_match(args, workdir)
    games = read_pgn(read(os.path.join(workdir, "games.pgn")))
    first, second = xboard_complaints(read(os.path.join(workdir, "xboard.debug")))
    sections, adapter_notes = uci_games(read(os.path.join(workdir, "polyglot.log")))

    crash = crash_seen or "; ".join(second)
    if crash:
        # The match was stopped in the middle of a game: that game and the engine's end by
        # the stop tell nothing; what the engine did wrong before still counts.
        games = [g for g in games if g["result"] != "*"]
    stopped = re.compile(r"signal (%d|%d)\b" % (signal.SIGTERM, signal.SIGKILL)) if crash else re.compile("^$")
    failures = ["xboard about the engine: " + t for t in first]
    failures += ["polyglot: " + t for t in adapter_notes
                 if re.search(r"(?i)illegal move|child (terminated|exited)|wouldn't exit", t)
                 and not re.search(r"status 0\b", t) and not stopped.search(t)]
    for no, game in enumerate(games, 1):
        summary, fails, notes, crashed = judge_game(no, game, sections[no - 1] if no <= len(sections) else None)
        if crashed and not crash:
            crash = "xboard: {%s}" % game["ending"]
        print(("FAIL " if fails else "ok   ") + summary)
        for f in fails:
            print("       - " + f)
        for n in notes:
            print("       . " + n)
        failures += ["game %d: %s" % (no, f) for f in fails]
    if crash and not failures:
        print("the opponent failed: %s; logs in %s" % (crash, workdir))
        return OPPONENT_CRASHED
    if problem:
        failures.append(problem)
    if not crash and len(sections) != len(games):
        failures.append("polyglot's log has %d games with searches, the PGN %d" % (len(sections), len(games)))
    if not crash and len(games) != args.games:
        failures.append("the PGN holds %d games, expected %d" % (len(games), args.games))
    print("elapsed %.1f s; logs in %s" % (elapsed, workdir))
    if failures:
        print("FAILED: %d problem(s)" % len(failures))
        for f in failures:
            print("  " + f)
        return 1
    print("PASSED: %d game(s)" % len(games))
    return 0


if __name__ == "__main__":
    sys.exit(main())
