#!/usr/bin/python3
"""The Windows window under Wine, headless, read and driven through window messages.

A helper program (drive_window.exe) reads the controls, presses buttons and keys, answers the
message boxes and fills in the open dialog, as a person would; the files the window writes are
compared with the Linux kelpo-cli's for the same files. The resources of both programs, kelpo.exe
and kelpo-cli.exe, are read back.

    usage: window_under_wine.py WINE_RUN KELPO_EXE DRIVE_WINDOW_EXE LINUX_CLI WINDOWS_CLI [CASE...]
"""

import os
import shutil
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "support"))

import described_window  # noqa: E402
from figures import figure_bytes  # noqa: E402
from kelpo_window import TKelpo, windows_path, windows_places  # noqa: E402
import unittest_main  # noqa: E402

WINE_RUN, KELPO, DRIVE, LINUX_CLI, WINDOWS_CLI = (os.path.abspath(a) for a in sys.argv[1:6])

# The design as the Windows build has it.
DESIGN = described_window.of_build(KELPO, WINE_RUN)


def escaped(text):
    """A text as the helper prints it, its line ends escaped."""
    return text.replace("\r", "\\r").replace("\n", "\\n")


OBJ_FILTER = "Obj Files (*.OBJ)"
PCF_FILTER = "Poser Coded Figure Files (*.PCF)"


