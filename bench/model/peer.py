#!/usr/bin/env python3
"""The same list operations in plain Python over the same session: the peer of modelbench."""
import datetime as dt
import plistlib
import statistics
import sys
import time
import urllib.parse

with open(sys.argv[1], "rb") as f:
    session = plistlib.load(f)
entries = session["playlist"]
now = dt.datetime.utcnow()


def name(e):
    return urllib.parse.unquote(e["_url"]["relative"]).rsplit("/", 1)[-1]


def path(e):
    return urllib.parse.unquote(e["_url"]["relative"])[len("file://"):]


def title(e):
    n = name(e)
    return n[:-4] if n.endswith(".mp3") else n


def age(e):
    d = e.get("playedDates") or []
    return int((now - d[-1]).total_seconds()) if d else None


def median_ms(work, runs=21):
    times = []
    for _ in range(runs):
        t = time.perf_counter()
        work()
        times.append((time.perf_counter() - t) * 1000)
    return statistics.median(times)


ops = {
    "filteredItems": lambda: [e for e in entries if "lesson 00" in title(e).lower()],
    "sortByTitle": lambda: sorted(entries, key=name),
    "sortByDirectory": lambda: sorted(entries, key=path),
    "sortByAge": lambda: sorted(entries, key=lambda e: (0, 0) if age(e) is None else (1, -age(e))),
    "sortCheckedFirst": lambda: sorted(entries, key=lambda e: not e.get("isCheckmarked", False)),
}
data = open(sys.argv[1], "rb").read()
print("load", "%.4f" % median_ms(lambda: plistlib.loads(data), runs=5))
print("save", "%.4f" % median_ms(lambda: plistlib.dumps(session, fmt=plistlib.FMT_BINARY), runs=5))
for op, work in ops.items():
    print(op, "%.4f" % median_ms(work))
