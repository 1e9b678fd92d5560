#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 Hourwell developers
# SPDX-License-Identifier: MIT
"""Draws Hourwell's icon, an hourglass of dark wood with golden sand on a warm tile, and packs it as .icns.

    python3 resources/make_icon.py            writes Hourwell.svg, then Hourwell.icns from it
    python3 resources/make_icon.py --keep-svg  only renders the Hourwell.svg that is there (after a hand edit)

The SVG is rendered at every size by rsvg-convert when it is installed, otherwise by librsvg and cairo
directly. The .icns holds one PNG per size (types icp4, icp5, icp6, ic07, ic08, ic09): macOS reads those
since 10.7, and Qt reads them on every platform. png2icns is not used because it stores 256 and 512 pixels
as JPEG 2000, which Qt's icns reader cannot decode without a JPEG 2000 plugin, and it has no 64-pixel type.
"""

import ctypes
import pathlib
import shutil
import struct
import subprocess
import sys
import tempfile

HERE = pathlib.Path(__file__).resolve().parent
SVG = HERE / "Hourwell.svg"
ICNS = HERE / "Hourwell.icns"

# Pixel size and the icns element type that holds a PNG of that size.
SIZES = [(16, b"icp4"), (32, b"icp5"), (64, b"icp6"), (128, b"ic07"), (256, b"ic08"), (512, b"ic09")]

# Drawn on a 1024 grid; the tile leaves the margin macOS icons have.
WOOD = "#4a2512"
WOOD_LIGHT = "#7a4424"
GLASS = "#fff8ec"
SAND_TOP = "#ffd166"
SAND_BOTTOM = "#f4a300"
TILE_TOP = "#f08a4b"
TILE_BOTTOM = "#a8322d"

# Right half of the glass from the top cap down to the neck; the rest is this mirrored.
GLASS_PATH = (
    "M 388 270 L 636 270 "
    "C 650 392 592 462 530 500 L 530 524 "
    "C 592 562 650 632 636 754 L 388 754 "
    "C 374 632 432 562 494 524 L 494 500 "
    "C 432 462 374 392 388 270 Z"
)


def svg_text():
    return f"""<?xml version="1.0" encoding="UTF-8"?>
<!-- SPDX-FileCopyrightText: 2026 Hourwell developers -->
<!-- SPDX-License-Identifier: MIT -->
<!-- Written by make_icon.py. Edit the script, or edit this file and render it with the keep-svg option. -->
<svg xmlns="http://www.w3.org/2000/svg" width="1024" height="1024" viewBox="0 0 1024 1024">
  <defs>
    <linearGradient id="tile" x1="0" y1="0" x2="0" y2="1">
      <stop offset="0" stop-color="{TILE_TOP}"/>
      <stop offset="1" stop-color="{TILE_BOTTOM}"/>
    </linearGradient>
    <radialGradient id="glow" cx="0.5" cy="0.42" r="0.55">
      <stop offset="0" stop-color="#ffe3b0" stop-opacity="0.55"/>
      <stop offset="1" stop-color="#ffe3b0" stop-opacity="0"/>
    </radialGradient>
    <linearGradient id="wood" x1="0" y1="0" x2="0" y2="1">
      <stop offset="0" stop-color="{WOOD_LIGHT}"/>
      <stop offset="1" stop-color="{WOOD}"/>
    </linearGradient>
    <linearGradient id="post" x1="0" y1="0" x2="1" y2="0">
      <stop offset="0" stop-color="{WOOD_LIGHT}"/>
      <stop offset="1" stop-color="{WOOD}"/>
    </linearGradient>
    <linearGradient id="sand" x1="0" y1="0" x2="0" y2="1">
      <stop offset="0" stop-color="{SAND_TOP}"/>
      <stop offset="1" stop-color="{SAND_BOTTOM}"/>
    </linearGradient>
    <filter id="soft" x="-10%" y="-10%" width="120%" height="130%">
      <feGaussianBlur stdDeviation="14"/>
    </filter>
    <clipPath id="inside">
      <path d="{GLASS_PATH}"/>
    </clipPath>
  </defs>
  <rect x="100" y="114" width="824" height="824" rx="184" fill="#000" opacity="0.3" filter="url(#soft)"/>
  <rect x="100" y="100" width="824" height="824" rx="184" fill="url(#tile)"/>
  <rect x="100" y="100" width="824" height="824" rx="184" fill="url(#glow)"/>
  <path d="{GLASS_PATH}" fill="{GLASS}" fill-opacity="0.9"/>
  <g clip-path="url(#inside)" fill="url(#sand)">
    <path d="M 300 408 Q 512 452 724 408 L 724 512 L 300 512 Z"/>
    <rect x="504" y="500" width="16" height="240"/>
    <path d="M 360 754 Q 512 590 664 754 Z"/>
  </g>
  <path d="M 420 300 C 424 380 452 428 486 462" fill="none" stroke="#ffffff" stroke-opacity="0.8"
        stroke-width="14" stroke-linecap="round"/>
  <path d="{GLASS_PATH}" fill="none" stroke="{WOOD}" stroke-width="18" stroke-linejoin="round"/>
  <rect x="330" y="262" width="34" height="500" rx="12" fill="url(#post)"/>
  <rect x="660" y="262" width="34" height="500" rx="12" fill="url(#post)"/>
  <rect x="296" y="204" width="432" height="70" rx="30" fill="url(#wood)"/>
  <rect x="296" y="750" width="432" height="70" rx="30" fill="url(#wood)"/>
</svg>
"""


