"""The memo and the dt field are left only when the focus goes on to another
control: a menu opened and shut, by the mouse or by the keys, asks nothing
and takes nothing; a click on another field, Tab and Ctrl+Tab leave them."""

import os

from desktop import wait_until
from mainwindow import MainWindow, pause
from sets import still_set

CONFIRM_TITLE = "^Confirm$"
ERROR_TITLE = "^The Kestrovane$"


class Places:
    """Where the user clicks, from the window's design."""

    def __init__(self, window):
        g = window.geometry
        self.file_menu = (window.view_left + 17, g.top + window.menubar // 2)
        self.commentary_tab = (window.view_left + 2 + 100, window.pan_top + 10)
        self.memo = (window.view_left + 150, window.pan_top + 80)
        self.file_name = (window.view_left + 100, window.pan_top + 153 + 10)
        self.dt = (window.panel1_left + 144 + 20, window.pan_top + 1 + 56 + 10)


def open_and_shut_menus(display, places, box_title, field):
    """Alt tapped twice, the File menu clicked open and shut, clicked open and
    escaped, opened by Alt and Down and escaped: after each, no box."""
    def alt_twice():
        display.key("alt")
        pause(0.3)
        display.key("alt")

    def clicked_open_and_shut():
        display.click(*places.file_menu)
        pause(0.3)
        display.click(*places.file_menu)

    def clicked_open_and_escaped():
        display.click(*places.file_menu)
        pause(0.3)
        display.key("Escape")
        display.key("Escape")

    def keys_open_and_escaped():
        display.key("alt")
        pause(0.3)
        display.key("Down")
        pause(0.3)
        display.key("Escape")
        display.key("Escape")

    for step in (alt_twice, clicked_open_and_shut, clicked_open_and_escaped,
                 keys_open_and_escaped):
        step()
        pause(0.8)
        assert not display.visible_windows(box_title), \
            "%s counted as leaving the %s" % (step.__name__, field)


def start(tmp_path, start_program):
    path = os.path.join(str(tmp_path), "still.ulv")
    still_set().write(path)
    program = start_program(path)
    window = MainWindow(program)
    return window, Places(window)


def test_menus_leave_no_field_and_another_field_does(tmp_path, display, start_program):
    window, places = start(tmp_path, start_program)
    display.click(*places.commentary_tab)
    # The field, what is typed, the box its leaving shows and the key that
    # closes that box (No, OK).
    for field, place, typed, box, close in (("memo", places.memo, "A new line", CONFIRM_TITLE,
                                             "Escape"),
                                            ("dt field", places.dt, "1-2", ERROR_TITLE, "Return")):
        display.click(*place)
        display.key("ctrl+a")
        display.type(typed)
        open_and_shut_menus(display, places, box, field)
        display.click(*places.file_name)
        wait_until(lambda: display.visible_windows(box), "leaving the %s to show its box" % field)
        display.key(close)
        wait_until(lambda: not display.visible_windows(box), "%s to close the box" % close)


def test_tab_and_ctrl_tab_leave_the_memo_on_its_page(tmp_path, display, start_program):
    window, places = start(tmp_path, start_program)
    display.click(*places.commentary_tab)
    tab_bar = (window.view_left, window.pan_top, window.panel1_left - window.view_left, 20)

    def tabs():
        return display.screenshot().crop(*tab_bar)

    for key in ("Tab", "ctrl+Tab"):
        display.click(*places.memo)
        pause(0.3)
        shown = tabs()
        display.type("more")
        display.key(key)
        wait_until(lambda: display.visible_windows(CONFIRM_TITLE), "%s to leave the memo" % key)
        display.key("Escape")
        wait_until(lambda: not display.visible_windows(CONFIRM_TITLE), "No to close the question")
        assert tabs() == shown, "%s flipped the page" % key
