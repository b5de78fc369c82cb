#!/usr/bin/python3
"""End-to-end: encode a figure against its seed, decode it back, compare bytes.

In a fresh temp dir this writes seed.obj and modified.obj (modified = seed with
some vertices moved and a line appended), then, like a person, with real X
input on the real program in a private X session:

  Encode: Seed File -> seed.obj, Figure File -> modified.obj (no prompt: there
  is no modified.pcf yet), Convert -> "Conversion Complete".
  Decode: Seed File -> seed.obj, Difference File -> modified.pcf; the original
  seed name is shown, modified.obj exists so the overwrite prompt comes up;
  No -> "File name amended" -> the figure path becomes modifiedA.obj;
  Convert -> "Conversion Complete"; modifiedA.obj must equal modified.obj.
  Exit -> status 0.

Prints PASS/FAIL per check; exit status 0 only if all of them pass.

    usage: test_round_trip.py KELPO_BINARY
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))

import described_window  # noqa: E402
from driver import run_from_command_line  # noqa: E402

# The design as the build that made the program under test has it.
DESIGN = described_window.of_build(sys.argv[1]) if len(sys.argv) > 1 else None
TITLE = DESIGN.title if DESIGN else None
NOTICE = "Kelpo101"
WARNING = "Warning"


# ---------------------------------------------------------------- fixtures


def seed_text():
    """A small figure in OBJ text: a 10x12 grid of vertices, texture coords, quads."""
    lines = ["# Quillmesh test figure", "# seed mesh", "g figure", "usemtl skin"]
    cols, rows = 8, 10
    for r in range(rows):
        for k in range(cols):
            lines.append(f"v {k * 0.0125 - 0.05:.6f} {r * 0.02 + 0.1:.6f} {((k * 7 + r * 3) % 11) * 0.001:.6f}")
    for r in range(rows):
        for k in range(cols):
            lines.append(f"vt {k / (cols - 1):.6f} {r / (rows - 1):.6f}")
    for r in range(rows - 1):
        for k in range(cols - 1):
            a = r * cols + k + 1
            b, cc, dd = a + 1, a + cols + 1, a + cols
            lines.append(f"f {a}/{a} {b}/{b} {cc}/{cc} {dd}/{dd}")
    return "\n".join(lines) + "\n"


def modified_text(seed):
    """The seed with some vertex coordinates changed and a line appended."""
    out, vi = [], 0
    for line in seed.splitlines():
        if line.startswith("v "):
            vi += 1
            if vi % 9 == 4:
                _, x, y, z = line.split()
                line = f"v {float(x) + 0.003125:.6f} {float(y) - 0.0075:.6f} {float(z) * 2 + 0.01:.6f}"
        out.append(line)
    out.append("# morphed: brow raised")
    return "\n".join(out) + "\n"


def write_fixtures(tmp):
    seed = seed_text().encode("ascii")
    modified = modified_text(seed.decode()).encode("ascii")
    assert seed != modified and max(seed + modified) < 128
    paths = {"seed": os.path.join(tmp, "seed.obj"), "modified": os.path.join(tmp, "modified.obj")}
    for key, data in (("seed", seed), ("modified", modified)):
        with open(paths[key], "wb") as f:
            f.write(data)
    return paths, seed, modified


def read_bytes(path):
    with open(path, "rb") as f:
        return f.read()


def first_difference(a, b):
    for i, (x, y) in enumerate(zip(a, b)):
        if x != y:
            return i
    return min(len(a), len(b)) if len(a) != len(b) else None


# ---------------------------------------------------------------- the drive


class Kelpo:
    """The main window's controls, found by accessible name."""

    def __init__(self, d, main):
        P = d.P
        self.d, self.main = d, main
        self.seed_path = d.find("Seed file path", P.ROLE_TEXT, root=main.acc)
        self.figure_path = d.find("Figure file path", P.ROLE_TEXT, root=main.acc)
        self.diff_path = d.find("Difference file path", P.ROLE_TEXT, root=main.acc)
        self.original_seed = d.find("Original seed file name", P.ROLE_TEXT, root=main.acc)

    def press(self, name):
        button = self.d.find(name, self.d.P.ROLE_PUSH_BUTTON, root=self.main.acc)
        self.d.wait(lambda: self.d.is_enabled(button), 5, f"'{name}' to be enabled")
        self.d.click(button, window=self.main)

    def pick(self, function):
        radio = self.d.find(function, self.d.P.ROLE_RADIO_BUTTON, root=self.main.acc)
        self.d.click(radio, window=self.main)
        return self.d.wait(lambda: self.d.is_checked(radio), 5, f"'{function}' checked")

    def choose(self, button, path):
        self.press(button)
        return self.d.choose_file(path)

    def only_main_open(self):
        return self.d.open_toplevels() == [TITLE]

    def exit(self, c):
        """Exit, which ends the program with status 0."""
        exit_button = self.d.find("Exit", self.d.P.ROLE_PUSH_BUTTON, root=self.main.acc)
        self.d.click(exit_button, window=self.main)
        c.equal("Exit ends the program with status 0", self.d.exit_status(timeout=10), 0)


