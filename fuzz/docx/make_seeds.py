#!/usr/bin/env python3
"""Writes the seed corpus of docx_fuzzer, made from the DOCX test fixtures, into a folder.

    python3 fuzz/docx/make_seeds.py fuzz/docx/seeds

Each small fixture gives two seeds: the package as it is (first byte 0), and its main document
part and "_rels/.rels" joined by a NUL byte (first byte 1), the form in which the fuzzer packs the
parts. Fixtures larger than 2 KiB are left out to keep the seeds small.
"""

import glob
import os
import sys
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))
FIXTURES = os.path.join(HERE, "..", "..", "tests", "textimport", "fixtures")
MAIN = "word/document.xml"

out = sys.argv[1]
os.makedirs(out, exist_ok=True)
for path in sorted(glob.glob(os.path.join(FIXTURES, "*.docx"))):
    with open(path, "rb") as f:
        package = f.read()
    if len(package) > 2048:
        continue
    name = os.path.splitext(os.path.basename(path))[0]
    with open(os.path.join(out, name + ".package"), "wb") as f:
        f.write(b"\0" + package)
    try:
        with zipfile.ZipFile(path) as archive:
            names = archive.namelist()
            main = next((n for n in names if n.endswith("document.xml")), None)
            if main is None:
                continue
            document = archive.read(main)
            rels = b"\0" + archive.read("_rels/.rels") if "_rels/.rels" in names else b""
    except zipfile.BadZipFile:
        continue
    with open(os.path.join(out, name + ".parts"), "wb") as f:
        f.write(b"\1" + document + rels)
