#!/usr/bin/env python3
"""Turns a language text file (UTF-8) into the C source of a language pack library.

Every text becomes an exported length-prefixed Windows-1252 string (one length byte, then
the characters, no terminator), every colour an exported 32-bit value.
"""
import argparse
import re
import sys

NAME = re.compile(r"^[A-Za-z_][A-Za-z0-9_]*$")


def parse(path):
    items = {}
    with open(path, encoding="utf-8") as f:
        for number, raw in enumerate(f, 1):
            line = raw.rstrip("\r\n")
            if not line or line.startswith("#"):
                continue
            name, sep, text = line.partition("=")
            where = f"{path}:{number}"
            if not sep or not NAME.match(name):
                sys.exit(f"{where}: expected NAME=TEXT")
            if name in items:
                sys.exit(f"{where}: {name} is given twice")
            items[name] = (text, where)
    return items


def colour(name, text, where):
    try:
        value = int(text, 16) if text.lower().startswith("0x") else int(text)
    except ValueError:
        sys.exit(f"{where}: {name} is a colour and needs a number")
    if not 0 <= value <= 0xFFFFFFFF:
        sys.exit(f"{where}: {name} does not fit 32 bits")
    return value


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("texts")
    ap.add_argument("output")
    ap.add_argument("--reference", help="text file whose item names this one must match")
    args = ap.parse_args()

    items = parse(args.texts)
    if args.reference:
        wanted = set(parse(args.reference))
        missing, extra = wanted - set(items), set(items) - wanted
        if missing or extra:
            sys.exit(f"{args.texts}: missing {sorted(missing)}, unknown {sorted(extra)}")

    out = [
        "/* Generated from " + args.texts.split("/")[-1] + "; do not edit. */",
        "#ifdef _WIN32",
        "#define OSTV_ITEM __declspec(dllexport)",
        "#else",
        '#define OSTV_ITEM __attribute__((visibility("default")))',
        "#endif",
        "",
    ]
    for name, (text, where) in items.items():
        if name.startswith("_"):
            out.append(f"OSTV_ITEM extern const unsigned int {name};")
            out.append(f"const unsigned int {name} = 0x{colour(name, text, where):08X}u;")
            continue
        try:
            data = text.encode("cp1252")
        except UnicodeEncodeError as e:
            sys.exit(f"{where}: {name} has a character Windows-1252 lacks: {e}")
        if len(data) > 255:
            sys.exit(f"{where}: {name} is {len(data)} bytes long; at most 255 fit")
        body = ", ".join(str(b) for b in (len(data), *data))
        out.append(f"OSTV_ITEM extern const unsigned char {name}[{len(data) + 1}];")
        out.append(f"const unsigned char {name}[{len(data) + 1}] = {{{body}}};")
    with open(args.output, "w", encoding="ascii") as f:
        f.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main()
