#!/usr/bin/python3
"""Drive the engine through pipes the way xboard does in analysis mode.

Usage: analysis_session.py --engine PATH [--workdir DIR] [--verbose]

Session: xboard, protover 2, (wait for feature done=1), new, post, analyze,
e2e4, ".", undo, new, e2e4, ".", exit, quit.  Checks:
  - after analyze and after each change of position (move, undo, new) the
    engine prints thinking output ("ply score time nodes pv"), and the first
    move of its latest PV is legal in the new position;
  - "." is answered within a second by a well-formed "stat01:" line whose
    total move count is the number of legal moves;
  - the engine never plays a move, never rejects e2e4, and prints no "Error";
  - after "exit" the thinking output stops; after "quit" the process ends
    within a second with exit status 0.
Every wait is bounded, so the script cannot hang.  Exit status 0 only when all
checks pass; on failure the timed transcript is printed.
"""

import argparse
import os
import re
import select
import subprocess
import sys
import tempfile
import time

sys.dont_write_bytecode = True   # keep the source tree clean
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from scripted_opponent import Position, move_text  # noqa: E402

THINKING = re.compile(r"^\s*(\d+)\s+(-?\d+)\s+(\d+)\s+(\d+)(?:\s+(.*))?$")
STAT01 = re.compile(r"^stat01:\s+(\d+)\s+(\d+)\s+(\d+)\s+(\d+)\s+(\d+)(?:\s+(\S+))?\s*$")
# coordinate moves as engines print them: e2e4, e2-e4, e4xd5, e7e8q, e7-e8=Q
COORD = re.compile(r"^([a-h][1-8])[-x:]?([a-h][1-8])=?([qrbnQRBN]?)$")
CASTLE = re.compile(r"^([O0])-\1(-\1)?$")


