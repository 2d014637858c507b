#!/usr/bin/env python3
"""Writes the seed corpus of odt_fuzzer, made from the ODT test fixtures, into a folder.

    python3 fuzz/odt/make_seeds.py /tmp/odt-seeds

Each fixture gives two seeds: the package as it is (first byte 0), and its "styles.xml" and
"content.xml" joined by a NUL byte (first byte 1), the form in which the fuzzer packs the parts.
"""

import glob
import os
import sys
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))
FIXTURES = os.path.join(HERE, "..", "..", "tests", "textimport", "odt")

out = sys.argv[1]
os.makedirs(out, exist_ok=True)
for path in sorted(glob.glob(os.path.join(FIXTURES, "*.odt"))):
    name = os.path.splitext(os.path.basename(path))[0]
    with open(path, "rb") as f:
        package = f.read()
    with open(os.path.join(out, name + ".package"), "wb") as f:
        f.write(b"\0" + package)
    try:
        with zipfile.ZipFile(path) as archive:
            names = archive.namelist()
            styles = archive.read("styles.xml") if "styles.xml" in names else b""
            content = b"\0" + archive.read("content.xml") if "content.xml" in names else b""
    except zipfile.BadZipFile:
        continue
    with open(os.path.join(out, name + ".parts"), "wb") as f:
        f.write(b"\1" + styles + content)
