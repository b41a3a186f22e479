#!/usr/bin/env python3
"""Measures qzpresent's window side by side with a document viewer (mupdf) on one
virtual X server (Xvfb, 1920 x 1080, openbox): processor use and wake-ups at rest, the
time to the first picture and a key's time to the screen. Prints a Markdown table.

    tools/measure_rest.py [--exe build/src/qzpresent] [--seconds 20] [--runs 5]

Processor time is read from /proc/PID/task/*/schedstat (nanoseconds on a processor) and
wake-ups are the voluntary context switches of /proc/PID/task/*/status (the times a
thread went to sleep and was woken), the involuntary ones (preempted by another
process) beside them, all summed over all threads. The first picture is the first time
the window shows more than one colour: the title screen drawn, for qzpresent, and for
the viewer a one-page PDF of the same screen (the export's first picture, at the
window's size). The screen is read through Xlib (ctypes), keys are sent through the
XTEST extension: nothing beyond Python's standard library and the X libraries that
Xvfb's machine has anyway.
"""
import argparse
import ctypes
import ctypes.util
import glob
import json
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


# ---- X through ctypes ---------------------------------------------------------------

class XImage(ctypes.Structure):
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.c_void_p), ("byte_order", ctypes.c_int),
                ("bitmap_unit", ctypes.c_int), ("bitmap_bit_order", ctypes.c_int),
                ("bitmap_pad", ctypes.c_int), ("depth", ctypes.c_int),
                ("bytes_per_line", ctypes.c_int), ("bits_per_pixel", ctypes.c_int)]


