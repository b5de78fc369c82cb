#!/usr/bin/env python3
"""Tables for run_engine.sh and run_peers.sh from hyperfine JSON files and a row list.

    summarize.py ROWS.tsv [--markdown]
    summarize.py --sizes SIZES.tsv

ROWS.tsv has one line per measured command, tab-separated:
    size_mb  data_bytes  json_path  command_name  baseline_name  peak_rss_kib  output_bytes  note
command_name is the hyperfine -n name inside json_path; baseline_name is the command (in
the same JSON file) the ratio is taken against, or "-" for none. Throughput is
data_bytes / 10^6 / median.

SIZES.tsv (run_peers.sh) has one line per size: size_mb, figure_bytes, difference file label,
its bytes, after gzip -9, after zstd -19, xdelta3 patch, bsdiff patch ("-" when skipped),
zstd --patch-from patch, gzip seconds, zstd -19 seconds. Standard library only.
"""

import json
import sys


def load_rows(path):
    rows = []
    with open(path) as f:
        for line in f:
            line = line.rstrip("\n")
            if not line:
                continue
            fields = line.split("\t")
            fields += ["-"] * (8 - len(fields))
            rows.append(dict(zip(("size", "bytes", "json", "name", "baseline", "rss", "out",
                                  "note"), fields)))
    return rows


_json_cache = {}


def result_of(json_path, name):
    if json_path not in _json_cache:
        try:
            with open(json_path) as f:
                _json_cache[json_path] = {r["command"]: r for r in json.load(f)["results"]}
        except (OSError, ValueError, KeyError):
            _json_cache[json_path] = {}
    return _json_cache[json_path].get(name)


def seconds(value):
    if value is None:
        return "n/a"
    if value < 0.01:
        return "%.2f ms" % (value * 1000)
    if value < 1:
        return "%.1f ms" % (value * 1000)
    return "%.2f s" % value


def number(text):
    try:
        return "{:,}".format(int(text))
    except ValueError:
        return text


def table(rows):
    header = ["size MB", "tool", "median", "± stddev", "runs", "MB/s", "ratio", "peak RSS KiB",
              "output bytes", "note"]
    out = []
    for row in rows:
        res = result_of(row["json"], row["name"])
        median = res.get("median") if res else None
        stddev = res.get("stddev") if res else None
        runs = len(res.get("times", [])) if res else 0
        base = result_of(row["json"], row["baseline"]) if row["baseline"] != "-" else None
        ratio = ("%.2f" % (median / base["median"])
                 if median and base and base.get("median") else "n/a")
        mbps = ("%.0f" % (int(row["bytes"]) / 1e6 / median)
                if median and row["bytes"].isdigit() else "n/a")
        out.append([row["size"], row["name"], seconds(median),
                    seconds(stddev) if stddev is not None else "n/a", str(runs), mbps, ratio,
                    number(row["rss"]), number(row["out"]),
                    "" if row["note"] == "-" else row["note"]])
    return header, out


def print_text(header, rows):
    widths = [max(len(h), *(len(r[i]) for r in rows)) if rows else len(h)
              for i, h in enumerate(header)]
    line = "  ".join(h.ljust(w) for h, w in zip(header, widths))
    print(line.rstrip())
    print("  ".join("-" * w for w in widths))
    for r in rows:
        print("  ".join(c.ljust(w) for c, w in zip(r, widths)).rstrip())


def print_markdown(header, rows):
    print("| " + " | ".join(header) + " |")
    print("|" + "|".join("---" for _ in header) + "|")
    for r in rows:
        print("| " + " | ".join(c.replace("|", "\\|") for c in r) + " |")


def percent(part, whole):
    try:
        return "%s (%.2f%%)" % (number(part), 100.0 * int(part) / int(whole))
    except (ValueError, ZeroDivisionError):
        return "skipped" if part == "-" else part


def sizes_table(path):
    header = ["size MB", "figure bytes", "difference file", "bytes", "gzip -9", "zstd -19",
              "xdelta3", "bsdiff", "zstd --patch-from", "gzip -9 s", "zstd -19 s"]
    rows = []
    with open(path) as f:
        for line in f:
            c = line.rstrip("\n").split("\t")
            if len(c) < 11:
                continue
            rows.append([c[0], number(c[1]), c[2], number(c[3])]
                        + [percent(x, c[1]) for x in c[4:9]] + [c[9], c[10]])
    print_markdown(header, rows)
    print()
    print("Percentages are of the figure's size.")


def main(argv):
    if not argv or argv[0] in ("-h", "--help"):
        print(__doc__)
        return 0 if argv else 2
    if argv[0] == "--sizes":
        sizes_table(argv[1])
        return 0
    header, rows = table(load_rows(argv[0]))
    if "--markdown" in argv[1:]:
        print_markdown(header, rows)
    else:
        print_text(header, rows)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
