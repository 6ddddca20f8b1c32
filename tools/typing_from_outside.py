#!/usr/bin/env python3
"""Times a typed note from outside the program, as a user sees it: a virtual
X server with openbox, the Release `vorn` pinned to one core on the 30-page
four-staff piece that `bench_typing --write-piece` makes, its dense page 15
shown and a note of its second system clicked; then, many times, a piano key
is typed through XTest and the screen around the system is read until it
shows something it did not show before the key (the insertion point's
blinking states are learnt first) and until it settles (what it shows in
the last part of the wait, the next note blinking, first shown), and Ctrl+Z
takes the note back. Prints the median, the 95th percentile and the longest
time from the key to the first changed picture and to the settled one. A tool, not a test: no timing belongs in the test suite.

    tools/typing_from_outside.py build/release [--notes 41] [--cpu 7] [--shot first.png] [--piece p.vrn]
"""
import argparse
import ctypes
import os
import shutil
import statistics
import struct
import subprocess
import sys
import tempfile
import time
import zlib

X11 = ctypes.CDLL("libX11.so.6")
XTST = ctypes.CDLL("libXtst.so.6")
ZPIXMAP = 2
ALL_PLANES = ctypes.c_ulong(0xFFFFFFFF)


class XImage(ctypes.Structure):
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.c_void_p), ("byte_order", ctypes.c_int),
                ("bitmap_unit", ctypes.c_int), ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int),
                ("depth", ctypes.c_int), ("bytes_per_line", ctypes.c_int), ("bits_per_pixel", ctypes.c_int)]


X11.XOpenDisplay.restype = ctypes.c_void_p
X11.XOpenDisplay.argtypes = [ctypes.c_char_p]
X11.XDefaultRootWindow.restype = ctypes.c_ulong
X11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
X11.XGetImage.restype = ctypes.POINTER(XImage)
X11.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint, ctypes.c_uint,
                          ctypes.c_ulong, ctypes.c_int]
X11.XGetSubImage.restype = ctypes.POINTER(XImage)
X11.XGetSubImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                             ctypes.c_uint, ctypes.c_ulong, ctypes.c_int, ctypes.POINTER(XImage), ctypes.c_int,
                             ctypes.c_int]
X11.XStringToKeysym.restype = ctypes.c_ulong
X11.XStringToKeysym.argtypes = [ctypes.c_char_p]
X11.XKeysymToKeycode.restype = ctypes.c_ubyte
X11.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
X11.XFlush.argtypes = [ctypes.c_void_p]
X11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
XTST.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]


class Screen:
    """The X server's screen, read and typed at through Xlib and XTest."""

    def __init__(self, name):
        self.display = X11.XOpenDisplay(name.encode())
        if not self.display:
            sys.exit(f"cannot open display {name}")
        self.root = X11.XDefaultRootWindow(self.display)
        self.image = None

    def grab(self, x, y, w, h):
        """The bytes of a rectangle of the screen, 32 bits a pixel."""
        if self.image is None or (self.image.contents.width, self.image.contents.height) != (w, h):
            self.image = X11.XGetImage(self.display, self.root, x, y, w, h, ALL_PLANES, ZPIXMAP)
        else:
            X11.XGetSubImage(self.display, self.root, x, y, w, h, ALL_PLANES, ZPIXMAP, self.image, 0, 0)
        im = self.image.contents
        return ctypes.string_at(im.data, im.bytes_per_line * h), im.bytes_per_line

    def key(self, name):
        code = X11.XKeysymToKeycode(self.display, X11.XStringToKeysym(name.encode()))
        XTST.XTestFakeKeyEvent(self.display, code, 1, 0)
        XTST.XTestFakeKeyEvent(self.display, code, 0, 0)
        X11.XFlush(self.display)


def gray(data, stride, x, y):
    b, g, r = data[y * stride + 4 * x], data[y * stride + 4 * x + 1], data[y * stride + 4 * x + 2]
    return (r * 11 + g * 16 + b * 5) // 32


def write_png(path, data, stride, w, h):
    rows = b"".join(b"\0" + bytes(v for i in range(w) for v in (data[y * stride + 4 * i + 2],
                                                                 data[y * stride + 4 * i + 1],
                                                                 data[y * stride + 4 * i]))
                    for y in range(h))

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0)) +
                chunk(b"IDAT", zlib.compress(rows, 1)) + chunk(b"IEND", b""))


def staves(data, stride, w, h):
    """Staves of the screen: five long dark rows at one spacing, as (top,
    bottom, left, right)."""
    rows = []
    for y in range(h):
        dark = [x for x in range(0, w, 2) if gray(data, stride, x, y) < 128]
        if len(dark) * 2 > w // 4:
            # The line's longest run: not the windows' borders.
            runs, start = [], dark[0]
            for a, b in zip(dark, dark[1:] + [1 << 30]):
                if b - a > 6:
                    runs.append((a - start, start, a))
                    start = b
            _, left, right = max(runs)
            rows.append((y, left, right))
    found, i = [], 0
    while i + 4 < len(rows):
        ys = [r[0] for r in rows[i:i + 5]]
        gaps = [b - a for a, b in zip(ys, ys[1:])]
        if 5 <= gaps[0] <= 24 and all(abs(g - gaps[0]) <= 1 for g in gaps):
            found.append((ys[0], ys[4], rows[i][1], rows[i][2]))
            i += 5
        else:
            i += 1
    return found


