#!/usr/bin/env python3
"""Writes a sprite of frames and layers for script/bench-cli, and each of
its frames as a PNG of its own, so that the converter's time on the
sprite can be held against its time on the same frames as pictures:

    make_sprite.py WIDTH HEIGHT FRAMES OUT.aseprite FRAME_PREFIX

A background layer of flat bands and a figure layer (opaque or fully
transparent pixels only, so a frame is the figure over the background)
moving from frame to frame; FRAME_PREFIX-N.png is frame N composed. The
sprite file follows the layered file format's public description: RGBA,
compressed cels."""

import struct
import sys
import zlib


def png(path, width, height, rgba):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    rows = b"".join(b"\0" + rgba[y * width * 4:(y + 1) * width * 4] for y in range(height))
    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
                  + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))


def main():
    width, height, frames = int(sys.argv[1]), int(sys.argv[2]), int(sys.argv[3])
    sprite_path, prefix = sys.argv[4], sys.argv[5]
    colors = [(0, 0, 128), (0, 128, 0), (0, 128, 128), (128, 0, 0), (128, 0, 128), (128, 128, 0)]

    def background(frame):
        out = bytearray()
        for y in range(height):
            for x in range(width):
                out += bytes(colors[((x + y + frame) // 12) % 6]) + b"\xff"
        return bytes(out)

    def figure(frame):
        out = bytearray()
        cx, cy, r = (frame * 5) % width, height // 2, min(width, height) // 5
        for y in range(height):
            for x in range(width):
                inside = (x - cx) ** 2 + (y - cy) ** 2 < r * r
                out += bytes([230, (x * 3) & 0xFF, 40, 255]) if inside else b"\0\0\0\0"
        return bytes(out)

    def chunk(kind, body):
        return struct.pack("<IH", 6 + len(body), kind) + body

    def layer(name):
        text = name.encode()
        return chunk(0x2004, struct.pack("<HHHHHHB3xH", 3, 0, 0, 0, 0, 0, 255, len(text)) + text)

    def cel(index, rgba):
        return chunk(0x2005, struct.pack("<HhhBHh5xHH", index, 0, 0, 255, 2, 0, width, height) + zlib.compress(rgba))

    body = b""
    for f in range(frames):
        back, fig = background(f), figure(f)
        chunks = ([layer("Background"), layer("Figure")] if f == 0 else []) + [cel(0, back), cel(1, fig)]
        data = b"".join(chunks)
        body += struct.pack("<IHHH2xI", 16 + len(data), 0xF1FA, len(chunks), 100, len(chunks)) + data
        composed = bytearray(back)
        for i in range(0, len(fig), 4):
            if fig[i + 3]:
                composed[i:i + 4] = fig[i:i + 4]
        png(f"{prefix}-{f}.png", width, height, bytes(composed))
    header = struct.pack("<IHHHHHIH", 128 + len(body), 0xA5E0, frames, width, height, 32, 1, 100)
    with open(sprite_path, "wb") as out:
        out.write(header + bytes(128 - len(header)) + body)


if __name__ == "__main__":
    main()
