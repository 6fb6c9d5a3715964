#!/usr/bin/env python3
"""A two-hour lecture's SubRip transcript: CUES cues of one or two lines, with accents."""
import random
import sys

cues, path = int(sys.argv[1]), sys.argv[2]
random.seed(3)
words = "le la les un une de du et est que qui dans pour pas sur avec café élève très déjà où".split()


def clock(t):
    ms = round(t * 1000)
    return f"{ms // 3600000:02}:{ms // 60000 % 60:02}:{ms // 1000 % 60:02},{ms % 1000:03}"


step = 7200 / cues
with open(path + ".part", "w", encoding="utf-8", newline="\r\n") as out:
    for i in range(cues):
        start = i * step
        end = start + step * random.uniform(0.6, 0.95)
        lines = [" ".join(random.choices(words, k=random.randint(4, 9))) for _ in range(random.randint(1, 2))]
        out.write(f"{i + 1}\n{clock(start)} --> {clock(end)}\n" + "\n".join(lines) + "\n\n")
import os
os.replace(path + ".part", path)
