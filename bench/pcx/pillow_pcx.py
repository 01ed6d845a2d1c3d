"""Pillow's side of the PCX benchmark.

  pillow_pcx.py save IN OUT       open IN and save it as PCX (one whole-process run)
  pillow_pcx.py inprocess PCX N   median of N in-process reads and writes, as JSON (ms)
"""
import io
import json
import statistics
import sys
import time

from PIL import Image


def median_ms(action, runs):
    action()  # warm-up
    times = []
    for _ in range(runs):
        start = time.perf_counter()
        action()
        times.append((time.perf_counter() - start) * 1000)
    return statistics.median(times)


def main():
    if sys.argv[1] == "save":
        Image.open(sys.argv[2]).save(sys.argv[3], "PCX")
        return
    path, runs = sys.argv[2], int(sys.argv[3])
    picture = Image.open(path)
    picture.load()

    def read():
        with Image.open(path) as im:
            im.load()

    def write():
        picture.save(io.BytesIO(), "PCX")

    print(json.dumps({"read": median_ms(read, runs), "write": median_ms(write, runs)}))


main()
