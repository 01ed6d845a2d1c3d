#!/usr/bin/python3
"""Runs core_bench and prints each pass as a ratio to memcpy of the same bytes in the same run.

Usage: ratios.py PATH/TO/core_bench [benchmark options...]
Bandwidth ratio = pass bytes/s / memcpy bytes/s (higher is better); for CompactPalette the
time ratio to one memcpy of the picture is printed as well (lower is better).
"""
import json
import subprocess
import sys

args = [sys.argv[1], "--benchmark_format=json", "--benchmark_repetitions=5",
        "--benchmark_report_aggregates_only=true"] + sys.argv[2:]
out = json.loads(subprocess.run(args, check=True, capture_output=True, text=True).stdout)
medians = {b["run_name"]: b for b in out["benchmarks"] if b.get("aggregate_name") == "median"}
memcpy = medians["BM_Memcpy"]
print(f"{'pass':34} {'x memcpy bandwidth':>18} {'x memcpy time':>14}")
for name, b in medians.items():
    if name == "BM_Memcpy":
        continue
    bandwidth = b["bytes_per_second"] / memcpy["bytes_per_second"]
    time = b["real_time"] / memcpy["real_time"]
    print(f"{name:34} {bandwidth:18.2f} {time:14.2f}")