def expect_notice(c, d, text, what):
    box = d.message_box(NOTICE)
    texts = box.texts()
    c.check(f"{what}: box '{NOTICE}' says '{text}'", any(text in t for t in texts), repr(texts))
    box.press("OK")


def drive(c, d, s, tmp, paths, modified):
    main = d.window(TITLE, timeout=15)
    k = Kelpo(d, main)
    pcf = os.path.join(tmp, "modified.pcf")
    amended = os.path.join(tmp, "modifiedA.obj")

    # ---------------------------------------------------------- encode
    c.check("Encode is checked after clicking it", k.pick("Encode"))
    caption = k.choose("Seed File", paths["seed"])
    c.note(f"seed file dialog: '{caption}'")
    c.equal("Encode: seed file path shows seed.obj", d.wait_text(k.seed_path, paths["seed"]), paths["seed"])

    caption = k.choose("Figure File", paths["modified"])
    c.note(f"figure file dialog: '{caption}'")
    c.equal("Encode: figure file path shows modified.obj",
            d.wait_text(k.figure_path, paths["modified"]), paths["modified"])
    c.equal("Encode: difference file path is derived as modified.pcf", d.wait_text(k.diff_path, pcf), pcf)
    c.check("Encode: no prompt (modified.pcf does not exist yet)", k.only_main_open(), repr(d.open_toplevels()))

    k.press("Convert")
    expect_notice(c, d, "Conversion Complete", "Encode")
    c.check("Encode: modified.pcf written", os.path.isfile(pcf) and os.path.getsize(pcf) > 0,
            f"{os.path.getsize(pcf)} bytes" if os.path.isfile(pcf) else "missing")

    # ---------------------------------------------------------- decode
    c.check("Decode is checked after clicking it", k.pick("Decode"))
    k.choose("Seed File", paths["seed"])
    c.equal("Decode: seed file path shows seed.obj", d.wait_text(k.seed_path, paths["seed"]), paths["seed"])

    k.press("Difference File")
    d.choose_file(pcf)
    prompt = d.message_box(WARNING)
    c.equal("Decode: original seed file name read from the header",
            d.wait_text(k.original_seed, "seed.obj"), "seed.obj")
    texts = prompt.texts()
    c.check("Decode: overwrite prompt says 'Figure File already exists. Overwrite?'",
            any("Figure File already exists. Overwrite?" in t for t in texts), repr(texts))
    c.equal("Decode: overwrite prompt buttons", prompt.buttons(), ["Yes", "No", "Cancel"])
    prompt.press("No")
    expect_notice(c, d, "File name amended", "Decode")
    c.equal("Decode: figure file path amended to modifiedA.obj", d.wait_text(k.figure_path, amended), amended)
    c.equal("Decode: difference file path shows modified.pcf", d.wait_text(k.diff_path, pcf), pcf)

    k.press("Convert")
    expect_notice(c, d, "Conversion Complete", "Decode")

    # ---------------------------------------------------------- results
    if c.check("Decode: modifiedA.obj written", os.path.isfile(amended)):
        got = read_bytes(amended)
        at = first_difference(got, modified)
        c.check("round trip: modifiedA.obj equals modified.obj byte for byte", at is None,
                f"{len(got)} vs {len(modified)} bytes" + ("" if at is None else f", first difference at byte {at}"))
    c.check("modified.obj left as it was", read_bytes(paths["modified"]) == modified)
    k.exit(c)


def body(c, d, s, tmp):
    paths, seed, modified = write_fixtures(tmp)
    c.note(f"fixtures in {tmp}: seed.obj {len(seed)} bytes, modified.obj {len(modified)} bytes")
    drive(c, d, s, tmp, paths, modified)


if __name__ == "__main__":
    sys.exit(run_from_command_line("round_trip", body, __doc__))
