"""The desktop icons against the icon map they are made from: each PNG is a
block of the map with every map pixel an exact square of its colour (the
largest block that divides the size), and the SVG's squares are the first
block."""
import os
import struct
import sys
import xml.etree.ElementTree as ET
import zlib

PALETTE = [(0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0), (0, 0, 128), (128, 0, 128), (0, 128, 128),
           (192, 192, 192), (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0), (0, 0, 255),
           (255, 0, 255), (0, 255, 255), (255, 255, 255)]


def blocks(path):
    out, current = [], []
    for line in open(path, encoding="ascii").read().splitlines():
        if line.startswith("#"):
            continue
        if not line:
            if current:
                out.append(current)
            current = []
        else:
            current.append(line)
    if current:
        out.append(current)
    return out


def rgba(c):
    return (0, 0, 0, 0) if c == "t" else PALETTE[int(c, 16)] + (255,)


def read_png(path):
    data = open(path, "rb").read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n", "not a PNG"
    pos, idat, header = 8, b"", None
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    width, height, depth, colour, _, _, interlace = header
    assert (depth, colour, interlace) == (8, 6, 0), "not 8-bit RGBA"
    raw, stride, rows, prev = zlib.decompress(idat), width * 4, [], bytearray(width * 4)
    for y in range(height):
        kind, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - 4] if i >= 4 else 0
            b, c = prev[i], prev[i - 4] if i >= 4 else 0
            if kind == 1:
                line[i] = (line[i] + a) & 255
            elif kind == 2:
                line[i] = (line[i] + b) & 255
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append([tuple(line[x * 4:x * 4 + 4]) for x in range(width)])
        prev = line
    return width, height, rows


icon_map, folder = sys.argv[1], sys.argv[2]
images, faults = blocks(icon_map), []
for size in (16, 32, 48, 64, 128, 256):
    fitting = [b for b in images if len(b) == len(b[0]) and size % len(b) == 0]
    block = max(fitting, key=len)
    scale = size // len(block)
    width, height, rows = read_png(os.path.join(folder, "icon-%d.png" % size))
    if (width, height) != (size, size):
        faults.append("icon-%d.png is %dx%d" % (size, width, height))
        continue
    wrong = [(x, y) for y in range(size) for x in range(size) if rows[y][x] != rgba(block[y // scale][x // scale])]
    if wrong:
        faults.append("icon-%d.png differs from the map at %d pixels, first %s" % (size, len(wrong), wrong[0]))

svg = ET.parse(os.path.join(folder, "icon.svg")).getroot()
first = images[0]
if svg.get("viewBox") != "0 0 %d %d" % (len(first[0]), len(first)):
    faults.append("icon.svg's viewBox is %s" % svg.get("viewBox"))
painted = [["t"] * len(first[0]) for _ in first]
for rect in svg.iter("{http://www.w3.org/2000/svg}rect"):
    x, y, w, h = (int(rect.get(k)) for k in ("x", "y", "width", "height"))
    fill = rect.get("fill")
    colour = "%X" % [("#%02x%02x%02x" % c) for c in PALETTE].index(fill)
    for yy in range(y, y + h):
        for xx in range(x, x + w):
            painted[yy][xx] = colour
if ["".join(r) for r in painted] != [r.upper().replace("T", "t") for r in first]:
    faults.append("icon.svg's squares are not the map's first block")
for fault in faults:
    print("FAIL:", fault)
sys.exit(1 if faults else 0)
