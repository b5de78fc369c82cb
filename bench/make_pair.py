#!/usr/bin/env python3
"""Make a seed/figure pair of OBJ meshes for the benchmarks.

    make_pair.py SIZE_MB OUT_DIR [--seed N] [--aligned] [--morph-fraction F] [--drop N]
    make_pair.py 0 OUT_DIR --from-real PATH [--seed N] [--aligned]

Writes OUT_DIR/seed.obj and OUT_DIR/figure.obj.

Generated mode: seed.obj is an ASCII mesh of about SIZE_MB * 10^6 bytes, made of parts of
100000 vertices each (a height-field grid of 400 x 250: "v", "vt", "vn" lines, quad faces
"f v/vt/vn ..." split into "g" groups). figure.obj is the same mesh with a smooth bump
applied to a fraction of the "v" lines of every part (new digits; a value that changes
sign changes the line's length by one), a few faces dropped and one group appended.

--from-real PATH: seed.obj is an exact copy of PATH (SIZE_MB is ignored) and figure.obj
is made from it the same way (bump on the vertices near a random vertex, faces dropped,
a group appended).

--aligned: keep every byte position: a moved coordinate whose text would change length
keeps its old text, no face is dropped and no group is appended, so both files have the
same length.

Output is deterministic for a given --seed. Standard library only.
"""

import argparse
import math
import os
import random
import re
import sys
import time

COLUMNS = 400  # grid columns of one part
ROWS = 250  # grid rows of one part
PART_VERTICES = COLUMNS * ROWS  # 100000: a power of ten, see FaceTemplate
INDEX_DIGITS = 5  # digits of PART_VERTICES - 1
GROUP_ROWS = 50  # face rows per "g" group
PLACEHOLDER = b"\x01"  # stands for the part number in the face template
COORD_LIMIT = 9.999999  # every coordinate keeps a one-digit integer part


def format_coord(value):
    return "%.6f" % value


class FaceTemplate:
    """The face block of one part, with every index written as PLACEHOLDER + 5 digits.

    Part k >= 1 owns the vertices with 1-based global numbers k*100000 + j (j = 0..99999),
    whose text is str(k) followed by j zero-padded to five digits, so its face block is
    the template with PLACEHOLDER replaced by str(k). Part 0 owns j = 1..99999 only (no
    vertex number 0 exists) and has its own block with plain numbers.
    """

    def __init__(self):
        self.text, self.row_end, self.marks_end = build_faces(padded=True)
        self.text0, self.row_end0, _ = build_faces(padded=False)

    def face_bytes(self, part, rows):
        """Length of the face block of a part cut to `rows` grid rows."""
        if rows < 2:
            return 0
        face_rows = rows - 1
        if part == 0:
            return self.row_end0[face_rows - 1]
        extra = len(str(part)) - 1
        return self.row_end[face_rows - 1] + extra * self.marks_end[face_rows - 1]

    def faces(self, part, rows):
        if rows < 2:
            return b""
        face_rows = rows - 1
        if part == 0:
            return self.text0[: self.row_end0[face_rows - 1]]
        text = self.text[: self.row_end[face_rows - 1]]
        return text.replace(PLACEHOLDER, str(part).encode("ascii"))


