#!/usr/bin/python3
"""Opening a large workbook in the desktop program, next to the command-line
tool on the same file in the same run.

For each of the 650,000-cell workbooks that bench/peers/compare_with_peers.py
generates (numeric.xls, mixed.xls; made here when missing), it measures
  tabulora FILE          from the start to the first painted grid of the
                         opened book (offscreen, with the benchmark aid
                         TABULORA_QUIT_AFTER_FIRST_PAINT=1, settings in a
                         folder of its own)
  tabulora-cli info FILE loading the file and describing it
and prints the best wall time and the largest peak resident memory of each,
and the desktop program's ratios to the tool (the aim: at most 1.3 for both).
To tell the workbook's share from the programs' own, it also measures both
without a workbook (tabulora to its first painted empty grid, tabulora-cli
--version) and prints what the workbook added to each.

Usage: bench/desktop_open.py [--program build/tabulora] [--cli build/tabulora-cli]
                             [--data build/bench-data] [--repeat 3]
"""

import argparse
import os
import subprocess
import sys
import tempfile
import time

LIMIT = 1.3
HERE = os.path.dirname(os.path.abspath(__file__))


def measure(command, repeat, env=None):
    """Best wall time (s) and largest peak resident memory (MB) over the runs.
    The memory comes from /usr/bin/time: a direct child of this script would
    count the script's own pages, which it shares until it starts the program."""
    best, peak = None, 0.0
    with tempfile.NamedTemporaryFile("r") as report:
        for _ in range(repeat):
            start = time.monotonic()
            child = subprocess.run(["/usr/bin/time", "-f", "%M", "-o", report.name] + command,
                                   stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, env=env)
            elapsed = time.monotonic() - start
            if child.returncode != 0:
                sys.exit("%s failed: %s" % (" ".join(command),
                                            child.stderr.decode(errors="replace")[:300]))
            best = elapsed if best is None else min(best, elapsed)
            report.seek(0)
            peak = max(peak, int(report.read().split()[-1]) / 1024.0)
    return best, peak


def workbook(data, name):
    path = os.path.join(data, name + ".xls")
    if not os.path.exists(path):
        generator = [sys.executable, os.path.join(HERE, "peers", "compare_with_peers.py"), "--generate", path]
        subprocess.run(generator + (["--mixed"] if name == "mixed" else []), check=True)
    return path


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", default=os.path.join("build", "tabulora"))
    parser.add_argument("--cli", default=os.path.join("build", "tabulora-cli"))
    parser.add_argument("--data", default=os.path.join("build", "bench-data"))
    parser.add_argument("--repeat", type=int, default=3)
    args = parser.parse_args()
    os.makedirs(args.data, exist_ok=True)

    within = True
    with tempfile.TemporaryDirectory() as home:
        runtime = os.path.join(home, "runtime")
        os.mkdir(runtime, 0o700)
        env = dict(os.environ, QT_QPA_PLATFORM="offscreen", TABULORA_QUIT_AFTER_FIRST_PAINT="1",
                   XDG_CONFIG_HOME=os.path.join(home, "config"), XDG_RUNTIME_DIR=runtime,
                   HOME=home)
        print("%-12s %-22s %10s %10s" % ("workbook", "command", "seconds", "peak MB"))
        cli_idle = measure([args.cli, "--version"], args.repeat)
        gui_idle = measure([args.program], args.repeat, env)
        print("%-12s %-22s %10.3f %10.1f" % ("(none)", "tabulora-cli --version", *cli_idle))
        print("%-12s %-22s %10.3f %10.1f" % ("(none)", "tabulora (to 1st paint)", *gui_idle))
        for name in ("numeric", "mixed"):
            path = workbook(args.data, name)
            cli_time, cli_peak = measure([args.cli, "info", path], args.repeat)
            gui_time, gui_peak = measure([args.program, path], args.repeat, env)
            print("%-12s %-22s %10.3f %10.1f" % (name, "tabulora-cli info", cli_time, cli_peak))
            print("%-12s %-22s %10.3f %10.1f" % (name, "tabulora (to 1st paint)", gui_time, gui_peak))
            time_ratio, memory_ratio = gui_time / cli_time, gui_peak / cli_peak
            ok = time_ratio <= LIMIT and memory_ratio <= LIMIT
            within = within and ok
            print("%-12s time %.2fx, peak memory %.2fx the tool's: %s" %
                  (name, time_ratio, memory_ratio, "within %.1fx" % LIMIT if ok else "OVER %.1fx" % LIMIT))
            print("%-12s the workbook added %.3f s and %.1f MB to the desktop program, "
                  "%.3f s and %.1f MB to the tool" %
                  (name, gui_time - gui_idle[0], gui_peak - gui_idle[1],
                   cli_time - cli_idle[0], cli_peak - cli_idle[1]))
    return 0 if within else 1


if __name__ == "__main__":
    sys.exit(main())
