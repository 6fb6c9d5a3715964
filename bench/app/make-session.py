#!/usr/bin/env python3
"""make-session.py N AUDIO OUT.listra: a session of N entries shaped like a long course (the
generator of bench/plist), whose current entry is the real file AUDIO so that it plays.
make-session.py --files OUT.listra AUDIO...: a session of those real files, the first current.
make-session.py --documents K AUDIO OUT.listra: one entry, AUDIO, with K documents attached."""
import importlib.util
import os
import pathlib
import plistlib
import sys

here = pathlib.Path(__file__).resolve().parent
spec = importlib.util.spec_from_file_location("make_session", here.parent / "plist" / "make-session.py")
generator = importlib.util.module_from_spec(spec)
spec.loader.exec_module(generator)

def real(entry, audio):
    entry["_url"] = {"relative": pathlib.Path(os.path.abspath(audio)).as_uri()}
    entry.pop("_cachedDuration", None)


if sys.argv[1] == "--documents":
    count, audio, out = int(sys.argv[2]), sys.argv[3], sys.argv[4]
    session = generator.build_session(1)
    real(session["playlist"][0], audio)
    folder = pathlib.Path(os.path.abspath(audio)).parent
    session["playlist"][0]["sideDocuments"] = [
        {"url": {"relative": (folder / ("worksheet-%05d.pdf" % i)).as_uri()}, "tag": "pdf"} for i in range(count)]
    session["currentItem"] = 0
elif sys.argv[1] == "--files":
    out, files = sys.argv[2], sys.argv[3:]
    session = generator.build_session(len(files))
    for entry, audio in zip(session["playlist"], files):
        real(entry, audio)
    session["currentItem"] = 0
else:
    n, audio, out = int(sys.argv[1]), sys.argv[2], sys.argv[3]
    session = generator.build_session(n)
    real(session["playlist"][session["currentItem"]], audio)
session["currentTime"] = 12.0
with open(out + ".part", "wb") as f:
    plistlib.dump(session, f, fmt=plistlib.FMT_BINARY)
os.replace(out + ".part", out)
