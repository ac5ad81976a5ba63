#!/usr/bin/env python3
"""Whole starts of quorin until its first idle time, in interleaved rounds beside the floor (a bare Qt
window with one QScintilla editor), and beside other builds of quorin when more program folders are named.

    compare_starts.py ROUNDS BUILD [BUILD ...]

BUILD is a build folder (holding quorin/quorin and bench/edit/open_floor) or a program folder holding
quorin. Each round starts every program once, in an order that turns from round to round, in one private
home on the offscreen platform; the time is from launch to the "firstidle" mark the program writes (the
process ends there: QUORIN_BENCH_EXIT_AT_IDLE). Prints medians, each as a ratio to the floor's, and the
paired median difference of each build to the first one. Only measures: never fails on a slow figure.
"""
import os
import statistics
import subprocess
import sys
import tempfile
import time


def program_of(build):
    for candidate in (os.path.join(build, "quorin", "quorin"), os.path.join(build, "quorin")):
        if os.path.isfile(candidate) and os.access(candidate, os.X_OK):
            return candidate
    sys.exit(f"no quorin in {build}")


def floor_of(builds):
    for build in builds:
        candidate = os.path.join(build, "bench", "edit", "open_floor")
        if os.path.isfile(candidate):
            return candidate
    sys.exit("no bench/edit/open_floor in the builds named (configure with -DQUORIN_BUILD_BENCH=ON)")


def start(program, env, home):
    times = os.path.join(home, "times")
    if os.path.exists(times):
        os.remove(times)
    e = dict(env, QUORIN_BENCH_TIMES=times)
    launched = time.monotonic_ns()
    subprocess.run([program, "-Quit"], env=e, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                   timeout=60)
    try:
        with open(times) as f:
            for line in f:
                name, _, at = line.strip().partition(" ")
                if name == "firstidle":
                    return (int(at) - launched) / 1e6
    except OSError:
        pass
    return float("nan")


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    rounds = int(sys.argv[1])
    builds = sys.argv[2:]
    programs = [program_of(b) for b in builds]
    floor = floor_of(builds)
    with tempfile.TemporaryDirectory() as home:
        env = dict(os.environ)
        env.update(HOME=home, XDG_CONFIG_HOME=os.path.join(home, "config"),
                   XDG_DATA_HOME=os.path.join(home, "data"), XDG_CACHE_HOME=os.path.join(home, "cache"),
                   XDG_RUNTIME_DIR=home, QT_QPA_PLATFORM="offscreen", QUORIN_TEST_ROOT=home,
                   QUORIN_SCRIPTED_DIALOGS="1", QUORIN_BENCH_EXIT_AT_IDLE="1")
        everyone = [floor] + programs
        for p in everyone:  # a home's first start differs (first run, caches): not counted
            start(p, env, home)
        figures = {p: [] for p in everyone}
        for r in range(rounds):
            order = everyone[r % len(everyone):] + everyone[:r % len(everyone)]
            for p in order:
                figures[p].append(start(p, env, home))
    floor_median = statistics.median(figures[floor])
    print(f"{rounds} interleaved rounds, medians from launch to the first idle time")
    print(f"  floor      {floor_median:7.1f} ms")
    for build, p in zip(builds, programs):
        m = statistics.median(figures[p])
        line = f"  {build}: {m:7.1f} ms, {m / floor_median:4.2f}x the floor"
        if p != programs[0]:
            diff = statistics.median(b - a for a, b in zip(figures[programs[0]], figures[p]))
            line += f", paired median {diff:+.1f} ms against the first"
        print(line)


if __name__ == "__main__":
    main()
