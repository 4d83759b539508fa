#!/usr/bin/env python3
"""The last battle on its own, over many clocks: first keep the save the
test bot makes before it on each clock, then play the battle from those
saves as often as the stage or the bot's last-battle play changes.

  tools/authoring/king_panel.py keep BUILD_DIR SAVES_DIR [--clocks N] [--first S] [--jobs J] [--mode M]
  tools/authoring/king_panel.py play BUILD_DIR SAVES_DIR [--jobs J] [--mode M] [--verbose]

`keep` writes SAVES_DIR/king-<clock>.onp (the roster as the last battle
begins); `play` prints, per save, whether the battle was won, its turns,
the party left, the King's hit points at the end and the party's levels.
"""
import argparse
import glob
import os
import re
import subprocess
import sys
from concurrent.futures import ThreadPoolExecutor


def run(build, test, env):
    out = subprocess.run([os.path.join(build, 'tests', 'velmora_tests'), '--gtest_also_run_disabled_tests',
                          f'--gtest_filter=KingBattle.{test}'], env=dict(os.environ, **env),
                         capture_output=True, text=True)
    return out.stdout + ('' if out.returncode == 0 else f'\nexit {out.returncode}: {out.stderr[-300:]}\n')


def keep(a):
    os.makedirs(a.saves, exist_ok=True)

    def one(seed):
        path = os.path.join(a.saves, f'king-{seed}.onp')
        out = run(a.build, 'DISABLED_KeepTheSaveBeforeIt',
                  {'VELMORA_BOT_SEED': str(seed), 'VELMORA_BOT_MODE': a.mode, 'VELMORA_KING_SAVE': path})
        m = re.search(r'^king save (.*)$', out, re.M)
        return seed, m.group(1) if m else 'no result'

    with ThreadPoolExecutor(a.jobs) as pool:
        for seed, what in pool.map(one, range(a.first, a.first + a.clocks)):
            print(f'clock {seed}: {what}')
    return 0


def play(a):
    saves = sorted(glob.glob(os.path.join(a.saves, 'king-*.onp')))

    def one(path):
        out = run(a.build, 'DISABLED_PlayFromSave', {'VELMORA_BOT_MODE': a.mode, 'VELMORA_KING_SAVE': path})
        m = re.search(r'^king battle \d+ won (\d) turns (\d+) left (\d+) of (\d+) king (-?\d+) levels (.*)$', out, re.M)
        return os.path.basename(path), m

    won = 0
    with ThreadPoolExecutor(a.jobs) as pool:
        results = list(pool.map(one, saves))
    for name, m in results:
        if not m:
            print(f'{name}: no result')
            continue
        won += m.group(1) == '1'
        if a.verbose or m.group(1) != '1':
            print(f'{name}: won {m.group(1)} turns {m.group(2)} left {m.group(3)} of {m.group(4)} '
                  f'king {m.group(5)} levels {m.group(6)}')
    print(f'{a.mode}: won {won} of {len(results)}')
    return 0


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument('what', choices=['keep', 'play'])
    ap.add_argument('build')
    ap.add_argument('saves')
    ap.add_argument('--clocks', type=int, default=28)
    ap.add_argument('--first', type=int, default=1001)
    ap.add_argument('--jobs', type=int, default=4)
    ap.add_argument('--mode', default='sharing')
    ap.add_argument('--verbose', action='store_true')
    a = ap.parse_args()
    return keep(a) if a.what == 'keep' else play(a)


if __name__ == '__main__':
    sys.exit(main())