class WindowUnderWine(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="kelpo-window-windows-")
        self.addCleanup(shutil.rmtree, self.folder)
        seed = figure_bytes(25000, 1)
        self.figure = figure_bytes(23456, 2)
        for name, content in (("seed.obj", seed), ("figure.obj", self.figure),
                              ("other.obj", figure_bytes(100, 3))):
            with open(self.path(name), "wb") as f:
                f.write(content)
        # What the Linux build writes for the same pair.
        self.expected = os.path.join(self.folder, "linux")
        os.mkdir(self.expected)
        for name in ("seed.obj", "figure.obj"):
            shutil.copy(self.path(name), self.expected)
        subprocess.run([LINUX_CLI, "encode", "seed.obj", "figure.obj", "-o", "figure.pcf"],
                       cwd=self.expected, check=True, timeout=60)
        subprocess.run([LINUX_CLI, "decode", "seed.obj", "figure.pcf", "-o", "decoded.obj"],
                       cwd=self.expected, check=True, timeout=60)

    def expected_file(self, name):
        with open(os.path.join(self.expected, name), "rb") as f:
            return f.read()

    def path(self, name):
        return os.path.join(self.folder, name)

    def read(self, name):
        with open(self.path(name), "rb") as f:
            return f.read()

    def start(self, *arguments):
        kelpo = TKelpo(WINE_RUN, KELPO, DRIVE, *arguments)
        self.addCleanup(kelpo.close)
        return kelpo

    def test_window_as_designed_help_and_scroll_bars(self):
        kelpo = self.start()
        state = kelpo.state()
        form = DESIGN
        self.assertEqual(state["Caption"], [form.title])
        # The designed places; labels only grow to their text.
        places = windows_places(WINE_RUN, DRIVE)
        for control in form.controls():
            with self.subTest(control=control.name):
                bounds = places[control.name]
                if control.kind == "label":
                    self.assertEqual(state[control.name]["bounds"][:2], bounds[:2])
                else:
                    self.assertEqual(state[control.name]["bounds"], bounds)
                # A button's caption may be broken over lines to keep its margin.
                if control.text() is not None:
                    self.assertEqual(state[control.name]["text"].replace("\\n", " "),
                                     control.text())
        self.assertEqual([n for n in ("TransferButton", "ConvertButton", "DifferenceButton",
                                      "SeedButton", "ExitButton") if state[n]["enabled"]],
                         ["SeedButton", "ExitButton"])
        self.assertEqual([n for n in ("UpArrers", "DnArrers", "ProgressBar1")
                          if state[n]["visible"]], [])
        self.assertFalse(state["EncodeItem"]["checked"] or state["DecodeItem"]["checked"])
        # SeedFile, SeedButton, NewFile, ExitButton, EncodeItem, DiffFile, Originalseed: the
        # disabled buttons are passed over.
        self.assertEqual(state["TabOrder"], ["205", "206", "208", "210", "212", "214", "217"])
        self.assertEqual(state["ScrollBars"], ["0", "0"])
        # Seventeen controls have a hint; the three disabled buttons show none.
        self.assertEqual(state["Hints"], ["14"])

        # The keys of a dialog: the focus starts in the first field, Tab moves it on, Enter
        # presses the focused button.
        self.assertEqual(state["Focus"], ["205"])
        kelpo.drive("key", "Tab")
        self.assertEqual(kelpo.state()["Focus"], ["206"])
        kelpo.drive("key", "Return")
        self.assertEqual(kelpo.open("")["Filter"], OBJ_FILTER)
        self.assertEqual(kelpo.state()["SeedFile"]["text"], "")

        # Alt+H opens Help; Escape closes it, and the keyboard is the window's again.
        self.assertEqual(kelpo.findings("mnemonic", "H"), {"Opened": "1"})
        self.assertEqual(kelpo.state()["Focus"], ["206"])
        for item, text in (("About1", DESIGN.about), ("Instructions1", DESIGN.introduction)):
            with self.subTest(menu=item):
                kelpo.drive("menu", item)
                self.assertEqual(kelpo.box("OK"), {"Caption": "Kelpo101", "Text": escaped(text),
                                                   "Buttons": "OK", "Default": "1"})

        kelpo.drive("resize", "300", "250")
        self.assertEqual(kelpo.state()["ScrollBars"], ["1", "1"])
        kelpo.drive("resize", "442", "446")
        self.assertEqual(kelpo.state()["ScrollBars"], ["0", "0"])

    def test_both_programs_carry_their_version_and_icon(self):
        kelpo = self.start()
        version = {"FileVersion": DESIGN.version, "ProductName": "Quillmesh Kelpo",
                   "Icon": "16,20,24,32,40,48,64,256"}
        found = kelpo.findings("resources", windows_path(KELPO))
        # The menu of the description, its items numbered from 300 in the resources.
        menu = "|".join([DESIGN.menu["caption"]] + [
            f"{300 + number}={item['caption']}" for number, item in enumerate(DESIGN.menu["items"])])
        form = DESIGN
        # Each image made for each scale, as large as its control is there.
        for image in ("Logo", "UpArrers", "DnArrers"):
            with self.subTest(image=image):
                width, height = form.widgets[image].bounds[2:]
                sizes = dict(entry.split("=") for entry in found.pop(image).split("|"))
                self.assertEqual(sorted(sizes, key=int), ["100", "125", "150", "200"])
                for scale, size in sizes.items():
                    made = [int(n) for n in size.split("x")]
                    for length, designed in zip(made, (width, height)):
                        self.assertLessEqual(abs(length - designed * int(scale) / 100), 1, scale)
        self.assertEqual(found, {
            **version, "Menu": menu, "Manifest": "1",
            "dpiAware": "true/pm", "dpiAwareness": "PerMonitorV2, PerMonitor",
            "FileDescription": "Quillmesh Kelpo", "OriginalFilename": "kelpo.exe"})
        self.assertEqual(kelpo.findings("resources", windows_path(WINDOWS_CLI)), {
            **version, "Manifest": "0", "FileDescription": "Quillmesh Kelpo command-line tool",
            "OriginalFilename": "kelpo-cli.exe"})

    def test_the_keyboard_goes_on_to_the_command_needed_next(self):
        shutil.copy(os.path.join(self.expected, "figure.pcf"), self.folder)
        kelpo = self.start()
        kelpo.click("EncodeItem")
        kelpo.click("SeedButton")
        kelpo.open(windows_path(self.path("seed.obj")))
        # Figure File, pressed, has the focus; Escape at the question disables it, and only
        # choosing Encode anew brings it back.
        kelpo.click("TransferButton")
        kelpo.open(windows_path(self.path("figure.obj")))
        self.assertEqual(kelpo.box("Escape")["Text"], "Difference File already exists. Overwrite?")
        state = kelpo.state()
        self.assertFalse(state["TransferButton"]["enabled"])
        self.assertEqual(state["Focus"], ["212"])

        kelpo.click("DecodeItem")
        kelpo.click("DifferenceButton")
        kelpo.open(windows_path(self.path("figure.pcf")))
        kelpo.box("Yes")
        kelpo.click("SeedButton")
        kelpo.open(windows_path(self.path("other.obj")))
        kelpo.click("ConvertButton")
        self.assertEqual(kelpo.box("OK")["Text"], "Wrong Seed File")
        state = kelpo.state()
        self.assertFalse(state["ConvertButton"]["enabled"])
        # Seed File, where Return asks for another seed instead of closing the window.
        self.assertEqual(state["Focus"], ["206"])
        kelpo.drive("key", "Return")
        self.assertEqual(kelpo.open("")["Filter"], OBJ_FILTER)

    def test_convert_asks_again_about_a_file_put_at_the_output_name_since(self):
        kelpo = self.start()
        kelpo.encode_with(windows_path(self.path("seed.obj")),
                          windows_path(self.path("figure.obj")))
        # No question: figure.pcf does not exist yet. Another program writes it now.
        with open(self.path("figure.pcf"), "wb") as other:
            other.write(b"another program's file")
        kelpo.click("ConvertButton")
        self.assertEqual(kelpo.box("Escape")["Text"], "Difference File already exists. Overwrite?")
        with open(self.path("figure.pcf"), "rb") as kept:
            self.assertEqual(kept.read(), b"another program's file")
        self.assertEqual(kelpo.state()["DiffFile"]["text"], "")

    def test_the_command_line_chooses_files_or_answers_in_a_box(self):
        for arguments, status, text in ((["/?"], 0, "usage: kelpo [FILE.pcf"),
                                         (["--version"], 0, f"kelpo {DESIGN.version}"),
                                         (["--bogus"], 2, "kelpo: unknown option '--bogus'")):
            with self.subTest(arguments=arguments):
                kelpo = self.start(*arguments)
                box = kelpo.findings("startbox")
                self.assertEqual(box["Caption"], "Kelpo101")
                self.assertTrue(box["Text"].startswith(text), box["Text"])
                self.assertEqual(kelpo.process.wait(timeout=60), status)

        kelpo = self.start(windows_path(self.path("seed.obj")), windows_path(self.path("figure.obj")))
        state = kelpo.state()
        self.assertTrue(state["EncodeItem"]["checked"])
        self.assertEqual(state["SeedFile"]["text"], windows_path(self.path("seed.obj")))
        self.assertEqual(state["NewFile"]["text"], windows_path(self.path("figure.obj")))
        self.assertEqual(state["DiffFile"]["text"], windows_path(self.path("figure.pcf")))
        kelpo.click("ConvertButton")
        self.assertEqual(kelpo.box("OK")["Text"], "Conversion Complete")
        self.assertEqual(self.read("figure.pcf"), self.expected_file("figure.pcf"))

    def test_screen_readers_find_each_field_named_as_in_the_qt_window(self):
        kelpo = self.start()
        form = DESIGN
        labels = kelpo.state()["LabelledBy"]
        for field in ("SeedFile", "NewFile", "DiffFile", "Originalseed"):
            with self.subTest(field=field):
                # The label just before it, which need not show.
                self.assertEqual(labels[field],
                                 ["Static", "0", form.widgets[field].accessible_name])

    def test_encode_then_decode_with_an_amended_name_as_the_linux_build(self):
        kelpo = self.start()
        kelpo.click("EncodeItem")
        state = kelpo.state()
        self.assertTrue(state["EncodeItem"]["checked"])
        self.assertTrue(state["TransferButton"]["enabled"])
        self.assertTrue(state["DnArrers"]["visible"])
        self.assertEqual(state["Hints"], ["15"])

        kelpo.click("SeedButton")
        self.assertEqual(kelpo.open(windows_path(self.path("seed.obj"))),
                         {"Filter": OBJ_FILTER, "Filters": "1", "ReadOnlyBox": "0",
                          "FileName": ""})
        kelpo.click("TransferButton")
        # Seed File and Figure File share their dialog, which offers the path last chosen: its
        # name, in its folder, where a bare name is then found.
        self.assertEqual(kelpo.open("figure.obj")["FileName"], "seed.obj")
        state = kelpo.state()
        self.assertEqual(state["NewFile"]["text"], windows_path(self.path("figure.obj")))
        self.assertEqual(state["DiffFile"]["text"], windows_path(self.path("figure.pcf")))
        self.assertTrue(state["ConvertButton"]["enabled"])

        kelpo.click("ConvertButton")
        self.assertEqual(kelpo.box("OK")["Text"], "Conversion Complete")
        self.assertEqual(self.read("figure.pcf"), self.expected_file("figure.pcf"))
        # The run hid the arrows; its bar went when it ended, at its end.
        state = kelpo.state()
        self.assertEqual([state[n]["visible"] for n in ("DnArrers", "UpArrers", "ProgressBar1")],
                         [False, False, False])
        self.assertEqual(state["ProgressBar1"]["text"], "100")

        kelpo.click("DecodeItem")
        state = kelpo.state()
        self.assertTrue(state["DecodeItem"]["checked"])
        self.assertTrue(state["DifferenceButton"]["enabled"])
        kelpo.click("DifferenceButton")
        self.assertEqual(kelpo.open(windows_path(self.path("figure.pcf"))),
                         {"Filter": PCF_FILTER, "Filters": "1", "ReadOnlyBox": "0",
                          "FileName": ""})
        # figure.obj exists: No amends the name.
        question = kelpo.box("No")
        self.assertEqual((question["Caption"], question["Buttons"], question["Default"]),
                         ("Warning", "Yes|No|Cancel", "6"))
        self.assertEqual(question["Text"], "Figure File already exists. Overwrite?")
        self.assertEqual(kelpo.box("OK"), {"Caption": "Kelpo101", "Text": "File name amended",
                                           "Buttons": "OK", "Default": "1"})
        state = kelpo.state()
        self.assertEqual(state["NewFile"]["text"], windows_path(self.path("figureA.obj")))
        self.assertEqual(state["Originalseed"]["text"], "seed.obj")
        self.assertTrue(state["ConvertButton"]["enabled"])
        kelpo.click("ConvertButton")
        self.assertEqual(kelpo.box("OK")["Text"], "Conversion Complete")
        self.assertEqual(self.read("figureA.obj"), self.expected_file("decoded.obj"))
        self.assertEqual(self.read("figureA.obj")[:len(self.figure)], self.figure)

        # Another seed than the one recorded; figureA.obj is the last run's, so asked about.
        kelpo.click("SeedButton")
        self.assertEqual(kelpo.open("other.obj")["FileName"], "figure.obj")
        kelpo.click("ConvertButton")
        self.assertEqual(kelpo.box("Yes")["Text"], "Figure File already exists. Overwrite?")
        self.assertEqual(kelpo.box("OK")["Text"], "Wrong Seed File")

        kelpo.click("ExitButton")
        kelpo.process.wait(timeout=30)

    def test_names_in_any_language_as_the_linux_build(self):
        seed, figure = "R\u00f6bot.obj", "R\u00f6bot-\u4e2d.obj"
        for name, content in ((seed, figure_bytes(12000, 4)), (figure, figure_bytes(15000, 5))):
            for folder in (self.folder, self.expected):
                with open(os.path.join(folder, name), "wb") as f:
                    f.write(content)
        subprocess.run([LINUX_CLI, "encode", seed, figure, "-o", "expected.pcf"],
                       cwd=self.expected, check=True, timeout=60)
        kelpo = self.start()
        kelpo.encode_with(windows_path(self.path(seed)), windows_path(self.path(figure)))
        difference = "R\u00f6bot-\u4e2d.pcf"
        self.assertEqual(kelpo.state()["DiffFile"]["text"], windows_path(self.path(difference)))
        kelpo.click("ConvertButton")
        self.assertEqual(kelpo.box("OK")["Text"], "Conversion Complete")
        self.assertEqual(self.read(difference), self.expected_file("expected.pcf"))

        kelpo.click("DecodeItem")
        kelpo.click("DifferenceButton")
        kelpo.open(windows_path(self.path(difference)))
        self.assertEqual(kelpo.box("Yes")["Caption"], "Warning")
        state = kelpo.state()
        self.assertEqual(state["Originalseed"]["text"], seed)
        self.assertEqual(state["NewFile"]["text"], windows_path(self.path(figure)))
        kelpo.click("ConvertButton")
        self.assertEqual(kelpo.box("OK")["Text"], "Conversion Complete")
        subprocess.run([LINUX_CLI, "decode", seed, "expected.pcf", "-o", "expected.obj"],
                       cwd=self.expected, check=True, timeout=60)
        self.assertEqual(self.read(figure), self.expected_file("expected.obj"))

    def test_failure_shows_the_error_box_and_the_window_stays_usable(self):
        shutil.copy(os.path.join(self.expected, "figure.pcf"), self.folder)
        kept = self.read("figure.pcf")
        kelpo = self.start()
        kelpo.encode_with(windows_path(self.path("absent.obj")),
                          windows_path(self.path("figure.obj")))
        # figure.pcf exists: Yes keeps the name.
        self.assertEqual(kelpo.box("Yes")["Caption"], "Warning")
        kelpo.click("ConvertButton")
        self.assertEqual(kelpo.box("OK"), {"Caption": "Kelpo101", "Text": "File not found.",
                                           "Buttons": "OK", "Default": "1"})
        self.assertEqual(self.read("figure.pcf"), kept)
        self.assertEqual(sorted(os.listdir(self.folder)),
                         ["figure.obj", "figure.pcf", "linux", "other.obj", "seed.obj"])
        state = kelpo.state()
        self.assertTrue(state["ConvertButton"]["enabled"])
        self.assertTrue(state["SeedButton"]["enabled"])

    def test_a_device_name_chosen_is_refused_and_nothing_is_written(self):
        before = sorted(os.listdir(self.folder))
        kelpo = self.start()
        kelpo.encode_with(windows_path(self.path("COM\u00b9.obj")),
                          windows_path(self.path("figure.obj")))
        kelpo.click("ConvertButton")
        self.assertEqual(kelpo.box("OK")["Text"], "File access denied.")

        # A difference file is opened at its choice, to show the seed name it records.
        kelpo.click("DecodeItem")
        kelpo.click("DifferenceButton")
        kelpo.open(windows_path(self.path("conin$.pcf")))
        self.assertEqual(kelpo.box("OK")["Text"], "File access denied.")
        state = kelpo.state()
        self.assertEqual((state["Originalseed"]["text"], state["NewFile"]["text"]), ("", ""))
        self.assertEqual(sorted(os.listdir(self.folder)), before)

    def test_a_name_chosen_with_a_dot_or_space_at_its_end_is_the_file_windows_opens(self):
        kelpo = self.start()
        kelpo.encode_with(windows_path(self.path("seed.obj.")),
                          windows_path(self.path("figure.obj ")))
        self.assertEqual(kelpo.state()["DiffFile"]["text"], windows_path(self.path("figure.pcf")))
        kelpo.click("ConvertButton")
        self.assertEqual(kelpo.box("OK")["Text"], "Conversion Complete")
        # seed.obj recorded, as from the seed's own name.
        self.assertEqual(self.read("figure.pcf"), self.expected_file("figure.pcf"))

        os.remove(self.path("figure.obj"))
        kelpo.click("DecodeItem")
        kelpo.click("DifferenceButton")
        kelpo.open(windows_path(self.path("figure.pcf.")))
        state = kelpo.state()
        self.assertEqual(state["Originalseed"]["text"], "seed.obj")
        self.assertEqual(state["NewFile"]["text"], windows_path(self.path("figure.obj")))
        kelpo.click("ConvertButton")
        self.assertEqual(kelpo.box("OK")["Text"], "Conversion Complete")
        self.assertEqual(self.read("figure.obj"), self.expected_file("decoded.obj"))

    def test_started_with_a_difference_file_it_opens_it_for_decode(self):
        os.mkdir(self.path("Desktop"))
        shutil.copy(os.path.join(self.expected, "figure.pcf"), self.path("Desktop/robot.pcf"))
        shutil.copy(self.path("seed.obj"), self.path("Desktop/seed.obj"))
        kelpo = self.start(windows_path(self.path("Desktop/robot.pcf")))
        state = kelpo.state()
        self.assertTrue(state["DecodeItem"]["checked"])
        self.assertFalse(state["EncodeItem"]["checked"])
        self.assertEqual(state["DiffFile"]["text"], windows_path(self.path("Desktop/robot.pcf")))
        self.assertEqual(state["Originalseed"]["text"], "seed.obj")
        self.assertEqual(state["NewFile"]["text"], windows_path(self.path("Desktop/robot.obj")))
        self.assertTrue(state["UpArrers"]["visible"])
        self.assertFalse(state["ConvertButton"]["enabled"])
        # Seed File opens beside the difference file: a bare name is the file there.
        kelpo.click("SeedButton")
        kelpo.open("seed.obj")
        self.assertEqual(kelpo.state()["SeedFile"]["text"],
                         windows_path(self.path("Desktop/seed.obj")))


if __name__ == "__main__":
    unittest_main.main(sys.argv[6:])
