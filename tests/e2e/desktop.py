"""A real X display with a window manager, the program on it, and the user's
keys, mouse and eyes: xdotool for input, screenshots for what is shown.

Every wait is for a condition with a deadline, so that a slow machine only
makes the tests slower."""

import ctypes
import os
import signal
import subprocess
import time

# Generous: two busy cores may take seconds for what takes milliseconds.
TIMEOUT = float(os.environ.get("KESTROVANE_E2E_TIMEOUT", "30"))
POLL = 0.05

SCREEN_WIDTH = 1024
SCREEN_HEIGHT = 768

WINDOW_TITLE = " << The Kestrovane Kv48-5F5>>"

BLACK = (0, 0, 0)
WHITE = (255, 255, 255)
RED = (255, 0, 0)
LIME = (0, 255, 0)


# Loaded once here: the child of a fork must not load a library, which could
# wait for a lock that another thread of the tests held at the fork.
_LIBC = ctypes.CDLL(None, use_errno=True)


def _end_with_parent():
    """Run in a child before it starts: it gets SIGTERM when the test ends
    without cleaning up (killed by ctest's timeout), so no server is left."""
    PR_SET_PDEATHSIG = 1
    _LIBC.prctl(PR_SET_PDEATHSIG, signal.SIGTERM)


def wait_until(condition, what, timeout=TIMEOUT):
    """Polls condition() until it returns something true and returns that."""
    deadline = time.monotonic() + timeout
    while True:
        result = condition()
        if result:
            return result
        if time.monotonic() > deadline:
            raise AssertionError("timed out after %g s waiting for %s" % (timeout, what))
        time.sleep(POLL)


class Screenshot:
    """The whole screen as 8-bit RGB, read from ImageMagick's PPM."""

    def __init__(self, ppm):
        magic, size, maxval, pixels = ppm.split(b"\n", 3)
        if magic != b"P6" or maxval != b"255":
            raise AssertionError("unexpected screenshot format %r %r" % (magic, maxval))
        self.width, self.height = map(int, size.split())
        self.pixels = pixels

    def pixel(self, x, y):
        i = (y * self.width + x) * 3
        return tuple(self.pixels[i:i + 3])

    def crop(self, left, top, width, height):
        """The rows of a rectangle, each a bytes object of RGB triples."""
        rows = []
        for y in range(top, top + height):
            i = (y * self.width + left) * 3
            rows.append(self.pixels[i:i + 3 * width])
        return rows

    def save(self, path):
        with open(path, "wb") as f:
            f.write(b"P6\n%d %d\n255\n" % (self.width, self.height) + self.pixels)


# Several people may run these tests at once on one machine: each run may keep
# to its own display numbers, "81-89" or "81".
DISPLAYS_VARIABLE = "KESTROVANE_E2E_DISPLAYS"

# How long a display waits for a number in its range to come free: the other
# tests of a parallel run give theirs back when each test ends.
DISPLAY_WAIT = 4 * TIMEOUT


def display_numbers(value):
    """The display numbers a range names, or None for an unset or empty value:
    then Xvfb takes the lowest free one."""
    if not value or not value.strip():
        return None
    first, dash, last = value.strip().partition("-")
    try:
        low = int(first)
        high = int(last) if dash else low
    except ValueError:
        low = high = -1
    if low < 0 or high < low:
        raise AssertionError("%s=%r: give a display number or a range such as 81-89"
                             % (DISPLAYS_VARIABLE, value))
    return list(range(low, high + 1))