def render_with_librsvg(svg, size, png):
    rsvg = ctypes.CDLL("librsvg-2.so.2")
    cairo = ctypes.CDLL("libcairo.so.2")
    rsvg.rsvg_handle_new_from_file.restype = ctypes.c_void_p
    cairo.cairo_image_surface_create.restype = ctypes.c_void_p
    cairo.cairo_create.restype = ctypes.c_void_p

    class Rect(ctypes.Structure):
        _fields_ = [("x", ctypes.c_double), ("y", ctypes.c_double), ("w", ctypes.c_double), ("h", ctypes.c_double)]

    handle = rsvg.rsvg_handle_new_from_file(str(svg).encode(), None)
    if not handle:
        raise RuntimeError(f"librsvg cannot read {svg}")
    argb32 = 0
    surface = ctypes.c_void_p(cairo.cairo_image_surface_create(argb32, size, size))
    context = ctypes.c_void_p(cairo.cairo_create(surface))
    viewport = Rect(0, 0, size, size)
    if not rsvg.rsvg_handle_render_document(ctypes.c_void_p(handle), context, ctypes.byref(viewport), None):
        raise RuntimeError(f"librsvg cannot render {svg}")
    if cairo.cairo_surface_write_to_png(surface, str(png).encode()) != 0:
        raise RuntimeError(f"cairo cannot write {png}")
    cairo.cairo_destroy(context)
    cairo.cairo_surface_destroy(surface)


def render(svg, size, png):
    if shutil.which("rsvg-convert"):
        subprocess.run(["rsvg-convert", "-w", str(size), "-h", str(size), "-o", str(png), str(svg)], check=True)
    else:
        render_with_librsvg(svg, size, png)


def pack_icns(elements, out):
    body = b"".join(struct.pack(">4sI", kind, 8 + len(data)) + data for kind, data in elements)
    out.write_bytes(struct.pack(">4sI", b"icns", 8 + len(body)) + body)


def main():
    if "--keep-svg" not in sys.argv[1:]:
        SVG.write_text(svg_text(), encoding="utf-8")
    with tempfile.TemporaryDirectory() as tmp:
        elements = []
        for size, kind in SIZES:
            png = pathlib.Path(tmp) / f"Hourwell_{size}.png"
            render(SVG, size, png)
            elements.append((kind, png.read_bytes()))
        pack_icns(elements, ICNS)
    print(f"{ICNS.name} written: {', '.join(str(size) for size, _ in SIZES)} pixels")


if __name__ == "__main__":
    main()
