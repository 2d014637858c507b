#!/usr/bin/env python3
"""Writes the legacy corpus fixtures of LegacyImportTest and PickleTest into this folder.

The well-formed files are written by Python's own pickle module, in every protocol from 0 to 5,
so that the reader is tested against the real writer. The hostile and broken files are spelled
out byte by byte. Run it again after changing it: python3 make_fixtures.py
"""
import os
import pickle
import struct

HERE = os.path.dirname(os.path.abspath(__file__))


def write(name, data):
    with open(os.path.join(HERE, name), "wb") as f:
        f.write(data)


# A corpus as version 2.x kept it: one entry per text, keyed by a number, each with its source
# name, its text and other keys the importer ignores.
THREE = {
    1: {"path": "/home/ann/alpha.txt", "file": "Der Hund bellt.\nDer Hund schläft.", "tokens": 6},
    2: {"path": "/home/ann/beta.txt", "file": "Ein Ŧext mit Ümlauten — und 😀 Emoji.", "types": 7},
    3: {"path": "https://example.org/gamma", "file": "back\\slash and\nnew line\r and ctrl-z \x1a"},
}
for protocol in range(6):
    write(f"three-texts-p{protocol}.pickle", pickle.dumps(THREE, protocol=protocol))

# Typographic quotation marks, to be stored normalised.
QUOTES = {
    "a": {"path": "quotes-a.txt", "file": "„Haus“ und »Maus«"},
    "b": {"path": "quotes-b.txt", "file": "‚klein‘ – ‹groß›"},
}
write("typographic-quotes-p2.pickle", pickle.dumps(QUOTES, protocol=2))

# The third entry lacks "file": the first two are merged, then the import fails.
THIRD_BROKEN = {
    1: {"path": "one.txt", "file": "eins"},
    2: {"path": "two.txt", "file": "zwei"},
    3: {"path": "three.txt", "text": "drei"},
}
write("third-lacks-file-p4.pickle", pickle.dumps(THIRD_BROKEN, protocol=4))

# A top value that is a list, not a mapping.
write("top-is-list-p3.pickle", pickle.dumps([{"path": "x.txt", "file": "x"}], protocol=3))

# A text held as bytes, not text.
write("file-is-bytes-p3.pickle", pickle.dumps({1: {"path": "b.txt", "file": b"bytes"}}, protocol=3))

# Plain data of every kind the reader builds, around one valid entry. Each protocol gets the kinds
# it has opcodes for: before them, the writer spells bytes, sets and byte arrays through a global.
COMMON = [None, True, False, 0, -1, 255, 65536, -2**31, 2**63, -2**70, 10**40, 1.5, -0.0,
          (), (1,), (1, 2), (1, 2, 3), {}, [], "x" * 300]
BY_PROTOCOL = {3: [b"\x00\xff"], 4: [set(), {1, 2}, frozenset({3})], 5: [bytearray(b"ba")]}
for protocol in range(6):
    extra = list(COMMON)
    for since, values in BY_PROTOCOL.items():
        if protocol >= since:
            extra += values
    mixed = {(1, "k"): {"path": "mixed.txt", "file": "gemischt", "extra": extra}}
    write(f"mixed-p{protocol}.pickle", pickle.dumps(mixed, protocol=protocol))

# The writer's own way of spelling a set in protocol 2 names a global: refused.
write("set-p2.pickle", pickle.dumps({1: {"path": "s.txt", "file": "s", "tags": {1}}}, protocol=2))

# Shared and self-referring containers: the memo hands back the same objects.
shared = {"path": "shared.txt", "file": "geteilt"}
loop = []
loop.append(loop)
write("shared-entry-p2.pickle", pickle.dumps({1: shared, 2: shared, "loop": shared | {"l": loop}},
                                             protocol=2))

# --- hand-crafted files ---

# 8-bit strings (protocols 0 and 1) with bytes above 127: refused.
write("latin1-string-p0.pickle",
      b"(dp0\nI1\n(dp1\nS'path'\np2\nS'a.txt'\np3\nsS'file'\np4\nS'Gr\\xfc\\xdfe'\np5\nss.")
write("latin1-string-p1.pickle",
      b"}q\x00K\x01}q\x01(U\x04pathq\x02U\x05a.txtq\x03U\x04fileq\x04U\x05Gr\xfc\xdfeq\x05us.")
# The same files in ASCII are read.
write("ascii-string-p0.pickle",
      b"(dp0\nI1\n(dp1\nS'path'\np2\nS'a.txt'\np3\nsS'file'\np4\nS'Gruesse\\n'\np5\nss.")
write("ascii-string-p1.pickle",
      b"}q\x00K\x01}q\x01(U\x04pathq\x02U\x05a.txtq\x03U\x04fileq\x04T\x07\x00\x00\x00Gruesseus.")

# A valid corpus with one hostile opcode put in front of its STOP, or in the middle of its data.
GOOD = pickle.dumps({1: {"path": "ok.txt", "file": "gut"}}, protocol=2)
HOSTILE = {
    "global": b"cos\nsystem\n",
    "stack-global": b"\x8c\x02os\x8c\x06system\x93",
    "reduce": b"N)R",
    "build": b"}N\x8c\x01x\x8c\x01yb",
    "inst": b"(ios\nsystem\n",
    "obj": b"(N)o",
    "newobj": b"N)\x81",
    "newobj-ex": b"N)}\x92",
    "persid": b"P1\n",
    "binpersid": b"N\x8c\x01xQ",
    "ext1": b"\x82\x01",
    "ext2": b"\x83\x01\x00",
    "ext4": b"\x84\x01\x00\x00\x00",
    "next-buffer": b"\x97",
    "readonly-buffer": b"N\x98",
}
for name, ops in HOSTILE.items():
    # The opcode comes after the whole corpus has been built, right before the STOP opcode.
    write(f"hostile-{name}.pickle", GOOD[:-1] + ops + b".")

# The classic: a function call at the top.
write("hostile-os-system-p0.pickle", b"cos\nsystem\n(S'echo pwned'\ntR.")

# Truncated files, and lengths that reach past the end.
for cut in (1, 5, len(GOOD) // 2, len(GOOD) - 1):
    write(f"truncated-{cut}.pickle", GOOD[:cut])
write("huge-binunicode.pickle", b"\x80\x02X\xff\xff\xff\x7fabc.")
write("huge-binunicode8.pickle", b"\x80\x04\x8d" + struct.pack("<Q", 2**63) + b"abc.")
write("huge-binbytes8.pickle", b"\x80\x04\x8e" + struct.pack("<Q", 2**64 - 1) + b"abc.")
write("huge-frame.pickle", b"\x80\x04\x95" + struct.pack("<Q", 2**62) + b"}.")
write("huge-long4.pickle", b"\x80\x02\x8b\xff\xff\xff\x7f\x01.")
write("negative-binstring.pickle", b"T\xff\xff\xff\xff.")
# Empty input, and a file that is plain text.
write("empty.pickle", b"")
write("plain-text.pickle", b"This is a text, not a corpus.\n")
