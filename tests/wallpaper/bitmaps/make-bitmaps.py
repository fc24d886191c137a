#!/usr/bin/python3
"""Writes the BMP variants the wallpaper tests read, each beside the PNG of the pixels it
must show. The pixels are the source: each BMP is encoded from them here, and the PNG is
written from them with no BMP reader involved. Then two other readers, Pillow and
ImageMagick, read every BMP, and readers.txt says which of them agrees.

    tests/wallpaper/bitmaps/make-bitmaps.py

Needs python3 (Pillow, python3-pil, and ImageMagick only for readers.txt and the JPEG). Running it again writes the same
files."""
import io
import pathlib
import shutil
import struct
import subprocess
import zlib

HERE = pathlib.Path(__file__).resolve().parent
W, H = 7, 5  # odd, so that every row is padded
CLEAR = (0, 0, 0, 0)

PALETTE16 = [
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0), (0, 0, 128), (128, 0, 128),
    (0, 128, 128), (192, 192, 192), (128, 128, 128), (255, 0, 0), (0, 255, 0),
    (255, 255, 0), (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255),
]


def indices(colours):
    """A pattern of palette indices, top row first."""
    return [[(x + 3 * y) % colours for x in range(W)] for y in range(H)]


def rgba_of(rows, palette):
    return [[palette[i] + (255,) for i in row] for row in rows]