def build_faces(padded):
    """Face block of a full part; row_end[r] is the length up to the end of face row r."""
    pieces = []
    row_end = []
    marks_end = []
    length = 0
    marks = 0
    prefix = PLACEHOLDER.decode("ascii") if padded else ""
    for r in range(ROWS - 1):
        row = []
        if r % GROUP_ROWS == 0:
            row.append("g part%s_%d" % (prefix if padded else "0", r // GROUP_ROWS))
            marks += 1 if padded else 0
        for c in range(COLUMNS - 1):
            a = r * COLUMNS + c
            if not padded and a == 0:
                continue  # part 0 has no vertex 0
            b = a + 1
            d = a + COLUMNS
            e = d + 1
            if padded:
                ia, ib, id_, ie = ("%s%05d" % (prefix, n) for n in (a, b, d, e))
                marks += 12
            else:
                ia, ib, id_, ie = (str(n) for n in (a, b, d, e))
            row.append("f %s/%s/%s %s/%s/%s %s/%s/%s %s/%s/%s" % (
                ia, ia, ia, id_, id_, id_, ie, ie, ie, ib, ib, ib))
        text = ("\n".join(row) + "\n").encode("ascii")
        pieces.append(text)
        length += len(text)
        row_end.append(length)
        marks_end.append(marks)
    return b"".join(pieces), row_end, marks_end


class Part:
    """Coordinates, normals and the seed's and figure's text rows of one part."""

    def __init__(self, number, rng, uv_rows, morph_fraction, aligned, rows=ROWS):
        """`rows` (2..ROWS) only places the bump inside the rows a cut part keeps."""
        self.number = number
        first = 1 if number == 0 else 0  # part 0 has no vertex 0
        amp = rng.uniform(1.0, 4.0)
        base = rng.uniform(-4.0, 4.0)
        fx = rng.uniform(0.3, 1.2)
        fz = rng.uniform(0.3, 1.2)
        px = rng.uniform(0, math.tau)
        pz = rng.uniform(0, math.tau)
        p2 = rng.uniform(0, math.tau)
        xs = [-9.0 + 18.0 * c / (COLUMNS - 1) for c in range(COLUMNS)]
        zs = [-9.0 + 18.0 * r / (ROWS - 1) for r in range(ROWS)]
        sx = [math.sin(fx * x + px) for x in xs]
        cx = [math.cos(fx * x + px) for x in xs]
        s1 = [math.sin(0.5 * x + p2) for x in xs]
        c1 = [math.cos(0.5 * x + p2) for x in xs]
        sz = [math.sin(fz * z + pz) for z in zs]
        cz = [math.cos(fz * z + pz) for z in zs]
        s2 = [math.sin(0.5 * z) for z in zs]
        c2 = [math.cos(0.5 * z) for z in zs]

        # The bump: a smooth ellipse of grid radii (rr, rcol) around (rc, cc), covering
        # about morph_fraction of the part's vertices.
        area = morph_fraction * rows * COLUMNS / math.pi
        rr = min(math.sqrt(area), rows / 2)
        rcol = min(area / rr, COLUMNS / 2)
        rc = rng.uniform(min(rr, rows / 2), max(rows - rr, rows / 2))
        cc = rng.uniform(min(rcol, COLUMNS / 2), max(COLUMNS - rcol, COLUMNS / 2))
        lift = rng.choice((-1.0, 1.0)) * rng.uniform(0.3, 0.8)
        slide = rng.uniform(0, math.tau)
        sdx = 0.15 * lift * math.cos(slide)
        sdz = 0.15 * lift * math.sin(slide)

        self.v_rows = []
        self.fig_v_rows = []
        self.vn_rows = []
        self.moved_lines = []  # per row
        self.resized_lines = []
        for r in range(ROWS):
            z = zs[r]
            cols = range(first if r == 0 else 0, COLUMNS)
            ys = [base + amp * (0.6 * sx[c] * cz[r] + 0.4 * (s1[c] * c2[r] + c1[c] * s2[r]))
                  for c in cols]
            lines = ["v %.6f %.6f %.6f" % (xs[c], y, z) for c, y in zip(cols, ys)]
            self.v_rows.append(("\n".join(lines) + "\n").encode("ascii"))
            normals = []
            for c in cols:
                dx = amp * (0.6 * fx * cx[c] * cz[r] + 0.2 * (c1[c] * c2[r] - s1[c] * s2[r]))
                dz = amp * (-0.6 * fz * sx[c] * sz[r] + 0.2 * (c1[c] * c2[r] - s1[c] * s2[r]))
                n = 1.0 / math.sqrt(dx * dx + 1.0 + dz * dz)
                normals.append("vn %.6f %.6f %.6f" % (-dx * n, n, -dz * n))
            self.vn_rows.append(("\n".join(normals) + "\n").encode("ascii"))

            dr = (r - rc) / rr
            moved_count = resized_count = 0
            if abs(dr) >= 1.0:
                self.fig_v_rows.append(self.v_rows[-1])
                self.moved_lines.append(0)
                self.resized_lines.append(0)
                continue
            half = rcol * math.sqrt(1.0 - dr * dr)
            moved = list(lines)
            offset = cols.start
            for c in range(max(offset, math.ceil(cc - half)), min(COLUMNS, math.floor(cc + half) + 1)):
                q = ((c - cc) / rcol) ** 2 + dr * dr
                if q >= 1.0:
                    continue
                w = (1.0 - q) ** 2
                i = c - offset
                old = (xs[c], ys[i], z)
                new = (old[0] + sdx * w, old[1] + lift * w, old[2] + sdz * w)
                tokens = []
                for o, v in zip(old, new):
                    v = max(-COORD_LIMIT, min(COORD_LIMIT, v))
                    t = format_coord(v)
                    if aligned and len(t) != len(format_coord(o)):
                        t = format_coord(o)
                    tokens.append(t)
                line = "v " + " ".join(tokens)
                if line != lines[i]:
                    moved_count += 1
                    if len(line) != len(lines[i]):
                        resized_count += 1
                moved[i] = line
            self.fig_v_rows.append(("\n".join(moved) + "\n").encode("ascii"))
            self.moved_lines.append(moved_count)
            self.resized_lines.append(resized_count)
        self.uv_rows = uv_rows if first == 0 else [uv_rows[0].split(b"\n", 1)[1]] + uv_rows[1:]

    def size(self, rows, faces):
        return (sum(len(x) for x in self.v_rows[:rows]) + sum(len(x) for x in self.uv_rows[:rows])
                + sum(len(x) for x in self.vn_rows[:rows]) + faces.face_bytes(self.number, rows))

    def vertex_count(self, rows):
        return rows * COLUMNS - (1 if self.number == 0 else 0)


def build_uv_rows():
    rows = []
    for r in range(ROWS):
        t = r / (ROWS - 1)
        rows.append(("\n".join("vt %.6f %.6f" % (c / (COLUMNS - 1), t)
                               for c in range(COLUMNS)) + "\n").encode("ascii"))
    return rows


def drop_face_lines(block, count, rng):
    """Remove `count` face lines from a face block; returns (block, removed)."""
    removed = 0
    for _ in range(count):
        if len(block) < 2:
            break
        at = block.find(b"\nf ", rng.randrange(len(block)))
        if at < 0:
            at = block.find(b"\nf ")
            if at < 0:
                break
        end = block.find(b"\n", at + 1)
        block = block[: at + 1] + block[end + 1:]
        removed += 1
    return block, removed


def appended_group(nv, nvt, nvn, rng, newline=b"\n"):
    """A small 3 x 3 grid in a new group, numbered after nv/nvt/nvn existing entries."""
    lines = ["g added_patch", "usemtl added"]
    ox, oy, oz = (rng.uniform(-5, 5) for _ in range(3))
    for r in range(3):
        for c in range(3):
            lines.append("v %.6f %.6f %.6f" % (ox + 0.1 * c, oy + 0.01 * (r * c), oz + 0.1 * r))
    for r in range(3):
        for c in range(3):
            lines.append("vt %.6f %.6f" % (c / 2, r / 2))
    for _ in range(9):
        lines.append("vn 0.000000 1.000000 0.000000")
    for r in range(2):
        for c in range(2):
            quad = (r * 3 + c, (r + 1) * 3 + c, (r + 1) * 3 + c + 1, r * 3 + c + 1)
            lines.append("f " + " ".join("%d/%d/%d" % (nv + 1 + i, nvt + 1 + i, nvn + 1 + i)
                                         for i in quad))
    nl = newline.decode("ascii")
    return (nl.join(lines) + nl).encode("ascii")


def make_generated(size_mb, out_dir, seed, aligned, morph_fraction, drops):
    rng = random.Random(seed)
    target = int(size_mb * 1_000_000)
    faces = FaceTemplate()
    uv_rows = build_uv_rows()
    header = ("# generated by make_pair.py: %s MB, seed %d%s\n"
              % (size_mb, seed, ", aligned" if aligned else "")).encode("ascii")
    drop_points = [] if aligned else [int(target * (i + 0.5) / drops) for i in range(drops)]
    stats = {"parts": 0, "moved_lines": 0, "resized_lines": 0, "dropped_faces": 0, "vertices": 0}
    seed_path = os.path.join(out_dir, "seed.obj")
    fig_path = os.path.join(out_dir, "figure.obj")
    with open(seed_path, "wb") as seed_out, open(fig_path, "wb") as fig_out:
        seed_out.write(header)
        fig_out.write(header)
        written = len(header)
        part_no = 0
        while True:
            state = rng.getstate()
            part = Part(part_no, rng, uv_rows, morph_fraction, aligned)
            remaining = target - written
            rows = ROWS
            while rows >= 2 and part.size(rows, faces) > remaining:
                rows -= 1
            if rows < 2:
                if part_no > 0:
                    break
                rows = 2  # a tiny size still gets one row of faces
            if rows < ROWS:  # the last part: put its bump inside the rows it keeps
                rng.setstate(state)
                part = Part(part_no, rng, uv_rows, morph_fraction, aligned, rows)
            block = faces.faces(part_no, rows)
            seed_chunk = b"".join(part.v_rows[:rows] + part.uv_rows[:rows]
                                  + part.vn_rows[:rows] + [block])
            seed_out.write(seed_chunk)
            # Drop one face for each drop point that falls in this part.
            due = 0
            while drop_points and drop_points[0] < written + len(seed_chunk):
                drop_points.pop(0)
                due += 1
            fig_block = block
            if due:
                fig_block, removed = drop_face_lines(block, due, rng)
                stats["dropped_faces"] += removed
            fig_out.write(b"".join(part.fig_v_rows[:rows] + part.uv_rows[:rows]
                                   + part.vn_rows[:rows] + [fig_block]))
            written += len(seed_chunk)
            stats["parts"] += 1
            stats["vertices"] += part.vertex_count(rows)
            stats["moved_lines"] += sum(part.moved_lines[:rows])
            stats["resized_lines"] += sum(part.resized_lines[:rows])
            part_no += 1
            if rows < ROWS:
                break
        if not aligned:
            nv = stats["vertices"]
            fig_out.write(appended_group(nv, nv, nv, rng))
    return seed_path, fig_path, stats


NUMBER = re.compile(r"[-+]?(?:\d+\.?\d*|\.\d+)(?:[eE][-+]?\d+)?$")


def decimals(token):
    if "e" in token or "E" in token:
        return 6
    point = token.find(".")
    return 6 if point < 0 else len(token) - point - 1


def make_variant_bytes(data, seed, aligned, morph_fraction=0.2, drops=3):
    """The figure made from a real mesh's bytes; returns (bytes, stats)."""
    rng = random.Random(seed)
    newline = b"\r\n" if b"\r\n" in data[:65536] else b"\n"
    lines = data.split(b"\n")
    trailing = lines[-1]  # text after the last LF ("" when the file ends with LF)
    lines = lines[:-1]
    verts = []  # (line index, [x, y, z])
    counts = {b"v": 0, b"vt": 0, b"vn": 0}
    faces = []
    for i, line in enumerate(lines):
        head = line[:3]
        if head.startswith(b"v ") or head.startswith(b"v\t"):
            parts = line.split()
            counts[b"v"] += 1
            if len(parts) >= 4:
                try:
                    verts.append((i, [float(p) for p in parts[1:4]]))
                except ValueError:
                    pass
        elif head.startswith(b"vt"):
            counts[b"vt"] += 1
        elif head.startswith(b"vn"):
            counts[b"vn"] += 1
        elif head.startswith(b"f ") or head.startswith(b"f\t"):
            faces.append(i)
    stats = {"vertices": counts[b"v"], "moved_lines": 0, "resized_lines": 0, "dropped_faces": 0}
    if trailing:
        lines.append(trailing)
        trailing = b""
    if verts:
        lo = [min(p[k] for _, p in verts) for k in range(3)]
        hi = [max(p[k] for _, p in verts) for k in range(3)]
        diag = math.dist(lo, hi) or 1.0
        centroid = [sum(p[k] for _, p in verts) / len(verts) for k in range(3)]
        center = verts[rng.randrange(len(verts))][1]
        dist2 = sorted(sum((p[k] - center[k]) ** 2 for k in range(3)) for _, p in verts)
        r2 = dist2[min(len(dist2) - 1, max(1, int(morph_fraction * len(dist2))))] or 1e-12
        direction = [center[k] - centroid[k] for k in range(3)]
        norm = math.sqrt(sum(d * d for d in direction)) or 1.0
        lift = 0.03 * diag * rng.uniform(0.6, 1.0)
        move = [lift * d / norm for d in direction]
        for i, p in verts:
            q = sum((p[k] - center[k]) ** 2 for k in range(3)) / r2
            if q >= 1.0:
                continue
            w = (1.0 - q) ** 2
            text = lines[i].decode("ascii", "replace")
            eol = "\r" if text.endswith("\r") else ""
            pieces = re.split(r"(\s+)", text[: len(text) - len(eol)])
            # pieces: ["v", sep, x, sep, y, sep, z, ...] (maybe a leading "" before indentation)
            at = [k for k, s in enumerate(pieces) if s and not s.isspace()][1:4]
            for axis, k in enumerate(at):
                old = pieces[k]
                if not NUMBER.match(old):
                    continue
                new = "%.*f" % (decimals(old), p[axis] + move[axis] * w)
                if aligned and len(new) != len(old):
                    continue
                pieces[k] = new
            line = ("".join(pieces) + eol).encode("ascii")
            if line != lines[i]:
                stats["moved_lines"] += 1
                if len(line) != len(lines[i]):
                    stats["resized_lines"] += 1
                lines[i] = line
    if not aligned:
        for i in sorted(rng.sample(faces, min(drops, len(faces))), reverse=True):
            del lines[i]
            stats["dropped_faces"] += 1
    body = b"\n".join(lines) + b"\n" if lines else b""
    if not aligned:
        body += appended_group(counts[b"v"], counts[b"vt"], counts[b"vn"], rng, newline)
    return body, stats


def make_from_real(path, out_dir, seed, aligned, morph_fraction, drops):
    with open(path, "rb") as f:
        data = f.read()
    if max(data, default=0) >= 128:
        print("warning: %s has bytes >= 128" % path, file=sys.stderr)
    figure, stats = make_variant_bytes(data, seed, aligned, morph_fraction, drops)
    seed_path = os.path.join(out_dir, "seed.obj")
    fig_path = os.path.join(out_dir, "figure.obj")
    with open(seed_path, "wb") as f:
        f.write(data)
    with open(fig_path, "wb") as f:
        f.write(figure)
    return seed_path, fig_path, stats


def main(argv=None):
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0],
                                 formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("size_mb", type=float, help="seed size in 10^6 bytes (ignored with --from-real)")
    ap.add_argument("out_dir")
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--from-real", metavar="PATH", help="use this mesh as the seed")
    ap.add_argument("--aligned", action="store_true",
                    help="keep every byte position (same length, no dropped faces)")
    ap.add_argument("--morph-fraction", type=float, default=0.2,
                    help="share of the vertices the bump moves (default 0.2)")
    ap.add_argument("--drop", type=int, default=3, help="faces to drop (default 3)")
    ap.add_argument("-q", "--quiet", action="store_true")
    args = ap.parse_args(argv)
    if not 0.0 < args.morph_fraction <= 1.0:
        ap.error("--morph-fraction must be in (0, 1]")
    if args.from_real is None and args.size_mb <= 0:
        ap.error("SIZE_MB must be positive")
    os.makedirs(args.out_dir, exist_ok=True)
    start = time.perf_counter()
    if args.from_real:
        seed_path, fig_path, stats = make_from_real(args.from_real, args.out_dir, args.seed,
                                                    args.aligned, args.morph_fraction, args.drop)
    else:
        seed_path, fig_path, stats = make_generated(args.size_mb, args.out_dir, args.seed,
                                                    args.aligned, args.morph_fraction, args.drop)
    if not args.quiet:
        print("%s: %d bytes, %s: %d bytes; %d vertices, %d v lines moved (%d changed length), "
              "%d faces dropped; %.1f s" % (
                  seed_path, os.path.getsize(seed_path), fig_path, os.path.getsize(fig_path),
                  stats["vertices"], stats["moved_lines"], stats["resized_lines"],
                  stats["dropped_faces"], time.perf_counter() - start), file=sys.stderr)
    return 0


if __name__ == "__main__":
    sys.exit(main())
