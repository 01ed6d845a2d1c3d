#!/usr/bin/python3
"""Interaction latency and peak memory of picture viewers, side by side on one private X server.

For each viewer (lumivane first, then the peers installed): start it on the picture, wait until
its window has settled, then
  scroll   one scroll step (a key) at 100 %: time from the key event until the window's last
           change (the repaint is complete when nothing changes for SETTLE seconds);
  resize   the window between two sizes with the picture fitted to it (a 4000 x 3000 picture
           changes zoom between them): the same time from the resize request;
  memory   the peak resident set (VmHWM) of the viewer's processes with the picture shown.
Each figure is the median of --runs steps; the peers' figures are printed with lumivane's ratio
to each (below 1: lumivane is faster or leaner).

usage: interaction.py [--runs N] LUMIVANE PICTURE
Uses the X client of ../shared/tools/viewer-latency.py (private Xvfb without a window manager).
"""
import argparse, ctypes, importlib.util, os, shutil, statistics, subprocess, sys, time

HERE = os.path.dirname(os.path.abspath(__file__))
TOOL = os.environ.get("VIEWER_LATENCY", os.path.join(HERE, "../../../shared/tools/viewer-latency.py"))
if not os.path.exists(TOOL):
    TOOL = "/work/shared/tools/viewer-latency.py"
module_spec = importlib.util.spec_from_file_location("viewer_latency", TOOL)
vl = importlib.util.module_from_spec(module_spec)
module_spec.loader.exec_module(vl)

_x11 = ctypes.CDLL("libX11.so.6")
_xtst = ctypes.CDLL("libXtst.so.6")
_x11.XStringToKeysym.restype = ctypes.c_ulong
_x11.XStringToKeysym.argtypes = [ctypes.c_char_p]
_x11.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
_x11.XSetInputFocus.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_ulong]
_x11.XMoveResizeWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint, ctypes.c_uint]
_x11.XFlush.argtypes = [ctypes.c_void_p]
_x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
_xtst.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]

SETTLE = 0.15     # seconds without a change: the repaint is complete
POLL = 0.0005


def keycode(X, name):
    return _x11.XKeysymToKeycode(X.dpy, _x11.XStringToKeysym(name.encode()))


def press(X, keys):
    codes = [keycode(X, k) for k in keys.split("+")]
    for c in codes:
        _xtst.XTestFakeKeyEvent(X.dpy, c, 1, 0)
    for c in reversed(codes):
        _xtst.XTestFakeKeyEvent(X.dpy, c, 0, 0)
    _x11.XFlush(X.dpy)


def window_of(X, before, timeout=30):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        wins = vl._viewer_windows(X, before)
        if wins:
            return max(wins, key=lambda w: w[3] * w[4])
        time.sleep(0.01)
    raise RuntimeError("no window")


def grab_of(X, win_id, before):
    for w in vl._viewer_windows(X, before):
        if w[0] == win_id:
            return X.grab(w[1], w[2], w[3], w[4])[0]
    return None


def settle(X, win_id, before, t0, timeout=2.0):
    """Time of the window's last change after t0, once nothing changed for SETTLE seconds."""
    prev = grab_of(X, win_id, before)
    last = None
    while True:
        now = time.monotonic()
        cur = grab_of(X, win_id, before)
        if cur != prev:
            last, prev = now, cur
        elif (last is not None and now - last >= SETTLE) or now - t0 > timeout:
            return None if last is None else last - t0
        time.sleep(POLL)


def wait_still(X, win_id, before, quiet=0.5, timeout=30):
    prev, since = None, time.monotonic()
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        cur = grab_of(X, win_id, before)
        if cur != prev:
            prev, since = cur, time.monotonic()
        elif time.monotonic() - since >= quiet:
            return
        time.sleep(0.01)


def peak_rss_kib(pgid):
    total = 0
    for pid in os.listdir("/proc"):
        if not pid.isdigit():
            continue
        try:
            if os.getpgid(int(pid)) != pgid:
                continue
            with open(f"/proc/{pid}/status") as f:
                for line in f:
                    if line.startswith("VmHWM:"):
                        total += int(line.split()[1])
        except (OSError, ProcessLookupError):
            pass
    return total


