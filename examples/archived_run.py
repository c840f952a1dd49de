# %% [markdown]
# # A run kept on disk
#
# Runs a set with its snapshots archived, plots a quantity over the snapshots, and shows the
# set's picture. Written in cells (`# %%`), so that Jupyter (with jupytext) opens it as a
# notebook; as a script,
#
#     PYTHONPATH=build/python /usr/bin/python3 examples/archived_run.py
#
# runs Cloud48.ulv for 3000 passes under the SE law, a snapshot every 100 passes, and writes
# archived_run.kva, archived_run.png (the plot) and archived_run-set.png (the picture);
# `--help` tells the options.

# %%
import argparse
import pathlib
import sys

import numpy as np

import kestrovane

HERE = pathlib.Path(__file__).resolve().parent if "__file__" in globals() else pathlib.Path()
parser = argparse.ArgumentParser(description="A run kept on disk, plotted and pictured.")
parser.add_argument("--set", default=HERE / "Cloud48.ulv", type=pathlib.Path)
parser.add_argument("--law", default="SE", choices=kestrovane.Law.__members__)
parser.add_argument("--passes", default=3000, type=int)
parser.add_argument("--every", default=100, type=int)
parser.add_argument("--out", default="archived_run", help="the start of the output files' names")
# In a notebook the kernel's own arguments are no concern of ours.
options = parser.parse_args([] if "ipykernel" in sys.modules else None)
archive_path = pathlib.Path(options.out + ".kva")

# %% [markdown]
# The run: the archive is a new file, so an earlier run's is moved out of the way first.

# %%
if archive_path.exists():
    archive_path.replace(archive_path.with_suffix(".kva.old"))
s = kestrovane.GravonSet.load(options.set)
s.run(options.law, options.passes, archive=archive_path, every=options.every, progress=True)

# %% [markdown]
# The mean distance of the moving gravons from the origin at every snapshot, read one
# snapshot at a time.

# %%
archive = kestrovane.Archive(archive_path)
moving = slice(5, 48)  # slots 6 to 48


def mean_distance(snapshot):
    here = snapshot.present[moving]
    r = np.sqrt(snapshot.x[moving] ** 2 + snapshot.y[moving] ** 2 + snapshot.z[moving] ** 2)
    return float(r[here].mean()) if here.any() else np.nan


distances = [mean_distance(snapshot) for snapshot in archive]
print(f"{options.set.name}, law {archive.law.name}, {len(archive)} snapshots "
      f"to pass {archive.passes[-1]}")
print(f"mean distance {distances[0]:.6f} at pass 0, {distances[-1]:.6f} at the end")

# %%
try:
    import matplotlib

    matplotlib.use("Agg" if "ipykernel" not in sys.modules else matplotlib.get_backend())
    import matplotlib.pyplot as plt
except ImportError:
    print("matplotlib is not installed: no plot")
else:
    figure, axes = plt.subplots(figsize=(6, 3))
    axes.plot(archive.passes, distances)
    axes.set_xlabel("pass")
    axes.set_ylabel("mean distance of the moving gravons")
    figure.tight_layout()
    figure.savefig(options.out + ".png")
    print(f"plot: {options.out}.png")

# %% [markdown]
# The set at the end, as the window shows it (in Jupyter, `s` alone shows it too).

# %%
try:
    pathlib.Path(options.out + "-set.png").write_bytes(s.picture(numbers=True))
    print(f"picture: {options.out}-set.png")
except ImportError as error:
    print(error)
s
