"""Gravon sets in and out of Python: bytes, files, numpy views and errors."""

import copy
import errno
import os
import pickle
import resource
import signal
import subprocess
import sys
import time

import numpy as np
import pytest

import kestrovane
from conftest import EXAMPLES, extended

RECORD_SIZE = 3912
# Offsets of the record: the two run parameters, the switch, then eight
# blocks of 48 reals and the 48 present bytes.
REALS = [0, 10] + [24 + 480 * block + 10 * slot for block in range(8) for slot in range(48)]
ANN_ENABLED = 20
PRESENT = 3864


def record_with_reals(patterns):
    """A record whose reals cycle through the 10-byte patterns, every slot
    present and annihilation on, as the program writes such a set."""
    record = bytearray(RECORD_SIZE)
    for index, offset in enumerate(REALS):
        record[offset : offset + 10] = patterns[index % len(patterns)]
    record[ANN_ENABLED] = 1
    record[PRESENT:] = b"\x01" * 48
    return bytes(record)


def extended_bytes(significand, exponent_word):
    return significand.to_bytes(8, "little") + exponent_word.to_bytes(2, "little")


# Patterns that a round through the x87 unit would change or refuse.
ODD_PATTERNS = {
    "signalling NaN": extended_bytes(0x8000_0000_0000_0001, 0x7FFF),
    "NaN with payload": extended_bytes(0xC123_4567_89AB_CDEF, 0xFFFF),
    "pseudo-NaN": extended_bytes(0x0000_0000_0000_0001, 0x7FFF),
    "pseudo-infinity": extended_bytes(0, 0x7FFF),
    "unnormal": extended_bytes(0x4000_0000_0000_0000, 0x3FFF),
    "pseudo-denormal": extended_bytes(0x8000_0000_0000_0000, 0x0000),
    "denormal": extended_bytes(0x0000_0000_0000_0001, 0x0000),
    "negative zero": extended_bytes(0, 0x8000),
    "infinity": extended_bytes(0x8000_0000_0000_0000, 0x7FFF),
    "largest": extended_bytes(0xFFFF_FFFF_FFFF_FFFF, 0x7FFE),
}


def test_an_empty_set_is_a_record_of_zero_bytes():
    s = kestrovane.GravonSet()
    assert s.to_bytes() == bytes(RECORD_SIZE)
    assert not s.present.any() and not s.ann_enabled
    assert s.dt == 0 and s.ann_distance == 0 and s.time_count == 0


@pytest.mark.parametrize("path", EXAMPLES, ids=lambda p: p.stem)
def test_loading_and_saving_keeps_every_byte(path, tmp_path):
    s = kestrovane.GravonSet.load(path)
    assert s.to_bytes() == path.read_bytes()
    s.save(tmp_path / "copy.ulv")
    assert (tmp_path / "copy.ulv").read_bytes() == path.read_bytes()


@pytest.mark.parametrize("name", ODD_PATTERNS)
def test_odd_bit_patterns_survive_a_round_trip(name, tmp_path):
    one = extended_bytes(0x8000_0000_0000_0000, 0x3FFF)
    record = record_with_reals([ODD_PATTERNS[name], one])
    assert kestrovane.GravonSet.from_bytes(record).to_bytes() == record
    path = tmp_path / "odd.ulv"
    path.write_bytes(record)
    s = kestrovane.GravonSet.load(path)
    s.save(path)
    assert path.read_bytes() == record


def test_random_reals_survive_a_round_trip():
    patterns = [bytes(p) for p in np.random.default_rng(48).integers(0, 256, (97, 10), np.uint8)]
    record = record_with_reals(patterns)
    s = kestrovane.GravonSet.from_bytes(record)
    assert s.to_bytes() == record
    assert s.x[3].tobytes()[:10] == record[984 + 30 : 984 + 40]


