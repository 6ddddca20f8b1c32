#!/usr/bin/env python3
"""Damaged files through the real program, as a user meets them.

Makes mutated copies of the project's own files (the example document, the
MIDI test files, the NIFF fuzz seeds): bytes changed, words set to the edges
of their range, files cut short or emptied. Each copy is opened in the
program under a virtual X server: documents and NIFF files from the command
line, MIDI files through File > Import MIDI on the example piece (the
file named in the file dialog, OK clicked in the Import MIDI dialog; a run
whose import never reaches the file dialog fails). Every message is
answered with Return. The program runs with
VORN_EXIT_ON_INTERNAL_REPORT, so an internal report ends it at once and is
printed, and every message it shows is printed as well.

A run fails when a file leads to an internal report, a crash or a hang (the
program still busy after every message was answered is not a hang: it is
closed), or to a file error ("OsErr") that does not name its cause.

    tools/mutated_files.py --program build/debug-asan/vorn --count 150

Needs xvfb, openbox and xdotool (tools/packages.txt).
"""
import argparse
import os
import random
import shutil
import signal
import subprocess
import sys
import tempfile
import time
from concurrent.futures import ThreadPoolExecutor

TOP = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def seeds(kind):
    if kind == "document":
        return [os.path.join(TOP, "examples", "example.vrn")]
    if kind == "midi":
        folder = os.path.join(TOP, "tests", "data", "midi")
        return sorted(os.path.join(folder, f) for f in os.listdir(folder) if f.endswith(".mid"))
    folder = os.path.join(TOP, "fuzz", "corpus", "niff_import_fuzz")
    return sorted(os.path.join(folder, f) for f in os.listdir(folder))


EDGE_WORDS = [b"\x00\x00", b"\xff\xff", b"\x7f\xff", b"\x80\x00", b"\x00\x01", b"\x40\x00\x00\x00"]


def mutate(data, rng, index):
    data = bytearray(data)
    if index == 0:
        return b""
    how = rng.randrange(5)
    if how == 0 or not data:  # cut short, often inside the first hundred bytes
        end = rng.randrange(min(len(data), 120)) if rng.random() < 0.5 else rng.randrange(len(data) + 1)
        return bytes(data[:end])
    if how == 1:  # a few bytes changed
        for _ in range(rng.randint(1, 8)):
            data[rng.randrange(len(data))] = rng.randrange(256)
    elif how == 2:  # a word set to an edge of its range
        for _ in range(rng.randint(1, 3)):
            word = rng.choice(EDGE_WORDS)
            at = rng.randrange(max(1, len(data) - len(word)))
            data[at:at + len(word)] = word
    elif how == 3:  # bytes inserted or taken out
        at = rng.randrange(len(data))
        if rng.random() < 0.5:
            data[at:at] = bytes(rng.randrange(256) for _ in range(rng.randint(1, 24)))
        else:
            del data[at:at + rng.randint(1, 24)]
    else:  # one bit in each of many bytes
        for _ in range(rng.randint(8, 40)):
            data[rng.randrange(len(data))] ^= 1 << rng.randrange(8)
    return bytes(data)


class Display:
    """A virtual X server with a window manager, for one worker."""

    def __init__(self, folder):
        read, write = os.pipe()
        self.server = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write), "-screen", "0", "1280x1024x24", "-nolisten", "tcp"],
            pass_fds=(write,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, start_new_session=True)
        os.close(write)
        number = b""
        while not number.endswith(b"\n"):
            chunk = os.read(read, 16)
            if not chunk:
                break
            number += chunk
        os.close(read)
        self.name = ":" + number.decode().strip()
        self.env = dict(os.environ, DISPLAY=self.name)
        self.manager = subprocess.Popen(["openbox", "--sm-disable"], env=self.env, stdout=subprocess.DEVNULL,
                                        stderr=subprocess.DEVNULL, start_new_session=True)
        time.sleep(1.0)

    def close(self):
        for p in (self.manager, self.server):
            try:
                os.killpg(p.pid, signal.SIGTERM)
            except ProcessLookupError:
                pass
            p.wait()