def notehead(data, stride, staff):
    """A notehead on or near a staff, right of its first quarter: a filled
    dark box a space wide and half a space high with light on either side
    (not a beam). Its centre, or None."""
    top, bottom, left, right = staff
    space = (bottom - top) // 4
    hw, hh = max(2, space * 3 // 8), max(1, space // 4)
    for x in range(left + (right - left) // 3, right - space):
        for y in range(top - 2 * space, bottom + 2 * space):
            if all(gray(data, stride, x + dx, y + dy) < 100 for dx in range(-hw, hw + 1) for dy in range(-hh, hh + 1)) \
                    and gray(data, stride, x - 2 * hw - 2, y) > 160 and gray(data, stride, x + 2 * hw + 2, y) > 160:
                return x, y
    return None


def windows(env, name):
    out = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", name], env=env,
                         capture_output=True, text=True).stdout.split()
    return out


def wait_for(what, done, seconds=60):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        got = done()
        if got:
            return got
        time.sleep(0.1)
    if FAILED_SHOT and SCREEN:
        data, stride = SCREEN.grab(0, 0, 1280, 1024)
        write_png(FAILED_SHOT, data, stride, 1280, 1024)
    sys.exit(f"timed out waiting for {what}")


# How long the screen is read after a key: the page formatted and painted,
# and the next note's blinking seen in both its states in the last half.
SETTLING = 1.4
# Where a failed wait leaves a picture of the screen.
FAILED_SHOT = None
SCREEN = None


def percentile(values, p):
    values = sorted(values)
    return values[min(len(values) - 1, int(p * (len(values) - 1) + 0.5))]


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("build", help="the release build folder")
    parser.add_argument("--notes", type=int, default=41)
    parser.add_argument("--cpu", type=int, default=7)
    parser.add_argument("--page", type=int, default=15)
    parser.add_argument("--shot", help="a PNG of the screen with the note clicked (or where a wait failed)")
    parser.add_argument("--dump", help="a folder for the pictures the second note shows, in order")
    parser.add_argument("--piece", help="the piece to open, made before (by default made afresh)")
    args = parser.parse_args()
    vorn = os.path.abspath(os.path.join(args.build, "vorn"))
    bench = os.path.abspath(os.path.join(args.build, "bench", "bench_typing"))
    children = []
    with tempfile.TemporaryDirectory() as home:
        try:
            piece = os.path.join(home, "dense.vrn")
            if args.piece:
                shutil.copyfile(args.piece, piece)
            else:
                subprocess.run([bench, "--write-piece", piece], check=True, stderr=subprocess.DEVNULL,
                               env=dict(os.environ, QT_QPA_PLATFORM="offscreen"))
            read, write = os.pipe()
            children.append(subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0", "1280x1024x24",
                                              "-nolisten", "tcp"], pass_fds=[write], stderr=subprocess.DEVNULL))
            os.close(write)
            display = ":" + os.read(read, 32).decode().strip()
            env = dict(os.environ, DISPLAY=display)
            children.append(subprocess.Popen(["openbox", "--sm-disable"], env=env, stderr=subprocess.DEVNULL))
            wait_for("openbox", lambda: "window id" in subprocess.run(
                ["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], env=env, capture_output=True, text=True).stdout)
            for sub in ("config", "data", "runtime"):
                os.makedirs(os.path.join(home, sub), mode=0o700)
            open(os.path.join(home, "alsa.conf"), "w").close()
            # Fresh settings, no MIDI; an internal report ends the program.
            program_env = dict(env, QT_QPA_PLATFORM="xcb", HOME=home, XDG_CONFIG_HOME=home + "/config",
                               XDG_DATA_HOME=home + "/data", XDG_RUNTIME_DIR=home + "/runtime",
                               VORN_EXIT_ON_INTERNAL_REPORT="1", ALSA_CONFIG_PATH=home + "/alsa.conf")
            log = open(os.path.join(home, "vorn.log"), "w")
            children.append(subprocess.Popen(["taskset", "-c", str(args.cpu), vorn, piece], env=program_env,
                                             stdout=log, stderr=log))
            global SCREEN, FAILED_SHOT
            SCREEN = screen = Screen(display)
            FAILED_SHOT = args.shot
            # The start's alert (no MIDI input), titled as the frame is, answered.
            wait_for("the start's alert", lambda: len(windows(env, "^Vorn$")) >= 2)
            screen.key("Return")
            wait_for("the piece's window", lambda: len(windows(env, "^Vorn$")) == 1)
            time.sleep(1.0)
            # Page > Go To Page...
            subprocess.run(["xdotool", "key", "ctrl+g"], env=env, check=True)
            # The dialog is drawn inside the frame: no window of its own to wait for.
            time.sleep(1.5)
            subprocess.run(["xdotool", "type", str(args.page)], env=env, check=True)
            subprocess.run(["xdotool", "key", "Return"], env=env, check=True)
            time.sleep(3.0)
            w, h = 1280, 1024
            data, stride = screen.grab(0, 0, w, h)
            found = staves(data, stride, w, h)
            if len(found) < 5:
                write_png(os.path.join(home, "fail.png"), data, stride, w, h)
                sys.exit(f"found {len(found)} staves on the screen")
            # The second system's first staff (four staves to a system).
            staff = found[4]
            note = notehead(data, stride, staff)
            if not note:
                sys.exit("no notehead on the second system's first staff")
            subprocess.run(["xdotool", "mousemove", str(note[0]), str(note[1]), "click", "1"], env=env, check=True)
            time.sleep(0.5)
            # The region read: the system's staves and the space around them.
            top, bottom = max(0, found[4][0] - 60), min(h, found[7][1] + 60)
            left, right = max(0, staff[2] - 30), min(w, staff[3] + 30)
            region = (left, top, right - left, bottom - top)
            if args.shot:
                data, stride = screen.grab(0, 0, w, h)
                write_png(args.shot, data, stride, w, h)

            def learn(seconds):
                """The region's pictures while nothing is typed: the
                insertion point's blinking states."""
                seen, end = set(), time.monotonic() + seconds
                while time.monotonic() < end:
                    seen.add(hash(screen.grab(*region)[0]))
                    time.sleep(0.01)
                return seen

            keys = "asdfghj"
            times, settled = [], []
            polls = missed = 0
            first = True
            unexplained = 0
            for n in range(args.notes):
                subprocess.run(["xdotool", "mousemove", str(note[0]), str(note[1]), "click", "1"], env=env,
                               check=True)
                before = learn(1.3)
                # The control: with no key typed, does the screen show a
                # picture the learning did not see?
                end = time.monotonic() + 0.5
                while time.monotonic() < end:
                    if hash(screen.grab(*region)[0]) not in before:
                        unexplained += 1
                        break
                screen.key(keys[n % len(keys)])
                start = time.perf_counter()
                # Every picture the region shows for a while after the key,
                # with the time it first showed.
                shown, last, kept = [], None, []
                while time.perf_counter() - start < SETTLING:
                    polls += 1
                    data, stride = screen.grab(*region)
                    picture = hash(data)
                    if args.dump and n == 1 and picture != last:
                        kept.append((data, stride))
                    if picture != last:
                        shown.append(((time.perf_counter() - start) * 1000.0, picture))
                        last = picture
                for i, (data, stride) in enumerate(kept):
                    write_png(os.path.join(args.dump, f"after-key-{i:02d}.png"), data, stride, region[2], region[3])
                changed = [t for t, picture in shown if picture not in before]
                if not changed:
                    # The key changed nothing the region shows (the click
                    # missed the note): said, not counted, and undone as
                    # any other.
                    missed += 1
                elif n > 0:
                    # Settled: the pictures of the last part of the wait (the
                    # next note's blinking states), from the first time one
                    # showed.
                    final = {picture for t, picture in shown if t > SETTLING * 500.0} | {shown[-1][1]}
                    times.append(changed[0])
                    settled.append(next(t for t, picture in shown if picture in final))
                if first:
                    # Nothing can be heard here: the program says so once.
                    first = False
                    time.sleep(1.0)
                    if len(windows(env, "^Vorn$")) >= 2:
                        screen.key("Return")
                        time.sleep(0.5)
                time.sleep(0.3)
                subprocess.run(["xdotool", "key", "ctrl+z"], env=env, check=True)
                time.sleep(0.5)
            if children[-1].poll() is not None:
                sys.exit("vorn ended:\n" + open(os.path.join(home, "vorn.log")).read())
            # The first note, not counted, also brings the message that
            # nothing can be heard and the first paint of what the key touches.
            for what, values in (("first change", times), ("settled", settled)):
                print(f"typed notes {len(values)}, {what}: p50 {statistics.median(values):.1f} ms, "
                      f"p95 {percentile(values, 0.95):.1f} ms, longest {max(values):.1f} ms")
                print("  each: " + " ".join(f"{t:.0f}" for t in values))
            print(f"the screen read every {SETTLING * 1000.0 * args.notes / polls:.2f} ms, "
                  f"{region[2]}x{region[3]} pixels; load average {os.getloadavg()[0]:.1f}")
            print(f"missed: {missed} keys changed nothing on the screen within {SETTLING:.1f} s")
            print(f"control: {unexplained} of {args.notes} waits of 0.5 s with no key saw a picture not learnt")
        finally:
            for child in reversed(children):
                child.terminate()
                try:
                    child.wait(5)
                except subprocess.TimeoutExpired:
                    child.kill()


if __name__ == "__main__":
    main()
