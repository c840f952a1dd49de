"""Runs kept on disk: archives written by run() and by the runner, read back
one snapshot at a time, and continued bit for bit."""

import os
import re
import resource
import signal
import subprocess
import sys
import warnings

import numpy as np
import pytest

import kestrovane
from conftest import EXAMPLES, LAWS, SOURCE, run_runner, runner_result

CLOUD = next(p for p in EXAMPLES if p.stem == "Cloud48")
HEADER = 32
SNAPSHOT = 3924


def archived_run(tmp_path, law="SE", passes=60, every=10, name="run.kva"):
    s = kestrovane.GravonSet.load(CLOUD)
    path = tmp_path / name
    s.run(law, passes, archive=path, every=every)
    return s, path


@pytest.mark.parametrize("law", LAWS)
def test_every_snapshot_goes_on_as_the_archived_run_did(law, tmp_path):
    s, path = archived_run(tmp_path, law)
    assert s.to_bytes() == runner_result(CLOUD, law, 60, tmp_path)
    with kestrovane.Archive(path) as archive:
        assert archive.law == kestrovane.Law.__members__[law] and len(archive) == 7
        np.testing.assert_array_equal(archive.passes, range(0, 61, 10))
        for snapshot, done in zip(archive, archive.passes):
            assert snapshot.time_count == done
            snapshot.run(archive.law, 60 - done)
            assert snapshot.to_bytes() == s.to_bytes(), f"from pass {done}"


def test_indexing_and_slicing_give_the_snapshots(tmp_path):
    s, path = archived_run(tmp_path, passes=30, every=10)
    archive = kestrovane.Archive(path)
    assert archive[0].to_bytes() == CLOUD.read_bytes()
    assert archive[-1].to_bytes() == s.to_bytes()
    assert [a.time_count for a in archive[1:]] == [10, 20, 30]
    assert [a.time_count for a in archive[::-2]] == [30, 10]
    assert archive[5:] == []
    for key, error in [(4, IndexError), (-5, IndexError), ("1", TypeError), (1.0, TypeError)]:
        with pytest.raises(error):
            archive[key]
    assert re.fullmatch(r"<kestrovane.Archive '.*run.kva': 4 snapshots, law SE>", repr(archive))
    archive.close()
    with pytest.raises(ValueError, match="closed"):
        len(archive)


def test_the_time_step_of_the_run_is_in_every_snapshot(tmp_path):
    s = kestrovane.GravonSet.load(CLOUD)
    s.run("E", 20, dt=np.longdouble("0.0125"), archive=tmp_path / "dt.kva", every=20)
    assert [a.dt for a in kestrovane.Archive(tmp_path / "dt.kva")] == [np.longdouble("0.0125")] * 2


def damage(path, offset, byte=0x5A):
    with open(path, "r+b") as f:
        f.seek(offset)
        old = f.read(1)[0]
        f.seek(offset)
        f.write(bytes([old ^ byte]))


def test_a_torn_last_snapshot_is_left_out_and_said_so(tmp_path):
    s, path = archived_run(tmp_path, passes=30, every=10)
    whole = path.read_bytes()
    cases = {
        "cut short": whole[:-100],
        "cut to its pass number": whole[: HEADER + 3 * SNAPSHOT + 8],
        "full length, other bytes": whole[:-200] + bytes(200),
    }
    for case, content in cases.items():
        path.write_bytes(content)
        with pytest.warns(RuntimeWarning, match="last snapshot was cut short"):
            archive = kestrovane.Archive(path)
        assert len(archive) == 3 and archive.torn, case
        assert archive[-1].time_count == 20 and list(archive.passes) == [0, 10, 20]
    path.write_bytes(whole)
    with warnings.catch_warnings():
        warnings.simplefilter("error")
        assert not kestrovane.Archive(path).torn


