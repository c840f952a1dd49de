"""The main window as the tests see it on the screen: where its view area,
run lamp and listing lie, and where the camera puts a point."""

import math
import time

from desktop import BLACK, LIME, POLL, TIMEOUT, wait_until

# Design values of the window.
PAN_HEIGHT = 182
PANEL1_WIDTH = 243
PAN_BORDER = 1
# The run lamp ShapeLime: its middle within Panel1.
LAMP_X, LAMP_Y = 150 + 9, 113 + 10
LAMP_STOPPED = (0, 255, 0)
LAMP_RUNNING = (0, 128, 0)

START_ZOOM = 120.0


def rotation(teta=0.0, psi=0.0, phi=0.0):
    """R(a, b, c) = Rx(a) * Ry(b) * Rz(c), rows of the matrix."""
    ca, sa = math.cos(teta), math.sin(teta)
    cb, sb = math.cos(psi), math.sin(psi)
    cc, sc = math.cos(phi), math.sin(phi)
    return (
        (cb * cc, -cb * sc, sb),
        (sa * sb * cc + ca * sc, -sa * sb * sc + ca * cc, -sa * cb),
        (-ca * sb * cc + sa * sc, ca * sb * sc + sa * cc, ca * cb),
    )


class MainWindow:
    def __init__(self, program):
        self.program = program
        self.display = program.display
        self.menubar = None
        self.refresh()

    def refresh(self):
        """Reads the window's place and size again (after a resize)."""
        self.geometry = self.program.geometry()
        g = self.geometry
        if self.menubar is None:
            # The menu bar ends where the black view area begins.
            def find():
                shot = self.display.screenshot()
                for y in range(g.top, g.top + g.height - PAN_HEIGHT):
                    if shot.pixel(g.left + 1, y) == BLACK:
                        return y - g.top
                return None
            self.menubar = wait_until(find, "the view area to be drawn black")
        self.view_left = g.left
        self.view_top = g.top + self.menubar
        self.view_width = g.width
        self.view_height = g.height - self.menubar - PAN_HEIGHT
        self.pan_top = self.view_top + self.view_height
        self.panel1_left = g.left + g.width - PAN_BORDER - PANEL1_WIDTH

    def centre(self):
        """The world origin's pixel on the screen, before any shift: half the
        outer width (frame included) and half the view area's height."""
        return (self.view_left + round(self.geometry.outer_width / 2),
                self.view_top + round(self.view_height / 2))

    def project(self, point, matrix=None, zoom=START_ZOOM, shift=(0, 0)):
        """Where the camera puts a point, as the screen pixel and the real
        column and row it was rounded from."""
        m = matrix or rotation()
        x, y, z = point
        rx = m[0][0] * x + m[0][1] * y + m[0][2] * z
        rz = m[2][0] * x + m[2][1] * y + m[2][2] * z
        cx, cy = self.centre()
        column = cx + rx * zoom / 2 + shift[0]
        row = cy + rz * zoom / 2 + shift[1]
        return (round(column), round(row))

    def in_view(self, x, y):
        return (self.view_left <= x < self.view_left + self.view_width
                and self.view_top <= y < self.view_top + self.view_height)

    def view_pixels(self, shot):
        """Every pixel of the view area that is not black, as {(x, y): rgb}."""
        found = {}
        rows = shot.crop(self.view_left, self.view_top, self.view_width, self.view_height)
        for dy, row in enumerate(rows):
            if row.count(0) == len(row):
                continue
            for dx in range(self.view_width):
                rgb = tuple(row[3 * dx:3 * dx + 3])
                if rgb != BLACK:
                    found[(self.view_left + dx, self.view_top + dy)] = rgb
        return found

    def lamp(self, shot):
        return shot.pixel(self.panel1_left + LAMP_X, self.pan_top + PAN_BORDER + LAMP_Y)

    def wait_for_lamp(self, colour, what):
        return wait_until(lambda: self.lamp(self.display.screenshot()) == colour, what)

    def listing_area(self):
        """The rectangle of the bottom panel left of Panel1: the listing's page."""
        return (self.view_left, self.panel1_left, self.pan_top, self.pan_top + PAN_HEIGHT)

    def wait_for_view(self, condition, what, timeout=TIMEOUT):
        """Waits until the window's place and size and its view area's pixels
        stay the same over two screenshots and the pixels satisfy condition;
        returns them."""
        last = [None]

        def settled():
            self.refresh()
            g = self.geometry
            pixels = self.view_pixels(self.display.screenshot())
            now = ((g.left, g.top, g.width, g.height), pixels)
            stable = now == last[0]
            last[0] = now
            return pixels if stable and condition(pixels) else None

        return wait_until(settled, what, timeout)


def lime_points(pixels):
    return {p for p, rgb in pixels.items() if rgb == LIME}


def wait_for_change(window, before, what, timeout=TIMEOUT):
    """Waits until the view area differs from the pixels given."""
    def changed():
        pixels = window.view_pixels(window.display.screenshot())
        return pixels if pixels != before else None
    return wait_until(changed, what, timeout)


def pause(seconds):
    """Lets the program run on for a while; never a wait for a condition."""
    time.sleep(max(seconds, POLL))
