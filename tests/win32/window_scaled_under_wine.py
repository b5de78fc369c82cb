#!/usr/bin/python3
"""The Windows window at the screen scales most screens are set to, under Wine, headless.

The prefix's screen scale (LogPixels) is set to 96, 120, 144 and 192 dots per inch in turn, and
the window started at each: where the design places it, scaled; every control where the design
places it, scaled, and inside the client area, which the window is sized to hold; no scroll bar;
the fonts at their point size at that scale, and every caption whole. The prefix is one of the
test's own, so that the other tests under Wine keep the design's scale. Wine's display without an
X server is 1024 by 768 pixels, too small for the window at 200 %, so the window is drawn on an X
server of the test's own, in memory, of a screen's size at that scale.

Then on screens too small for the window at their scale, some with a task bar: the window lies
wholly within the screen's free area, smaller than designed only where the area is, and scrolls
to every control.

    usage: window_scaled_under_wine.py WINE_RUN KELPO_EXE DRIVE_WINDOW_EXE PREFIX
"""

import os
import shutil
import sys
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "support"))

import described_window  # noqa: E402
from kelpo_window import (TKelpo, TPrivateDisplay, set_screen_scale, windows_places,  # noqa: E402
                          wine_environment)
import unittest_main  # noqa: E402

WINE_RUN, KELPO, DRIVE, PREFIX = (os.path.abspath(a) for a in sys.argv[1:5])

# 100, 125, 150 and 200 %.
SCALES = (96, 120, 144, 192)


# A screen at 200 % that holds the window whole, as 2560 by 1600 pixels do at that scale.
SCREEN = (2560, 1600)

# Screens too small for the window at their scale, with the height of a task bar along the bottom
# (0 for none), as the Qt window is tested on them too (tests/CMakeLists.txt).
SMALL_SCREENS = (((1920, 1080), 40, 192), ((1280, 800), 0, 144), ((1280, 800), 40, 192),
                 ((1024, 768), 0, 192))


def scaled(design_pixels, dots_per_inch):
    """A length of the design at the scale, rounded to the nearest as Windows rounds it."""
    return (design_pixels * dots_per_inch + 48) // 96


class WindowScaledUnderWine(unittest.TestCase):
    def test_every_control_scales_with_the_screen_and_fits_the_window(self):
        form = described_window.of_build(KELPO, WINE_RUN)
        places = windows_places(WINE_RUN, DRIVE)
        line_heights = []
        with TPrivateDisplay(SCREEN) as display:
            for dots_per_inch in SCALES:
                with self.subTest(dpi=dots_per_inch):
                    set_screen_scale(WINE_RUN, PREFIX, dots_per_inch, display)
                    kelpo = TKelpo(WINE_RUN, KELPO, DRIVE,
                                   env=wine_environment(PREFIX, display))
                    try:
                        line_heights.append(self.check_window(form, places, kelpo.state(),
                                                              dots_per_inch))
                    finally:
                        kelpo.close()
        # The font grows with the scale.
        self.assertEqual(line_heights, sorted(set(line_heights)))

    def test_window_lies_wholly_within_a_small_screens_free_area_and_scrolls(self):
        if any(task_bar for _, task_bar, _ in SMALL_SCREENS) and not shutil.which("xprop"):
            self.skipTest("a task bar needs xprop, not installed (x11-utils)")
        form = described_window.of_build(KELPO, WINE_RUN)
        layout = form.client
        for screen, task_bar, dots_per_inch in SMALL_SCREENS:
            with self.subTest(screen=screen, task_bar=task_bar, dpi=dots_per_inch), \
                    TPrivateDisplay(screen, task_bar) as display:
                set_screen_scale(WINE_RUN, PREFIX, dots_per_inch, display)
                kelpo = TKelpo(WINE_RUN, KELPO, DRIVE, env=wine_environment(PREFIX, display))
                try:
                    start = kelpo.state()
                    self.assertEqual(start["Dpi"], [str(dots_per_inch)])
                    self.assertEqual([int(n) for n in start["WorkArea"]],
                                     [0, 0, screen[0], screen[1] - task_bar])
                    window = [int(n) for n in start["Window"]]
                    free = [int(n) for n in start["WorkArea"]]
                    client = [int(n) for n in start["Client"]]
                    for side in (0, 1):
                        self.assertGreaterEqual(window[side], free[side])
                        self.assertLessEqual(window[side] + window[side + 2],
                                             free[side] + free[side + 2])
                        # Smaller than its layout only where the free area is, and then with a
                        # scroll bar.
                        scaled_layout = scaled(layout[side], dots_per_inch)
                        if client[side] < scaled_layout:
                            self.assertEqual(window[side + 2], free[side + 2])
                        self.assertEqual(start["ScrollBars"][side],
                                         "1" if client[side] < scaled_layout else "0")
                    kelpo.drive("scroll", "end")
                    end = kelpo.state()
                finally:
                    kelpo.close()
                # Every control shows whole at the start or at the end of the scroll bars.
                for control in form.controls():
                    if control.container == "Panel1":
                        continue
                    with self.subTest(control=control.name):
                        self.assertTrue(any(self.lies_within(state[control.name]["bounds"],
                                                             client)
                                            for state in (start, end)))

    @staticmethod
    def lies_within(bounds, client):
        left, top, width, height = bounds
        return left >= 0 and top >= 0 and left + width <= client[0] and top + height <= client[1]

    def check_window(self, form, places, state, dots_per_inch):
        self.assertEqual(state["Dpi"], [str(dots_per_inch)])
        scale = dots_per_inch / 96
        # Where the design places it: the screen holds it there.
        left, top = form.bounds[:2]
        self.assertEqual([int(n) for n in state["Window"][:2]],
                         [scaled(left, dots_per_inch), scaled(top, dots_per_inch)])
        client_width, client_height = (int(n) for n in state["Client"])
        for control in form.controls():
            with self.subTest(control=control.name):
                designed = [n * scale for n in places[control.name]]
                bounds = state[control.name]["bounds"]
                # Labels only grow to their text, which shows whole.
                grows = control.kind == "label"
                for side, (made, wanted) in enumerate(zip(bounds, designed)):
                    if grows and side == 2:
                        self.assertGreaterEqual(made, wanted - 1)
                    else:
                        self.assertLessEqual(abs(made - wanted), 1, ("left", "top", "width",
                                                                    "height")[side])
                # Inside the client area, through the panel it may lie in.
                left, top = bounds[:2]
                if control.container == "Panel1":
                    left += state["Panel1"]["bounds"][0]
                    top += state["Panel1"]["bounds"][1]
                self.assertGreaterEqual(min(left, top), 0)
                self.assertLessEqual(left + bounds[2], client_width)
                self.assertLessEqual(top + bounds[3], client_height)
        for name, (width, height, room_width, room_height) in state["CaptionSize"].items():
            with self.subTest(caption=name):
                self.assertLessEqual(int(width), int(room_width))
                self.assertLessEqual(int(height), int(room_height))
        self.assertEqual(state["ScrollBars"], ["0", "0"])
        # A line of the fields is as high as one of the form's font at this scale.
        line, font_line = state["LineHeight"]
        self.assertEqual(line, font_line)
        return int(line)


if __name__ == "__main__":
    unittest_main.main([])
