#!/usr/bin/env python3
"""Derives a language pack source with defects or extreme items from a generated one."""
import argparse
import re

ap = argparse.ArgumentParser()
ap.add_argument("source")
ap.add_argument("output")
ap.add_argument("--empty", action="append", default=[], help="text item of length 0")
ap.add_argument("--full", action="append", default=[], help="text item of length 255")
ap.add_argument("--drop", action="append", default=[], help="item left out")
ap.add_argument("--overlong", action="append", default=[], help="length byte past the item's end")
args = ap.parse_args()

src = open(args.source, encoding="ascii").read()


def replace(name, size, body):
    global src
    pattern = re.compile(r"OSTV_ITEM extern const unsigned char %s\[\d+\];\nconst unsigned char %s\[\d+\] = \{[^}]*\};" % (name, name))
    new = "OSTV_ITEM extern const unsigned char %s[%d];\nconst unsigned char %s[%d] = {%s};" % (name, size, name, size, body)
    src, n = pattern.subn(new, src)
    assert n == 1, name


for name in args.empty:
    replace(name, 1, "0")
for name in args.full:
    replace(name, 256, ", ".join(["255"] + [str(65 + i % 26) for i in range(255)]))
for name in args.overlong:
    replace(name, 3, "200, 65, 66")
for name in args.drop:
    src, n = re.subn(r"OSTV_ITEM extern const unsigned char %s\[\d+\];\nconst unsigned char %s\[\d+\] = \{[^}]*\};\n" % (name, name), "", src)
    assert n == 1, name
open(args.output, "w", encoding="ascii").write(src)
