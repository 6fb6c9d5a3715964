#!/usr/bin/env python3
"""The peer of transcriptbench in plain Python: a SubRip file read and parsed with a regular
expression (as Python's subtitle libraries do), and the cue at the position found per tick with
bisect over the starts."""
import bisect
import re
import statistics
import sys
import time

BLOCK = re.compile(
    r"(?:^|\n)\d+\n(\d+):(\d\d):(\d\d)[,.](\d{3}) --> (\d+):(\d\d):(\d\d)[,.](\d{3})[^\n]*\n(.*?)(?=\n\n|\Z)", re.S)


def seconds(h, m, s, ms):
    return int(h) * 3600 + int(m) * 60 + int(s) + int(ms) / 1000


def load(path):
    with open(path, encoding="utf-8-sig") as f:
        text = f.read().replace("\r\n", "\n")
    return [(seconds(*g[0:4]), seconds(*g[4:8]), g[8].strip()) for g in (m.groups() for m in BLOCK.finditer(text))]


def median_ms(work, runs):
    times = []
    for _ in range(runs):
        t = time.perf_counter()
        work()
        times.append((time.perf_counter() - t) * 1000)
    return statistics.median(times)


path = sys.argv[1]
cues = load(path)
if len(cues) != int(sys.argv[2]):
    sys.exit(f"peer read {len(cues)} cues")
starts = [c[0] for c in cues]
ends = [c[1] for c in cues]
ticks = [i * 0.1 for i in range(72000)]


def follow():
    shown = -1
    for t in ticks:
        i = bisect.bisect_right(starts, t) - 1
        if i >= 0 and t >= ends[i]:
            i = -1
        if i != shown:
            shown = i


print("load", "%.4f" % median_ms(lambda: load(path), 11))
print("tick", "%.6f" % (median_ms(follow, 3) / len(ticks)))
