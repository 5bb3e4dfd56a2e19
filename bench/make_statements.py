#!/usr/bin/env python3
"""Writes DIMGROB_P statements of made-up pictures, for script/bench-cli to
turn into BMP and PNG files with `tessaline-cli image -o`:

    bench/make_statements.py KIND WIDTH HEIGHT SEED OUT [OUT...]

KIND is `sprite` (a few colours in large flat shapes on a transparent
background, as drawn sprites are) or `random` (every pixel an opaque colour
of its own, which no codec can shrink). Each OUT gets its own picture, from
SEED, SEED + 1, ...; the same arguments always give the same files.
"""
import random
import sys
from array import array

TRANSPARENT = 0x8001  # the calculator colour the writers give transparent pixels
LITERALS_PER_LINE = 11


def sprite(width, height, rng):
    """Shapes painted a row at a time as runs, so that a 4096 x 4096
    picture takes seconds rather than minutes."""
    palette = [rng.randrange(0x8000) for _ in range(rng.randint(3, 6))]
    shapes = []
    for _ in range(rng.randint(4, 10)):
        w = max(1, int(width * rng.uniform(0.1, 0.5)))
        h = max(1, int(height * rng.uniform(0.1, 0.5)))
        x = rng.randrange(max(1, width - w + 1))
        y = rng.randrange(max(1, height - h + 1))
        shapes.append((rng.choice(("box", "disc")), x, y, w, h, rng.choice(palette)))
    pixels = array("H")
    for row in range(height):
        line = array("H", [TRANSPARENT]) * width
        for kind, x, y, w, h, colour in shapes:
            if not y <= row < y + h:
                continue
            if kind == "box":
                line[x:x + w] = array("H", [colour]) * w
                continue
            # The disc's span on this row, from the ellipse through the box.
            dy = (row - y + 0.5) / h * 2 - 1
            half = w / 2 * max(0.0, 1 - dy * dy) ** 0.5
            left, right = int(x + w / 2 - half), int(x + w / 2 + half)
            line[left:right] = array("H", [colour]) * (right - left)
        pixels.extend(line)
    return pixels


def noise(width, height, rng):
    samples = bytearray(rng.randbytes(2 * width * height))
    # Bit 15 of each little-endian pair off: opaque colours only.
    samples[1::2] = samples[1::2].translate(bytes(b & 0x7F for b in range(256)))
    pixels = array("H")
    pixels.frombytes(samples)
    if sys.byteorder != "little":
        pixels.byteswap()
    return pixels


def write_statement(out, width, height, pixels):
    pixels.extend([0] * (-len(pixels) % 4))
    groups = array("Q", pixels.tobytes())  # four pixels, the first one lowest
    if sys.byteorder != "little":
        groups.byteswap()
        pixels.byteswap()
    with open(out, "w") as f:
        f.write("DIMGROB_P(G?, %d, %d, {" % (width, height))
        step = LITERALS_PER_LINE * 4096
        for start in range(0, len(groups), step):
            literals = [f"#{g:X}:64h ," for g in groups[start:start + step]]
            lines = ("".join(literals[i:i + LITERALS_PER_LINE]) for i in range(0, len(literals), LITERALS_PER_LINE))
            text = "\n   ".join(lines)
            if start + step >= len(groups):
                text = text[:-1] + "});\n"  # the last literal's comma gives way to the closing
            else:
                text += "\n   "
            f.write(text)


def main():
    if len(sys.argv) < 6 or sys.argv[1] not in ("sprite", "random"):
        sys.exit(__doc__)
    kind, width, height, seed = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])
    make = sprite if kind == "sprite" else noise
    for i, out in enumerate(sys.argv[5:]):
        write_statement(out, width, height, make(width, height, random.Random(seed + i)))


if __name__ == "__main__":
    main()
