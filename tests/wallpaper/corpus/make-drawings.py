#!/usr/bin/env python3
"""Writes the office suite's drawings of the corpus (odg/*.fodg, flat OpenDocument drawings),
one for each family of records its WMF and EMF exports are made of: gradients side by side
(each clipped to its shape), shapes half transparent over others, fills clipped to a shape
(XORed, blackened, XORed again), dashed and dotted lines thin and wide, and bitmaps cropped
and turned. Each page is the size of its drawing: the exports are cut to what is drawn, the
office suite's PNG of the page then shows the same area."""
import base64
import pathlib
import struct
import sys
import zlib

HEAD = """<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0"
 xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0"
 xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0"
 xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0"
 office:version="1.3" office:mimetype="application/vnd.oasis.opendocument.graphics">
"""


def document(styles, automatic, shapes, width="8cm", height="6cm"):
    return (
        HEAD
        + f"""<office:styles>{styles}</office:styles>
<office:automatic-styles>
<style:page-layout style:name="PM1"><style:page-layout-properties fo:margin-top="0cm" \
fo:margin-bottom="0cm" fo:margin-left="0cm" fo:margin-right="0cm" fo:page-width="{width}" \
fo:page-height="{height}"/></style:page-layout>
{automatic}
</office:automatic-styles>
<office:master-styles><style:master-page style:name="Default" \
style:page-layout-name="PM1"/></office:master-styles>
<office:body><office:drawing><draw:page draw:name="page1" draw:master-page-name="Default">
{shapes}
</draw:page></office:drawing></office:body></office:document>
"""
    )


def graphic(name, properties):
    return (
        f'<style:style style:name="{name}" style:family="graphic">'
        f"<style:graphic-properties {properties}/></style:style>"
    )


def png(width, height, pixel):
    """A PNG of width x height RGB pixels, pixel(x, y) giving each."""
    rows = b"".join(
        b"\0" + b"".join(bytes(pixel(x, y)) for x in range(width)) for y in range(height)
    )

    def chunk(kind, data):
        return (
            struct.pack(">I", len(data))
            + kind
            + data
            + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
        )

    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    return (
        b"\x89PNG\r\n\x1a\n"
        + chunk(b"IHDR", header)
        + chunk(b"IDAT", zlib.compress(rows, 9))
        + chunk(b"IEND", b"")
    )


def gradients():
    kinds = [
        ("linear", "#ff0000", "#0000ff", 0),
        ("linear", "#ffff00", "#008000", 900),
        ("radial", "#ffffff", "#800080", 0),
        ("axial", "#00ffff", "#000080", 450),
    ]
    styles = "".join(
        f'<draw:gradient draw:name="g{i}" draw:style="{style}" draw:start-color="{start}" '
        f'draw:end-color="{end}" draw:angle="{angle}" draw:border="0%" draw:cx="50%" '
        'draw:cy="50%"/>'
        for i, (style, start, end, angle) in enumerate(kinds)
    )
    automatic = "".join(
        graphic(
            f"gr{i}",
            f'draw:fill="gradient" draw:fill-gradient-name="g{i}" '
            'draw:gradient-step-count="24" draw:stroke="none"',
        )
        for i in range(len(kinds))
    )
    shapes = "".join(
        f'<draw:rect draw:style-name="gr{i}" svg:x="{i * 2.05:.2f}cm" svg:y="0cm" '
        'svg:width="1.85cm" svg:height="6cm"/>'
        for i in range(len(kinds))
    )
    return document(styles, automatic, shapes)


def transparency():
    automatic = (
        graphic("gr0", 'draw:fill="solid" draw:fill-color="#0000ff" draw:stroke="none"')
        + graphic(
            "gr1",
            'draw:fill="solid" draw:fill-color="#ff0000" draw:opacity="50%" draw:stroke="none"',
        )
        + graphic(
            "gr2",
            'draw:fill="solid" draw:fill-color="#00c000" draw:opacity="50%" draw:stroke="none"',
        )
    )
    shapes = (
        '<draw:rect draw:style-name="gr0" svg:x="0cm" svg:y="0cm" svg:width="4cm" '
        'svg:height="3.5cm"/>'
        '<draw:ellipse draw:style-name="gr1" svg:x="3cm" svg:y="2cm" svg:width="5cm" '
        'svg:height="4cm"/>'
        '<draw:rect draw:style-name="gr2" svg:x="0.5cm" svg:y="2.5cm" svg:width="2cm" '
        'svg:height="3.5cm"/>'
    )
    return document("", automatic, shapes)


