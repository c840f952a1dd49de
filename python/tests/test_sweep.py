"""Sweeps on Dask distributed, on worker processes that listen on 127.0.0.1."""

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
    results = []
    for item in inputs:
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
    results = kestrovane.sweep(inputs, kestrovane.Law.E, 80, client=client)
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
        ([EXAMPLES[0], "/nowhere/set.ulv"], "E", 10, FileNotFoundError),
        (str(EXAMPLES[0]), "E", 10, TypeError),
    ],
    ids=[
        "unknown law",
        "law of no kind",
        "negative passes",
        "passes of no kind",
        "missing file",
        "one path alone",
    ],
)
def test_bad_inputs_fail_before_any_cluster_starts(inputs, law, passes, error):
    # With no cluster at hand the call would have to start one: it must not.
    with pytest.raises(error):
        kestrovane.sweep(inputs, law, passes, client=object())


def test_a_sweep_of_nothing_is_empty():
    assert kestrovane.sweep([], "E", 10, client=object()) == []
