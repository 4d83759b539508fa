#!/usr/bin/env python3
"""Plays the game with the test bot on many clocks in each style of player
and prints, per battle, how often it was won of the times it was reached,
the mean turns, the mean party units left and how many of the battles won
put a unit in danger (it fell, or came under a third of its hit points);
then how often its first try was lost and the turns taken back (a style
that retries lost battles and takes turns back: "honest"), and the games
stuck for good (a battle lost and not retried, or lost on every try even
from the saves of earlier battles).

  tools/authoring/bot_panel.py BUILD_DIR [--clocks N] [--first S]
                               [--modes sharing,plain,careless,honest] [--jobs J]
"""
import argparse
import os
import re
import subprocess
import sys
from concurrent.futures import ThreadPoolExecutor


def play(build, mode, seed):
    env = dict(os.environ, VELMORA_BOT_MODE=mode, VELMORA_BOT_SEED=str(seed))
    out = subprocess.run([os.path.join(build, 'tests', 'velmora_tests'), '--gtest_also_run_disabled_tests',
                          '--gtest_filter=BotPlaythrough.DISABLED_PanelGame'],
                         env=env, capture_output=True, text=True)
    out = out.stdout + ('' if out.returncode == 0 else f'\npanel end exit {out.returncode}: {out.stderr[-300:]}\n')
    battles = [tuple(map(int, m.groups())) for m in
               re.finditer(r'^panel battle (\d+) won (\d) turns (\d+) left (\d+) of (\d+)', out, re.M)]
    # the fighters' levels at the start of each battle (row 5 cannot fight)
    levels = [[int(l) for r, l in re.findall(r'(\d):(\d+)', m.group(1)) if r != '5'] for m in
              re.finditer(r'^panel battle .* levels (.*)$', out, re.M)]
    lowest = [int(m.group(1)) for m in re.finditer(r'^panel battle .* lowest (\d+) ', out, re.M)]
    tries = [tuple(map(int, m.groups())) for m in re.finditer(r'^panel battle .* try (\d+) rewinds (\d+) ', out, re.M)]
    tries += [(1, 0)] * (len(battles) - len(tries))
    battles = [b + (sum(l) / len(l), min(l), max(l), low) + t
               for b, l, low, t in zip(battles, levels, lowest, tries)]
    end = re.search(r'^panel end (.*)$', out, re.M)
    backs = re.search(r'^panel backs (\d+)$', out, re.M)
    return mode, seed, battles, end.group(1) if end else 'no result', int(backs.group(1)) if backs else 0


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument('build')
    ap.add_argument('--clocks', type=int, default=28)
    ap.add_argument('--first', type=int, default=1001)
    ap.add_argument('--modes', default='sharing,plain,careless,honest')
    ap.add_argument('--jobs', type=int, default=6)
    ap.add_argument('--verbose', action='store_true')
    a = ap.parse_args()
    modes = a.modes.split(',')
    runs = [(m, a.first + i) for m in modes for i in range(a.clocks)]
    with ThreadPoolExecutor(a.jobs) as pool:
        results = list(pool.map(lambda r: play(a.build, *r), runs))
    for mode in modes:
        mine = [r for r in results if r[0] == mode]
        finished = sum(1 for r in mine if r[3] == 'finished')
        backs = sum(r[4] for r in mine)
        print(f'{mode}: finished {finished} of {len(mine)}, stuck for good {len(mine) - finished}, '
              f'gone back to an earlier battle\'s save {backs} times')
        print('  battle  won/reached  turns  units left  in danger  fighters\' levels at the start (mean, lowest, highest)'
              '  first tries lost  turns taken back')
        for stage in range(1, 13):
            rows = [b for r in mine for b in r[2] if b[0] == stage]
            if not rows:
                continue
            won = [b for b in rows if b[1]]
            turns = sum(b[2] for b in rows) / len(rows)
            left = sum(b[3] for b in won) / len(won) if won else 0
            start = rows[0][4]
            mean = sum(b[5] for b in rows) / len(rows)
            low = sum(b[6] for b in rows) / len(rows)
            high = sum(b[7] for b in rows) / len(rows)
            # won with a unit fallen or under a third of its hit points
            danger = sum(1 for b in won if b[8] < 34)
            first = [b for b in rows if b[9] == 1]
            firstLost = sum(1 for b in first if not b[1])
            back = sum(b[10] for b in rows)
            print(f'  {stage:6d}  {len(won):5d}/{len(rows):<5d}  {turns:5.1f}  {left:4.1f} of {start}'
                  f'  {danger:5d}/{len(won):<5d}  {mean:4.1f} {low:4.1f} {high:4.1f}'
                  f'            {firstLost:3d}/{len(first):<3d}  {back:5d}')
        if a.verbose:
            for r in mine:
                print(f'    clock {r[1]}: {r[3]}')
    return 0


if __name__ == '__main__':
    sys.exit(main())
