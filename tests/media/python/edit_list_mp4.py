#!/usr/bin/env python3
"""Rewrites the edit list of an MP4/M4A file made by ffmpeg (moov after mdat) into COUNT edits
of SEGMENT media samples each, one after the other: the file plays the same audio, but its
index is built from thousands of edits.

usage: edit_list_mp4.py IN OUT COUNT SEGMENT
"""
import struct
import sys

CONTAINERS = {b"moov", b"trak", b"edts", b"mdia", b"minf", b"stbl"}


def boxes(data):
    at = 0
    while at + 8 <= len(data):
        size, kind = struct.unpack(">I4s", data[at:at + 8])
        if size < 8 or at + size > len(data):
            raise SystemExit("unexpected box layout")
        yield kind, data[at + 8:at + size]
        at += size


def box(kind, payload):
    return struct.pack(">I4s", 8 + len(payload), kind) + payload


def edit_list(count, segment, movie_per_media, start):
    entries = b"".join(
        struct.pack(">IiHH", round(segment * movie_per_media), start + i * segment, 1, 0) for i in range(count))
    return box(b"elst", struct.pack(">I", 0) + struct.pack(">I", count) + entries)


def rewrite(kind, payload, context):
    if kind == b"mvhd":
        context["movie_scale"] = struct.unpack(">I", payload[12:16])[0]
    if kind == b"mdhd":
        context["media_scale"] = struct.unpack(">I", payload[12:16])[0]
    if kind not in CONTAINERS:
        return box(kind, payload)
    if kind == b"trak":
        # The media header sits after the edit list: read it first.
        for inner_kind, inner in boxes(payload):
            if inner_kind == b"mdia":
                for k, p in boxes(inner):
                    if k == b"mdhd":
                        context["media_scale"] = struct.unpack(">I", p[12:16])[0]
        children = [rewrite(k, p, context) for k, p in boxes(payload) if k != b"edts"]
        ratio = context["movie_scale"] / context["media_scale"]
        edts = box(b"edts", edit_list(context["count"], context["segment"], ratio, context["start"]))
        # The edit list goes right after the track header.
        return box(kind, children[0] + edts + b"".join(children[1:]))
    return box(kind, b"".join(rewrite(k, p, context) for k, p in boxes(payload)))


def main():
    source, target, count, segment = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4])
    data = open(source, "rb").read()
    out = []
    context = {"count": count, "segment": segment, "start": 1024}
    seen_mdat = False
    for kind, payload in boxes(data):
        if kind == b"mdat":
            seen_mdat = True
        if kind == b"moov" and not seen_mdat:
            raise SystemExit("moov before mdat: chunk offsets would move")
        out.append(rewrite(kind, payload, context))
    open(target, "wb").write(b"".join(out))


main()
