"""Gravon sets for scripts: the engine of the Kestrovane and its gravon files.

A gravon set holds up to 48 point particles, gravons, that move pass by pass
in three dimensions under a pairwise radial law, computed in 80-bit extended
precision (numpy.longdouble) exactly as the desktop program and
kestrovane-run compute them, to the last bit.

    >>> import kestrovane
    >>> s = kestrovane.GravonSet.load("examples/Orbit.ulv")
    >>> s.run("E", 1141)
    >>> s.x[5], s.y[5]            # slot 6, after one turn
    (1.9955647000407508189, 0.006557308196203780674)

GravonSet      a set: its values as numpy views, its files, run() and trace()
Archive        the snapshots of a run kept on disk
Law            the laws E, P, SE, SP and zero
FloatingPointFault
               a division by zero, overflow or invalid operation in a run
format_number  the program's number format
sweep          many sets run side by side on Dask distributed
"""

import os
import sys


def _import_failure(error):
    """The ImportError that says why the compiled part does not load here."""
    import glob
    import re
    import sysconfig

    this = "Python %d.%d" % sys.version_info[:2]
    here = os.path.dirname(os.path.abspath(__file__))
    built = sorted(os.path.basename(p) for p in glob.glob(os.path.join(here, "_kestrovane.*")))
    if built and "_kestrovane" + sysconfig.get_config_var("EXT_SUFFIX") not in built:
        # _kestrovane.cpython-311-x86_64-linux-gnu.so was built for Python 3.11.
        versions = sorted({
            "Python %s.%s" % m.groups() if m else name
            for name in built
            for m in [re.match(r"_kestrovane\.cpython-(\d)(\d+)", name)]
        })
        return ImportError(
            "kestrovane was built for %s, not for %s: install it with this Python "
            "(%s -m pip install SOURCE, SOURCE being kestrovane's source folder)"
            % (" and ".join(versions), this, sys.executable)
        )
    return ImportError("the compiled part of kestrovane does not load into %s: %s" % (this, error))


# A module built for another Python does not load at all: that is said
# first, as installing numpy would not mend it.
try:
    from . import _kestrovane
except ImportError as error:
    raise _import_failure(error) from error

try:
    import numpy  # noqa: F401  (every value of a set is a numpy.longdouble)
except ImportError as error:
    raise ImportError(
        "kestrovane needs numpy, which %s cannot import: install it into this Python "
        "(%s -m pip install numpy, or Debian's package python3-numpy)"
        % ("Python %d.%d" % sys.version_info[:2], sys.executable)
    ) from error

from ._kestrovane import (  # noqa: E402
    Archive,
    FloatingPointFault,
    GravonSet,
    Law,
    Trace,
    _check_run,
    format_number,
)

__all__ = ["Archive", "FloatingPointFault", "GravonSet", "Law", "Trace", "format_number", "sweep"]


def _draw_picture(self, size=(604, 203), turn=(0, 0, 0), zoom=120, numbers=False):
    """The set as the window's view shows it, as PNG bytes: the very bytes of
    kestrovane-run --frames for the same set, --size WxH, --turn X,Y,Z, --zoom
    and --numbers. size is (width, height) in pixels (1 to 10000 each), turn
    the view angles about the x, y and z axes in radians, zoom as the
    runner's (one unit is zoom/2 pixels), numbers whether slot numbers are
    written. Drawn offscreen: no display is needed. Raises ImportError where
    this kestrovane was built without pictures (no Qt 6 GUI at its build)."""
    try:
        from . import _picture as pictures
    except ImportError as error:
        raise _pictures_missing(error) from error
    return pictures.draw(self.to_bytes(), size, turn, zoom, numbers)


def _pictures_missing(error):
    import glob

    here = os.path.dirname(os.path.abspath(__file__))
    if glob.glob(os.path.join(here, "_picture.*")):
        return ImportError("kestrovane's pictures do not load: %s" % error)
    return ImportError(
        "this kestrovane was built without pictures: its build found no Qt 6 GUI. Install it "
        "(Debian: qt6-base-dev) and install kestrovane again to draw sets"
    )


def _repr_png_(self):
    """The picture that Jupyter shows for a set, where pictures were built."""
    try:
        return self.picture()
    except ImportError:
        return None


GravonSet.picture = _draw_picture
GravonSet.picture.__name__ = GravonSet.picture.__qualname__ = "picture"
GravonSet._repr_png_ = _repr_png_


def _restore(record, time_count):
    """A pickled GravonSet: its record and its pass count."""
    return GravonSet._from_state(record, time_count)


def sweep(sets, law, passes, dt=None, client=None):
    """Runs every set of sets on Dask distributed; one result per set, in order.

    sets holds gravon file paths (str or os.PathLike, read here, so the
    workers need not see them) and GravonSet objects (left unchanged: the
    workers run copies). law, passes and dt are those of GravonSet.run().

    Each result is the set after its run, or the FloatingPointFault that
    stopped it, whose set attribute holds the set as the last complete pass
    left it. Results are bit for bit what GravonSet.run() gives.

    client is any dask.distributed.Client, so a cluster of many machines whose
    workers can import kestrovane. Without one, a LocalCluster of one worker
    process per set (at most one per processor) on this machine runs them,
    listening on 127.0.0.1 only, and is closed afterwards. As for every script
    that starts worker processes, call it under if __name__ == "__main__".
    """
    if isinstance(sets, (str, bytes, os.PathLike, GravonSet)):
        raise TypeError("sweep takes a list of sets or paths, not one")
    inputs = [s if isinstance(s, GravonSet) else GravonSet.load(s) for s in sets]
    # Here, not on the workers, where a refusal would come with their logs.
    _check_run(law, passes, dt)
    if isinstance(law, Law):
        law = law.name
    if not inputs:
        return []
    if client is not None:
        return _gather(client, inputs, law, passes, dt)

    from dask.distributed import Client, LocalCluster

    workers = min(len(inputs), os.cpu_count() or 1)
    with LocalCluster(
        n_workers=workers,
        threads_per_worker=1,
        processes=True,
        host="127.0.0.1",
        dashboard_address="127.0.0.1:0",
    ) as cluster, Client(cluster) as local:
        return _gather(local, inputs, law, passes, dt)


def _gather(client, inputs, law, passes, dt):
    futures = client.map(_run_one, inputs, law=law, passes=passes, dt=dt, pure=False)
    try:
        return client.gather(futures)
    except BaseException:
        client.cancel(futures)
        raise


def _run_one(s, law, passes, dt):
    try:
        s.run(law, passes, dt)
    except FloatingPointFault as fault:
        return fault
    return s
