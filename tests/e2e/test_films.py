"""File > Record Film in the real window: a film of the view during a run,
ended by Stop Recording, read back with ffprobe and ffmpeg."""

import os
import subprocess

from desktop import LIME, TIMEOUT, Screenshot, wait_until
from mainwindow import LAMP_RUNNING, LAMP_STOPPED, MainWindow, lime_points, wait_for_change
from test_pictures import circles, open_file_menu

# Counted from the top of the File menu: New, Open, Save, Save As, Export
# Picture, Record Film.
RECORD_FILM_DOWNS = 6


def choose_record_film(window):
    open_file_menu(window)
    window.display.key(*(["Down"] * RECORD_FILM_DOWNS), "Return")


def read_film(path):
    """The film's size and frame count, and its last frame as a picture."""
    probe = subprocess.run(
        ["ffprobe", "-v", "error", "-count_frames", "-select_streams", "v:0", "-show_entries",
         "stream=width,height,nb_read_frames", "-of", "csv=p=0", path],
        capture_output=True, text=True, check=True, timeout=TIMEOUT).stdout
    width, height, frames = (int(v) for v in probe.strip().split(","))
    rgb = subprocess.run(
        ["ffmpeg", "-v", "error", "-i", path, "-f", "rawvideo", "-pix_fmt", "rgb24", "-"],
        capture_output=True, check=True, timeout=TIMEOUT).stdout
    size = width * height * 3
    last = b"P6\n%d %d\n255\n" % (width, height) + rgb[-size:]
    return width, height, frames, Screenshot(last)


def test_a_film_recorded_during_a_run_shows_the_view(tmp_path, display, start_program):
    # A folder of its own, to see that no temporary file stays in it.
    work = str(tmp_path / "films")
    os.mkdir(work)
    path = os.path.join(work, "orbit.ulv")
    circles().write(path)
    window = MainWindow(start_program(path))
    before = window.wait_for_view(lambda p: len(lime_points(p)) == 3, "the orbits' points")

    film = os.path.join(work, "orbit.mkv")
    choose_record_film(window)
    wait_until(lambda: display.visible_windows("Record Film"), "the film's save dialog")
    display.type(film)
    display.key("Return")
    wait_until(lambda: display.visible_windows("recording orbit.mkv"),
               "the caption to say that the film is recorded")

    display.key("Return")
    window.wait_for_lamp(LAMP_RUNNING, "Enter to start a run")
    wait_for_change(window, before, "the gravons to move")
    display.key("Escape")
    window.wait_for_lamp(LAMP_STOPPED, "Escape to stop the run")
    shown = window.wait_for_view(lambda p: len(lime_points(p)) == 3, "the points to stand still")
    assert not os.path.exists(film), "the film took its name before it was finished"

    choose_record_film(window)
    wait_until(lambda: os.path.exists(film), "the film to be written")
    wait_until(lambda: not display.visible_windows("recording orbit.mkv"),
               "the caption to lose the recording")
    assert sorted(os.listdir(work)) == ["orbit.mkv", "orbit.ulv"]

    width, height, frames, last = read_film(film)
    assert (width, height) == (window.geometry.outer_width, window.view_height)
    assert frames >= 3, "a film of %d frames" % frames
    # The film's last frame is the view as the run left it, point for point.
    points = {(x - window.view_left, y - window.view_top) for x, y in lime_points(shown)}
    film_points = {(x, y) for y in range(last.height) for x in range(last.width)
                   if last.pixel(x, y) == LIME}
    assert film_points == points
