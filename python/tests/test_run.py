"""Runs in Python against kestrovane-run: the same engine, bit for bit."""

import os
import signal
import subprocess
import sys
import threading

import numpy as np
import pytest

import kestrovane
from conftest import EXAMPLES, LAWS, extended, run_runner, runner_result, runaway_set

CLOUD = next(p for p in EXAMPLES if p.stem == "Cloud48")
PAIR = next(p for p in EXAMPLES if p.stem == "AnnihilatingPair")


@pytest.mark.parametrize("law", LAWS)
@pytest.mark.parametrize("path", EXAMPLES, ids=lambda p: p.stem)
def test_a_run_equals_the_runners(path, law, tmp_path):
    s = kestrovane.GravonSet.load(path)
    s.run(law, 150)
    assert s.to_bytes() == runner_result(path, law, 150, tmp_path)
    assert s.time_count == 150


def test_the_law_may_be_named_by_the_enum(tmp_path):
    s = kestrovane.GravonSet.load(CLOUD)
    s.run(kestrovane.Law.SP, 20)
    assert s.to_bytes() == runner_result(CLOUD, "SP", 20, tmp_path)


def test_a_time_step_replaces_the_sets_own_as_the_runner_does(tmp_path):
    s = kestrovane.GravonSet.load(CLOUD)
    s.run("E", 40, dt=extended("0.0125"))
    assert s.dt == extended("0.0125")
    assert s.to_bytes() == runner_result(CLOUD, "E", 40, tmp_path, "--dt", "0.0125")


def test_runs_continue_where_the_last_one_stopped(tmp_path):
    s = kestrovane.GravonSet.load(CLOUD)
    for passes in (1, 49, 0, 50):
        s.run("P", passes)
    assert s.time_count == 100
    assert s.to_bytes() == runner_result(CLOUD, "P", 100, tmp_path)


def test_values_written_between_runs_are_those_the_next_run_starts_from(tmp_path):
    # The run loop works on copies of the values; a write through a view must
    # reach them, as loading the written file would.
    s = kestrovane.GravonSet.load(CLOUD)
    s.run("E", 30)
    s.v[5:] *= -1
    s.x[10] += extended("0.5")
    s.present[12] = False
    middle = tmp_path / "middle.ulv"
    s.save(middle)
    s.run("E", 30)
    assert s.to_bytes() == runner_result(middle, "E", 30, tmp_path)


@pytest.mark.parametrize("mode", ["positions", "velocities"])
def test_the_listing_is_the_runners(mode):
    s = kestrovane.GravonSet.load(CLOUD)
    s.run("SE", 60)
    expected = run_runner("-l", "SE", "-n", 60, "--list", mode, CLOUD).stdout
    assert s.listing(mode) == expected