def test_flags_are_written_as_the_program_writes_them():
    # Any non-zero byte reads as true and is written as 1; padding as 0.
    record = bytearray(RECORD_SIZE)
    record[ANN_ENABLED] = 255
    record[21:24] = b"\xaa\xbb\xcc"
    record[PRESENT] = 7
    s = kestrovane.GravonSet.from_bytes(bytes(record))
    assert s.ann_enabled and s.present[0] and not s.present[1:].any()
    written = s.to_bytes()
    assert written[ANN_ENABLED] == 1 and written[21:24] == bytes(3) and written[PRESENT] == 1
    s.present.view(np.uint8)[1] = 9
    assert s.to_bytes()[PRESENT + 1] == 1


def test_a_file_longer_than_a_record_loads_from_its_start(tmp_path):
    path = tmp_path / "long.ulv"
    record = EXAMPLES[0].read_bytes()
    path.write_bytes(record + b"more")
    assert kestrovane.GravonSet.load(path).to_bytes() == record


@pytest.mark.parametrize("size", [0, RECORD_SIZE - 1, RECORD_SIZE + 1])
def test_from_bytes_takes_exactly_one_record(size):
    with pytest.raises(ValueError, match=f"3912 bytes, not {size}"):
        kestrovane.GravonSet.from_bytes(bytes(size))


def test_arrays_are_views_that_write_into_the_set():
    s = kestrovane.GravonSet()
    x = s.x
    assert x.dtype == np.longdouble and x.shape == (48,)
    x[5] = extended("0.1")
    s.a[:] = 3
    s.present[5] = True
    record = s.to_bytes()
    assert record[984 + 50 : 984 + 60] == extended("0.1").tobytes()[:10]
    assert record[24:34] == np.longdouble(3).tobytes()[:10]
    assert s.present[5] and s.x[5] == extended("0.1")
    s.w = np.arange(48)
    assert s.w[47] == 47


def test_a_view_keeps_its_set_alive():
    x = kestrovane.GravonSet.load(EXAMPLES[0]).x
    assert x.base is not None
    expected = kestrovane.GravonSet.load(EXAMPLES[0]).x.copy()
    np.testing.assert_array_equal(x, expected)


def test_run_parameters_keep_every_bit():
    s = kestrovane.GravonSet()
    third = np.longdouble(1) / 3
    s.dt = third
    s.ann_distance = extended("0.01")
    s.ann_enabled = True
    assert type(s.dt) is np.longdouble and s.dt == third
    record = s.to_bytes()
    assert record[10:20] == third.tobytes()[:10]
    assert record[0:10] == bytes.fromhex("0AD7A3703D0AD7A3F83F")
    assert record[ANN_ENABLED] == 1


@pytest.mark.parametrize("value", [None, "0.1", [1, 2]], ids=["None", "str", "list"])
def test_a_time_step_must_be_one_number(value):
    with pytest.raises(TypeError):
        kestrovane.GravonSet().dt = value


def test_pickles_and_copies_are_whole_and_independent():
    s = kestrovane.GravonSet.load(EXAMPLES[0])
    s.run("E", 3)
    for other in (pickle.loads(pickle.dumps(s)), s.copy(), copy.copy(s), copy.deepcopy(s)):
        assert other.to_bytes() == s.to_bytes() and other.time_count == 3
        other.x[5] = 99
        assert s.x[5] != 99


def test_every_pickle_protocol_keeps_sets_and_laws_in_a_child_process():
    # Protocols 0 and 1 used to abort the interpreter; a child keeps the
    # session alive should they do so again.
    code = (
        "import pickle, kestrovane\n"
        "s = kestrovane.GravonSet.load(%r)\n"
        "s.run('SE', 2)\n"
        "for p in range(pickle.HIGHEST_PROTOCOL + 1):\n"
        "    t, law = pickle.loads(pickle.dumps((s, kestrovane.Law.SP), p))\n"
        "    assert t.to_bytes() == s.to_bytes() and t.time_count == 2, p\n"
        "    assert law == kestrovane.Law.SP and law.name == 'SP', p\n"
        "print('ok')\n" % str(EXAMPLES[0])
    )
    result = subprocess.run([sys.executable, "-c", code], capture_output=True, text=True,
                            timeout=60)
    assert result.returncode == 0 and result.stdout == "ok\n", result.stderr


