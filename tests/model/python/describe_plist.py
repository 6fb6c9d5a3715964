#!/usr/bin/env python3
"""Reads a property list with plistlib and prints its structure as JSON: every dictionary as a
list of [key, kind, value] in file order, so tests can check kinds, keys, order and presence."""
import datetime as dt
import json
import plistlib
import sys


def describe(v):
    if isinstance(v, bool):
        return ["bool", v]
    if isinstance(v, int):
        return ["integer", v]
    if isinstance(v, float):
        return ["real", v]
    if isinstance(v, str):
        return ["string", v]
    if isinstance(v, bytes):
        return ["data", v.hex()]
    if isinstance(v, dt.datetime):
        return ["date", (v - dt.datetime(2001, 1, 1)).total_seconds()]
    if isinstance(v, list):
        return ["array", [describe(x) for x in v]]
    if isinstance(v, dict):
        return ["dict", [[k] + describe(x) for k, x in v.items()]]
    raise TypeError(type(v))


with open(sys.argv[1], "rb") as f:
    print(json.dumps(describe(plistlib.load(f))))
