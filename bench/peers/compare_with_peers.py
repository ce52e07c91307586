#!/usr/bin/python3
"""Loads and converts large workbooks with Tabulora and with independent peers
(python3-xlrd, python3-xlwt and gnumeric's ssconvert) in the same run, and
prints wall time, peak memory and the ratios to the fastest peer.

The workbooks are generated with python3-xlwt before anything is timed:
  numeric.xls  65,000 rows x 10 columns of numbers (integers, decimals, large values)
  mixed.xls    65,000 rows x 10 columns, every other column text

Each workbook is loaded (and dumped), converted to .xls again, exported to
CSV, and its data as CSV (the values, as tabulora-cli exports them before
anything is timed) converted to .xls.

Usage: bench/peers/compare_with_peers.py [--cli build/tabulora-cli] [--data DIR] [--repeat N]
"""

import argparse
import os
import subprocess
import sys
import tempfile
import time

ROWS = 65000
COLS = 10


def generate(path, mixed):
    import xlwt
    book = xlwt.Workbook()
    sheet = book.add_sheet("Data")
    for r in range(ROWS):
        row = sheet.row(r)
        for c in range(COLS):
            if mixed and c % 2 == 1:
                row.write(c, "text %d-%d" % (r % 5000, c))
            elif c % 3 == 0:
                row.write(c, r * COLS + c)                  # integers: RK form
            elif c % 3 == 1:
                row.write(c, (r * COLS + c) / 100.0)        # two decimals: RK x100 form
            else:
                row.write(c, (r + 1) * 1234567.891 + c)     # full doubles: NUMBER records
    book.save(path)


def generate_timed(path, mixed):
    # A child process of its own, so that this process stays small: a child's
    # peak memory as reported by the kernel starts from its parent's size at fork.
    start = time.monotonic()
    subprocess.run([sys.executable, __file__, "--generate", path] + (["--mixed"] if mixed else []),
                   check=True)
    return time.monotonic() - start


def measure(command, repeat):
    """Best wall time over the runs and the largest peak resident memory (MB)."""
    best, peak = None, 0
    for _ in range(repeat):
        start = time.monotonic()
        child = subprocess.Popen(command, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        _, status, usage = os.wait4(child.pid, 0)
        elapsed = time.monotonic() - start
        child.returncode = os.waitstatus_to_exitcode(status)
        if child.returncode != 0:
            err = child.stderr.read().decode(errors="replace").strip()
            return None, None, "exit %d: %s" % (child.returncode, err[:200])
        best = elapsed if best is None else min(best, elapsed)
        peak = max(peak, usage.ru_maxrss / 1024.0)
    return best, peak, None


XLRD_DUMP = (
    "import sys, xlrd\n"
    "book = xlrd.open_workbook(sys.argv[1])\n"
    "n = 0\n"
    "for sheet in book.sheets():\n"
    "    for r in range(sheet.nrows):\n"
    "        n += len(sheet.row_values(r))\n"
    "print(n)\n")


def report(title, rows, reference_peak, reference_name="xlrd's load"):
    """Prints the rows; Tabulora's get their speed ratio to the fastest peer
    and their peak memory next to reference_peak (what reference_name used)."""
    print("\n" + title)
    print("  %-28s %10s %10s %s" % ("tool", "seconds", "peak MB", "note"))
    peers = [r for r in rows if not r[0].startswith("tabulora") and r[1] is not None]
    fastest = min((r[1] for r in peers), default=None)
    for name, seconds, peak, note in rows:
        if seconds is None:
            print("  %-28s %10s %10s %s" % (name, "-", "-", note or ""))
            continue
        ratio = ""
        if name.startswith("tabulora") and fastest:
            ratio = "%.1fx faster than the fastest peer" % (fastest / seconds)
            if reference_peak and peak is not None:
                ratio += ", peak %.2fx %s" % (peak / reference_peak, reference_name)
        peak_text = "-" if peak is None else "%.1f" % peak
        print("  %-28s %10.3f %10s %s" % (name, seconds, peak_text, note or ratio))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--cli", default=os.path.join("build", "tabulora-cli"))
    parser.add_argument("--data", default=os.path.join("build", "bench-data"))
    parser.add_argument("--repeat", type=int, default=3)
    parser.add_argument("--generate", help=argparse.SUPPRESS)
    parser.add_argument("--mixed", action="store_true", help=argparse.SUPPRESS)
    args = parser.parse_args()
    if args.generate:
        generate(args.generate, args.mixed)
        return 0

    os.makedirs(args.data, exist_ok=True)
    files, xlwt_times = {}, {}
    for name, mixed in (("numeric", False), ("mixed", True)):
        path = os.path.join(args.data, name + ".xls")
        xlwt_times[name] = generate_timed(path, mixed)
        files[name] = path

    with tempfile.TemporaryDirectory() as scratch:
        for name, path in files.items():
            csv = os.path.join(scratch, name + ".csv")
            out = os.path.join(scratch, name + "-copy.xls")
            load_rows = [
                ("xlrd (load + dump)",) + measure(["/usr/bin/python3", "-c", XLRD_DUMP, path], args.repeat),
                ("ssconvert (to csv)",) + measure(["ssconvert", path, csv], args.repeat),
                ("tabulora-cli cat",) + measure([args.cli, "cat", path, "--sheet", "all", "--values"], args.repeat),
            ]
            xlrd_peak = load_rows[0][2]
            report("Loading %s.xls (%d cells)" % (name, ROWS * COLS), load_rows, xlrd_peak)
            save_rows = [
                ("xlwt (write, incl. Python)", xlwt_times[name], None, "generation run, not repeated"),
                ("ssconvert (xls to xls)",) + measure(["ssconvert", path, out], args.repeat),
                ("tabulora-cli convert",) + measure([args.cli, "convert", path, out], args.repeat),
            ]
            report("Load and save %s.xls" % name, save_rows, xlrd_peak)

            export_rows = [
                ("ssconvert (xls to csv)",) + measure(["ssconvert", path, csv], args.repeat),
                ("tabulora-cli convert",) + measure([args.cli, "convert", path, csv], args.repeat),
            ]
            report("Export %s.xls to CSV" % name, export_rows, export_rows[0][2], "ssconvert's")
            # The same data as CSV, made once before the import is timed.
            data = os.path.join(scratch, name + "-data.csv")
            subprocess.run([args.cli, "convert", path, data, "--values"], check=True)
            import_rows = [
                ("ssconvert (csv to xls)",) + measure(["ssconvert", data, out], args.repeat),
                ("tabulora-cli convert",) + measure([args.cli, "convert", data, out], args.repeat),
            ]
            report("Import %s data from CSV to .xls" % name, import_rows, import_rows[0][2],
                   "ssconvert's")


if __name__ == "__main__":
    sys.exit(main())
