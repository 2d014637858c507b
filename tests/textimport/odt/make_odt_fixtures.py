#!/usr/bin/env python3
"""Writes the ODT fixtures of the ODT reader tests into this directory.

Run by hand after changing a fixture; the output is committed.

    python3 make_odt_fixtures.py            # the hand-built packages only
    python3 make_odt_fixtures.py --office   # also the documents saved by the office suite

The documents of the office suite (paragraphs, lists, inline, pagebreak) are converted from the
flat-XML sources in sources/ with `soffice --headless --convert-to odt` (libreoffice-writer-nogui);
their content is what the suite writes, not what the sources say (it renames automatic styles,
drops the parent of character styles, adds soft page breaks). The other packages are built here:
small parts for the failures of broken documents and for style rules the suite does not write.
"""

import glob
import os
import subprocess
import sys
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))

NAMESPACES = (
    ' xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"'
    ' xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0"'
    ' xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"'
    ' xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0"'
    ' xmlns:xlink="http://www.w3.org/1999/xlink"')
FONTS = ('<office:font-face-decls>'
         '<style:font-face style:name="Mono" style:font-pitch="fixed"/>'
         '<style:font-face style:name="Serif" style:font-pitch="variable"/>'
         '</office:font-face-decls>')
STYLES = ('<?xml version="1.0" encoding="UTF-8"?>'
          '<office:document-styles' + NAMESPACES + '>' + FONTS + '<office:styles/>'
          '</office:document-styles>')


def content(body, fonts=FONTS, styles="", doctype=""):
    return ('<?xml version="1.0" encoding="UTF-8"?>' + doctype +
            '<office:document-content' + NAMESPACES + '>' + fonts +
            '<office:automatic-styles>' + styles + '</office:automatic-styles>' +
            '<office:body><office:text>' + body + '</office:text></office:body>'
            '</office:document-content>')


def write_zip(name, parts):
    with zipfile.ZipFile(os.path.join(HERE, name), "w") as package:
        for part_name, data in parts.items():
            info = zipfile.ZipInfo(part_name, date_time=(2024, 1, 1, 0, 0, 0))
            info.compress_type = zipfile.ZIP_DEFLATED
            package.writestr(info, data)


def write_odt(name, body=None, styles=STYLES, **parts):
    members = {"mimetype": "application/vnd.oasis.opendocument.text"}
    if styles is not None:
        members["styles.xml"] = styles
    if body is not None:
        members["content.xml"] = body
    members.update({key.replace("__", "/"): value for key, value in parts.items()})
    write_zip(name, members)


def broken_packages():
    with open(os.path.join(HERE, "not_a_zip.odt"), "w") as f:
        f.write("This is plain text, not a ZIP package.\n")
    write_odt("no_styles.odt", content("<text:p>x</text:p>"), styles=None)
    write_odt("no_content.odt", None)
    write_odt("broken_styles.odt", content("<text:p>x</text:p>"),
              styles=STYLES.replace("</office:document-styles>", ""))
    write_odt("broken_content.odt", content("<text:p>x</text:p>").replace("</text:p>", "</text:span>"))
    write_odt("styles_without_fonts.odt", content("<text:p>x</text:p>"),
              styles=STYLES.replace(FONTS, ""))
    write_odt("content_without_fonts.odt", content("<text:p>x</text:p>", fonts=""))
    write_odt("no_body.odt", content("<text:p>x</text:p>").replace("office:body", "office:other"))
    write_odt("no_text.odt", content("<text:p>x</text:p>").replace("office:text", "office:spreadsheet"))
    note = ('<text:p>a<text:note text:note-class="footnote">%s</text:note></text:p>')
    body = '<text:note-body><text:p>n</text:p></text:note-body>'
    write_odt("note_without_citation.odt", content(note % body))
    write_odt("note_with_empty_citation.odt", content(note % ("<text:note-citation/>" + body)))
    write_odt("note_citation_not_text.odt",
              content(note % ("<text:note-citation><text:span>1</text:span></text:note-citation>" + body)))
    write_odt("note_without_body.odt", content(note % "<text:note-citation>1</text:note-citation>"))
    write_odt("note_with_empty_body.odt",
              content(note % "<text:note-citation>1</text:note-citation><text:note-body/>"))
    item = "<text:list-item><text:p>x</text:p></text:list-item>"
    write_odt("list_with_text.odt", content("<text:list>" + item + "\n" + item + "</text:list>"))
    write_odt("list_with_empty_item.odt", content("<text:list><text:list-item/></text:list>"))
    write_odt("list_item_beginning_with_text.odt",
              content("<text:list><text:list-item>x<text:p>y</text:p></text:list-item></text:list>"))
    write_odt("too_many_spaces.odt", content('<text:p>a<text:s text:c="99999999999999999999"/>b</text:p>'))
    # Entities of a DTD: a billion laughs and an external file; neither may be expanded.
    laughs = ('<!DOCTYPE office:document-content [<!ENTITY a "haha">' +
              "".join('<!ENTITY %s "%s">' % (chr(ord("b") + i), ("&%s;" % chr(ord("a") + i)) * 10)
                      for i in range(9)) + ']>')
    write_odt("entity_bomb.odt", content('<text:p>x&j;y</text:p>', doctype=laughs))
    # Bytes that the declared encoding cannot decode.
    write_odt("bad_encoding.odt", content("<text:p>x</text:p>").replace('encoding="UTF-8"', 'encoding="EUC-JP"')
              .encode("ascii").replace(b"<text:p>x", b"<text:p>\xff\xff\xbc<"))
    external = '<!DOCTYPE office:document-content [<!ENTITY e SYSTEM "file:///etc/hostname">]>'
    write_odt("external_entity.odt", content('<text:p>x&e;y</text:p>', doctype=external))


def style_packages():
    # A text style whose parent, read earlier, is fixed-pitch; and a fixed-pitch child of a
    # variable-pitch parent, which must leave the parent as it was.
    styles = STYLES.replace("<office:styles/>", (
        '<office:styles>'
        '<style:style style:name="Code" style:family="text">'
        '<style:text-properties style:font-name="Mono"/></style:style>'
        '<style:style style:name="CodeChild" style:family="text" style:parent-style-name="Code">'
        '<style:text-properties style:font-name="Serif" fo:font-style="italic"/></style:style>'
        '<style:style style:name="Plain" style:family="text">'
        '<style:text-properties style:font-name="Serif"/></style:style>'
        '<style:style style:name="PlainChild" style:family="text" style:parent-style-name="Plain">'
        '<style:text-properties style:font-name="Mono"/></style:style>'
        '<style:style style:name="Later" style:family="text" style:parent-style-name="Code2"/>'
        '<style:style style:name="Code2" style:family="text">'
        '<style:text-properties style:font-name="Mono"/></style:style>'
        '</office:styles>'))
    body = ('<text:p>'
            '<text:span text:style-name="CodeChild">a</text:span> '
            '<text:span text:style-name="Plain">b</text:span> '
            '<text:span text:style-name="PlainChild">c</text:span> '
            '<text:span text:style-name="Later">d</text:span> '
            '<text:span text:style-name="Nowhere">e</text:span> '
            '<text:span>f</text:span>'
            '</text:p>')
    write_odt("parent_styles.odt", content(body), styles=styles)


def office_documents():
    sources = sorted(glob.glob(os.path.join(HERE, "sources", "*.fodt")))
    subprocess.run(["soffice", "--headless", "--convert-to", "odt", "--outdir", HERE] + sources,
                   check=True)


if __name__ == "__main__":
    broken_packages()
    style_packages()
    if "--office" in sys.argv[1:]:
        office_documents()