def test_a_trace_holds_what_the_runners_trace_holds(tmp_path):
    # The pair annihilates in pass 24: its slots are NaN in the frames after.
    csv = tmp_path / "trace.csv"
    run_runner("-n", 30, "--trace", csv, "--every", 5, PAIR)
    frames, passes = kestrovane.GravonSet.load(PAIR).trace("E", 30, every=5)
    assert frames.shape == (6, 48, 6) and frames.dtype == np.longdouble
    np.testing.assert_array_equal(passes, [5, 10, 15, 20, 25, 30])
    expected = np.full((6, 48, 6), np.nan, dtype=np.longdouble)
    for line in csv.read_text().splitlines()[1:]:
        cells = line.split(",")
        expected[int(cells[0]) // 5 - 1, int(cells[1]) - 1] = [np.longdouble(c) for c in cells[2:]]
    np.testing.assert_array_equal(frames, expected)
    assert np.isnan(frames[4:, 5:7]).all() and not np.isnan(frames[:4, 5:7]).any()


def test_a_trace_shorter_than_its_interval_has_no_frame():
    frames, passes = kestrovane.GravonSet.load(PAIR).trace("E", 4, every=5)
    assert frames.shape == (0, 48, 6) and passes.shape == (0,)


def test_a_fault_leaves_the_last_complete_pass(runaway, tmp_path):
    s, path = runaway
    runner = run_runner("-n", 80, "-o", tmp_path / "out.ulv", path, check=False)
    assert runner.returncode == 1 and runner.stderr == "pass 51: Floating point overflow\n"
    with pytest.raises(kestrovane.FloatingPointFault) as raised:
        s.run("E", 80)
    fault = raised.value
    assert isinstance(fault, ArithmeticError)
    assert str(fault) == "Floating point overflow" and fault.passes_done == 50
    assert fault.set is s and s.time_count == 50
    assert s.to_bytes() == (tmp_path / "out.ulv").read_bytes()
    # The next run starts from there, so it faults in its first pass.
    with pytest.raises(kestrovane.FloatingPointFault) as again:
        s.run("E", 1)
    assert again.value.passes_done == 0 and s.to_bytes() == (tmp_path / "out.ulv").read_bytes()


def test_a_fault_in_a_trace_carries_the_frames_so_far(runaway):
    s, _ = runaway
    with pytest.raises(kestrovane.FloatingPointFault) as raised:
        s.trace("E", 80, every=20)
    frames, passes = raised.value.trace
    np.testing.assert_array_equal(passes, [20, 40])
    at40 = runaway_set()
    at40.run("E", 40)
    np.testing.assert_array_equal(frames[1, 5], [at40.x[5], 0, 0, at40.v[5], 0, 0])


def test_two_gravons_on_one_point_fault_at_once():
    s = kestrovane.GravonSet()
    s.present[[5, 6]] = True
    s.a[:] = s.b[:] = 1
    before = s.to_bytes()
    with pytest.raises(kestrovane.FloatingPointFault, match="^Floating point division by zero$"):
        s.run("SE", 10)
    assert s.to_bytes() == before and s.time_count == 0


BAD_ARGUMENTS = {
    "unknown law": (
        lambda s: s.run("Q", 1), ValueError, "Unknown law 'Q': choose E, P, SE, SP or zero."
    ),
    "law of no kind": (
        lambda s: s.run(3, 1), TypeError, "law must be a str or a kestrovane.Law, not int"
    ),
    "law of no value": (
        lambda s: s.run(kestrovane.Law(7), 1), ValueError, "Unknown law 7: choose E, P,"
    ),
    "negative passes": (
        lambda s: s.run("E", -1), ValueError, "passes must be between 0 and 2**63-1, not -1"
    ),
    "passes beyond 64 bits": (
        lambda s: s.run("E", 2**64), ValueError,
        "passes must be between 0 and 2**63-1, not 18446744073709551616",
    ),
    "passes just beyond 2**63-1": (
        lambda s: s.trace("E", 2**63), ValueError, "passes must be between 0 and 2**63-1",
    ),
    "passes of no kind": (lambda s: s.run("E", 2.0), TypeError, "passes must be an int, not float"),
    "no interval": (
        lambda s: s.trace("E", 5, every=0), ValueError, "every must be between 1 and 2**63-1"
    ),
    "interval beyond 64 bits": (
        lambda s: s.trace("E", 5, every=2**64), ValueError,
        "every must be between 1 and 2**63-1, not 18446744073709551616",
    ),
    "text dt": (lambda s: s.run("E", 1, dt="0.1"), TypeError, "dt must be a real number, not str"),
    "mode": (lambda s: s.listing("speeds"), ValueError, "listing takes positions or velocities"),
}


@pytest.mark.parametrize("case", BAD_ARGUMENTS)
def test_bad_arguments_are_refused_before_anything_runs(case):
    call, error, text = BAD_ARGUMENTS[case]
    s = kestrovane.GravonSet.load(CLOUD)
    before = s.to_bytes()
    with pytest.raises(error) as raised:
        call(s)
    assert str(raised.value).startswith(text)
    assert s.to_bytes() == before and s.time_count == 0


def send_ctrl_c_soon(seconds):
    # The timer's thread is Python code: it runs only because the run
    # releases the GIL.
    timer = threading.Timer(seconds, signal.raise_signal, [signal.SIGINT])
    timer.start()
    return timer


def test_ctrl_c_stops_at_the_end_of_a_pass(tmp_path):
    s = kestrovane.GravonSet.load(CLOUD)
    passes = 300_000  # about a minute
    timer = send_ctrl_c_soon(0.3)
    with pytest.raises(KeyboardInterrupt):
        s.run("E", passes)
    timer.join()
    assert 0 < s.time_count < passes
    assert s.to_bytes() == runner_result(CLOUD, "E", s.time_count, tmp_path)


def test_a_signal_handler_that_does_not_raise_lets_the_run_go_on():
    s = kestrovane.GravonSet.load(CLOUD)
    seen = []

    def handler(number, frame):
        # It runs during the run, in which the set refuses to be read.
        with pytest.raises(RuntimeError, match="in a run"):
            s.listing()
        seen.append(number)

    previous = signal.signal(signal.SIGINT, handler)
    try:
        timer = send_ctrl_c_soon(0.05)
        s.run("E", 10_000)  # about two seconds
        timer.join()
    finally:
        signal.signal(signal.SIGINT, previous)
    assert seen == [signal.SIGINT] and s.time_count == 10_000


def test_a_run_in_another_thread_equals_one_in_the_main_thread():
    sets = [kestrovane.GravonSet.load(CLOUD) for _ in range(3)]
    threads = [threading.Thread(target=s.run, args=("P", 100)) for s in sets[1:]]
    for thread in threads:
        thread.start()
    sets[0].run("P", 100)
    for thread in threads:
        thread.join()
    assert sets[1].to_bytes() == sets[0].to_bytes() == sets[2].to_bytes()


def test_a_callback_sees_the_set_after_every_kth_pass(tmp_path):
    s = kestrovane.GravonSet.load(CLOUD)
    seen = []

    def note(t, done):
        assert t is s
        seen.append((done, t.time_count, t.to_bytes()))

    s.run("SP", 30, every=10, callback=note)
    assert [(done, count) for done, count, _ in seen] == [(10, 10), (20, 20), (30, 30)]
    assert seen[1][2] == runner_result(CLOUD, "SP", 20, tmp_path)
    assert s.to_bytes() == runner_result(CLOUD, "SP", 30, tmp_path)


def test_a_callback_that_returns_false_stops_the_run_at_that_pass(tmp_path):
    s = kestrovane.GravonSet.load(CLOUD)
    s.run("E", 100, every=7, callback=lambda t, done: done < 21)
    assert s.time_count == 21
    assert s.to_bytes() == runner_result(CLOUD, "E", 21, tmp_path)


def test_what_a_callback_writes_is_what_the_next_pass_starts_from(tmp_path):
    # As two runs with the same change between them.
    def kick(t, done):
        if done == 20:
            t.v[10] += extended("0.25")
            t.present[12] = False

    s = kestrovane.GravonSet.load(CLOUD)
    s.run("SE", 40, every=20, callback=kick)
    split = kestrovane.GravonSet.load(CLOUD)
    split.run("SE", 20)
    kick(split, 20)
    split.run("SE", 20)
    assert s.to_bytes() == split.to_bytes()


def test_a_callback_that_raises_stops_the_run_and_its_exception_goes_on(tmp_path):
    s = kestrovane.GravonSet.load(CLOUD)

    def fail(t, done):
        if done == 9:
            raise LookupError("enough")

    with pytest.raises(LookupError, match="enough"):
        s.run("P", 50, every=3, callback=fail, archive=tmp_path / "a.kva")
    assert s.time_count == 9
    assert list(kestrovane.Archive(tmp_path / "a.kva").passes) == [0, 3, 6, 9]


def test_a_callback_cannot_start_another_run_of_its_set():
    s = kestrovane.GravonSet.load(CLOUD)
    with pytest.raises(RuntimeError, match="inside its own callback"):
        s.run("E", 5, callback=lambda t, done: t.run("E", 1))
    assert s.time_count == 1


@pytest.mark.parametrize(
    "keywords, error, text",
    [
        ({"callback": 3}, TypeError, "callback must be callable, not int"),
        ({"progress": "yes"}, TypeError, "progress must be True or False"),
        ({"archive": 3}, TypeError, ""),
        ({"every": 0, "callback": print}, ValueError, "every must be between 1 and 2**63-1"),
    ],
    ids=["callback of no kind", "progress of no kind", "archive of no kind", "no interval"],
)
def test_bad_keywords_are_refused_before_anything_runs(keywords, error, text, tmp_path):
    s = kestrovane.GravonSet.load(CLOUD)
    before = s.to_bytes()
    with pytest.raises(error) as raised:
        s.run("E", 5, dt=extended("0.5"), **keywords)
    assert str(raised.value).startswith(text)
    assert s.to_bytes() == before and s.time_count == 0


def run_in_child(code, **environment):
    result = subprocess.run(
        [sys.executable, "-c", code], capture_output=True, text=True, timeout=120,
        env={**os.environ, **environment},
    )
    return result


def test_progress_shows_a_bar_of_the_passes():
    pytest.importorskip("tqdm")
    result = run_in_child(
        "import kestrovane\n"
        "s = kestrovane.GravonSet.load(%r)\n"
        "s.run('E', 3000, progress=True)\n"
        "print(s.time_count)\n" % str(CLOUD)
    )
    assert result.returncode == 0 and result.stdout == "3000\n", result.stderr
    assert "3000/3000" in result.stderr.splitlines()[-1]


def test_progress_without_tqdm_says_what_is_missing_and_runs_nothing():
    result = run_in_child(
        "import sys\n"
        "sys.modules['tqdm'] = None\n"
        "import kestrovane\n"
        "s = kestrovane.GravonSet.load(%r)\n"
        "try:\n"
        "    s.run('E', 10, progress=True)\n"
        "except ModuleNotFoundError as e:\n"
        "    print(e, s.time_count)\n" % str(CLOUD)
    )
    assert "tqdm is not installed" in result.stdout and result.stdout.endswith(" 0\n")


def test_ctrl_c_during_a_trace_keeps_the_frames_so_far():
    s = kestrovane.GravonSet.load(CLOUD)
    # Frames every 10 passes, so that even a sanitized build has some when Ctrl+C comes.
    timer = send_ctrl_c_soon(0.5)
    with pytest.raises(KeyboardInterrupt) as raised:
        s.trace("E", 300_000, every=10)
    timer.join()
    frames, passes = raised.value.trace
    assert len(passes) == s.time_count // 10 > 0
    assert frames.shape == (len(passes), 48, 6) and passes[-1] == 10 * len(passes)
    again = kestrovane.GravonSet.load(CLOUD)
    again.run("E", int(passes[-1]))
    np.testing.assert_array_equal(frames[-1, :, 0], np.where(again.present, again.x, np.nan))


def test_a_trace_tells_which_slots_were_present():
    frames, passes = trace = kestrovane.GravonSet.load(PAIR).trace("E", 30, every=5)
    assert trace.present.shape == (6, 48) and trace.present.dtype == np.bool_
    assert (trace.present == ~np.isnan(frames[:, :, 0])).all()
    assert trace.present[:4, 5:7].all() and not trace.present[4:, 5:7].any()


@pytest.mark.parametrize("law", LAWS)
def test_a_run_on_threads_gives_the_bytes_of_a_run_on_one(law, tmp_path, monkeypatch):
    one = kestrovane.GravonSet.load(CLOUD)
    one.run(law, 60, threads=1)
    for threads in (2, 3, 4):
        s = kestrovane.GravonSet.load(CLOUD)
        s.run(law, 60, threads=threads)
        assert s.to_bytes() == one.to_bytes(), threads
    monkeypatch.setenv("KESTROVANE_THREADS", "3")
    s = kestrovane.GravonSet.load(CLOUD)
    frames, passes = s.trace(law, 60, every=20)
    assert s.to_bytes() == one.to_bytes()
    assert list(passes) == [20, 40, 60]
    assert one.to_bytes() == runner_result(CLOUD, law, 60, tmp_path)


@pytest.mark.parametrize(
    "threads, error, text",
    [
        (0, ValueError, "^threads '0' is not a number of threads from 1 to 64$"),
        (-1, ValueError, "^threads '-1' is not a number of threads from 1 to 64$"),
        (65, ValueError, "^threads '65' is not a number of threads from 1 to 64$"),
        (2**64, ValueError, "^threads '18446744073709551616' is not a number of threads"),
        (2.0, TypeError, "threads must be an int"),
        ("3", TypeError, "threads must be an int"),
    ],
)
def test_a_bad_thread_count_is_refused_before_the_set_changes(threads, error, text):
    s = kestrovane.GravonSet.load(CLOUD)
    before = s.to_bytes()
    with pytest.raises(error, match=text):
        s.run("SP", 5, dt=extended("0.5"), threads=threads)
    assert s.to_bytes() == before and s.time_count == 0


def test_a_bad_thread_variable_is_refused_and_a_count_given_goes_first(monkeypatch):
    monkeypatch.setenv("KESTROVANE_THREADS", "many")
    s = kestrovane.GravonSet.load(CLOUD)
    with pytest.raises(ValueError, match="KESTROVANE_THREADS 'many' is not a number of threads"):
        s.run("E", 5)
    with pytest.raises(ValueError, match="KESTROVANE_THREADS 'many'"):
        s.trace("E", 5)
    assert s.time_count == 0
    s.run("E", 5, threads=2)
    assert s.time_count == 5