def test_a_set_made_by_new_alone_is_refused():
    s = kestrovane.GravonSet.__new__(kestrovane.GravonSet)
    for use in (lambda: s.run("E", 1), lambda: s.x, lambda: s.to_bytes(), lambda: repr(s),
                lambda: s.copy(), lambda: pickle.dumps(s)):
        with pytest.raises(TypeError, match="never made: call GravonSet()"):
            use()


def non_contiguous_views(record):
    """Buffers whose bytes, as Python reads them, are not those that follow
    their first element in memory."""
    doubled = bytes(b for b in record for _ in range(2))
    array = np.frombuffer(record, np.uint8)
    return {
        "every second byte": memoryview(doubled)[::2],
        "reversed": array[::-1],
        "transposed": array.reshape(8, 489).T,
        "a column of a wider array": np.stack([array, array[::-1]], axis=1)[:, 0],
    }


@pytest.mark.parametrize("case", non_contiguous_views(bytes(RECORD_SIZE)))
def test_from_bytes_reads_a_strided_buffer_as_python_sees_it(case):
    record = EXAMPLES[0].read_bytes()
    view = non_contiguous_views(record)[case]
    expected = kestrovane.GravonSet.from_bytes(bytes(memoryview(view)))
    assert kestrovane.GravonSet.from_bytes(view).to_bytes() == expected.to_bytes()


def test_from_bytes_counts_bytes_not_items():
    record = EXAMPLES[0].read_bytes()
    wide = np.frombuffer(record, np.uint16)
    assert kestrovane.GravonSet.from_bytes(wide).to_bytes() == record
    with pytest.raises(ValueError, match="3912 bytes, not 7824"):
        kestrovane.GravonSet.from_bytes(wide.astype(np.uint32))


def test_repr_tells_the_set_apart():
    s = kestrovane.GravonSet.load(EXAMPLES[0])
    present = s.present.sum()
    assert repr(s) == f"<kestrovane.GravonSet: {present} of 48 slots present, dt 0.01, pass 0>"


def make_nothing(path):
    pass


def make_short_file(path):
    path.write_bytes(bytes(RECORD_SIZE - 1))


def make_folder(path):
    path.mkdir()


def make_fifo(path):
    os.mkfifo(path)


def make_set_before_the_nul(path):
    (path.parent / "set.ulv").write_bytes(EXAMPLES[0].read_bytes())


# The file to read, what is made there first, and what load() raises.
LOAD_FAILURES = {
    "missing file": ("set.ulv", make_nothing, FileNotFoundError, "File not found", errno.ENOENT),
    "missing folder": (
        "nowhere/set.ulv", make_nothing, FileNotFoundError, "Invalid filename", errno.ENOENT
    ),
    "short file": ("set.ulv", make_short_file, OSError, "Read beyond end of file", None),
    "a folder": ("set.ulv", make_folder, PermissionError, "File access denied", errno.EISDIR),
    # Refused at once: reading it would wait for a writer.
    "a FIFO": ("set.ulv", make_fifo, PermissionError, "File access denied", errno.ENXIO),
    "name too long": ("n" * 300, make_nothing, OSError, "I/O error 36", errno.ENAMETOOLONG),
    "NUL in the name": (
        "set.ulv\0.bak", make_set_before_the_nul, ValueError, "embedded null byte", None
    ),
}


def assert_raised_as_open_raises(error, text, number, path):
    """The program's text as strerror, errno, and the name the call was given."""
    if isinstance(error, ValueError):
        assert str(error) == text
        return
    assert error.strerror == text and error.errno == number
    assert error.filename == os.fspath(path)
    assert str(error) == f"[Errno {number}] {text}: {os.fspath(path)!r}"


