#!/usr/bin/env python3
"""Times the user's whole job, from the start of the process to the PDF file:
Vorn through `bench_import_print --whole-job` (start, New Piece, the stretches
of each meter through Insert Measures and Time Signature, Import MIDI of four
tracks, Print), other builds of it, and other programs given as command lines,
on the same generated MIDI files (chords, several meters, four tracks), all
pinned to one core and on the offscreen platform, in alternating runs. Prints
each run with the pages of its PDF, then per file the medians and the share
of each that the first program takes. The PDF of each program's first run on
each file is kept for a person to look at, in the folder --keep names; the
others are deleted.

    tools/time_whole_job.py build/release --other 'peer=other -o {pdf} {mid}' \\
        [--variant 'name=path/to/bench_import_print'] [--pages 8 100] [--runs 5] [--cpu 7] \\
        [--keep whole-job-pdfs]
"""
import argparse
import os
import re
import shlex
import shutil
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


def named(text):
    name, _, value = text.partition("=")
    if not value:
        raise argparse.ArgumentTypeError(f"{text!r} is not NAME=VALUE")
    return name, value


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("build", help="the release build folder: its bench_import_print is 'vorn'")
    parser.add_argument("--variant", type=named, action="append", default=[],
                        help="NAME=another bench_import_print, timed beside it")
    parser.add_argument("--other", type=named, action="append", default=[],
                        help="NAME=another program's command; {mid} and {pdf} are replaced")
    parser.add_argument("--pages", type=int, nargs="+", default=[8])
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--cpu", type=int, default=7)
    parser.add_argument("--keep", default="whole-job-pdfs",
                        help="folder that keeps one PDF of each program for each file")
    args = parser.parse_args()
    os.makedirs(args.keep, exist_ok=True)

    bench = os.path.join(args.build, "bench", "bench_import_print")
    programs = [("vorn", bench)] + args.variant
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
    pin = ["taskset", "-c", str(args.cpu)]
    width = max(len(name) for name, _ in programs + args.other)
    with tempfile.TemporaryDirectory() as folder:
        results = {}  # (pages, name) -> [(wall, cpu, pdf pages)]
        for pages in args.pages:
            mid = os.path.join(folder, f"job{pages}.mid")
            subprocess.run([bench, "--write-midi", mid, str(pages)], check=True)
            for run in range(args.runs):
                # Alternated, so that a change of the machine's load falls on all.
                for name, command in programs + args.other:
                    pdf = os.path.join(folder, f"{name}{pages}-{run}.pdf")
                    if (name, command) in args.other:
                        line = [w.replace("{mid}", mid).replace("{pdf}", pdf) for w in shlex.split(command)]
                    else:
                        line = [command, "--whole-job", mid, pdf, str(pages)]
                    wall, cpu, last = timed(pin + line, env)
                    if not os.path.exists(pdf):
                        sys.exit(f"{name} wrote no PDF file")
                    got = pdf_pages(pdf)
                    if run == 0:
                        shutil.move(pdf, os.path.join(args.keep, f"{name}-{pages}p.pdf"))
                    else:
                        os.remove(pdf)
                    results.setdefault((pages, name), []).append((wall, cpu, got))
                    phases = f"  ({last})" if (name, command) in programs else ""
                    print(f"{pages:4d}p {name:{width}} {wall:8.1f} ms wall {cpu:8.1f} ms processor "
                          f"{got:4d} pages  load {os.getloadavg()[0]:.1f}{phases}", flush=True)
        print()
        for pages in args.pages:
            first = results[(pages, programs[0][0])]
            for name, _ in programs + args.other:
                runs = results[(pages, name)]
                line = f"file of {pages} pages, {name:{width}}: {runs[0][2]:4d} pages"
                for what, index in (("wall", 0), ("processor", 1)):
                    a = statistics.median(r[index] for r in runs)
                    b = statistics.median(r[index] for r in first)
                    line += f", median {what} {a:8.1f} ms ({programs[0][0]} takes {b / a:.3f} of it)"
                print(line)
    print(f"load average {os.getloadavg()[0]:.1f}")
    print(f"one PDF of each program for each file kept in {os.path.abspath(args.keep)}")


if __name__ == "__main__":
    main()
