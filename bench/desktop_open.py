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
    """Best wall time (s), best processor time (user + system, s) and largest
    peak resident memory (MB) over the runs. The processor time is the steadier
    figure on a machine that others share. Both processor time and memory come
    from /usr/bin/time: a direct child of this script would count the script's
    own pages, which it shares until it starts the program."""
    best, cpu, peak = None, None, 0.0
    with tempfile.NamedTemporaryFile("r") as report:
        for _ in range(repeat):
            start = time.monotonic()
            child = subprocess.run(["/usr/bin/time", "-f", "%U %S %M", "-o", report.name] + command,
                                   stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, env=env)
            elapsed = time.monotonic() - start
            if child.returncode != 0:
                sys.exit("%s failed: %s" % (" ".join(command),
                                            child.stderr.decode(errors="replace")[:300]))
            report.seek(0)
            user, system, rss = report.read().split()[-3:]
            best = elapsed if best is None else min(best, elapsed)
            cpu = float(user) + float(system) if cpu is None else min(cpu, float(user) + float(system))
            peak = max(peak, int(rss) / 1024.0)
    return best, cpu, peak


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
        row = "%-12s %-24s %9s %9s %9s"
        print(row % ("workbook", "command", "wall s", "cpu s", "peak MB"))
        row = "%-12s %-24s %9.3f %9.3f %9.1f"
        cli_idle = measure([args.cli, "--version"], args.repeat)
        gui_idle = measure([args.program], args.repeat, env)
        print(row % ("(none)", "tabulora-cli --version", *cli_idle))
        print(row % ("(none)", "tabulora (to 1st paint)", *gui_idle))
        for name in ("numeric", "mixed"):
            path = workbook(args.data, name)
            cli_time, cli_cpu, cli_peak = measure([args.cli, "info", path], args.repeat)
            gui_time, gui_cpu, gui_peak = measure([args.program, path], args.repeat, env)
            print(row % (name, "tabulora-cli info", cli_time, cli_cpu, cli_peak))
            print(row % (name, "tabulora (to 1st paint)", gui_time, gui_cpu, gui_peak))
            ratios = (gui_time / cli_time, gui_cpu / cli_cpu, gui_peak / cli_peak)
            ok = all(ratio <= LIMIT for ratio in ratios)
            within = within and ok
            print("%-12s wall time %.2fx, processor time %.2fx, peak memory %.2fx the tool's: %s" %
                  (name, *ratios, "within %.1fx" % LIMIT if ok else "OVER %.1fx" % LIMIT))
            print("%-12s the workbook added %.3f s processor time and %.1f MB to the desktop "
                  "program, %.3f s and %.1f MB to the tool" %
                  (name, gui_cpu - gui_idle[1], gui_peak - gui_idle[2],
                   cli_cpu - cli_idle[1], cli_peak - cli_idle[2]))
    return 0 if within else 1


if __name__ == "__main__":
    sys.exit(main())
