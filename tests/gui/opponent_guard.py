#!/usr/bin/python3
"""Runs the opponent engine of an xboard match and notes how it ended.

Usage: opponent_guard.py RECORD -- COMMAND [ARGS...]

xboard talks to COMMAND as it would directly: xboard's lines are passed on to
it one by one and its output goes straight to xboard.  When COMMAND ends, one
line is appended to RECORD:

    <seconds since the epoch> <pid> <exit N | signal NAME> <during|after> <command>

"during" means it ended while xboard was still talking to it (before xboard
sent "quit" or closed its input), i.e. it crashed or gave up on its own.  The
guard then exits at once with the same status, so xboard sees the opponent go
exactly as it would without the guard.  xboard_match.py reads RECORD to tell an
opponent's crash from a fault of the engine under test.
"""

import os
import signal
import subprocess
import sys
import threading
import time


def describe(status):
    if status < 0:
        try:
            return "signal " + signal.Signals(-status).name
        except ValueError:
            return "signal %d" % -status
    return "exit %d" % status


def main():
    if len(sys.argv) < 4 or sys.argv[2] != "--":
        sys.stderr.write(__doc__)
        return 2
    record, command = sys.argv[1], sys.argv[3:]
    child = subprocess.Popen(command, stdin=subprocess.PIPE)
    # Only the opponent may hold xboard's end of its output pipe, or xboard would
    # not see it close when the opponent dies.
    devnull = os.open(os.devnull, os.O_WRONLY)
    os.dup2(devnull, 1)
    talking = [True]

    def forward(sig, _frame):
        try:
            child.send_signal(sig)
        except OSError:
            pass

    for sig in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP):
        signal.signal(sig, forward)

    def reap():
        status = child.wait()
        with open(record, "a") as f:
            f.write("%.3f %d %s %s %s\n" % (time.time(), child.pid, describe(status),
                                            "during" if talking[0] else "after",
                                            " ".join(command)))
        os._exit(128 - status if status < 0 else status)

    threading.Thread(target=reap, daemon=True).start()
    stdin = sys.stdin.buffer
    while True:
        line = stdin.readline()
        if not line or line.strip() == b"quit":
            talking[0] = False
        try:
            if line:
                child.stdin.write(line)
                child.stdin.flush()
            else:
                child.stdin.close()
        except (BrokenPipeError, ValueError):
            pass  # the opponent is gone; reap() reports it and ends the guard
        if not line:
            break
    while True:
        time.sleep(3600)


if __name__ == "__main__":
    sys.exit(main())
