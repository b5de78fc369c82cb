#!/usr/bin/env python3
"""Make a modified figure from a real mesh (the seed).

    make_variant.py SEED OUT [--seed N] [--aligned] [--morph-fraction F] [--drop N]

Writes OUT: SEED with a smooth bump on the vertices near a random vertex (new digits, with
each coordinate's own number of decimals), a few faces dropped and one group appended.
--aligned keeps every byte position (a coordinate whose text would change length keeps its
old text; no dropped faces, no appended group), so OUT has SEED's length. Deterministic for
a given --seed. make_pair.py --from-real does the same and also copies the seed.
"""

import argparse
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_pair import make_variant_bytes  # noqa: E402


def main(argv=None):
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("seed_file")
    ap.add_argument("out")
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--aligned", action="store_true")
    ap.add_argument("--morph-fraction", type=float, default=0.2)
    ap.add_argument("--drop", type=int, default=3)
    args = ap.parse_args(argv)
    with open(args.seed_file, "rb") as f:
        data = f.read()
    figure, stats = make_variant_bytes(data, args.seed, args.aligned, args.morph_fraction,
                                       args.drop)
    with open(args.out, "wb") as f:
        f.write(figure)
    print("%s: %d bytes; %d v lines moved (%d changed length), %d faces dropped" % (
        args.out, len(figure), stats["moved_lines"], stats["resized_lines"],
        stats["dropped_faces"]), file=sys.stderr)
    return 0


if __name__ == "__main__":
    sys.exit(main())
