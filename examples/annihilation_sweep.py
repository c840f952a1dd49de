"""How many gravons of a set remain after a number of passes, for a range of
annihilation distances: one sweep on Dask, and a plot when matplotlib is
there.

    PYTHONPATH=build/python /usr/bin/python3 examples/annihilation_sweep.py

runs Cloud48.ulv for 2000 passes under the E law at 12 distances from 0.01
to 0.3 and writes annihilation_sweep.png; --help tells the options.
"""

import argparse
import pathlib

import numpy as np

import kestrovane

HERE = pathlib.Path(__file__).resolve().parent


def arguments():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--set", default=HERE / "Cloud48.ulv", type=pathlib.Path)
    parser.add_argument("--law", default="E", choices=kestrovane.Law.__members__)
    parser.add_argument("--passes", default=2000, type=int)
    parser.add_argument("--nearest", default="0.01", help="the smallest distance")
    parser.add_argument("--farthest", default="0.3", help="the largest distance")
    parser.add_argument("--steps", default=12, type=int, help="how many distances")
    parser.add_argument("--plot", default="annihilation_sweep.png", type=pathlib.Path)
    return parser.parse_args()


def main():
    options = arguments()
    base = kestrovane.GravonSet.load(options.set)
    distances = np.linspace(
        np.longdouble(options.nearest), np.longdouble(options.farthest), options.steps
    )
    sets = []
    for distance in distances:
        s = base.copy()
        s.ann_enabled = True
        s.ann_distance = distance
        sets.append(s)

    results = kestrovane.sweep(sets, options.law, options.passes, errors="return")

    remaining = []
    print(f"{options.set.name}, law {options.law}, {options.passes} passes")
    print(f"{'ann_distance':>18}  gravons left")
    for distance, result in zip(distances, results):
        if isinstance(result, kestrovane.FloatingPointFault):
            print(f"{kestrovane.format_number(distance):>18}  stopped in pass "
                  f"{result.passes_done + 1}: {result}")
            remaining.append(np.nan)
        else:
            remaining.append(int(result.present.sum()))
            print(f"{kestrovane.format_number(distance):>18}  {remaining[-1]}")

    try:
        import matplotlib
    except ImportError:
        print("matplotlib is not installed (apt-get install python3-matplotlib): no plot.")
        return
    matplotlib.use("Agg")
    from matplotlib import pyplot

    figure, axes = pyplot.subplots(figsize=(6, 4))
    axes.plot(distances.astype(float), remaining, marker="o")
    axes.set_xlabel("annihilation distance")
    axes.set_ylabel(f"gravons left after {options.passes} passes")
    axes.set_title(f"{options.set.name} under the {options.law} law")
    axes.set_ylim(bottom=0)
    axes.grid(True)
    figure.tight_layout()
    figure.savefig(options.plot)
    print(f"Plot written to {options.plot}.")


if __name__ == "__main__":
    main()
