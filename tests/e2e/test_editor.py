"""File > New: values typed into the gravon editor, OK, a name typed into the
save dialog. The file holds what was typed, the start file names it, and
the window shows the new set."""

import os

from desktop import BLACK, Geometry, assert_in_the_middle, wait_until
from gravonfile import Record, SLOTS, extended_bytes
from listing import data_rows
from mainwindow import MainWindow, lime_points

EDITOR_TITLE = "Editing of gravon's values"
SAVE_TITLE = "Save As"

# Places in the editor's client area (its designed, fixed layout).
EDIT_DT = (100, 58)
EDIT_A = (284, 58)
OK_BUTTON = (660, 431)
GRID = (386, 2, 397, 399)

# What is typed, field after field in the order Tab walks them.
RUN_PARAMETERS = {"Dt": "0.005", "AnnDistance": "0.03"}
SLOTS_TYPED = {
    1: ["2.5", "1.25", "0.5", "-0.25", "0.75", "0.125", "-0.5", "1.5"],
    6: ["1", "2", "-0.75", "0.375", "-0.5", "0.0625", "0", "-2"],
}
FIELDS = ("A", "B", "X", "Y", "Z", "V", "U", "W")


def wait_for_window(display, title):
    def shown():
        windows = display.visible_windows(title)
        return windows[0] if windows else None
    return wait_until(shown, "the window '%s' to show" % title)


def type_slot(display, values):
    """From EditA on: the eight values, then 'There is Gravon' and '&Yes'."""
    display.key("ctrl+a")
    for i, value in enumerate(values):
        if i:
            display.key("Tab")
        display.type(value)
    display.key("Tab", "space", "Tab", "space")


def test_new_set_typed_into_the_editor_is_saved_and_named(tmp_path, display, start_program):
    program = start_program()
    window = MainWindow(program)
    g = window.geometry

    # File > New with the mouse: the menu opens below "File".
    display.click(g.left + 18, g.top + window.menubar // 2)
    first_item = (g.left + 30, g.top + window.menubar + 12)
    wait_until(lambda: display.screenshot().pixel(*first_item) != BLACK, "the File menu to open")
    display.click(*first_item)
    editor = wait_for_window(display, EDITOR_TITLE)
    # Shown first, the editor is placed again once the window manager has
    # framed it, which under load happens after it is exposed.
    assert_in_the_middle(display, editor, "the editor")
    e = Geometry(display, editor)

    def at(place):
        return e.left + place[0], e.top + place[1]

    display.click(*at(EDIT_DT))
    display.key("ctrl+a")
    display.type(RUN_PARAMETERS["Dt"])
    display.key("Tab")
    display.type(RUN_PARAMETERS["AnnDistance"])
    display.key("Tab", "space", "Tab")  # "Yes Annigilation" on, then on to EditA
    type_slot(display, SLOTS_TYPED[1])

    # Slot 6 is chosen in the editor's grid.
    left, top, width, height = GRID
    rows = data_rows(display.screenshot(), e.left + left, e.left + left + width,
                     e.top + top, e.top + top + height)
    assert len(rows) >= 6, "the editor's grid rows were not found"
    x0, x1, y0, y1 = rows[5][0]
    display.click((x0 + x1) // 2, (y0 + y1) // 2)
    display.click(*at(EDIT_A))
    type_slot(display, SLOTS_TYPED[6])

    display.click(*at(OK_BUTTON))
    wait_for_window(display, SAVE_TITLE)
    name = os.path.join(str(tmp_path), "typed")
    display.type(name)
    display.key("Return")
    saved = name + ".ulv"
    wait_until(lambda: os.path.exists(saved), "the set to be saved as %s" % saved)
    wait_until(lambda: not display.visible_windows(EDITOR_TITLE), "the editor to close")

    record = Record.read(saved)
    assert record.raw("Dt") == extended_bytes(RUN_PARAMETERS["Dt"])
    assert record.raw("AnnDistance") == extended_bytes(RUN_PARAMETERS["AnnDistance"])
    assert record.ann_enabled()
    for slot in range(1, SLOTS + 1):
        assert record.present(slot) == (slot in SLOTS_TYPED), "Present[%d]" % slot
    for slot, values in SLOTS_TYPED.items():
        for field, text in zip(FIELDS, values):
            assert record.raw(field, slot) == extended_bytes(text), (
                "%s[%d] is %s, typed %s" % (field, slot, float(record.value(field, slot)), text))
    with open(program.start_file, "rb") as f:
        assert f.read() == os.fsencode(saved)

    # The window shows the new set, at the start-up camera.
    points = [tuple(float(v) for v in SLOTS_TYPED[slot][2:5]) for slot in SLOTS_TYPED]
    expected = {window.project(p) for p in points}
    pixels = window.wait_for_view(lambda p: lime_points(p) == expected, "the new set to show")
    assert set(pixels) == expected
