#!/usr/bin/env python3
"""tools/pgn_times.py — per-move clock use of each player from PGNs with move-time comments.

Reads games written with "{... 1.234s, tl=5.678s}" comments (fastchess -pgnout timeleft=true),
"{+0.25/6 1.2}" comments (xboard), or "{[%clk h:mm:ss]}" comments, and prints for each player: games, losses on time, the largest share of
its clock one move took, the clock left at move 40 as a share of the starting clock, the share of
the clock used by the last move before each control of a repeating control ("40/60"), and the lowest
clock left after a move (before a refill).
With --plan BUILD/clock_plan it also asks the engine's own plan for each move's clock (it assumes
every player plans as this engine does, so read it for this engine's lines only) and prints the median
share of its target that each player's first 30 moves spent, and how many of them spent more than their
hard limit and the 30 ms the plan leaves the GUI and the pipes (a move time is taken at the low end of
what its written digits allow: cutechess writes two significant digits).
An xboard debug log (xboard -debug -nameOfDebugFile NAME.debug) is read instead for exact times: the
"time" sent before each move is the clock, and the move's time runs from the last line sent to the
engine to its "move" line. Its players are "first" and "second".
usage: tools/pgn_times.py [--plan BUILD/clock_plan] GAMES.pgn|XBOARD.debug [...]
"""
import re
import subprocess
import sys
from collections import defaultdict

HEADER = re.compile(r'^\[(\w+) "(.*)"\]')
MOVE_TIME = re.compile(r'(-?[\d.]+)s,\s*tl=(-?[\d.]+)s')
CLK = re.compile(r'\[%clk (\d+):(\d+):([\d.]+)\]')
SCORE_DEPTH_TIME = re.compile(r'^[-+]?[\d.]+/\d+(?:\s+([\d.]+)s?)?$')


def control(text):
    """(moves per control or 0, base seconds, increment seconds) from a TimeControl header."""
    moves, _, rest = text.rpartition('/')
    base, _, inc = rest.partition('+')
    return int(moves or 0), float(base), float(inc or 0)


def games(paths):
    for path in paths:
        headers, body = {}, []
        for line in open(path, encoding='utf-8', errors='replace'):
            m = HEADER.match(line)
            if m:
                if body:
                    yield headers, ' '.join(body)
                    headers, body = {}, []
                headers[m.group(1)] = m.group(2)
            elif line.strip():
                body.append(line.strip())
        if body:
            yield headers, ' '.join(body)


def rounding(text):
    """Half the last digit of a written time: cutechess writes 12s for anything from 11.5 to 12.5 s."""
    decimals = len(text.partition('.')[2])
    return 0.5 * 10 ** -decimals


def clocks(body):
    """(move time or None, clock left after the move or None, how far the move time may be off by its
    rounding) for each ply, from the comments in order."""
    for comment in re.findall(r'\{([^}]*)\}', body):
        m = MOVE_TIME.search(comment)
        if m:
            yield float(m.group(1)), float(m.group(2)), rounding(m.group(1))
            continue
        m = CLK.search(comment)
        if m:
            yield None, int(m.group(1)) * 3600 + int(m.group(2)) * 60 + float(m.group(3)), 0.0
            continue
        m = SCORE_DEPTH_TIME.match(comment.strip())
        if m:
            yield float(m.group(1) or 0), None, rounding(m.group(1) or '0')


def new_stats():
    return defaultdict(lambda: {'games': 0, 'time_losses': 0, 'max_share': 0.0, 'at40': [], 'last_of_control': [],
                                'planned': [], 'lowest': None})


def plans(planner, queries):
    """(target, hard limit) in seconds for each (clock s, increment s, moves to go), from the engine's plan."""
    text = ''.join(f"{round(c * 1000)} {round(i * 1000)} {m}\n" for c, i, m in queries)
    out = subprocess.run([planner], input=text, capture_output=True, text=True, check=True).stdout.split('\n')
    return [(int(t) / 1000, int(h) / 1000) for t, h in (line.split() for line in out if line.strip())]