def test_iterating_reads_one_snapshot_at_a_time(tmp_path):
    # Damage in the middle is met only when the reading gets there.
    s, path = archived_run(tmp_path, passes=40, every=10)
    damage(path, HEADER + 2 * SNAPSHOT + 500)
    archive = kestrovane.Archive(path)
    snapshots = iter(archive)
    assert next(snapshots).time_count == 0 and next(snapshots).time_count == 10
    with pytest.raises(OSError) as raised:
        next(snapshots)
    assert raised.value.strerror == "Archive damaged at snapshot 2"
    assert raised.value.filename == str(path)
    assert archive[3].time_count == 30


def test_a_killed_run_leaves_every_snapshot_before_it_readable(tmp_path):
    path = tmp_path / "killed.kva"
    code = (
        "import os, signal, kestrovane\n"
        "s = kestrovane.GravonSet.load(%r)\n"
        "def kill(s, done):\n"
        "    if done == 70: os.kill(os.getpid(), signal.SIGKILL)\n"
        "s.run('P', 1000, archive=%r, every=7, callback=kill)\n" % (str(CLOUD), str(path))
    )
    child = subprocess.run([sys.executable, "-c", code], timeout=60)
    assert child.returncode == -signal.SIGKILL
    archive = kestrovane.Archive(path)
    assert list(archive.passes) == list(range(0, 71, 7))
    assert archive[-1].to_bytes() == runner_result(CLOUD, "P", 70, tmp_path)


def make_existing(path):
    path.write_bytes(b"an earlier run")


# What is at the archive's path, and what run() raises: no pass runs, and no
# file is left or changed.
ARCHIVE_FAILURES = {
    "an existing file": (make_existing, FileExistsError, "File exists", 17),
    "a missing folder": (None, FileNotFoundError, "Invalid filename", 2),
    "a folder": (os.mkdir, FileExistsError, "File exists", 17),
}


@pytest.mark.parametrize("case", ARCHIVE_FAILURES)
def test_an_archive_that_cannot_be_made_stops_the_run_before_it_starts(case, tmp_path):
    make, error, text, number = ARCHIVE_FAILURES[case]
    path = tmp_path / ("nowhere/run.kva" if make is None else "run.kva")
    if make is not None:
        make(path)
    before = sorted(tmp_path.rglob("*")), path.read_bytes() if path.is_file() else None
    s = kestrovane.GravonSet.load(CLOUD)
    with pytest.raises(error) as raised:
        s.run("E", 10, archive=path)
    assert raised.value.strerror == text and raised.value.errno == number
    assert raised.value.filename == str(path)
    assert s.time_count == 0
    assert (sorted(tmp_path.rglob("*")), path.read_bytes() if path.is_file() else None) == before


def test_a_full_disk_ends_the_run_after_the_last_whole_snapshot(tmp_path):
    # A file size limit stands in for the full disk: the fourth snapshot
    # stops half way, and the file is cut back to the three before it.
    path = tmp_path / "full.kva"
    code = (
        "import resource, signal, kestrovane\n"
        "signal.signal(signal.SIGXFSZ, signal.SIG_IGN)\n"
        "resource.setrlimit(resource.RLIMIT_FSIZE, (%d, %d))\n"
        "s = kestrovane.GravonSet.load(%r)\n"
        "try:\n"
        "    s.run('E', 100, archive=%r, every=10)\n"
        "except OSError as e:\n"
        "    print(type(e).__name__, e.errno, e.strerror, s.time_count)\n"
        % (HEADER + 3 * SNAPSHOT + 1000, HEADER + 3 * SNAPSHOT + 1000, str(CLOUD), str(path))
    )
    child = subprocess.run([sys.executable, "-c", code], capture_output=True, text=True,
                           timeout=60)
    assert child.stdout == "OSError 27 I/O error 27 30\n", child.stderr
    assert path.stat().st_size == HEADER + 3 * SNAPSHOT
    archive = kestrovane.Archive(path)
    assert not archive.torn and list(archive.passes) == [0, 10, 20]


