"""Sweeps on Dask distributed, on worker processes that listen on 127.0.0.1."""

import os
import subprocess
import sys

import numpy as np
import pytest
from dask.distributed import Client, LocalCluster

import kestrovane
from conftest import EXAMPLES, runaway_set

# Worker processes that cannot start or answer end the test, not the session.
TIMEOUT = "60s"


@pytest.fixture(scope="module")
def client():
    with LocalCluster(
        n_workers=2,
        threads_per_worker=1,
        processes=True,
        host="127.0.0.1",
        dashboard_address="127.0.0.1:0",
        timeout=TIMEOUT,
    ) as cluster, Client(cluster, timeout=TIMEOUT) as client:
        client.wait_for_workers(2, timeout=60)
        workers = client.scheduler_info()["workers"]
        assert all(address.startswith("tcp://127.0.0.1:") for address in workers)
        yield client


def serial(inputs, law, passes, dt=None):
    count = len(inputs)
    laws = law if isinstance(law, list) else [law] * count
    passes = passes if isinstance(passes, list) else [passes] * count
    dts = dt if isinstance(dt, list) else [dt] * count
    results = []
    for item, law, passes, dt in zip(inputs, laws, passes, dts):
        if isinstance(item, kestrovane.GravonSet):
            s = item.copy()
        else:
            s = kestrovane.GravonSet.load(item)
        try:
            s.run(law, passes, dt)
        except kestrovane.FloatingPointFault as fault:
            results.append(fault)
        else:
            results.append(s)
    return results


def assert_same_results(results, expected):
    assert len(results) == len(expected)
    for result, wanted in zip(results, expected):
        assert type(result) is type(wanted)
        if isinstance(wanted, kestrovane.FloatingPointFault):
            assert str(result) == str(wanted) and result.passes_done == wanted.passes_done
            result, wanted = result.set, wanted.set
        assert result.to_bytes() == wanted.to_bytes()
        assert result.time_count == wanted.time_count


def test_a_sweep_equals_serial_runs_in_input_order(client):
    cloud = kestrovane.GravonSet.load(next(p for p in EXAMPLES if p.stem == "Cloud48"))
    wider = cloud.copy()
    wider.ann_distance = 0.25
    inputs = [*EXAMPLES, cloud, runaway_set(), wider, str(EXAMPLES[0])]
    before = [s.to_bytes() for s in (cloud, wider)]
    results = kestrovane.sweep(inputs, kestrovane.Law.E, 80, client=client, errors="return")
    assert_same_results(results, serial(inputs, "E", 80))
    assert isinstance(results[4], kestrovane.FloatingPointFault)
    assert [s.to_bytes() for s in (cloud, wider)] == before


def test_a_sweep_takes_a_time_step(client):
    inputs = EXAMPLES[:2]
    results = kestrovane.sweep(inputs, "SP", 30, dt=0.005, client=client)
    assert_same_results(results, serial(inputs, "SP", 30, 0.005))


def test_without_a_client_a_sweep_makes_its_own_cluster():
    inputs = EXAMPLES[:2]
    assert_same_results(kestrovane.sweep(inputs, "P", 40), serial(inputs, "P", 40))


@pytest.mark.parametrize(
    "inputs, law, passes, error",
    [
        (EXAMPLES, "Q", 10, ValueError),
        (EXAMPLES, 1, 10, TypeError),
        (EXAMPLES, "E", -1, ValueError),
        (EXAMPLES, "E", 2.5, TypeError),
        (EXAMPLES, ["E"] * (len(EXAMPLES) + 1), 10, ValueError),
        (EXAMPLES, "E", [10] * (len(EXAMPLES) - 1), ValueError),
        (EXAMPLES, ["E", "Q", "P"][: len(EXAMPLES)], 10, ValueError),
        ([EXAMPLES[0], "/nowhere/set.ulv"], "E", 10, FileNotFoundError),
        (str(EXAMPLES[0]), "E", 10, TypeError),
    ],
    ids=[
        "unknown law",
        "law of no kind",
        "negative passes",
        "passes of no kind",
        "a law too many",
        "a pass count too few",
        "one law unknown",
        "missing file",
        "one path alone",
    ],
)
def test_bad_inputs_fail_before_any_cluster_starts(inputs, law, passes, error):
    # With no cluster at hand the call would have to start one: it must not.
    with pytest.raises(error) as raised:
        kestrovane.sweep(inputs, law, passes, client=object())
    if error is FileNotFoundError:
        assert raised.value.filename == "/nowhere/set.ulv"