def median(values):
    v = sorted(values)
    return v[len(v) // 2] if len(v) % 2 else (v[len(v) // 2 - 1] + v[len(v) // 2]) / 2


DEBUG_LINE = re.compile(r'^(\d+) ([<>])(first|second)\s*: (.*)$')


def read_debug(path, stats):
    """Clock use from an xboard debug log; each "new" starts a game."""
    state = {}
    for line in open(path, encoding='utf-8', errors='replace'):
        m = DEBUG_LINE.match(line.rstrip('\n'))
        if not m:
            continue
        stamp, direction, who, text = int(m.group(1)), m.group(2), m.group(3), m.group(4).strip()
        st = state.setdefault(who, {})
        if direction == '>':
            if text == 'new':
                st.clear()
                stats[who]['games'] += 1
            elif text.startswith('level '):
                parts = text.split()
                st['mpc'] = int(parts[1]) if len(parts) > 1 and parts[1].isdigit() else 0
            elif text.startswith('time '):
                st['clock'] = int(text.split()[1]) * 10
                st.setdefault('start', st['clock'])
            st['sent'] = stamp
        elif text.startswith('move ') and 'clock' in st and st['clock'] > 0:
            st['made'] = st.get('made', 0) + 1
            spent = stamp - st['sent']
            s = stats[who]
            s['max_share'] = max(s['max_share'], spent / st['clock'])
            if st['made'] == 40:
                s['at40'].append(st['clock'] / st['start'])
            if st.get('mpc') and st['made'] % st['mpc'] == 0:
                s['last_of_control'].append(spent / st['clock'])


def main(paths):
    planner = None
    if paths and paths[0] == '--plan':
        planner, paths = paths[1], paths[2:]
    stats = new_stats()
    for path in paths:
        if path.endswith('.debug'):
            read_debug(path, stats)
    for headers, body in games(p for p in paths if not p.endswith('.debug')):
        mpc, base, inc = control(headers.get('TimeControl', '0+0'))
        fen = headers.get('FEN', '').split()
        mover = 1 if len(fen) > 1 and fen[1] == 'b' else 0
        number = int(fen[5]) if len(fen) > 5 else 1
        names = [headers.get('White', '?'), headers.get('Black', '?')]
        for name in names:
            stats[name]['games'] += 1
        text = (headers.get('Termination', '') + ' ' + body[-200:]).lower()
        if 'time' in text and ('forfeit' in text or 'loses on time' in text or 'timeout' in text):
            loser = 0 if headers.get('Result') == '0-1' else 1 if headers.get('Result') == '1-0' else None
            if loser is not None:
                stats[names[loser]]['time_losses'] += 1
        clock = [base, base]
        made = [0, 0]  # moves each side made in this game
        for spent, left, off in clocks(body):
            s = stats[names[mover]]
            made[mover] += 1
            refill = base if mpc and made[mover] % mpc == 0 else 0
            if spent is None:
                spent = clock[mover] + inc + refill - left
            if left is None:
                left = clock[mover] - spent + inc + refill
            had = clock[mover]
            if had > 0.05:  # a clock reconstructed from rounded move times may end a hair above zero
                s['max_share'] = max(s['max_share'], spent / had)
            if number == 40:
                s['at40'].append((left - refill) / base)
            if mpc and made[mover] % mpc == 0 and had > 0.05:
                s['last_of_control'].append(spent / had)
            if made[mover] <= 30 and had > 0:
                to_go = mpc - (made[mover] - 1) % mpc if mpc else 0
                s['planned'].append(((spent, off), (had, inc, to_go)))
            if s['lowest'] is None or left - refill < s['lowest']:
                s['lowest'] = left - refill
            clock[mover] = left
            if mover == 1:
                number += 1
            mover = 1 - mover
    if planner:
        for s in stats.values():
            limits = plans(planner, [q for _, q in s['planned']]) if s['planned'] else []
            s['planned'] = [(spent, target, hard) for (spent, _), (target, hard) in zip(s['planned'], limits)]
    for name, s in sorted(stats.items()):
        at40 = s['at40']
        line = f"{name}: games {s['games']}, time losses {s['time_losses']}, largest move {100 * s['max_share']:.1f}% of its clock"
        if at40:
            line += f", clock left at move 40 {100 * min(at40):.0f}-{100 * max(at40):.0f}% (mean {100 * sum(at40) / len(at40):.0f}%, {len(at40)} games)"
        if s['last_of_control']:
            lc = s['last_of_control']
            line += f", last move before a control used {100 * min(lc):.0f}-{100 * max(lc):.0f}% (mean {100 * sum(lc) / len(lc):.0f}%) of its clock"
        if s['lowest'] is not None:
            line += f", lowest clock after a move {s['lowest']:.2f} s"
        if planner and s['planned']:
            shares = [spent / target for (spent, _), target, _ in s['planned'] if target > 0]
            past = sum(1 for (spent, off), _, hard in s['planned'] if spent - off > hard + 0.030)
            line += f", moves 1-30: median {100 * median(shares):.0f}% of target, {past} of {len(s['planned'])} past the hard limit and overhead"
        print(line)


if __name__ == '__main__':
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    main(sys.argv[1:])
