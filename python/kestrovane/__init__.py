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

__all__ = [
    "Archive",
    "FloatingPointFault",
    "GravonSet",
    "Law",
    "Trace",
    "film",
    "format_number",
    "sweep",
]


def _draw_picture(self, size=(604, 203), turn=(0, 0, 0), zoom=120, numbers=False):
    """The set as the window's view shows it, as PNG bytes: the very bytes of
    kestrovane-run --frames for the same set, --size WxH, --turn X,Y,Z, --zoom
    and --numbers. size is (width, height) in pixels (1 to 10000 each), turn
    the view angles about the x, y and z axes in radians, zoom as the
    runner's (one unit is zoom/2 pixels), numbers whether slot numbers are
    written. Drawn offscreen: no display is needed. Raises ImportError where
    this kestrovane was built without pictures (no Qt 6 GUI or libpng at
    its build)."""
    try:
        from . import _picture as pictures
    except ImportError as error:
        raise _pictures_missing(error) from error
    return pictures.draw(self.to_bytes(), size, turn, zoom, numbers)


def _pictures():
    """The module of the pictures and films, which run(film=...) opens its
    film with; ImportError says what the build lacked."""
    try:
        from . import _picture as pictures
    except ImportError as error:
        raise _pictures_missing(error) from error
    if not hasattr(pictures, "open_film"):
        raise ImportError(
            "this kestrovane was built without films: its build found no FFmpeg libraries. "
            "Install them (Debian: libavcodec-dev libavformat-dev libavutil-dev) and install "
            "kestrovane again to make films"
        )
    return pictures


def film(gravon_set, path, law, passes, **options):
    """Runs gravon_set as gravon_set.run(law, passes, film=path, **options)
    does, writing the film of kestrovane-run --film for the same set and
    options, and returns the set. options are run()'s keywords: every, fps,
    size, turn, zoom, numbers, trails, dt, threads, archive..."""
    gravon_set.run(law, passes, film=path, **options)
    return gravon_set