def xdotool(display, *args):
    subprocess.run(["xdotool", *args], env=display.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                   timeout=10)


def active_name(display):
    r = subprocess.run(["xdotool", "getactivewindow", "getwindowname"], env=display.env, capture_output=True,
                       text=True, timeout=10)
    return r.stdout.strip()


def wait_for_name(display, names, p, seconds):
    end = time.time() + seconds
    while time.time() < end and p.poll() is None:
        name = active_name(display)
        if name in names:
            return name
        time.sleep(0.2)
    return None


def import_midi(display, p, path):
    """File > Import MIDI... on the example: the start-up message answered,
    the file named in the file dialog, and OK clicked in the Import MIDI
    dialog once the reader has read the header for it. What the import got
    to: "dialog" (the header was read and offered), "message" (refused
    before the dialog), or None (the file dialog never came)."""
    for _ in range(6):  # the start-up message, while the program comes up
        xdotool(display, "key", "--clearmodifiers", "Return")
        time.sleep(0.5)
        if active_name(display) == "Vorn":
            break
    for _ in range(4):
        xdotool(display, "key", "--clearmodifiers", "Escape")
        xdotool(display, "key", "--clearmodifiers", "alt+f")
        time.sleep(0.3)
        xdotool(display, "key", "--clearmodifiers", "m")
        if wait_for_name(display, ("Open",), p, 4):
            break
    else:
        return None
    xdotool(display, "type", "--delay", "5", path)
    xdotool(display, "key", "--clearmodifiers", "Return")
    name = wait_for_name(display, ("Import MIDI", "Alert"), p, 10)
    if name == "Import MIDI":
        # The OK button, by its place in the dialog.
        window = subprocess.run(["xdotool", "getactivewindow"], env=display.env, capture_output=True, text=True,
                                timeout=10).stdout.strip()
        xdotool(display, "mousemove", "--window", window, "603", "297", "click", "1")
        return "dialog"
    return "message" if name == "Alert" else None


def run_one(program, display, home, kind, path, seconds):
    env = dict(display.env, QT_QPA_PLATFORM="xcb", HOME=home, XDG_CONFIG_HOME=home + "/config",
               XDG_DATA_HOME=home + "/data", XDG_RUNTIME_DIR=home + "/runtime",
               ALSA_CONFIG_PATH=home + "/alsa.conf", VORN_EXIT_ON_INTERNAL_REPORT="1",
               ASAN_OPTIONS="detect_leaks=0")
    shutil.rmtree(home, ignore_errors=True)
    for sub in ("config", "data", "runtime"):
        os.makedirs(os.path.join(home, sub), mode=0o700)
    open(env["ALSA_CONFIG_PATH"], "w").close()
    args = [program, os.path.join(TOP, "examples", "example.vrn") if kind == "midi" else path]
    # Messages may hold bytes of a damaged file that are no UTF-8.
    log = open(os.path.join(home, "program.log"), "w+", errors="replace")
    p = subprocess.Popen(args, env=env, stdout=log, stderr=subprocess.STDOUT, start_new_session=True)
    reached = None
    if kind == "midi":
        time.sleep(1.0)
        reached = import_midi(display, p, path)
    start = time.time()
    while time.time() - start < seconds and p.poll() is None:
        time.sleep(0.4)
        xdotool(display, "key", "--clearmodifiers", "Return")
    status = p.poll()
    if status is None:
        os.killpg(p.pid, signal.SIGTERM)
        try:
            p.wait(10)
        except subprocess.TimeoutExpired:
            os.killpg(p.pid, signal.SIGKILL)
            p.wait()
    log.seek(0)
    output = log.read()
    if kind == "midi":
        output += "mutated_files: import reached %s\n" % reached
    return status, output