class Display:
    """An Xvfb server with openbox, on the lowest free display number of the
    range KESTROVANE_E2E_DISPLAYS names, or else the lowest free one."""

    def __init__(self, workdir, screen=(SCREEN_WIDTH, SCREEN_HEIGHT)):
        self.workdir = workdir
        self.screen = screen
        self.openbox = None
        self.xvfb = None
        numbers = display_numbers(os.environ.get(DISPLAYS_VARIABLE))
        deadline = time.monotonic() + DISPLAY_WAIT
        number = None
        while number is None:
            # Another test may take a number between our look and our claim;
            # the server it started holds the number, ours ends: the next one.
            for candidate in numbers or [None]:
                number = self._start_server(candidate)
                if number is not None:
                    break
            else:
                if time.monotonic() > deadline:
                    raise AssertionError("no free X display among %s=%s within %g s"
                                         % (DISPLAYS_VARIABLE,
                                            os.environ.get(DISPLAYS_VARIABLE), DISPLAY_WAIT))
                if numbers:
                    time.sleep(0.5)
        self.number = number
        self.name = ":%d" % number
        self.env = {"DISPLAY": self.name, "PATH": os.environ.get("PATH", "/usr/bin:/bin")}
        try:
            with open(os.path.join(self.workdir, "openbox.log"), "wb") as log:
                self.openbox = subprocess.Popen(
                    ["openbox", "--sm-disable"], env=dict(self.env, HOME=self.workdir),
                    stdout=subprocess.DEVNULL, stderr=log, preexec_fn=_end_with_parent)
            wait_until(self.window_manager_running, "openbox to manage the display")
        except BaseException:
            self.close()
            raise

    def _start_server(self, number):
        """Xvfb on that number (None: the lowest free); the number once the
        server is ready, or None when another server holds it."""
        log_path = os.path.join(self.workdir, "xvfb.log")
        read_end, write_end = os.pipe()
        with open(log_path, "wb") as log:
            self.xvfb = subprocess.Popen(
                ["Xvfb", *([] if number is None else [":%d" % number]),
                 "-displayfd", str(write_end), "-screen", "0",
                 "%dx%dx24" % self.screen, "-nolisten", "tcp", "-noreset"],
                pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=log,
                preexec_fn=_end_with_parent)
        os.close(write_end)
        with os.fdopen(read_end) as pipe:
            ready = pipe.readline().strip()
        if ready:
            return int(ready)
        self.xvfb.wait()
        with open(log_path, "rb") as log:
            message = log.read().decode(errors="replace")
        if "already running" in message or "already active" in message:
            return None
        raise AssertionError("Xvfb did not start (exit %d); see %s:\n%s"
                             % (self.xvfb.returncode, log_path, message.strip()))

    def run(self, *args, check=True):
        result = subprocess.run(list(args), env=self.env, capture_output=True, timeout=TIMEOUT)
        if check and result.returncode != 0:
            raise AssertionError("%s failed: %s" % (" ".join(args), result.stderr.decode()))
        return result.stdout.decode()

    def window_manager_running(self):
        out = self.run("xprop", "-root", "_NET_SUPPORTING_WM_CHECK", check=False)
        return "window id" in out

    def screenshot(self):
        out = subprocess.run(["import", "-window", "root", "-depth", "8", "ppm:-"],
                             env=self.env, capture_output=True, timeout=TIMEOUT, check=True)
        return Screenshot(out.stdout)

    def visible_windows(self, title):
        out = self.run("xdotool", "search", "--onlyvisible", "--name", title, check=False)
        return [int(w) for w in out.split()]

    def key(self, *keys):
        self.run("xdotool", "key", "--clearmodifiers", *keys)

    def type(self, text):
        self.run("xdotool", "type", "--clearmodifiers", "--delay", "20", "--", text)

    def click(self, x, y, button=1):
        self.run("xdotool", "mousemove", str(x), str(y), "sleep", "0.05", "click", str(button))

    def drag(self, start, end, button=1):
        """Press at start, move to end in a few steps, release there: one
        chain of events, so that none overtakes another."""
        (x0, y0), (x1, y1) = start, end
        chain = ["mousemove", str(x0), str(y0), "mousedown", str(button)]
        for step in range(1, 5):
            chain += ["sleep", "0.05", "mousemove", str(x0 + (x1 - x0) * step // 4),
                      str(y0 + (y1 - y0) * step // 4)]
        self.run("xdotool", *chain, "sleep", "0.05", "mouseup", str(button))

    def close(self):
        for process in (self.openbox, self.xvfb):
            if process and process.poll() is None:
                process.terminate()
                try:
                    process.wait(timeout=10)
                except subprocess.TimeoutExpired:
                    process.kill()
                    process.wait()


class Geometry:
    """Where a top-level window's client area lies on the screen, and the
    size of the frame the window manager put round it."""

    def __init__(self, display, window):
        info = display.run("xwininfo", "-id", str(window))
        values = {}
        for line in info.splitlines():
            key, _, value = line.strip().partition(":")
            values[key] = value.strip()
        self.left = int(values["Absolute upper-left X"])
        self.top = int(values["Absolute upper-left Y"])
        self.width = int(values["Width"])
        self.height = int(values["Height"])
        extents = display.run("xprop", "-id", str(window), "_NET_FRAME_EXTENTS")
        left, right, top, bottom = (int(v) for v in extents.split("=")[1].split(","))
        self.frame_left, self.frame_right = left, right
        self.frame_top, self.frame_bottom = top, bottom

    @property
    def outer_width(self):
        return self.width + self.frame_left + self.frame_right

    @property
    def outer_height(self):
        return self.height + self.frame_top + self.frame_bottom


def frame_middle(display, window):
    g = Geometry(display, window)
    return (g.left - g.frame_left + g.outer_width / 2, g.top - g.frame_top + g.outer_height / 2)


def assert_in_the_middle(display, window, what):
    """The window's frame comes to the middle of the screen within a moment
    of its showing: it is placed again once the frame is known."""
    screen_middle = (SCREEN_WIDTH / 2, SCREEN_HEIGHT / 2)

    def centred():
        return all(abs(a - b) <= 1 for a, b in zip(frame_middle(display, window), screen_middle))

    try:
        wait_until(centred, "%s to come to the middle" % what, timeout=5)
    except AssertionError:
        raise AssertionError("%s's frame is centred at %s, the screen at %s"
                             % (what, frame_middle(display, window), screen_middle)) from None


class Program:
    """The desktop program on a display, with its own HOME."""

    def __init__(self, display, executable, home, args=(), env=None):
        self.display = display
        self.home = home
        self.config = os.path.join(home, ".config", "kestrovane")
        runtime = os.path.join(home, "runtime")
        os.makedirs(runtime, mode=0o700, exist_ok=True)
        env = dict(display.env, HOME=home, XDG_RUNTIME_DIR=runtime, LC_ALL="C.UTF-8",
                   QT_QPA_PLATFORM="xcb", **(env or {}))
        with open(os.path.join(home, "kestrovane.log"), "wb") as log:
            self.process = subprocess.Popen([executable, *args], env=env, cwd=home,
                                            stdout=log, stderr=subprocess.STDOUT,
                                            preexec_fn=_end_with_parent)
        try:
            self.window = wait_until(self.main_window, "the main window to be mapped")
            wait_until(self.is_active, "the main window to get the keyboard focus")
        except BaseException:
            self.stop()
            raise

    @property
    def start_file(self):
        return os.path.join(self.config, "Start.048")

    def main_window(self):
        if self.process.poll() is not None:
            raise AssertionError("kestrovane ended with code %d before its window showed"
                                 % self.process.returncode)
        windows = self.display.visible_windows(WINDOW_TITLE.strip(" <>"))
        return windows[0] if windows else None

    def is_active(self):
        out = self.display.run("xdotool", "getactivewindow", check=False)
        return out.strip() == str(self.window)

    def geometry(self):
        return Geometry(self.display, self.window)

    def is_running(self):
        return self.process.poll() is None

    def wait_for_exit(self, timeout=TIMEOUT):
        try:
            return self.process.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            raise AssertionError("kestrovane did not end within %g s" % timeout)

    def stop(self):
        if self.process.poll() is None:
            self.process.send_signal(signal.SIGTERM)
            try:
                self.process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()


def executable(name):
    """A program of the build under test, from the folder ctest names."""
    path = os.path.join(os.environ.get("KESTROVANE_BIN_DIR", ""), name)
    if not os.access(path, os.X_OK):
        raise AssertionError("%s not found; KESTROVANE_BIN_DIR must name the build's bin folder"
                             % path)
    return path


def write_start_file(home, set_path):
    """The start file as the program writes it: the path, no line end."""
    folder = os.path.join(home, ".config", "kestrovane")
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "Start.048"), "wb") as f:
        f.write(os.fsencode(set_path))
