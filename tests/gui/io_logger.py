#!/usr/bin/env python3
"""A stand-in engine binary that runs the real engine and logs every line both ways.

GUIs that keep no log of their own (PyChess's player, Knights, Scid, ChessX, eboard,
DreamChess) are pointed at this script instead of the engine. Each start writes one file,
io-HHMMSS-PID.log, with "> line" for what the GUI sent and "< line" for what the engine
answered, each after a time stamp in seconds. The first line records the working directory
the GUI chose and the arguments it gave.

    MIRVANE_ENGINE   the engine to run (default: build/mirvane beside this checkout)
    MIRVANE_IO_LOGS  the folder for the logs (default: io-logs in the working directory)
"""
import os
import subprocess
import sys
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
DEFAULT_ENGINE = os.path.join(HERE, "..", "..", "build", "mirvane")


def open_log():
    folder = os.environ.get("MIRVANE_IO_LOGS", os.path.join(os.getcwd(), "io-logs"))
    os.makedirs(folder, exist_ok=True)
    name = "io-%s-%d.log" % (time.strftime("%H%M%S"), os.getpid())
    return open(os.path.join(folder, name), "w", buffering=1)


def main():
    engine = os.environ.get("MIRVANE_ENGINE", DEFAULT_ENGINE)
    log = open_log()
    log.write("# cwd %s args %s\n" % (os.getcwd(), sys.argv[1:]))
    proc = subprocess.Popen([engine] + sys.argv[1:], stdin=subprocess.PIPE, stdout=subprocess.PIPE, bufsize=0)
    lock = threading.Lock()

    def note(direction, line):
        with lock:
            log.write("%.3f %s %s\n" % (time.time(), direction, line.decode(errors="replace").rstrip("\r\n")))

    def engine_to_gui():
        for line in iter(proc.stdout.readline, b""):
            note("<", line)
            sys.stdout.buffer.write(line)
            sys.stdout.buffer.flush()

    reader = threading.Thread(target=engine_to_gui, daemon=True)
    reader.start()
    try:
        for line in iter(sys.stdin.buffer.readline, b""):
            note(">", line)
            proc.stdin.write(line)
            proc.stdin.flush()
    except (BrokenPipeError, KeyboardInterrupt):
        pass
    finally:
        try:
            proc.stdin.close()
        except OSError:
            pass
        status = proc.wait()
        reader.join(1)
        log.write("# exit %s\n" % status)
    return status


if __name__ == "__main__":
    sys.exit(main())
