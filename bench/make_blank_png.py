#!/usr/bin/env python3
"""Writes an all-zero PNG of the given size and mode, for measuring what a
large PNG costs to load: a 16-bit RGBA picture of 8192 x 8192 inflates to
half a gigabyte of samples from about half a megabyte of file.

    bench/make_blank_png.py OUT WIDTH HEIGHT [BITS]   (BITS 8 or 16, RGBA; default 16)
"""
import struct
import sys
import zlib


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))


def main():
    if len(sys.argv) not in (4, 5):
        sys.exit(__doc__)
    out, width, height = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
    bits = int(sys.argv[4]) if len(sys.argv) == 5 else 16
    row = bytes(1 + width * 4 * bits // 8)  # filter byte 0, then the samples
    packer = zlib.compressobj(9)
    data = b"".join(packer.compress(row) for _ in range(height)) + packer.flush()
    header = struct.pack(">IIBBBBB", width, height, bits, 6, 0, 0, 0)
    with open(out, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", header))
        f.write(chunk(b"IDAT", data))
        f.write(chunk(b"IEND", b""))


if __name__ == "__main__":
    main()
