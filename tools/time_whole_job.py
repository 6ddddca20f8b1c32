#!/usr/bin/env python3
"""Times the user's whole job, from the start of the process to the PDF file:
Vorn through `bench_import_print --whole-job` (start, New Piece, Import MIDI
of four tracks, Print), and another program given as a command line, on the
same generated MIDI file, both pinned to one core and both on the offscreen
platform. Prints each run with the pages of its PDF, the medians and their
ratio.

    tools/time_whole_job.py build/release 'other -o {pdf} {mid}' [--pages 8] [--runs 5] [--cpu 3]
"""
import argparse
import os
import re
import shlex
import statistics
import subprocess
import sys
import tempfile
import time


def timed(command, env):
    """Wall and processor (user + system) milliseconds of a run, and the
    last line of its error output."""
    start = time.perf_counter()
    child = subprocess.Popen(command, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    err = child.stderr.read()
    _, status, usage = os.wait4(child.pid, 0)
    elapsed = time.perf_counter() - start
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit(f"{command[0]} failed ({os.waitstatus_to_exitcode(status)}):\n{err}")
    return elapsed * 1000.0, (usage.ru_utime + usage.ru_stime) * 1000.0, (err.strip().splitlines() or [""])[-1]


def pdf_pages(path):
    """Pages of a PDF file as its page objects count them."""
    with open(path, "rb") as f:
        return len(re.findall(rb"/Type\s*/Page(?![a-zA-Z])", f.read()))


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("build", help="the release build folder")
    parser.add_argument("other", help="the other program's command; {mid} and {pdf} are replaced")
    parser.add_argument("--pages", type=int, default=8)
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--cpu", type=int, default=3)
    args = parser.parse_args()

    bench = os.path.join(args.build, "bench", "bench_import_print")
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
    pin = ["taskset", "-c", str(args.cpu)]
    with tempfile.TemporaryDirectory() as folder:
        mid = os.path.join(folder, "job.mid")
        subprocess.run([bench, "--write-midi", mid, str(args.pages)], check=True)
        ours, theirs = [], []
        for run in range(args.runs):
            # Alternated, so that a change of the machine's load falls on both.
            pdf = os.path.join(folder, f"vorn{run}.pdf")
            wall, cpu, phases = timed(pin + [bench, "--whole-job", mid, pdf, str(args.pages)], env)
            ours.append((wall, cpu))
            print(f"vorn  {wall:8.1f} ms wall {cpu:8.1f} ms processor  {pdf_pages(pdf):4d} pages  ({phases})")
            pdf = os.path.join(folder, f"other{run}.pdf")
            command = [word.replace("{mid}", mid).replace("{pdf}", pdf) for word in shlex.split(args.other)]
            wall, cpu, _ = timed(pin + command, env)
            theirs.append((wall, cpu))
            if not os.path.exists(pdf):
                sys.exit("the other program wrote no PDF file")
            print(f"other {wall:8.1f} ms wall {cpu:8.1f} ms processor  {pdf_pages(pdf):4d} pages")
    for what, index in (("wall", 0), ("processor", 1)):
        a = statistics.median(r[index] for r in ours)
        b = statistics.median(r[index] for r in theirs)
        print(f"median {what}: vorn {a:.1f} ms, other {b:.1f} ms, ratio {a / b:.3f}")
    print(f"load average {os.getloadavg()[0]:.1f}")


if __name__ == "__main__":
    main()
