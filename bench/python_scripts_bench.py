"""What the Python module's additions for scripts cost, each as a ratio in one
run: a snapshot written into an archive against a pass, a picture against a
pass, a callback against a pass, and a sweep of many sets with and without a
Dask client against the same runs of kestrovane-run under xargs -P, on the
same processors.

    /usr/bin/python3 bench/python_scripts_bench.py [BUILD] [--cores N] [--sets S]

BUILD is the build folder (default build). Everything runs on the first N
processors this process may use (default 3). The costs of a pass are the
calling thread's processor time, the sweeps' wall-clock time; each the
best of --rounds rounds.
"""

import argparse
import os
import pathlib
import subprocess
import sys
import tempfile
import time

HERE = pathlib.Path(__file__).resolve().parent
SET = HERE.parent / "examples" / "Cloud48.ulv"


def arguments():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("build", nargs="?", default=HERE.parent / "build", type=pathlib.Path)
    parser.add_argument("--cores", default=3, type=int)
    parser.add_argument("--sets", default=12, type=int, help="sets in a sweep")
    parser.add_argument("--passes", default=20000, type=int, help="passes of each swept set")
    parser.add_argument("--rounds", default=3, type=int)
    return parser.parse_args()


def best(rounds, work, clock=time.perf_counter):
    """The shortest time of work() in rounds tries, on the clock."""
    times = []
    for _ in range(rounds):
        start = clock()
        work()
        times.append(clock() - start)
    return min(times)


def best_processor_time(rounds, work):
    """The calling thread's processor time, which runs the passes and the
    writes: what other processes take of the machine stays out."""
    return best(rounds, work, time.thread_time)


def per_pass_costs(kestrovane, rounds):
    passes = 20000
    folder = pathlib.Path(tempfile.mkdtemp())

    def plain():
        kestrovane.GravonSet.load(SET).run("E", passes)

    def archived(every):
        path = folder / "bench.kva"
        if path.exists():
            path.unlink()
        kestrovane.GravonSet.load(SET).run("E", passes, archive=path, every=every)

    def called():
        kestrovane.GravonSet.load(SET).run("E", passes, callback=lambda s, done: None)

    pass_s = best_processor_time(rounds, plain) / passes
    snapshot_s = (best_processor_time(rounds, lambda: archived(1)) / passes) - pass_s
    every_1000 = best_processor_time(rounds, lambda: archived(1000)) / passes
    callback_s = (best_processor_time(rounds, called) / passes) - pass_s
    s = kestrovane.GravonSet.load(SET)
    s.picture()  # the application object and the fonts, once
    pictures = 200
    picture_s = best_processor_time(rounds, lambda: [s.picture() for _ in range(pictures)])
    picture_s /= pictures
    big_s = best(1, lambda: s.picture(size=(1920, 1080), numbers=True))
    print(f"a pass of Cloud48 under E:            {pass_s * 1e6:8.2f} us")
    print(f"a snapshot in an archive (every=1):   {snapshot_s * 1e6:8.2f} us, "
          f"{snapshot_s / pass_s:.2f} passes; archive file {passes * 3924 / 1e6:.0f} MB")
    print(f"a pass with a snapshot every 1000:    {every_1000 * 1e6:8.2f} us, "
          f"{every_1000 / pass_s:.4f} of a plain pass")
    print(f"a callback that does nothing:         {callback_s * 1e6:8.2f} us, "
          f"{callback_s / pass_s:.2f} passes")
    print(f"picture() 604x203:                    {picture_s * 1e3:8.3f} ms, "
          f"{picture_s / pass_s:.1f} passes")
    print(f"picture() 1920x1080 with numbers:     {big_s * 1e3:8.3f} ms")


def sweep_costs(kestrovane, options, runner):
    from dask.distributed import Client, LocalCluster

    inputs = [str(SET)] * options.sets
    law, passes = "SE", options.passes

    def xargs():
        subprocess.run(
            ["xargs", "-P", str(options.cores), "-n", "1", runner, "-l", law, "-n", str(passes)],
            input="\n".join(inputs), text=True, check=True, stdout=subprocess.DEVNULL,
        )

    def without_client():
        kestrovane.sweep(inputs, law, passes)

    xargs_s = best(options.rounds, xargs)
    own_s = best(options.rounds, without_client)
    with LocalCluster(n_workers=options.cores, threads_per_worker=1, processes=True,
                      host="127.0.0.1", dashboard_address="127.0.0.1:0") as cluster, \
            Client(cluster) as client:
        kestrovane.sweep(inputs[:options.cores], law, 10, client=client)  # workers warm
        client_s = best(options.rounds, lambda: kestrovane.sweep(inputs, law, passes,
                                                                  client=client))
    print(f"{options.sets} sets x {passes} passes under {law} on {options.cores} processors:")
    print(f"  xargs -P {options.cores} kestrovane-run:      {xargs_s:7.2f} s")
    print(f"  sweep, its own cluster:           {own_s:7.2f} s, {own_s / xargs_s:.3f} of xargs")
    print(f"  sweep, a client of {options.cores} processes:  {client_s:7.2f} s, "
          f"{client_s / xargs_s:.3f} of xargs")


def main():
    options = arguments()
    cores = sorted(os.sched_getaffinity(0))[: options.cores]
    os.sched_setaffinity(0, cores)
    sys.path.insert(0, str(options.build / "python"))
    import kestrovane

    per_pass_costs(kestrovane, max(options.rounds, 5))
    sweep_costs(kestrovane, options, str(options.build / "bin" / "kestrovane-run"))


if __name__ == "__main__":
    main()