NOT_ARCHIVES = {
    "a gravon file": lambda path: path.write_bytes(CLOUD.read_bytes()),
    # Opened without waiting for a writer, and refused.
    "a FIFO": os.mkfifo,
    "empty": lambda path: path.write_bytes(b""),
    "another version": lambda path: path.write_bytes(
        b"KVARCHIV" + (2).to_bytes(4, "little") + (3912).to_bytes(4, "little") + b"E" + bytes(15)
    ),
    "an unknown law": lambda path: path.write_bytes(
        b"KVARCHIV" + (1).to_bytes(4, "little") + (3912).to_bytes(4, "little") + b"Q" + bytes(15)
    ),
}


@pytest.mark.parametrize("case", NOT_ARCHIVES)
def test_a_file_of_another_kind_is_refused(case, tmp_path):
    path = tmp_path / "other.kva"
    NOT_ARCHIVES[case](path)
    with pytest.raises(OSError) as raised:
        kestrovane.Archive(path)
    assert raised.value.strerror in ("Not an archive", "Archive of an unknown format version")
    assert raised.value.filename == str(path)


def test_the_runner_writes_the_same_archive(tmp_path):
    s, path = archived_run(tmp_path, "SP", passes=45, every=15)
    runner = tmp_path / "runner.kva"
    run_runner("-l", "SP", "-n", 45, "--archive", runner, "--every", 15, CLOUD)
    assert runner.read_bytes() == path.read_bytes()


def test_the_format_document_reads_an_archive(tmp_path):
    # The reader that docs/archive-format.md gives other tools, run as written.
    _, path = archived_run(tmp_path, "P", passes=20, every=5)
    document = (SOURCE / "docs" / "archive-format.md").read_text()
    code = re.search(r"```python\n(.*?)```", document, re.S).group(1)
    namespace = {}
    exec(code, namespace)
    read = list(namespace["snapshots"](path))
    archive = kestrovane.Archive(path)
    assert [(law, done) for law, done, _ in read] == [("P", p) for p in archive.passes]
    assert [record for _, _, record in read] == [a.to_bytes() for a in archive]


def test_an_archive_made_by_new_alone_is_refused():
    archive = kestrovane.Archive.__new__(kestrovane.Archive)
    for use in (len, list, repr, lambda a: a.passes, lambda a: a[0]):
        with pytest.raises(TypeError, match="never made: call Archive"):
            use(archive)


def test_every_pickle_protocol_opens_the_archive_again(tmp_path):
    # Protocols 0 and 1 aborted the interpreter; a child keeps the session.
    _, path = archived_run(tmp_path, passes=20, every=10)
    code = (
        "import copy, pickle, kestrovane\n"
        "a = kestrovane.Archive(%r)\n"
        "for p in range(pickle.HIGHEST_PROTOCOL + 1):\n"
        "    b = pickle.loads(pickle.dumps(a, p))\n"
        "    assert list(b.passes) == [0, 10, 20] and b[2].to_bytes() == a[2].to_bytes(), p\n"
        "assert len(copy.deepcopy(a)) == 3\n"
        "print('ok')\n" % str(path)
    )
    result = subprocess.run([sys.executable, "-c", code], capture_output=True, text=True,
                            timeout=60)
    assert result.returncode == 0 and result.stdout == "ok\n", result.stderr


def test_the_runner_ends_a_run_whose_snapshot_cannot_be_written(tmp_path):
    # A file size limit stands in for the full disk, as for run() above.
    path = tmp_path / "full.kva"
    limit = HEADER + 3 * SNAPSHOT + 1000

    def limited():
        signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
        resource.setrlimit(resource.RLIMIT_FSIZE, (limit, limit))

    out = tmp_path / "out.ulv"
    runner = subprocess.run(
        [os.environ["KESTROVANE_RUN"], "-n", "100", "--archive", str(path), "--every", "10",
         "-o", str(out), str(CLOUD)],
        capture_output=True, text=True, timeout=60, preexec_fn=limited,
    )
    assert runner.returncode == 2 and runner.stderr == f"I/O error 27: {path}\n"
    archive = kestrovane.Archive(path)
    assert not archive.torn and list(archive.passes) == [0, 10, 20]
    # The run ended after the pass whose snapshot failed, and --out tells so.
    assert out.read_bytes() == runner_result(CLOUD, "E", 30, tmp_path)
