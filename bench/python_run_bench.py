"""GravonSet.run against kestrovane-run: passes per second on the full
example set (Cloud48: 5 fixed and 43 moving gravons) under every law, and
the cost of one call of a 1-pass run.

    /usr/bin/python3 bench/python_run_bench.py [BUILD] [--seconds S] [--rounds R]

BUILD is the build folder (default build). Each round runs the runner and
run() alternately on the same passes from the same start, both on one
processor; their processor time counts, and the best round of each, which
keeps what other processes take of the machine out of the figures as far as
can be. The runner's start-up is measured by a run of 0 passes and taken off.
"""

import argparse
import os
import pathlib
import subprocess
import sys
import time

HERE = pathlib.Path(__file__).resolve().parent
SET = HERE.parent / "examples" / "Cloud48.ulv"
LAWS = ["E", "P", "SE", "SP", "zero"]


def arguments():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("build", nargs="?", default=HERE.parent / "build", type=pathlib.Path)
    parser.add_argument("--seconds", default=1.0, type=float, help="length of one timed run")
    parser.add_argument("--rounds", default=7, type=int)
    parser.add_argument("--calls", default=20000, type=int, help="1-pass calls to time")
    parser.add_argument("--laws", default=LAWS, nargs="+", choices=LAWS)
    return parser.parse_args()


def runner_seconds(runner, law, passes):
    """Processor time of the runner, which waiting for other processes leaves out."""
    process = subprocess.Popen([runner, "-l", law, "-n", str(passes), str(SET)])
    _, status, usage = os.wait4(process.pid, 0)
    process.returncode = os.waitstatus_to_exitcode(status)
    if process.returncode != 0:
        raise RuntimeError(f"kestrovane-run ended with {process.returncode}")
    return usage.ru_utime + usage.ru_stime


def run_seconds(kestrovane, law, passes):
    """Processor time of run(), on the calling thread, which runs the passes."""
    s = kestrovane.GravonSet.load(SET)
    start = time.thread_time()
    s.run(law, passes)
    return time.thread_time() - start


def passes_for(kestrovane, law, seconds):
    """Enough passes for a run of about this many seconds."""
    passes = 16
    while run_seconds(kestrovane, law, passes) < seconds / 8:
        passes *= 2
    return int(passes * seconds / run_seconds(kestrovane, law, passes))


def call_seconds(kestrovane, s, law, calls):
    """The best time of one s.run(law, 1) call, over blocks of calls."""
    best = float("inf")
    block = 100
    for _ in range(calls // block):
        start = time.perf_counter()
        for _ in range(block):
            s.run(law, 1)
        best = min(best, (time.perf_counter() - start) / block)
    return best


def main():
    options = arguments()
    sys.path.insert(0, str(options.build / "python"))
    import kestrovane

    runner = options.build / "bin" / "kestrovane-run"
    # One processor for both, so that neither gains from a faster or idler one.
    os.sched_setaffinity(0, {sorted(os.sched_getaffinity(0))[-1]})

    print(f"{SET.name}, best of {options.rounds} rounds of about {options.seconds} s "
          "of processor time each")
    print(f"{'law':<5} {'passes':>8} {'runner passes/s':>16} {'run() passes/s':>15} {'ratio':>8}")
    pass_seconds = {}
    for law in options.laws:
        passes = passes_for(kestrovane, law, options.seconds)
        start_up, runner_best, run_best = float("inf"), float("inf"), float("inf")
        for _ in range(options.rounds):
            start_up = min(start_up, runner_seconds(runner, law, 0))
            runner_best = min(runner_best, runner_seconds(runner, law, passes))
            run_best = min(run_best, run_seconds(kestrovane, law, passes))
        runner_rate = passes / (runner_best - start_up)
        run_rate = passes / run_best
        pass_seconds[law] = run_best / passes
        print(f"{law:<5} {passes:>8} {runner_rate:>16.1f} {run_rate:>15.1f} "
              f"{100 * run_rate / runner_rate:>7.1f}%")

    print(f"\nOne call of s.run(law, 1), best block of 100 among {options.calls} calls:")
    empty = kestrovane.GravonSet()
    empty_call = call_seconds(kestrovane, empty, "zero", options.calls)
    print(f"  empty set, zero law (the call alone): {1e6 * empty_call:8.2f} us")
    cloud = kestrovane.GravonSet.load(SET)
    cloud_call = call_seconds(kestrovane, cloud, "zero", options.calls)
    print(f"  {SET.stem}, zero law: {1e6 * cloud_call:8.2f} us", end="")
    if "zero" in pass_seconds:
        print(f", of which a pass in a long run takes {1e6 * pass_seconds['zero']:.2f} us", end="")
    print()

if __name__ == "__main__":
    main()