def judge(kind, path, status, output):
    faults = []
    for line in output.splitlines():
        if line.startswith("vorn: internal report"):
            faults.append(line)
        if line.startswith("vorn: message:") and "OsErr" in line and "  (" not in line:
            faults.append("file error without its cause: " + line)
    if status not in (None, 0, 70):
        faults.append("ended with status %d" % status)
    if "ERROR: AddressSanitizer" in output or "runtime error:" in output:
        faults.append("sanitizer report")
    if kind == "midi" and "import reached None" in output:
        faults.append("the import never reached the file dialog")
    messages = [l[len("vorn: message: "):] for l in output.splitlines() if l.startswith("vorn: message:")]
    return faults, messages


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--program", default=os.path.join(TOP, "build", "debug-asan", "vorn"))
    parser.add_argument("--count", type=int, default=150, help="files of each kind")
    parser.add_argument("--kinds", default="document,midi,niff")
    parser.add_argument("--seed", type=int, default=98)
    parser.add_argument("--seconds", type=float, default=5.0, help="time each file gets")
    parser.add_argument("--workers", type=int, default=3)
    parser.add_argument("--keep", help="folder to keep the mutated files and logs in")
    options = parser.parse_args()

    work = options.keep or tempfile.mkdtemp(prefix="vorn-mutated-")
    os.makedirs(work, exist_ok=True)
    jobs = []
    for kind in options.kinds.split(","):
        sources = seeds(kind)
        rng = random.Random("%d-%s" % (options.seed, kind))
        ext = {"document": ".vrn", "midi": ".mid", "niff": ".nif"}[kind]
        for i in range(options.count):
            source = sources[i % len(sources)]
            with open(source, "rb") as f:
                data = mutate(f.read(), rng, i)
            path = os.path.join(work, "%s-%03d%s" % (kind, i, ext))
            with open(path, "wb") as f:
                f.write(data)
            jobs.append((kind, path))
    if options.kinds.split(",")[0] == "document":
        # A folder and a pipe by a document's name.
        folder = os.path.join(work, "folder.vrn")
        os.makedirs(folder, exist_ok=True)
        pipe = os.path.join(work, "pipe.vrn")
        if not os.path.exists(pipe):
            os.mkfifo(pipe)
        jobs += [("document", folder), ("document", pipe)]

    def worker(index):
        display = Display(work)
        home = os.path.join(work, "home-%d" % index)
        results = []
        try:
            for j in range(index, len(jobs), options.workers):
                kind, path = jobs[j]
                status, output = run_one(options.program, display, home, kind, path, options.seconds)
                faults, messages = judge(kind, path, status, output)
                results.append((kind, path, faults, messages))
                with open(path + ".log", "w", errors="replace") as f:
                    f.write(output)
        finally:
            display.close()
        return results

    with ThreadPoolExecutor(options.workers) as pool:
        results = [r for rs in pool.map(worker, range(options.workers)) for r in rs]

    failed = 0
    told = {}
    firsts = {}
    for kind, path, faults, messages in results:
        told.setdefault(kind, [0, 0])
        told[kind][0] += 1
        told[kind][1] += bool(messages)
        # The first line of the first message, its numbers and paths left
        # out, tells the kinds of outcome apart.
        first = messages[0] if messages else "(no message)"
        first = "".join("#" if c.isdigit() else c for c in first.split(" /")[0].split(": /")[0])[:110]
        key = (kind, first)
        firsts[key] = firsts.get(key, 0) + 1
        if faults:
            failed += 1
            print("FAIL %s: %s" % (path, "; ".join(faults)))
    for (kind, first), n in sorted(firsts.items()):
        print("  %s %4d  %s" % (kind, n, first))
    for kind, (count, with_message) in sorted(told.items()):
        print("%s: %d files, %d with a message" % (kind, count, with_message))
    print("files kept in " + work)
    print("%d passed, %d failed" % (len(results) - failed, failed))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