def run_viewer(sess, name, argv, o):
    X = sess.x
    X.warp_pointer(X.width - 1, X.height - 1)
    before = {w[0] for w in X.toplevels()}
    p = subprocess.Popen(argv, env=sess.env, stdin=subprocess.DEVNULL, stdout=sess.viewer_log,
                         stderr=sess.viewer_log, start_new_session=True)
    res = {}
    try:
        win = window_of(X, before)
        win_id = win[0]
        _x11.XMoveResizeWindow(X.dpy, win_id, 0, 0, 1000, 750)
        _x11.XFlush(X.dpy)
        wait_still(X, win_id, before)
        res["memory"] = peak_rss_kib(p.pid) / 1024.0
        _x11.XSetInputFocus(X.dpy, win_id, 1, 0)
        _x11.XSync(X.dpy, 0)
        steps = []
        for i in range(o.runs):
            t0 = time.monotonic()
            press(X, o.scroll_keys[name][i % 2])
            t = settle(X, win_id, before, t0)
            if t is not None:
                steps.append(t)
        res["scroll"] = statistics.median(steps) if steps else None
        if name in o.fit_keys:
            if o.fit_keys[name]:
                press(X, o.fit_keys[name])
                wait_still(X, win_id, before)
            sizes = [(800, 600), (1100, 850)]   # a 4000 x 3000 picture at 10 % and 25 %
            steps = []
            for i in range(o.runs):
                w, h = sizes[i % 2]
                t0 = time.monotonic()
                _x11.XMoveResizeWindow(X.dpy, win_id, 0, 0, w, h)
                _x11.XFlush(X.dpy)
                t = settle(X, win_id, before, t0)
                if t is not None:
                    steps.append(t)
            res["resize"] = statistics.median(steps) if steps else None
        res["memory"] = max(res["memory"], peak_rss_kib(p.pid) / 1024.0)
    finally:
        vl._end_process(p)
    return res


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--runs", type=int, default=9)
    ap.add_argument("lumivane")
    ap.add_argument("picture")
    o = ap.parse_args()
    viewers = [("lumivane", [o.lumivane, o.picture])]
    # Peers at 100 % (feh and nsxiv) for scrolling and memory; fitted for the resize.
    if shutil.which("feh"):
        viewers.append(("feh", ["feh", o.picture]))
    if shutil.which("nsxiv"):
        viewers.append(("nsxiv", ["nsxiv", "-z", "100", o.picture]))
    if shutil.which("qimgv"):
        viewers.append(("qimgv", ["qimgv", o.picture]))
    # Keys of one scroll step down and back up; what fits the picture to the window.
    o.scroll_keys = {"lumivane": ["Down", "Up"], "feh": ["KP_2", "KP_8"], "nsxiv": ["Down", "Up"],
                     "qimgv": ["Down", "Up"]}
    o.fit_keys = {"lumivane": "Control_L+s", "nsxiv": "Shift_L+w", "qimgv": ""}
    sess = vl.Session(log=lambda *a: print(*a, file=sys.stderr))
    try:
        results = {}
        for name, argv in viewers:
            run_viewer(sess, name, argv, o)          # warm-up
            results[name] = run_viewer(sess, name, argv, o)
    finally:
        sess.close()
    mine = results["lumivane"]
    fmt = lambda v, unit: "-" if v is None else (f"{1000 * v:.1f} ms" if unit == "s" else f"{v:.1f} MiB")
    print(f"picture {os.path.basename(o.picture)}, {o.runs} steps each, medians")
    for key, unit in (("scroll", "s"), ("resize", "s"), ("memory", "m")):
        print(f"{key:7s} lumivane {fmt(mine.get(key), unit):>10s}")
        for name, r in results.items():
            if name == "lumivane" or r.get(key) is None or mine.get(key) is None:
                continue
            print(f"{'':7s} {name:8s} {fmt(r[key], unit):>10s}   ratio lumivane/{name} {mine[key] / r[key]:.2f}")


if __name__ == "__main__":
    main()