class X:
    ZPIXMAP = 2
    ALL_PLANES = ctypes.c_ulong(0xFFFFFFFF)

    def __init__(self, display):
        self.xlib = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
        self.xtst = ctypes.CDLL(ctypes.util.find_library("Xtst") or "libXtst.so.6")
        x = self.xlib
        x.XOpenDisplay.restype = ctypes.c_void_p
        x.XOpenDisplay.argtypes = [ctypes.c_char_p]
        x.XDefaultRootWindow.restype = ctypes.c_ulong
        x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        x.XGetImage.restype = ctypes.POINTER(XImage)
        x.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                                ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
        x.XFree.argtypes = [ctypes.c_void_p]
        x.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        x.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        x.XKeysymToKeycode.restype = ctypes.c_ubyte
        x.XStringToKeysym.argtypes = [ctypes.c_char_p]
        x.XStringToKeysym.restype = ctypes.c_ulong
        x.XTranslateCoordinates.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong,
                                            ctypes.c_int, ctypes.c_int,
                                            ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_int),
                                            ctypes.POINTER(ctypes.c_ulong)]
        x.XGetGeometry.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong),
                                   ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_int),
                                   ctypes.POINTER(ctypes.c_uint), ctypes.POINTER(ctypes.c_uint),
                                   ctypes.POINTER(ctypes.c_uint), ctypes.POINTER(ctypes.c_uint)]
        self.xtst.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int,
                                                ctypes.c_ulong]
        self.dpy = x.XOpenDisplay(display.encode())
        if not self.dpy:
            raise RuntimeError("cannot open display " + display)
        self.root = x.XDefaultRootWindow(self.dpy)

    def area(self, window):
        """The window's inside on the screen: x, y, width, height."""
        root, x, y = ctypes.c_ulong(), ctypes.c_int(), ctypes.c_int()
        w, h, border, depth = ctypes.c_uint(), ctypes.c_uint(), ctypes.c_uint(), ctypes.c_uint()
        self.xlib.XGetGeometry(self.dpy, window, ctypes.byref(root), ctypes.byref(x), ctypes.byref(y),
                               ctypes.byref(w), ctypes.byref(h), ctypes.byref(border), ctypes.byref(depth))
        sx, sy, child = ctypes.c_int(), ctypes.c_int(), ctypes.c_ulong()
        self.xlib.XTranslateCoordinates(self.dpy, window, self.root, 0, 0, ctypes.byref(sx),
                                        ctypes.byref(sy), ctypes.byref(child))
        return sx.value, sy.value, w.value, h.value

    def grab(self, area):
        """The screen's pixels in the area, as bytes (4 a pixel)."""
        x, y, w, h = area
        image = self.xlib.XGetImage(self.dpy, self.root, x, y, w, h, self.ALL_PLANES, self.ZPIXMAP)
        if not image:
            return b""
        data = ctypes.string_at(image.contents.data, image.contents.bytes_per_line * h)
        self.xlib.XFree(image.contents.data)
        self.xlib.XFree(image)
        return data

    def sample(self, area, strips=24):
        """Rows across the area, evenly spaced: a picture or a change of any size shows in
        them, and reading them takes a fraction of reading the whole area."""
        x, y, w, h = area
        return b"".join(self.grab((x, y + (k * h) // strips + h // (2 * strips), w, 1))
                        for k in range(strips))

    def key(self, name):
        code = self.xlib.XKeysymToKeycode(self.dpy, self.xlib.XStringToKeysym(name.encode()))
        self.xtst.XTestFakeKeyEvent(self.dpy, code, 1, 0)
        self.xlib.XSync(self.dpy, 0)
        sent = time.monotonic()
        self.xtst.XTestFakeKeyEvent(self.dpy, code, 0, 0)
        self.xlib.XSync(self.dpy, 0)
        return sent


def pictured(pixels):
    """Whether the pixels are more than one colour: a picture, not a window's first fill
    (the padding byte of each pixel is ignored)."""
    for channel in (pixels[0::4], pixels[1::4], pixels[2::4]):
        if channel and channel.count(channel[0]) != len(channel):
            return True
    return False


def png_to_pdf(png_path, pdf_path, width, height):
    """A one-page PDF of a PNG, the page width x height points: the PNG's compressed
    rows go into the PDF as they are (PDF reads PNG's row filters), so that nothing
    beyond the standard library is needed."""
    import struct
    with open(png_path, "rb") as f:
        data = f.read()
    pos, idat, palette = 8, b"", None
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            w, h, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
        elif kind == b"PLTE":
            palette = body
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    if interlace or colour not in (2, 3):
        raise RuntimeError("%s: only non-interlaced RGB or indexed PNGs" % png_path)
    colours = 3 if colour == 2 else 1
    space = ("/DeviceRGB" if colour == 2 else
             "[/Indexed /DeviceRGB %d <%s>]" % (len(palette) // 3 - 1, palette.hex()))
    content = b"q %d 0 0 %d 0 0 cm /I Do Q" % (width, height)
    objects = [
        b"<< /Type /Catalog /Pages 2 0 R >>",
        b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 %d %d] /Resources << /XObject << /I 5 0 R >> >>"
        b" /Contents 4 0 R >>" % (width, height),
        b"<< /Length %d >>\nstream\n%s\nendstream" % (len(content), content),
        b"<< /Type /XObject /Subtype /Image /Width %d /Height %d /ColorSpace %s /BitsPerComponent %d"
        b" /Filter /FlateDecode /DecodeParms << /Predictor 15 /Colors %d /BitsPerComponent %d"
        b" /Columns %d >> /Length %d >>\nstream\n" % (w, h, space.encode(), depth, colours, depth, w,
                                                      len(idat)) + idat + b"\nendstream",
    ]
    out, offsets = b"%PDF-1.4\n", []
    for number, body in enumerate(objects, 1):
        offsets.append(len(out))
        out += b"%d 0 obj\n" % number + body + b"\nendobj\n"
    xref = len(out)
    out += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objects) + 1)
    out += b"".join(b"%010d 00000 n \n" % offset for offset in offsets)
    out += b"trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (len(objects) + 1, xref)
    with open(pdf_path, "wb") as f:
        f.write(out)


# ---- Processes ----------------------------------------------------------------------

def threads(pid):
    return glob.glob("/proc/%d/task/*" % pid)


def counters(pid):
    """Processor nanoseconds, voluntary and involuntary context switches, summed over the
    process's threads."""
    ns = woken = preempted = 0
    for task in threads(pid):
        try:
            with open(task + "/schedstat") as f:
                ns += int(f.read().split()[0])
            with open(task + "/status") as f:
                for line in f:
                    if line.startswith("voluntary_ctxt_switches"):
                        woken += int(line.split()[1])
                    elif line.startswith("nonvoluntary_ctxt_switches"):
                        preempted += int(line.split()[1])
        except (FileNotFoundError, ProcessLookupError):
            pass  # a thread that ended in between
    return ns, woken, preempted


def rest(pid, seconds):
    """% of one core, wake-ups and preemptions a second over `seconds`, and the threads
    seen."""
    ns0, woken0, pre0 = counters(pid)
    n0 = len(threads(pid))
    time.sleep(seconds)
    ns1, woken1, pre1 = counters(pid)
    return (100.0 * (ns1 - ns0) / 1e9 / seconds, (woken1 - woken0) / seconds,
            (pre1 - pre0) / seconds, max(n0, len(threads(pid))))


def find_window(pid, name, env, limit=10.0):
    """The program's top window, by its _NET_WM_PID or else by its name."""
    end = time.monotonic() + limit
    while time.monotonic() < end:
        for query in (["--pid", str(pid)], ["--name", name] if name else None):
            if query is None:
                continue
            r = subprocess.run(["xdotool", "search", "--onlyvisible"] + query,
                               capture_output=True, text=True, env=env)
            ids = r.stdout.split()
            if ids:
                return int(ids[-1])
        time.sleep(0.002)
    raise RuntimeError("no window of process %d" % pid)


class Program:
    def __init__(self, label, argv, env, name, key, settle):
        self.label, self.argv, self.env, self.name, self.key, self.settle = (
            label, argv, env, name, key, settle)

    def start(self, extra_env=None):
        env = dict(self.env, **(extra_env or {}))
        started = time.monotonic()
        proc = subprocess.Popen(self.argv, env=env, stdout=subprocess.DEVNULL,
                                stderr=subprocess.DEVNULL)
        return proc, started


def stop(proc):
    if proc.poll() is None:
        proc.terminate()
        try:
            proc.wait(5)
        except subprocess.TimeoutExpired:
            proc.kill()
            proc.wait()


def first_picture(x, program):
    """Milliseconds from the process's start to its window's first picture: more than one
    colour in it."""
    proc, started = program.start()
    try:
        window = find_window(proc.pid, program.name, program.env)
        area = x.area(window)
        end = time.monotonic() + 10
        while time.monotonic() < end:
            if pictured(x.sample(area)):
                return 1000 * (time.monotonic() - started)
        raise RuntimeError(program.label + ": the window showed no picture")
    finally:
        stop(proc)


def key_to_screen(x, area, key, limit=2.0):
    """Milliseconds from a key to the first change on the screen, the bottom 5 % left out
    (qzpresent's clock row)."""
    area = (area[0], area[1], area[2], int(area[3] * 0.95))
    before = x.sample(area)
    sent = x.key(key)
    while time.monotonic() - sent < limit:
        if x.sample(area) != before:
            return 1000 * (time.monotonic() - sent)
    return float("nan")


def wait_for_step(dump_dir, kind, limit):
    """Waits until the latest dump in the folder is a step of this kind."""
    end = time.monotonic() + limit
    while time.monotonic() < end:
        names = sorted(glob.glob(os.path.join(dump_dir, "*.json")))
        if names:
            try:
                with open(names[-1]) as f:
                    if json.load(f).get("kind") == kind:
                        return
            except (ValueError, OSError):
                pass  # being written
        time.sleep(0.05)
    raise RuntimeError("no %s step within %.0f s" % (kind, limit))


def cpu_model():
    try:
        with open("/proc/cpuinfo") as f:
            for line in f:
                if line.startswith("model name"):
                    return line.split(":", 1)[1].strip()
    except OSError:
        pass
    return "unknown processor"


def median(values):
    values = [v for v in values if v == v]
    return statistics.median(values) if values else float("nan")


# ---- The run ------------------------------------------------------------------------

def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--exe", default=os.path.join(ROOT, "build", "src", "qzpresent"))
    parser.add_argument("--seconds", type=float, default=20.0, help="length of each rest measurement")
    parser.add_argument("--runs", type=int, default=5, help="starts and keys for each median")
    args = parser.parse_args()
    for tool in ("Xvfb", "openbox", "xdotool", "mupdf"):
        if shutil.which(tool) is None:
            sys.exit("%s is missing: apt-get install xvfb openbox xdotool mupdf" % tool)
    if not os.access(args.exe, os.X_OK):
        sys.exit("no executable at %s: build first" % args.exe)

    work = tempfile.mkdtemp(prefix="qz-measure-rest-")
    started = []
    try:
        read, write = os.pipe()
        xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0", "1920x1080x24",
                                 "-nolisten", "tcp", "-br"], pass_fds=[write],
                                stderr=subprocess.DEVNULL)
        started.append(xvfb)
        os.close(write)
        number = b""
        while not number.endswith(b"\n"):
            chunk = os.read(read, 16)
            if not chunk:
                sys.exit("Xvfb did not start")
            number += chunk
        display = ":" + number.decode().strip()
        env = dict(os.environ, DISPLAY=display, DAT=os.path.join(ROOT, "assets"))
        env.pop("SDL_AUDIODRIVER", None)
        wm = subprocess.Popen(["openbox"], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        started.append(wm)
        time.sleep(1.0)
        x = X(display)
        t = time.monotonic()
        for _ in range(20):
            pictured(x.sample((0, 0, 1280, 800)))
        grab_ms = 1000 * (time.monotonic() - t) / 20

        # A one-page PDF of the title screen, at the size of qzpresent's window (--scale=2,
        # 72 points an inch as the viewer shows it).
        export = os.path.join(work, "export")
        subprocess.run([args.exe, "--export=" + export, "--date=2026-12-20", "--time=10:00:00"],
                       env=env, check=True, capture_output=True)
        page = os.path.join(work, "title.pdf")
        png_to_pdf(os.path.join(export, "step-01.png"), page, 1280, 800)

        # Debian's mupdf is a shell script that runs this one.
        mupdf = "/usr/lib/mupdf/mupdf-x11"
        if not os.access(mupdf, os.X_OK):
            mupdf = shutil.which("mupdf")
        viewer = Program("mupdf (document viewer)", [mupdf, page], env, "title.pdf", "c", 1.0)
        qz = Program("qzpresent window", [args.exe, "--date=2026-12-20"], env, "", "space", 0)
        rows = []

        # The first pictures by turns, so that both programs meet the same load.
        viewer_pictures, qz_pictures = [], []
        for _ in range(args.runs):
            viewer_pictures.append(first_picture(x, viewer))
            qz_pictures.append(first_picture(x, qz))
        ratio = median(qz_pictures) / median(viewer_pictures)

        # The viewer: rest at its page, a key (grey rendering, back to colour).
        picture = median(viewer_pictures)
        proc, _ = viewer.start()
        started.append(proc)
        window = find_window(proc.pid, viewer.name, env)
        time.sleep(viewer.settle)
        keys = []
        for _ in range(args.runs):
            keys.append(key_to_screen(x, x.area(window), "c"))
            time.sleep(0.3)
        cpu, wakeups, preempted, count = rest(proc.pid, args.seconds)
        stop(proc)
        rows.append((viewer.label, "its page", cpu, wakeups, preempted, count, picture, median(keys)))

        # qzpresent: the first picture (the title), then each rest with its own start.
        picture = median(qz_pictures)
        for label, options, step in [("no sound card", [], "ready"), ("--mute", ["--mute"], "ready"),
                                     ("--presenter --mute", ["--presenter", "--mute"], "ready"),
                                     ("no sound card", [], "quit"), ("--mute", ["--mute"], "quit")]:
            dumps = os.path.join(work, "dumps-%s-%s" % (step, len(options)))
            argv = [args.exe, "--dump=" + dumps, "--date=2026-12-20"] + options
            if step == "quit":
                # Straight through the pass to the quit question, then rest there.
                script = os.path.join(work, "to-quit.txt")
                with open(script, "w") as f:
                    f.write("ready\nkey space\n" * 28 + "ready\nwait 3600\n")
                argv += ["--script=" + script, "/W", "0"]
            program = Program("qzpresent", argv, env, "", "space", 0)
            proc, _ = program.start()
            started.append(proc)
            wait_for_step(dumps, "pause" if step == "ready" else "quit", 120)
            time.sleep(2.0)  # past the prompt's first clock update
            cpu, wakeups, preempted, count = rest(proc.pid, args.seconds)
            key = float("nan")
            if step == "ready" and "--presenter" not in options:
                key = key_to_screen(x, x.area(find_window(proc.pid, "", env)), "space")
            stop(proc)
            where = ("first Ready prompt" if step == "ready" else "quit question") + ", " + label
            rows.append(("qzpresent window", where, cpu, wakeups, preempted, count,
                         picture if step == "ready" and not options else float("nan"), key))

        print("Measured %s on %s (%s, %d processors; Xvfb 1920 x 1080, openbox), %.0f s a rest, "
              "medians of %d:" % (time.strftime("%Y-%m-%d %H:%M UTC", time.gmtime()),
                                   os.uname().nodename, cpu_model(), os.cpu_count(), args.seconds,
                                   args.runs))
        print("(the screen is read every %.1f ms: the times to a picture are that close)" % grab_ms)
        print()
        print("| program | at | processor, % of one core | wake-ups a second | preempted a second "
              "| threads | first picture after start | one key to the screen's first change |")
        print("|---|---|---|---|---|---|---|---|")
        ms = lambda v: "–" if v != v else "%.1f ms" % v
        for label, where, cpu, wakeups, preempted, count, picture, key in rows:
            print("| %s | %s | %.3f | %.1f | %.1f | %d | %s | %s |"
                  % (label, where, cpu, wakeups, preempted, count, ms(picture), ms(key)))
        print()
        print("first picture: qzpresent's title %.2f times the viewer's page of it (medians of %s "
              "and %s; at most 1.2 wanted)" % (ratio, ms(median(qz_pictures)),
                                                  ms(median(viewer_pictures))))
    finally:
        for proc in reversed(started):
            stop(proc)
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
