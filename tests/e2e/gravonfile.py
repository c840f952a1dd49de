"""Gravon set files for the tests: the 3912-byte record, written and read
without the program's own code, so that a fault in it cannot hide itself."""

import math
from dataclasses import dataclass, field
from fractions import Fraction

SLOTS = 48
RECORD_SIZE = 3912
SLOT_FIELDS = ("A", "B", "X", "Y", "Z", "V", "U", "W")
# Offsets of the record: AnnDistance, Dt, AnnEnabled, then the slot columns.
ANN_DISTANCE_AT = 0
DT_AT = 10
ANN_ENABLED_AT = 20
FIRST_COLUMN_AT = 24
PRESENT_AT = 3864


def extended_bytes(value):
    """The 80-bit extended encoding of a number, rounded to the nearest (ties
    to even) as the program's number parser does: a float (every double fits
    exactly), a Fraction, or a decimal text such as "0.005"."""
    negative = value.startswith("-") if isinstance(value, str) else math.copysign(1, value) < 0
    exact = Fraction(value)
    sign = 0x8000 if negative else 0
    if exact == 0:
        return bytes(8) + sign.to_bytes(2, "little")
    magnitude = abs(exact)
    exponent = magnitude.numerator.bit_length() - magnitude.denominator.bit_length()
    if magnitude < Fraction(2) ** exponent:
        exponent -= 1
    scaled = magnitude * Fraction(2) ** (63 - exponent)  # in [2^63, 2^64)
    significand = scaled.numerator // scaled.denominator
    rest = scaled - significand
    if rest > Fraction(1, 2) or (rest == Fraction(1, 2) and significand % 2):
        significand += 1
    if significand == 2**64:
        significand, exponent = 2**63, exponent + 1
    biased = exponent + 16383
    if not 0 < biased < 0x7FFF:
        raise ValueError("only normal values are written")
    return significand.to_bytes(8, "little") + (sign | biased).to_bytes(2, "little")


def extended_value(raw):
    """The exact value of a finite, normal or zero 80-bit extended as a Fraction."""
    significand = int.from_bytes(raw[:8], "little")
    word = int.from_bytes(raw[8:10], "little")
    exponent = word & 0x7FFF
    if exponent == 0x7FFF:
        raise ValueError("not a finite value: %s" % raw.hex(" "))
    magnitude = Fraction(significand) * Fraction(2) ** (max(exponent, 1) - 16383 - 63)
    return -magnitude if word & 0x8000 else magnitude


def exact_decimal(raw):
    """The decimal text that reads back as exactly this extended value."""
    value = extended_value(raw)
    sign = "-" if value < 0 else ""
    value = abs(value)
    # A binary fraction has a finite decimal expansion.
    digits = 0
    while (value * 10**digits).denominator != 1:
        digits += 1
    scaled = int(value * 10**digits)
    whole, frac = divmod(scaled, 10**digits)
    return sign + str(whole) + ("." + str(frac).rjust(digits, "0") if digits else "")


@dataclass
class Gravon:
    A: float = 0.0
    B: float = 0.0
    X: float = 0.0
    Y: float = 0.0
    Z: float = 0.0
    V: float = 0.0
    U: float = 0.0
    W: float = 0.0


@dataclass
class GravonSet:
    dt: float = 0.01
    ann_distance: float = 0.01
    ann_enabled: bool = False
    slots: dict = field(default_factory=dict)  # slot number (1 to 48) -> Gravon

    def record(self):
        data = bytearray(RECORD_SIZE)
        data[ANN_DISTANCE_AT:ANN_DISTANCE_AT + 10] = extended_bytes(self.ann_distance)
        data[DT_AT:DT_AT + 10] = extended_bytes(self.dt)
        data[ANN_ENABLED_AT] = 1 if self.ann_enabled else 0
        for column, name in enumerate(SLOT_FIELDS):
            for slot, gravon in self.slots.items():
                at = FIRST_COLUMN_AT + 480 * column + 10 * (slot - 1)
                data[at:at + 10] = extended_bytes(getattr(gravon, name))
        for slot in self.slots:
            data[PRESENT_AT + slot - 1] = 1
        return bytes(data)

    def write(self, path):
        with open(path, "wb") as f:
            f.write(self.record())


class Record:
    """A gravon file as it lies on disk, field by field."""

    def __init__(self, data):
        if len(data) != RECORD_SIZE:
            raise AssertionError("a gravon file holds %d bytes, not %d" % (RECORD_SIZE, len(data)))
        self.data = bytes(data)

    @classmethod
    def read(cls, path):
        with open(path, "rb") as f:
            return cls(f.read())

    def raw(self, name, slot=None):
        if name == "AnnDistance":
            return self.data[ANN_DISTANCE_AT:ANN_DISTANCE_AT + 10]
        if name == "Dt":
            return self.data[DT_AT:DT_AT + 10]
        at = FIRST_COLUMN_AT + 480 * SLOT_FIELDS.index(name) + 10 * (slot - 1)
        return self.data[at:at + 10]

    def value(self, name, slot=None):
        return extended_value(self.raw(name, slot))

    def ann_enabled(self):
        return self.data[ANN_ENABLED_AT] != 0

    def present(self, slot):
        return self.data[PRESENT_AT + slot - 1] != 0

    def slot_part(self):
        """Everything that the run parameters leave out: the 48 slots."""
        return self.data[FIRST_COLUMN_AT:]

    def first_slot_difference(self, other):
        """The first slot field where two records differ, as text, or None."""
        for name in SLOT_FIELDS:
            for slot in range(1, SLOTS + 1):
                if self.raw(name, slot) != other.raw(name, slot):
                    return "%s[%d]: %s against %s" % (
                        name, slot, float(self.value(name, slot)), float(other.value(name, slot)))
        for slot in range(1, SLOTS + 1):
            if self.present(slot) != other.present(slot):
                return "Present[%d]: %s against %s" % (
                    slot, self.present(slot), other.present(slot))
        return None
