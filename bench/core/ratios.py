#!/usr/bin/python3
"""Runs core_bench and prints each pass as a ratio to memcpy of the same bytes in the same run.

Usage: ratios.py PATH/TO/core_bench [benchmark options...]

The real-picture rows (content:3) use the 4000 x 3000, 256-colour plasma picture of the peer
benchmarks, made here with ImageMagick and read back as raw indices with Pillow; without those
programs they are skipped. Bandwidth ratio = pass bytes/s / memcpy bytes/s (higher is better);
time ratio = pass time / memcpy time (lower is better).
"""
import json
import os
import shutil
import subprocess
import sys
import tempfile


def make_real_picture(folder):
    if not shutil.which("/usr/bin/convert"):
        return None
    gif = os.path.join(folder, "big.gif")
    raw = os.path.join(folder, "big.idx")
    subprocess.run(["/usr/bin/convert", "-seed", "1", "-size", "4000x3000", "plasma:", "-colors", "256", gif],
                   check=True)
    script = "import sys; from PIL import Image; im = Image.open(sys.argv[1]); " \
             "assert im.mode == 'P'; open(sys.argv[2], 'wb').write(im.tobytes())"
    if subprocess.run(["/usr/bin/python3", "-c", script, gif, raw]).returncode != 0:
        return None
    return raw


def main():
    with tempfile.TemporaryDirectory() as folder:
        env = dict(os.environ)
        raw = make_real_picture(folder)
        if raw:
            env["LUMIVANE_CORE_PICTURE"] = raw
        args = [sys.argv[1], "--benchmark_format=json", "--benchmark_repetitions=5",
                "--benchmark_report_aggregates_only=true"] + sys.argv[2:]
        out = json.loads(subprocess.run(args, check=True, capture_output=True, text=True, env=env).stdout)
    medians = {b["run_name"]: b for b in out["benchmarks"]
               if b.get("aggregate_name") == "median" and "bytes_per_second" in b}
    memcpy = medians.pop("BM_Memcpy")
    print(f"{'pass':40} {'x memcpy bandwidth':>18} {'x memcpy time':>14}")
    for name, b in medians.items():
        bandwidth = b["bytes_per_second"] / memcpy["bytes_per_second"]
        time = b["real_time"] / memcpy["real_time"]
        print(f"{name:40} {bandwidth:18.2f} {time:14.2f}")


main()
