"""Gravon sets shared by several tests."""

import math

from gravonfile import Gravon, GravonSet

# So far out along x that no pull on it or from it changes a bit of any
# value, and moving along y from 0 at a constant speed: with a Dt that is a
# power of two its Y is exactly the pass count times Dt.
FAR_SLOT = 48
FAR_X = 1.0e30
FAR_SPEED = 1.0


def circle_speed(a, b, radius):
    """Under the E law a partner pulls with a = A*B*exp(-B/d)/d^2; a circle
    of radius d needs v^2/d = a."""
    return math.sqrt(a * b * math.exp(-b / radius) / radius**2 * radius)


def orbit_set():
    """Two gravons circling a fixed one in the screen's plane (x and z), so
    that a run of any length keeps them in view, and the far pass counter
    (off the screen).
    Its Dt and annihilation distance are not the program's defaults."""
    s = GravonSet(dt=2.0**-10, ann_distance=0.02, ann_enabled=False)
    s.slots[1] = Gravon(A=4, B=1)
    s.slots[6] = Gravon(A=1, B=1, X=2.0, W=circle_speed(4, 1, 2.0))
    s.slots[7] = Gravon(A=1, B=1, X=-1.5, W=-circle_speed(4, 1, 1.5))
    s.slots[FAR_SLOT] = Gravon(A=1, B=1, X=FAR_X, U=FAR_SPEED)
    return s


def still_set():
    """Five fixed gravons, none on another's pixel, and no symmetry that a
    turn or a shift could map onto itself."""
    s = GravonSet(dt=0.01, ann_distance=0.01)
    points = [(1.0, 0.0, 0.0), (0.0, 0.0, 1.0), (-1.0, 0.5, -0.5), (0.5, 1.0, 0.25),
              (-0.25, -1.0, 0.75)]
    for slot, (x, y, z) in enumerate(points, start=1):
        s.slots[slot] = Gravon(A=1, B=1, X=x, Y=y, Z=z)
    return s


def positions(gravon_set):
    """The positions of the gravons that the start-up camera shows."""
    return [(g.X, g.Y, g.Z) for _, g in sorted(gravon_set.slots.items()) if abs(g.X) < 10]