def png(rows):
    """An RGBA PNG of the rows, top first."""
    raw = b"".join(b"\0" + bytes(c for p in row for c in p) for row in rows)
    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data +
                struct.pack(">I", zlib.crc32(kind + data) & 0xffffffff))
    return (b"\x89PNG\r\n\x1a\n" +
            chunk(b"IHDR", struct.pack(">IIBBBBB", len(rows[0]), len(rows), 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def pad(row):
    return row + b"\0" * (-len(row) % 4)


def packed(rows, bits):
    """Index rows packed at 1, 2, 4 or 8 bits a pixel, bottom row first, padded."""
    out = b""
    for row in reversed(rows):
        value, count, data = 0, 0, bytearray()
        for i in row:
            value = (value << bits) | i
            count += bits
            if count == 8:
                data.append(value)
                value, count = 0, 0
        if count:
            data.append(value << (8 - count))
        out += pad(bytes(data))
    return out


def win_header(size, width, height, bits, compression, colours, image_size, masks=()):
    head = struct.pack("<IiiHHIIiiII", size, width, height, 1, bits, compression, image_size,
                       2835, 2835, colours, 0)
    if size > 40:
        fields = list(masks) + [0] * (4 - len(masks))
        head += struct.pack("<IIII", *fields)[: size - 40]
    if size > 56:
        head += b"\0" * (size - len(head))
    return head


def bmp_file(dib_head, table, bits_data):
    offset = 14 + len(dib_head) + len(table)
    return (b"BM" + struct.pack("<IHHI", offset + len(bits_data), 0, 0, offset) + dib_head +
            table + bits_data)


def win_palette(palette, count=None):
    entries = list(palette) + [(0, 0, 0)] * ((count or len(palette)) - len(palette))
    return b"".join(bytes((b, g, r, 0)) for r, g, b in entries)


def indexed(bits, colours, header=40, count=None):
    rows = indices(colours)
    palette = PALETTE16[:colours] if colours <= 16 else [
        ((37 * i) % 256, (91 * i) % 256, (173 * i) % 256) for i in range(colours)]
    data = packed(rows, bits)
    n = count or len(palette)
    head = win_header(header, W, H, bits, 0, n, len(data))
    return bmp_file(head, win_palette(palette, n), data), rgba_of(rows, palette)


def true_colour_rows(alpha=False, levels=256):
    """A pattern of colours that the bits can hold exactly, scaled to 0..255."""
    def level(v):
        return round(v * 255 / (levels - 1))
    rows = []
    for y in range(H):
        row = []
        for x in range(W):
            r, g, b = level((x * 5) % levels), level((y * 7) % levels), level((x + y) * 3 % levels)
            a = 255 if not alpha else (0 if (x + y) % 3 == 0 else 255)
            row.append((r, g, b, a))
        rows.append(row)
    return rows


def encode_fields(rows, bits, masks):
    """Pixels packed by bit fields (red, green, blue, alpha masks), bottom row first."""
    out = b""
    for row in reversed(rows):
        data = b""
        for pixel in row:
            value = 0
            for channel, mask in zip(pixel, masks):
                if not mask:
                    continue
                shift = (mask & -mask).bit_length() - 1
                top = mask >> shift
                value |= (round(channel * top / 255) << shift) & mask
            data += struct.pack("<H" if bits == 16 else "<I", value)
        out += pad(data)
    return out


def variants():
    v = {}
    v["pal1"] = indexed(1, 2)
    v["pal2"] = indexed(2, 4)
    v["pal4"] = indexed(4, 16)
    v["pal8"] = indexed(8, 16)
    v["pal8-300"] = indexed(8, 16, count=300)  # a table longer than the pixels can name
    v["pal8-v2"] = indexed(8, 16, header=52)
    v["pal8-v3"] = indexed(8, 16, header=56)
    v["pal8-v5"] = indexed(8, 16, header=124)

    # OS/2 1.x: 12 bytes, 16-bit sizes, colours of three bytes; the sparse one has fewer
    # colours than 256 and its bits right after them.
    rows = indices(16)
    data = packed(rows, 8)
    head = struct.pack("<IHHHH", 12, W, H, 1, 8)
    table = b"".join(bytes((b, g, r)) for r, g, b in PALETTE16)
    v["pal8os2sp"] = (bmp_file(head, table, data), rgba_of(rows, PALETTE16))
    full = table + b"\0" * (3 * (256 - 16))
    v["pal8os2"] = (bmp_file(head, full, data), rgba_of(rows, PALETTE16))
    # OS/2 2.x: 64 bytes, or only its first 16.
    for size in (16, 64):
        head = struct.pack("<IiiHH", size, W, H, 1, 4) + b"\0" * (size - 16)
        if size >= 36:
            head = head[:32] + struct.pack("<I", 16) + head[36:]
        rows4 = indices(16)
        v["pal4os2v2-%d" % size] = (bmp_file(head, win_palette(PALETTE16), packed(rows4, 4)),
                                    rgba_of(rows4, PALETTE16))

    # True colour: 24 bits top down, 32 bits whose fourth byte is not alpha, 16 bits as 555.
    rows = true_colour_rows()
    data = b"".join(pad(b"".join(bytes((b, g, r)) for r, g, b, _ in row)) for row in rows)
    v["rgb24-topdown"] = (bmp_file(win_header(40, W, -H, 24, 0, 0, len(data)), b"", data), rows)
    data = b"".join(bytes((b, g, r, 0x55)) for row in reversed(rows) for r, g, b, _ in row)
    v["rgb32"] = (bmp_file(win_header(40, W, H, 32, 0, 0, len(data)), b"", data), rows)
    rows = true_colour_rows(levels=32)
    data = encode_fields(rows, 16, (0x7C00, 0x03E0, 0x001F))
    v["rgb16"] = (bmp_file(win_header(40, W, H, 16, 0, 0, len(data)), b"", data), rows)
    # Bit fields: 565 with its masks after the header, 5551 and 8888 with alpha in the header.
    rows = [[(r, round(round(g * 63 / 255) * 255 / 63), b, a) for r, g, b, a in row]
            for row in true_colour_rows(levels=32)]
    masks = (0xF800, 0x07E0, 0x001F)
    data = encode_fields(rows, 16, masks)
    v["rgb16-565"] = (bmp_file(win_header(40, W, H, 16, 3, 0, len(data)),
                               struct.pack("<III", *masks), data), rows)
    rows = true_colour_rows(alpha=True, levels=32)
    masks = (0x7C00, 0x03E0, 0x001F, 0x8000)
    data = encode_fields(rows, 16, masks)
    v["rgba16-5551"] = (bmp_file(win_header(56, W, H, 16, 3, 0, len(data), masks), b"", data), rows)
    rows = true_colour_rows(alpha=True)
    masks = (0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000)
    data = encode_fields(rows, 32, masks)
    v["rgba32-v5"] = (bmp_file(win_header(124, W, H, 32, 3, 0, len(data), masks), b"", data), rows)
    masks = (0x000000FF, 0x0000FF00, 0x00FF0000, 0xFF000000)
    data = encode_fields(rows, 32, masks)
    v["rgba32-abgr-v3"] = (bmp_file(win_header(56, W, H, 32, 3, 0, len(data), masks), b"", data),
                           rows)

    # RLE: a run, a literal, a move that skips pixels, a line ended early, and the end before
    # the last line. What the codes skip shows nothing.
    palette = PALETTE16
    expected = [[CLEAR] * W for _ in range(H)]
    def put(x, y_from_bottom, index):
        expected[H - 1 - y_from_bottom][x] = palette[index] + (255,)
    # line 0: a run of 3 of colour 9, literal 10 11 12, then end of line (x 6 skipped)
    rle8 = bytes((3, 9, 0, 3, 10, 11, 12, 0, 0, 0))
    for x in range(3):
        put(x, 0, 9)
    for x, i in zip(range(3, 6), (10, 11, 12)):
        put(x, 0, i)
    # line 1: two of colour 13, a move 3 right and 1 up, then two of colour 14 on line 2
    rle8 += bytes((2, 13, 0, 2, 3, 1, 2, 14, 0, 0))
    put(0, 1, 13)
    put(1, 1, 13)
    put(5, 2, 14)
    put(6, 2, 14)
    # line 3: all seven of colour 15; then the end of the bitmap (line 4 never drawn)
    rle8 += bytes((7, 15, 0, 0, 0, 1))
    for x in range(W):
        put(x, 3, 15)
    head = win_header(40, W, H, 8, 1, 16, len(rle8))
    v["rle8-skips"] = (bmp_file(head, win_palette(palette), rle8), expected)

    expected4 = [[CLEAR] * W for _ in range(H)]
    def put4(x, y_from_bottom, index):
        expected4[H - 1 - y_from_bottom][x] = palette[index] + (255,)
    # line 0: five alternating 9 and 12, then end of line
    rle4 = bytes((5, 0x9C, 0, 0))
    for x in range(5):
        put4(x, 0, 9 if x % 2 == 0 else 12)
    # from line 1, a move 2 right and 2 up, then a literal of three on line 3: 1 2 3 (padded to a word)
    rle4 += bytes((0, 2, 2, 2, 0, 3, 0x12, 0x30))
    for x, i in zip(range(2, 5), (1, 2, 3)):
        put4(x, 3, i)
    rle4 += bytes((0, 1))
    head = win_header(40, W, H, 4, 2, 16, len(rle4))
    v["rle4-skips"] = (bmp_file(head, win_palette(palette), rle4), expected4)
    return v


def other_readers(name, path, rows):
    """How Pillow and ImageMagick read the file: same, differs or refuses."""
    want = [c for row in rows for p in row for c in (p if p[3] else CLEAR)]
    def compare(pixels):
        got = []
        for i in range(0, len(pixels), 4):
            p = tuple(pixels[i:i + 4])
            got += p if p[3] else CLEAR
        if got == want:
            return "same"
        # Five or six bits a channel widen to eight by more than one rule.
        off = max(abs(a - b) for a, b in zip(got, want)) if len(got) == len(want) else 255
        return "same-within-%d" % off if off <= 4 else "differs"
    results = []
    try:
        from PIL import Image
        with Image.open(path) as image:
            results.append("pillow=" + compare(image.convert("RGBA").tobytes()))
    except ImportError:
        results.append("pillow=absent")
    except Exception:
        results.append("pillow=refuses")
    if shutil.which("convert"):
        run = subprocess.run(["convert", str(path), "-depth", "8", "rgba:-"], capture_output=True)
        ok = run.returncode == 0 and len(run.stdout) == 4 * W * H
        results.append("imagemagick=" + (compare(run.stdout) if ok else "refuses"))
    else:
        results.append("imagemagick=absent")
    return "%s %s" % (name, " ".join(results))


def main():
    lines = []
    for name, (data, rows) in sorted(variants().items()):
        (HERE / (name + ".bmp")).write_bytes(data)
        (HERE / (name + ".png")).write_bytes(png(rows))
        lines.append(other_readers(name, HERE / (name + ".bmp"), rows))
    exif = HERE / "exif-rotated.jpg"
    try:
        from PIL import Image
        # Stored lying on its side, red to the left: upright (turned a quarter clockwise) the
        # red is on top.
        image = Image.new("RGB", (64, 32), (0, 0, 255))
        image.paste((255, 0, 0), (0, 0, 32, 32))
        exif_data = image.getexif()
        exif_data[0x0112] = 6
        buffer = io.BytesIO()
        image.save(buffer, "JPEG", quality=95, exif=exif_data.tobytes())
        exif.write_bytes(buffer.getvalue())
    except ImportError:
        pass
    (HERE / "readers.txt").write_text(
        "# How two other readers read each BMP here (make-bitmaps.py)\n" + "\n".join(lines) +
        "\n")


if __name__ == "__main__":
    main()