def _pictures_missing(error):
    import glob

    here = os.path.dirname(os.path.abspath(__file__))
    if glob.glob(os.path.join(here, "_picture.*")):
        return ImportError("kestrovane's pictures do not load: %s" % error)
    return ImportError(
        "this kestrovane was built without pictures: its build found no Qt 6 GUI or no libpng. "
        "Install them (Debian: qt6-base-dev libpng-dev) and install kestrovane again to draw sets"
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


def sweep(sets, law, passes, dt=None, client=None, *, errors="raise", as_completed=False,
          progress=False):
    """Runs every set of sets on Dask distributed; one result per set, in order.

    sets holds gravon file paths (str or os.PathLike, read here, so the
    workers need not see them) and GravonSet objects (left unchanged: the
    workers run copies, on a client of threads too). law, passes and dt are
    those of GravonSet.run(), the same for every set, or each a sequence as
    long as sets with one for each. Results are bit for bit what
    GravonSet.run() gives: new sets, in the order of sets.

    errors="raise" raises the first FloatingPointFault or unreadable file
    (a file before any run starts); errors="return" puts it in its set's
    place instead: the FloatingPointFault, whose set attribute holds the set
    as the last complete pass left it, or the OSError, with filename set.
    as_completed=True gives an iterator of (index, result) pairs as the runs
    finish, for long sweeps. progress=True shows a tqdm bar of the runs done.

    client is any dask.distributed.Client, so a cluster of many machines whose
    workers can import kestrovane. Without one, a LocalCluster of one worker
    process per set, at most one for each processor this process may use,
    runs them on this machine, listening on 127.0.0.1 only, and is closed
    afterwards. As for every script that starts worker processes, call it
    under if __name__ == "__main__".
    """
    if isinstance(sets, (str, bytes, os.PathLike, GravonSet)):
        raise TypeError("sweep takes a list of sets or paths, not one")
    if errors not in ("raise", "return"):
        raise ValueError("errors takes 'raise' or 'return', not %r" % (errors,))
    if progress:
        _progress_bar()
    if client is None:
        _local_cluster()
    sets = list(sets)
    runs = list(zip(*(_per_item(value, len(sets), name)
                      for name, value in (("law", law), ("passes", passes), ("dt", dt)))))
    # Here, not on the workers, where a refusal would come with their logs.
    for index, (law_i, passes_i, dt_i) in enumerate(runs):
        try:
            _check_run(law_i, passes_i, dt_i)
        except (TypeError, ValueError) as error:
            raise type(error)("sets[%d]: %s" % (index, error)) from None
    runs = [(law_i.name if isinstance(law_i, Law) else law_i, passes_i, dt_i)
            for law_i, passes_i, dt_i in runs]
    states, failed = [], {}
    for index, item in enumerate(sets):
        try:
            states.append(_state_of(item))
        except OSError as error:
            if errors == "raise":
                raise
            states.append(None)
            failed[index] = error
    results = _sweep_results(states, runs, failed, client, errors, progress)
    if as_completed:
        return results
    ordered = [None] * len(sets)
    for index, result in results:
        ordered[index] = result
    return ordered


def _per_item(value, count, name):
    """One value for each of count sets: the sequence itself, or the one value."""
    if isinstance(value, (list, tuple)) or getattr(value, "ndim", 0) > 0:
        if len(value) != count:
            raise ValueError("%s has %d items for %d sets" % (name, len(value), count))
        return list(value)
    return [value] * count


def _state_of(item):
    """What a worker needs to make the set anew: its record and pass count."""
    s = item if isinstance(item, GravonSet) else GravonSet.load(item)
    return s.to_bytes(), s.time_count


def _sweep_results(states, runs, failed, client, errors, progress):
    """(index, result) pairs as the runs finish, on client or on a cluster of
    this machine's own."""
    for index, error in failed.items():
        yield index, error
    work = [(index, state, run) for index, (state, run) in enumerate(zip(states, runs))
            if state is not None]
    if not work:
        return
    if client is not None:
        yield from _finished(client, work, errors, progress)
        return

    Client, LocalCluster = _local_cluster()
    workers = min(len(work), len(os.sched_getaffinity(0)))
    with LocalCluster(
        n_workers=workers,
        threads_per_worker=1,
        processes=True,
        host="127.0.0.1",
        dashboard_address="127.0.0.1:0",
    ) as cluster, Client(cluster) as local:
        yield from _finished(local, work, errors, progress)


def _finished(client, work, errors, progress):
    from dask.distributed import as_completed

    bar = _progress_bar()(total=len(work), unit="set") if progress else None
    futures = {}
    for index, (record, time_count), (law, passes, dt) in work:
        future = client.submit(_run_one, record, time_count, law, passes, dt, pure=False)
        futures[future] = index
    try:
        for future in as_completed(futures):
            try:
                result = future.result()
            except Exception as error:  # a worker that died, among others
                if errors == "raise":
                    raise
                result = error
            if errors == "raise" and isinstance(result, FloatingPointFault):
                raise result
            if bar is not None:
                bar.update()
            yield futures[future], result
    finally:
        client.cancel(list(futures))
        if bar is not None:
            bar.close()


def _local_cluster():
    """Dask's Client and LocalCluster, or what to install for them."""
    try:
        from dask.distributed import Client, LocalCluster
    except ImportError:
        raise ModuleNotFoundError(
            "sweep without a client runs on Dask distributed, and it is not installed: "
            "pip install distributed, or Debian's package python3-distributed") from None
    return Client, LocalCluster


def _progress_bar():
    try:
        from tqdm.auto import tqdm
    except ImportError:
        raise ModuleNotFoundError(
            "progress=True shows a tqdm bar, and tqdm is not installed: pip install tqdm, "
            "or Debian's package python3-tqdm") from None
    return tqdm


def _run_one(record, time_count, law, passes, dt):
    s = GravonSet._from_state(record, time_count)
    # One thread a set: a sweep keeps every processor busy with sets.
    try:
        s.run(law, passes, dt, threads=1)
    except FloatingPointFault as fault:
        return fault
    return s
