#!/usr/bin/env python3
"""Writes session files with Python's plistlib, the independent reference for the format.

usage: session_variants.py OUTDIR
Writes full.listra (every key, plistlib's default sorted key order, a URL with a base,
non-ASCII text, far-away dates) and one file per damaged variant, named after the case.
"""
import copy
import datetime as dt
import plistlib
import sys
from pathlib import Path

out = Path(sys.argv[1])
out.mkdir(parents=True, exist_ok=True)

full_entry = {
    "_url": {"relative": "L%C3%A9%C3%A7on%201.mp3",
             "base": {"relative": "file:///home/u/Fran%C3%A7ais/"}},
    "prevTimeRangeSet": {"ranges": [{"start": 1.5, "end": 2.25}, {"start": 3, "end": 4.0}]},
    "currentTimeRangeSet": {"ranges": [{"start": 0.0, "end": 0.5}]},
    "zeros": [0.0, 7, 12.5],
    "playedDates": [dt.datetime(1901, 3, 4, 5, 6, 7), dt.datetime(2026, 12, 20, 21, 12, 12, 345000),
                    dt.datetime(2150, 1, 1)],
    "storedBookmark": b"\x00\x01bookmark",
    "_cachedDuration": 200.0,
    "sideDocuments": [{"url": {"relative": "file:///home/u/notes.pdf"}, "tag": "PDF \u05e9\u05dc\u05d5\u05dd"}],
    "isCheckmarked": True,
    "inHistory": True,
    "playedSinceHistory": False,
}
minimal_entry = {"_url": {"relative": "file:///home/u/b.mp3"}, "prevTimeRangeSet": {"ranges": []}}
session = {
    "playlist": [full_entry, minimal_entry],
    "currentItem": 1,
    "currentEntryIndex": -7,
    "currentTime": 12.75,
    "ageUnits": "days",
    "automaticallyMoveToHistory": True,
    "directoryPrefix": "/home/u",
}
plistlib.dump(session, open(out / "full.listra", "wb"), fmt=plistlib.FMT_BINARY)
plistlib.dump({"playlist": [minimal_entry], "currentTime": 0},
              open(out / "minimal.listra", "wb"), fmt=plistlib.FMT_BINARY)


def variant(name, change):
    s = copy.deepcopy(session)
    change(s)
    plistlib.dump(s, open(out / (name + ".listra"), "wb"), fmt=plistlib.FMT_BINARY)


variant("no-prevTimeRangeSet", lambda s: s["playlist"][1].pop("prevTimeRangeSet"))
variant("no-currentTime", lambda s: s.pop("currentTime"))
variant("no-playlist", lambda s: s.pop("playlist"))
variant("bad-ageUnits", lambda s: s.update(ageUnits="years"))
variant("range-without-end", lambda s: s["playlist"][0]["prevTimeRangeSet"]["ranges"][1].pop("end"))
variant("date-as-string", lambda s: s["playlist"][0]["playedDates"].append("2020-01-01"))
variant("data-as-string", lambda s: s["playlist"][0].update(storedBookmark="abc"))
variant("url-as-string", lambda s: s["playlist"][1].update(_url="file:///x.mp3"))
variant("bool-as-int", lambda s: s["playlist"][0].update(isCheckmarked=1))
variant("real-as-string", lambda s: s.update(currentTime="12"))
variant("integer-as-real", lambda s: s.update(currentItem=1.0))
variant("tag-missing", lambda s: s["playlist"][0]["sideDocuments"][0].pop("tag"))


def duplicated(name, change, stand_in, key):
    """A variant in which two key objects of one dictionary spell key: plistlib writes each key
    once, so the second is written as stand_in (a text found once in the file) and renamed."""
    s = copy.deepcopy(session)
    change(s)
    data = plistlib.dumps(s, fmt=plistlib.FMT_BINARY, sort_keys=False)
    assert data.count(stand_in.encode()) == 1 and len(stand_in) == len(key)
    (out / (name + ".listra")).write_bytes(data.replace(stand_in.encode(), key.encode()))


def document(s):
    return s["playlist"][0]["sideDocuments"][0]


def range0(s):
    return s["playlist"][0]["prevTimeRangeSet"]["ranges"][0]


# The last of two equal keys counts: these open, with "second", the PDF and a start of 0.5.
duplicated("duplicate-tag", lambda s: document(s).update(tag="first", taX="second"), "taX", "tag")
duplicated("duplicate-url", lambda s: document(s).update(url="not a URL dictionary", urX={"relative": "file:///b.pdf"}),
           "urX", "url")
duplicated("duplicate-start", lambda s: range0(s).update(start="hello", end=1, stXrt=0.5), "stXrt", "start")
# This one is refused: its start that counts is a string.
duplicated("duplicate-start-text", lambda s: range0(s).update(start=0, end=1, stXrt="hello"), "stXrt", "start")
plistlib.dump([1, 2], open(out / "root-array.listra", "wb"), fmt=plistlib.FMT_BINARY)
(out / "garbage.listra").write_bytes(b"bplist00" + b"\xff" * 40)
data = (out / "full.listra").read_bytes()
(out / "truncated.listra").write_bytes(data[: len(data) // 2])