@pytest.mark.parametrize("case", LOAD_FAILURES)
def test_load_failures_raise_the_programs_text(case, tmp_path):
    name, make, exception, text, number = LOAD_FAILURES[case]
    path = tmp_path / name
    make(path)
    with pytest.raises(exception) as raised:
        kestrovane.GravonSet.load(path)
    assert_raised_as_open_raises(raised.value, text, number, path)


def test_too_many_open_files(tmp_path):
    soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
    # No descriptor can be had once the lowest free one is the limit.
    lowest_free = os.open(os.devnull, os.O_RDONLY)
    os.close(lowest_free)
    resource.setrlimit(resource.RLIMIT_NOFILE, (lowest_free, hard))
    try:
        with pytest.raises(OSError) as raised:
            kestrovane.GravonSet.load(EXAMPLES[0])
    finally:
        resource.setrlimit(resource.RLIMIT_NOFILE, (soft, hard))
    assert_raised_as_open_raises(raised.value, "Too many open files", errno.EMFILE, EXAMPLES[0])


SAVE_FAILURES = {
    "missing folder": ("nowhere/set.ulv", FileNotFoundError, "Invalid filename", errno.ENOENT),
    "a folder": ("folder", PermissionError, "File access denied", errno.EISDIR),
    "full disk": ("/dev/full", OSError, "Disk full", errno.ENOSPC),
    "NUL in the name": ("set.ulv\0.bak", ValueError, "embedded null byte", None),
}


@pytest.mark.parametrize("case", SAVE_FAILURES)
def test_save_failures_raise_the_programs_text(case, tmp_path):
    name, exception, text, number = SAVE_FAILURES[case]
    (tmp_path / "folder").mkdir()
    path = tmp_path / name
    with pytest.raises(exception) as raised:
        kestrovane.GravonSet().save(path)
    assert_raised_as_open_raises(raised.value, text, number, path)
    assert sorted(p.name for p in tmp_path.iterdir()) == ["folder"]


# Values next to a boundary of 15 significant digits, on the side that a
# rounding to double would cross.
NUMBERS = {
    "below a rounding boundary": (extended("1.000000000000004999"), "1"),
    "above a rounding boundary": (extended("1.000000000000005001"), "1.00000000000001"),
    "one third": (np.longdouble(1) / 3, "0.333333333333333"),
    "smallest fixed": (extended("0.0001"), "0.0001"),
    "scientific": (extended("0.00001"), "1E-5"),
    "beyond double": (extended("1.5e4000"), "1.5E4000"),
    "a Python int": (120, "120"),
    "a Python float": (-2.5, "-2.5"),
}


@pytest.mark.parametrize("case", NUMBERS)
def test_format_number_reads_every_bit(case):
    value, text = NUMBERS[case]
    assert kestrovane.format_number(value) == text


def test_ctrl_c_while_load_waits_on_a_terminal_raises_keyboard_interrupt():
    # Reading a terminal waits for a line. Ctrl+C cuts the wait short, and the
    # handler's KeyboardInterrupt is what the caller gets, not the cut-off
    # call's "I/O error 4". A child process takes the signal as from a terminal.
    master, slave = os.openpty()
    terminal = os.ttyname(slave)
    os.close(slave)
    code = (
        "import kestrovane\n"
        "print('waiting', flush=True)\n"
        "try:\n"
        "    kestrovane.GravonSet.load(%r)\n"
        "except BaseException as e:\n"
        "    print(type(e).__name__, e)\n" % terminal
    )
    child = subprocess.Popen([sys.executable, "-c", code], stdout=subprocess.PIPE, text=True)
    try:
        assert child.stdout.readline() == "waiting\n"
        time.sleep(0.3)
        child.send_signal(signal.SIGINT)
        out, _ = child.communicate(timeout=20)
    finally:
        child.kill()
        os.close(master)
    assert out == "KeyboardInterrupt \n"