def clip():
    styles = (
        '<draw:gradient draw:name="g0" draw:style="linear" draw:start-color="#ff8000" '
        'draw:end-color="#0000c0" draw:angle="300" draw:border="0%"/>'
        '<draw:hatch draw:name="h0" draw:style="double" draw:color="#006000" '
        'draw:distance="0.15cm" draw:rotation="450"/>'
    )
    automatic = graphic(
        "gr0",
        'draw:fill="gradient" draw:fill-gradient-name="g0" draw:gradient-step-count="24" '
        'draw:stroke="none"',
    ) + graphic(
        "gr1",
        'draw:fill="hatch" draw:fill-hatch-name="h0" draw:fill-hatch-solid="false" '
        'draw:stroke="none"',
    )
    shapes = (
        '<draw:ellipse draw:style-name="gr0" svg:x="0cm" svg:y="0cm" svg:width="4cm" '
        'svg:height="6cm"/>'
        '<draw:polygon draw:style-name="gr1" svg:x="4.5cm" svg:y="0cm" svg:width="3.5cm" '
        'svg:height="6cm" svg:viewBox="0 0 3500 6000" '
        'draw:points="1750,0 3500,6000 0,2200 3500,2200 0,6000"/>'
    )
    return document(styles, automatic, shapes)


def dashes():
    styles = (
        '<draw:stroke-dash draw:name="d0" draw:style="rect" draw:dots1="1" '
        'draw:dots1-length="0.3cm" draw:distance="0.15cm"/>'
        '<draw:stroke-dash draw:name="d1" draw:style="rect" draw:dots1="1" '
        'draw:dots1-length="0.05cm" draw:distance="0.1cm"/>'
        '<draw:stroke-dash draw:name="d2" draw:style="rect" draw:dots1="1" '
        'draw:dots1-length="0.3cm" draw:dots2="1" draw:dots2-length="0.05cm" '
        'draw:distance="0.1cm"/>'
    )
    colours = ["#0000ff", "#ff0000", "#008000"]
    automatic = "".join(
        graphic(
            f"{kind}{i}",
            f'draw:stroke="dash" draw:stroke-dash="d{i}" svg:stroke-color="{colour}" '
            f'svg:stroke-width="{width}" draw:fill="none"',
        )
        for kind, width in (("thin", "0cm"), ("wide", "0.08cm"))
        for i, colour in enumerate(colours)
    )
    shapes = "".join(
        f'<draw:line draw:style-name="{kind}{i}" svg:x1="0.5cm" svg:y1="{top + i * 0.8:.1f}cm" '
        f'svg:x2="7.5cm" svg:y2="{top + i * 0.8:.1f}cm"/>'
        for kind, top in (("thin", 0.6), ("wide", 3.2))
        for i in range(len(colours))
    )
    shapes += (
        '<draw:rect draw:style-name="thin0" svg:x="0cm" svg:y="0cm" svg:width="8cm" '
        'svg:height="6cm"/>'
    )
    return document(styles, automatic, shapes)


def bitmaps():
    # Red to blue down, a yellow disc in the middle: which way up and how cropped shows.
    def pixel(x, y):
        if (x - 32) ** 2 + (y - 24) ** 2 < 14**2:
            return (255, 255, 0)
        return (255 - y * 5, 0, y * 5)

    data = base64.b64encode(png(64, 48, pixel)).decode()
    automatic = graphic(
        "gr0", 'draw:stroke="none" draw:fill="none" fo:clip="rect(0.2cm, 0.3cm, 0.2cm, 0.3cm)"'
    ) + graphic("gr1", 'draw:stroke="none" draw:fill="none"')

    def image(style, attributes):
        return (
            f'<draw:frame draw:style-name="{style}" {attributes}><draw:image>'
            f"<office:binary-data>{data}</office:binary-data></draw:image></draw:frame>"
        )

    shapes = image(
        "gr0", 'svg:x="0cm" svg:y="0cm" svg:width="3.4cm" svg:height="2.6cm"'
    ) + image(
        "gr1",
        'svg:width="3cm" svg:height="2cm" draw:transform="rotate (0.5236) translate (4.5cm 3cm)"',
    )
    return document("", automatic, shapes)


def main():
    out = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).parent / "odg")
    out.mkdir(parents=True, exist_ok=True)
    for name, make in [
        ("gradients", gradients),
        ("transparency", transparency),
        ("clip", clip),
        ("dashes", dashes),
        ("bitmaps", bitmaps),
    ]:
        (out / f"{name}.fodg").write_text(make(), encoding="utf-8")


if __name__ == "__main__":
    main()