def san(pos, move):
    """SAN of a legal move, without check marks."""
    fr, to, promo = move
    piece = pos.board[fr].upper()
    target = move_text(move)[2:4]
    if piece == "K" and abs(to - fr) == 2:
        return "O-O" if to > fr else "O-O-O"
    capture = pos.board[to] != "." or (piece == "P" and to == pos.ep)
    if piece == "P":
        text = (move_text(move)[0] + "x" if capture else "") + target
        return text + ("=" + promo.upper() if promo else "")
    rivals = [m for m in pos.legal_moves() if m[1] == to and m[0] != fr
              and pos.board[m[0]].upper() == piece]
    dis = ""
    if rivals:
        name = move_text(move)[0:2]
        if not any(m[0] % 8 == fr % 8 for m in rivals):
            dis = name[0]
        elif not any(m[0] // 8 == fr // 8 for m in rivals):
            dis = name[1]
        else:
            dis = name
    return piece + dis + ("x" if capture else "") + target


def first_pv_move_legal(pos, pv):
    """Is the first move of the PV text legal in pos?  Returns (ok, token)."""
    # skip move numbers ("1.", "1...", "..."), and markers such as "(-)" or "<<"
    words = [w for w in (pv or "").split()
             if not re.match(r"^(\d+\.*|\.+|\(.*\)|[<>!?+-]+)$", w)]
    if not words:
        return False, ""
    tok = re.sub(r"^\d+\.+", "", words[0])
    bare = tok.rstrip("+#!?")
    m = COORD.match(bare)
    if m:
        return pos.parse_move((m.group(1) + m.group(2) + m.group(3)).lower()) is not None, tok
    c = CASTLE.match(bare)
    if c:
        bare = "O-O-O" if c.group(2) else "O-O"
    return any(san(pos, m) == bare for m in pos.legal_moves()), tok


class Session:
    def __init__(self, engine, workdir, verbose):
        self.t0 = time.monotonic()
        self.verbose = verbose
        self.transcript = []
        self.failures = []
        self.buf = b""
        self.lines = []          # (time, text) received and not yet consumed
        self.eof = False
        self.errlog = open(os.path.join(workdir, "engine.stderr"), "w+")
        self.proc = subprocess.Popen([engine], cwd=workdir, stdin=subprocess.PIPE,
                                     stdout=subprocess.PIPE, stderr=self.errlog, bufsize=0)

    def now(self):
        return time.monotonic() - self.t0

    def log(self, arrow, text):
        entry = "%7.3f %s %s" % (self.now(), arrow, text)
        self.transcript.append(entry)
        if self.verbose:
            print(entry)

    def fail(self, text):
        self.log("!!", text)
        self.failures.append(text)

    def send(self, text):
        self.log(">", text)
        try:
            self.proc.stdin.write((text + "\n").encode())
            self.proc.stdin.flush()
        except (BrokenPipeError, OSError):
            self.fail("could not send %r: engine's input is closed" % text)

    def pump(self, until):
        """Read engine output until some complete lines arrived, monotonic time
        `until` passed, or EOF; returns the new lines."""
        got = []
        while not self.eof and not got:
            left = until - time.monotonic()
            if left <= 0:
                break
            ready, _, _ = select.select([self.proc.stdout], [], [], left)
            if not ready:
                break
            chunk = os.read(self.proc.stdout.fileno(), 65536)
            if not chunk:
                self.eof = True
                break
            self.buf += chunk
            while b"\n" in self.buf:
                raw, self.buf = self.buf.split(b"\n", 1)
                text = raw.decode(errors="replace").rstrip("\r")
                self.log("<", text)
                got.append(text)
                self.check_line(text)
        return got

    def drain(self, seconds):
        """Read everything the engine says during the next `seconds`."""
        deadline, got = time.monotonic() + seconds, []
        while time.monotonic() < deadline and not self.eof:
            got += self.pump(deadline)
        return got

    def wait_for(self, predicate, seconds):
        """Read until a line satisfies predicate; returns the line or None."""
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline and not self.eof:
            for text in self.pump(deadline):
                if predicate(text):
                    return text
        return None

    def check_line(self, text):
        if text.startswith("move "):
            self.fail("engine played a move in analysis mode: %r" % text)
        if re.match(r"^illegal move", text, re.I):
            self.fail("engine rejected a move: %r" % text)
        if text.startswith("Error"):
            self.fail("engine reported an error: %r" % text)

    def expect_thinking(self, what, pos, minimum=0.3, maximum=2.0):
        """After a (re)start of analysis: thinking output for the new position."""
        start = time.monotonic()
        last = None
        while True:
            for text in self.pump(min(start + maximum, time.monotonic() + 0.05)):
                m = THINKING.match(text)
                if m:
                    last = m
            elapsed = time.monotonic() - start
            ok = last is not None and first_pv_move_legal(pos, last.group(5))[0]
            if (ok and elapsed >= minimum) or elapsed >= maximum or self.eof:
                break
        if last is None:
            self.fail("no thinking output within %.1f s after %s" % (maximum, what))
        elif not ok:
            legal, tok = first_pv_move_legal(pos, last.group(5))
            self.fail("after %s the latest PV starts with %r, not a legal move in the "
                      "new position (line %r)" % (what, tok, last.group(0)))

    def expect_stat(self, pos):
        line = self.wait_for(lambda t: t.startswith("stat01:"), 1.0)
        if line is None:
            self.fail("no 'stat01:' answer to '.' within 1 s")
            return
        m = STAT01.match(line)
        if not m:
            self.fail("malformed stat01 line: %r" % line)
            return
        left, total = int(m.group(4)), int(m.group(5))
        legal = len(pos.legal_moves())
        if total != legal or left > total:
            self.fail("stat01 says %d of %d moves left; the position has %d legal moves"
                      % (left, total, legal))

    def run(self):
        self.send("xboard")
        self.send("protover 2")
        features = []

        def feature_done(text):
            if text.startswith("feature"):
                features.append(text)
                return re.search(r"\bdone=1\b", text) is not None
            return False

        done = self.wait_for(feature_done, 5.0)
        if done is None:
            self.fail("no 'feature done=1' within 5 s")
            return
        feats = " ".join(features)
        if re.search(r"\banalyze=0\b", feats):
            self.fail("engine announces analyze=0")
            return
        usermove = re.search(r"\busermove=1\b", feats) is not None

        def move_cmd(m):
            return ("usermove " if usermove else "") + m

        start = Position()
        after_e4 = start.play(start.parse_move("e2e4"))
        self.send("new")
        self.send("post")
        self.send("analyze")
        self.expect_thinking("analyze", start)
        self.send(move_cmd("e2e4"))
        self.expect_thinking("the move e2e4", after_e4)
        self.send(".")
        self.expect_stat(after_e4)
        self.send("undo")
        self.expect_thinking("undo", start)
        self.send("new")
        self.expect_thinking("new", start)
        self.send(move_cmd("e2e4"))
        self.expect_thinking("the move e2e4 after new", after_e4)
        self.send(".")
        self.expect_stat(after_e4)
        self.send("exit")
        self.drain(0.3)      # a line already on its way is fine
        late = [t for t in self.drain(0.5) if THINKING.match(t)]
        if late:
            self.fail("thinking output continued after exit: %r" % late[-1])
        self.send("quit")
        deadline = time.monotonic() + 1.0
        while time.monotonic() < deadline and self.proc.poll() is None:
            self.pump(min(deadline, time.monotonic() + 0.05))
        rc = self.proc.poll()
        if rc is None:
            self.fail("engine still running 1 s after quit")
        elif rc != 0:
            self.fail("engine exited with status %d after quit" % rc)
        else:
            self.log("--", "engine exited with status 0")

    def close(self):
        if self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait()
        self.errlog.seek(0)
        err = self.errlog.read().strip()
        if err:
            self.transcript.append("engine stderr:\n" + err)


def main():
    ap = argparse.ArgumentParser(description="Check the engine's analysis mode over pipes.")
    ap.add_argument("--engine", required=True)
    ap.add_argument("--workdir", help="engine working directory (default: an empty temporary one)")
    ap.add_argument("--verbose", action="store_true", help="print the transcript as it goes")
    args = ap.parse_args()
    engine = os.path.abspath(args.engine)
    if not os.access(engine, os.X_OK):
        print("FAIL: engine %s is not an executable file" % engine)
        return 2
    workdir = os.path.abspath(args.workdir or tempfile.mkdtemp(prefix="analysis-"))
    os.makedirs(workdir, exist_ok=True)
    session = Session(engine, workdir, args.verbose)
    try:
        session.run()
    finally:
        session.close()
    if session.failures:
        if not args.verbose:
            print("\n".join(session.transcript))
        print("FAILED:")
        for f in session.failures:
            print("  " + f)
        return 1
    print("PASSED: analysis session (%.1f s)" % session.now())
    return 0


if __name__ == "__main__":
    sys.exit(main())