def test_without_dask_a_sweep_says_what_is_missing():
    # As installed from the Debian package without its recommendations.
    path = EXAMPLES[0]
    result = subprocess.run(
        [sys.executable, "-c",
         "import sys\n"
         "sys.modules['dask'] = sys.modules['distributed'] = None\n"
         "import kestrovane\n"
         "try:\n"
         "    kestrovane.sweep([%r], 'E', 10, as_completed=True)\n"
         "except ModuleNotFoundError as e:\n"
         "    print(e)\n" % str(path)],
        capture_output=True, text=True, timeout=120)
    # At the call, not when the first result is asked for.
    assert "Dask distributed, and it is not installed" in result.stdout, result.stderr


def test_a_sweep_of_nothing_is_empty():
    assert kestrovane.sweep([], "E", 10, client=object()) == []


def test_a_client_of_threads_runs_copies_too():
    # Threads share the caller's objects: a set listed three times came back
    # three times as itself, run three times over.
    cloud = kestrovane.GravonSet.load(next(p for p in EXAMPLES if p.stem == "Cloud48"))
    before = cloud.to_bytes()
    with LocalCluster(n_workers=1, threads_per_worker=3, processes=False,
                      dashboard_address="127.0.0.1:0") as cluster, Client(cluster) as threads:
        results = kestrovane.sweep([cloud] * 3, "SE", 200, client=threads)
    assert len({id(r) for r in results}) == 3 and all(r is not cloud for r in results)
    assert [r.time_count for r in results] == [200] * 3
    assert cloud.to_bytes() == before and cloud.time_count == 0
    assert_same_results(results, serial([cloud] * 3, "SE", 200))


def test_each_set_may_have_its_own_law_passes_and_time_step(client):
    inputs = [*EXAMPLES, EXAMPLES[0]]
    laws = ["E", kestrovane.Law.SP, "zero", "SE"][: len(inputs)]
    passes = [10, 20, 30, 40][: len(inputs)]
    dts = [None, 0.005, np.longdouble("0.0125"), None][: len(inputs)]
    results = kestrovane.sweep(inputs, laws, passes, dts, client=client)
    assert_same_results(results, serial(inputs, [str(getattr(law, "name", law)) for law in laws],
                                        passes, dts))


def test_errors_raise_or_come_back_in_their_place(client, tmp_path):
    missing = tmp_path / "missing.ulv"
    inputs = [EXAMPLES[0], runaway_set(), missing]
    results = kestrovane.sweep(inputs, "E", 80, client=client, errors="return")
    assert results[0].to_bytes() == serial(EXAMPLES[:1], "E", 80)[0].to_bytes()
    assert isinstance(results[1], kestrovane.FloatingPointFault) and results[1].passes_done == 50
    assert isinstance(results[2], FileNotFoundError) and results[2].filename == str(missing)
    with pytest.raises(kestrovane.FloatingPointFault, match="overflow"):
        kestrovane.sweep(inputs[:2], "E", 80, client=client)
    with pytest.raises(ValueError, match="errors takes 'raise' or 'return'"):
        kestrovane.sweep(inputs, "E", 80, client=client, errors="ignore")


def test_results_can_come_as_the_runs_finish(client):
    inputs = [*EXAMPLES, runaway_set()]
    pairs = list(kestrovane.sweep(inputs, "P", 60, client=client, errors="return",
                                  as_completed=True))
    assert sorted(index for index, _ in pairs) == list(range(len(inputs)))
    assert_same_results([result for _, result in sorted(pairs, key=lambda p: p[0])],
                        serial(inputs, "P", 60))


def test_without_a_client_there_is_a_worker_for_each_processor_it_may_use(monkeypatch):
    import dask.distributed

    made = []
    real = dask.distributed.LocalCluster

    def counting(*arguments, **keywords):
        made.append(keywords["n_workers"])
        return real(*arguments, **keywords)

    monkeypatch.setattr(dask.distributed, "LocalCluster", counting)
    allowed = os.sched_getaffinity(0)
    os.sched_setaffinity(0, sorted(allowed)[:2])
    try:
        results = kestrovane.sweep(EXAMPLES * 2, "E", 5)
    finally:
        os.sched_setaffinity(0, allowed)
    assert made == [min(2, len(allowed))] and len(results) == len(EXAMPLES) * 2


def test_progress_shows_a_bar_of_the_runs_done(client, capsys):
    pytest.importorskip("tqdm")
    results = kestrovane.sweep(EXAMPLES, "E", 10, client=client, progress=True)
    assert len(results) == len(EXAMPLES)
    assert f"{len(EXAMPLES)}/{len(EXAMPLES)}" in capsys.readouterr().err
