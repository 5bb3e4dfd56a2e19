#!/usr/bin/env python3
"""Writes the generated seed inputs of the fuzz targets into fuzz/corpus/.

    fuzz/make_seeds.py [BMP_SUITE_FOLDER]

Every seed it writes is named gen_*; running it again rewrites the same
bytes (the random parts come from fixed seeds). The BMP suite folder
(default ../shared/testdata/bmpsuite beside the repository) gives the
bmp_reader seeds cut from its files: the first few stored rows of each,
with the header's height and run-length data cut to match, so that every
seed stays a few KB.

What the seeds are for, target by target:
- bmp_reader: run-length data with every escape (end of line and of
  bitmap, deltas, literal runs of odd lengths, runs past the right edge,
  data that ends early), bit-field masks after and inside each header size,
  masks wider than 16 bits or with holes, and the OS/2 headers of 12, 16,
  20, 37 and 64 bytes; and a matrix of files 67 pixels wide: every header
  size (12, 16, 40, 52, 56, 64, 108, 124) with every bit count (1, 2, 4,
  8, 16, 24, 32 and the refused 64) uncompressed, and each of those but
  the shortest with each compression (RLE8, RLE4, BITFIELDS and
  ALPHABITFIELDS at 16 and 32 bits, and the refused JPEG, PNG, 7 and 11).
- words: quoted words (closed, unclosed, empty, across lines) and texts of
  many lines, with the first byte picking the word number beyond 1; texts
  that are one number in each form the size boxes read (prefixes, signs,
  blanks before, values at and past the bounds, overlong digits, broken
  forms); every class of separator (codes 0 to 32 with CR and LF apart,
  33, 127 and above, quotes, commas); size fields at the 1000-character
  search bound.
- settings_file: settings files right and damaged: every remembered value
  in range and out of it, negative and hexadecimal numbers, window states
  in base64 and damaged, unterminated and duplicate sections, lines without
  "=", CR LF and lone CR line ends, a byte order mark, very long lines.
- icon_reader: ICON statements whose PNG takes several KB (a full palette
  and its transparency, text chunks, a profile, interlacing, 16-bit
  samples, image data split over many chunks), both as raw PNG bytes and as
  pasted text.
- ase_file: layered sprite files of each colour depth (RGBA with partial
  alpha, indexed through old and new palettes with a transparent index and
  a background layer, grayscale), raw, compressed and linked cels, cels
  partly outside the canvas, a hidden group, a blend mode, a tilemap
  layer, tags, an unknown chunk and the old chunk count.
- gif_file: animations with every disposal method, global and local
  colour maps (a full 256-colour one whose codes grow to 12 bits and clear
  the table), a transparent index, an image past the screen, an
  interlaced one, a repeat count, a comment and plain text, a screen of
  0 x 0, no colour map, an empty image and no end mark.
- recovery_file: files EncodeRecovery's format would hold (empty, with one
  side zero, with pixels, long texts, a system brush), as they stand and
  with the mode that fixes the checksum after each change.
- palette_files: files of the three formats with the spellings the reader
  takes (byte order mark, CR LF, tabs, names, comments, leading zeros) and
  the mistakes it names.
"""

import binascii
import os
import random
import struct
import sys
import zlib

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
CORPUS = os.path.join(ROOT, "fuzz", "corpus")


def write(target, name, data):
    if isinstance(data, str):
        data = data.encode("latin-1")
    folder = os.path.join(CORPUS, target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "gen_" + name), "wb") as f:
        f.write(data)


# --- BMP -------------------------------------------------------------------

def bmp(header_size, width, height, bpp, compression=0, palette=(), masks=(), data=b"", offset=None,
        colors_used=None, entry_size=4, planes=1):
    """A BMP file: file header, a header of header_size bytes, masks, table, data."""
    if header_size == 12:
        header = struct.pack("<IHHHH", 12, width, height, planes, bpp)
    else:
        fields = struct.pack("<IiiHHIIiiII", header_size, width, height, planes, bpp, compression, len(data),
                             2835, 2835, len(palette) if colors_used is None else colors_used, 0)
        header = (fields + bytes(max(0, header_size - len(fields))))[:header_size]
        if header_size >= 52 and masks:  # masks inside the header
            inside = b"".join(struct.pack("<I", m) for m in masks)[: header_size - 40]
            header = header[:40] + inside + header[40 + len(inside):]
            masks = ()
    mask_bytes = b"".join(struct.pack("<I", m) for m in masks)
    table = b"".join(bytes((b, g, r)) + (b"\0" if entry_size == 4 else b"") for (r, g, b) in palette)
    start = 14 + len(header) + len(mask_bytes) + len(table)
    body = header + mask_bytes + table + data
    return b"BM" + struct.pack("<IHHI", 14 + len(body), 0, 0, start if offset is None else offset) + body


def grey_palette(n):
    return [(i * 255 // max(1, n - 1),) * 3 for i in range(n)]


def crafted_bmps():
    pal16 = [(i * 16, 255 - i * 16, (i * 40) % 256) for i in range(16)]
    pal256 = [(i, (i * 7) % 256, 255 - i) for i in range(256)]
    rle8 = bytes([
        3, 1,            # a run of three
        0, 3, 5, 6, 7,   # an odd literal run, padded
        0,               # the padding byte
        9, 2,            # a run past the right edge (clipped)
        0, 0,            # end of line
        0, 2, 2, 0,      # a delta two to the right
        0, 4, 1, 2, 3, 4,  # an even literal run
        0, 0,
        0, 6, 1, 2, 3, 4, 5, 6,  # a literal run past the right edge
        0, 2, 1, 5,      # a delta past the last row ends the image
    ])
    rle4 = bytes([
        5, 0x12,          # alternating indices
        0, 3, 0x34, 0x50,  # an odd literal run of nibbles
        0, 0,
        0, 5, 0x12, 0x34, 0x50, 0,  # five nibbles, three bytes, padded
        0, 2, 1, 0,
        7, 0xAB,          # clipped
        0, 0,
        2, 0xCD,
        0, 1,             # end of bitmap
    ])
    yield "rle8_escapes.bmp", bmp(40, 7, 4, 8, 1, pal256, data=rle8)
    yield "rle4_escapes.bmp", bmp(40, 7, 4, 4, 2, pal16, data=rle4)
    # Data without its end of bitmap: accepted when the last row is full,
    # refused when it is not.
    yield "rle8_ends_full.bmp", bmp(40, 3, 2, 8, 1, pal16, data=bytes([3, 1, 0, 0, 3, 2]))
    yield "rle8_ends_early.bmp", bmp(40, 3, 2, 8, 1, pal16, data=bytes([3, 1, 0, 0, 2, 2]))
    yield "rle8_delta_cut.bmp", bmp(40, 3, 2, 8, 1, pal16, data=bytes([0, 2, 1]))
    yield "rle4_literal_cut.bmp", bmp(40, 8, 2, 4, 2, pal16, data=bytes([0, 7, 0x12]))
    yield "rle8_topdown.bmp", bmp(40, 3, -2, 8, 1, pal16, data=bytes([0, 1]))
    # Bit fields: after a 40-byte header (three masks, or four with
    # compression 6) and inside the 52, 56, 108 and 124-byte headers.
    px16 = struct.pack("<6H", 0xF800, 0x07E0, 0x001F, 0xFFFF, 0x1234, 0x8001) + bytes(0)
    yield "bf16_565_h40.bmp", bmp(40, 3, 2, 16, 3, masks=(0xF800, 0x07E0, 0x001F), data=px16)
    yield "bf16_444_h52.bmp", bmp(52, 3, 2, 16, 3, masks=(0x0F00, 0x00F0, 0x000F), data=px16)
    yield "bf16_hole_h108.bmp", bmp(108, 3, 2, 16, 3, masks=(0xA000, 0x0F00, 0x0000), data=px16)
    px32 = struct.pack("<6I", 0x3FF00000, 0x000FFC00, 0x000003FF, 0xFFFFFFFF, 0x12345678, 0x80000001)
    yield "bf32_1010102_h124.bmp", bmp(124, 3, 2, 32, 3, masks=(0x3FF00000, 0x000FFC00, 0x000003FF), data=px32)
    yield "bf32_wide_h56.bmp", bmp(56, 3, 2, 32, 3, masks=(0xFFFFF000, 0x00000F00, 0x000000FF), data=px32)
    yield "bf32_bytes_swapped_h40.bmp", bmp(40, 3, 2, 32, 3, masks=(0x000000FF, 0x00FF0000, 0xFF000000), data=px32)
    yield "abf32_h40.bmp", bmp(40, 3, 2, 32, 6, masks=(0xFF0000, 0xFF00, 0xFF, 0xFF000000), data=px32)
    yield "bf24_invalid.bmp", bmp(40, 2, 2, 24, 3, masks=(0xFF0000, 0xFF00, 0xFF), data=bytes(16))
    yield "bf16_masks_cut.bmp", bmp(40, 1, 1, 16, 3)[:14 + 40 + 6]
    # OS/2: the core header with 3-byte entries and a table cut short by the
    # offset, and the OS/2 2.x header at several lengths.
    rows8 = bytes([0, 1, 2, 3, 4, 5, 0, 0]) * 2
    core = bmp(12, 6, 2, 8, palette=pal16[:4], data=rows8, entry_size=3)
    yield "core_pal8_short_table.bmp", core
    yield "core_rgb24.bmp", bmp(12, 2, 2, 24, data=bytes(range(16)), entry_size=3)
    yield "core_pal1.bmp", bmp(12, 9, 2, 1, palette=[(0, 0, 0), (255, 255, 255)], data=bytes([0xA5, 0x80, 0, 0]) * 2,
                               entry_size=3)
    for size in (16, 20, 37, 64):
        yield f"os2_h{size}_pal4.bmp", bmp(size, 5, 2, 4, palette=pal16, data=bytes([0x12, 0x34, 0x50, 0]) * 2)
    yield "os2_h64_huffman.bmp", bmp(64, 8, 1, 1, 3, palette=grey_palette(2), data=bytes(4))
    yield "os2_h64_rle24.bmp", bmp(64, 1, 1, 24, 4, data=bytes(4))
    yield "os2_h64_rle8.bmp", bmp(64, 4, 2, 8, 1, palette=pal16, data=bytes([4, 1, 0, 0, 2, 3, 0, 1]))
    # Other header sizes read as the 40-byte one, and tables and offsets.
    yield "h48_pal2.bmp", bmp(48, 5, 2, 2, palette=grey_palette(4), data=bytes([0x1B, 0xC0, 0, 0]) * 2)
    yield "pal8_offset_past_end.bmp", bmp(40, 2, 1, 8, palette=pal16, data=bytes([1, 2, 0, 0]), offset=0xFFFF)
    yield "pal8_colors_used_large.bmp", bmp(40, 2, 1, 8, palette=pal16, data=bytes([1, 2, 0, 0]), colors_used=300)
    yield "rgb16_555_topdown.bmp", bmp(40, 2, -2, 16, data=struct.pack("<4H", 0x7C00, 0x03E0, 0x001F, 0x7FFF))
    yield "rgb24_last_row_unpadded.bmp", bmp(40, 2, 2, 24, data=bytes(8) + bytes(6))
    yield "planes_2.bmp", bmp(40, 1, 1, 24, data=bytes(4), planes=2)


COMPRESSIONS = {0: "rgb", 1: "rle8", 2: "rle4", 3: "bitfields", 4: "jpeg", 5: "png", 6: "alphabitfields",
                7: "c7", 11: "cmyk"}


def wide_rle(compression, width, rng):
    """Run-length data of two rows of `width` pixels: long runs and literal
    runs, so the fills are long enough for every path of the decoder."""
    literal = [rng.randrange(256) for _ in range(width // 2 + 1)]
    if compression == 2:  # a literal of n nibbles takes (n + 1) // 2 bytes
        body = bytes(literal[: (len(literal) + 1) // 2])
    else:
        body = bytes(literal)
    body += b"\0" * (len(body) & 1)
    run = min(255, width)
    return (bytes([run, 0x5A, 0, 0]) + bytes([0, len(literal)]) + body + bytes([width - len(literal), 0x3C]) +
            bytes([0, 0, 0, 1]))


def matrix_bmps():
    """Every header size with every bit count uncompressed, and each
    compression after each header that can hold it, at a width of 67 pixels
    so that each row decoder runs the whole of its loop."""
    rng = random.Random(3)
    width = 67
    for header in (12, 16, 40, 52, 56, 64, 108, 124):
        for bits in (1, 2, 4, 8, 16, 24, 32, 64):
            stride = (width * bits + 31) // 32 * 4
            colours = min(1 << bits, 16) if bits <= 8 else 0
            if header == 12 and bits == 8:
                colours = 256  # the core header has no colour count
            palette = [(rng.randrange(256), rng.randrange(256), rng.randrange(256)) for _ in range(colours)]
            data = rng.randbytes(stride * 2)
            yield (f"matrix_h{header}_{bits}bpp.bmp",
                   bmp(header, width, 2 if header == 12 or bits % 16 else -2, bits, 0, palette, data=data,
                       entry_size=3 if header == 12 else 4, colors_used=colours if bits <= 8 else 0))
    masks16 = (0x7C00, 0x03E0, 0x001F, 0x8000)
    masks32 = (0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000)
    for header in (40, 52, 56, 64, 108, 124):
        for compression, bits in ((1, 8), (2, 4), (3, 16), (3, 32), (6, 16), (6, 32), (4, 24), (5, 32), (7, 8),
                                  (11, 32)):
            palette = grey_palette(16) if bits <= 8 else ()
            masks = ()
            if compression in (3, 6):
                masks = (masks16 if bits == 16 else masks32)[: 4 if compression == 6 else 3]
            if compression in (1, 2):
                data = wide_rle(compression, width, rng)
            else:
                data = rng.randbytes((width * bits + 31) // 32 * 4 * 2)
            yield (f"matrix_h{header}_{COMPRESSIONS[compression]}_{bits}bpp.bmp",
                   bmp(header, width, 2, bits, compression, palette, masks=masks, data=data))


def crop_bmp(data, rows):
    """The file with only its first `rows` stored rows (run-length data cut
    after that many ends of line, then an end of bitmap)."""
    header_size = struct.unpack_from("<I", data, 14)[0]
    offset = struct.unpack_from("<I", data, 10)[0]
    if header_size == 12:
        width, height, _, bpp = struct.unpack_from("<HHHH", data, 18)
        compression = 0
    else:
        width, height, _, bpp, compression = struct.unpack_from("<iiHHI", data, 18)
    if compression in (1, 2) and header_size != 64:
        p, y = offset, 0
        while p + 2 <= len(data) and y < rows:
            n, v = data[p], data[p + 1]
            p += 2
            if n == 0 and v == 0:
                y += 1
            elif n == 0 and v == 1:
                break
            elif n == 0 and v == 2:
                y += data[p + 1]
                p += 2
            elif n == 0:
                count = (v + 1) // 2 if compression == 2 else v
                p += count + (count & 1)
        body = data[:p] + b"\0\1"
    else:
        stride = (abs(width) * bpp + 31) // 32 * 4
        body = data[: offset + rows * stride]
    body = bytearray(body)
    new_height = rows if height > 0 else -rows
    if header_size == 12:
        struct.pack_into("<H", body, 20, rows)
    else:
        struct.pack_into("<i", body, 22, new_height)
    struct.pack_into("<I", body, 2, len(body))
    return bytes(body)


SUITE_CROPS = [
    "g/rgb16-565.bmp", "g/rgb16bfdef.bmp", "g/rgb32bf.bmp", "g/pal8os2.bmp", "g/pal8rle.bmp", "g/pal8topdown.bmp",
    "g/pal8v5.bmp", "g/pal8w125.bmp", "q/rgb16-231.bmp", "q/rgb16-3103.bmp", "q/rgb32-7187.bmp",
    "q/rgb32-111110.bmp", "q/rgb32-xbgr.bmp", "q/rgb32h52.bmp", "q/rgba32h56.bmp", "q/rgba32abf.bmp",
    "q/rgba16-1924.bmp", "q/rgba32-61754.bmp", "q/pal8os2sp.bmp", "q/pal8os2v2.bmp", "q/pal8os2v2-16.bmp",
    "q/pal8os2-sz.bmp", "q/pal8rletrns.bmp", "q/pal8rlecut.bmp", "q/pal4rletrns.bmp", "q/rgb24rle24.bmp",
    "b/badrle.bmp", "b/badrle4bis.bmp", "b/rletopdown.bmp", "b/rgb16-880.bmp",
]


def suite_bmps(suite):
    for name in SUITE_CROPS:
        path = os.path.join(suite, name)
        if not os.path.exists(path):
            print(f"make_seeds: {path} missing, skipped", file=sys.stderr)
            continue
        with open(path, "rb") as f:
            data = f.read()
        yield "suite_" + name.replace("/", "_").replace(".bmp", "_cut.bmp"), crop_bmp(data, 3)


# --- words -----------------------------------------------------------------

WORD_TEXTS = [
    '"two words" next "and three here" last',
    'first "quoted\r\nacross lines" "" after',
    '  \t lead "unclosed quote runs to the end',
    'a"b c"d "e""f" g',
    'line one\r\n   line two\n\tline three\rline four\r\n',
    'DIMGROB_P(G1,\r\n   "12",\r\n   34, {#FF:64h });',
    'DIMGROB_P(G?, $1F, 0x20, {',
    '\x01\x02word\x1f\x7f\x80\xff "\xc3\xa9t\xc3\xa9"\x00end',
    '"" "" "" ""',
    '"\n"\n"\n"',
    'x' * 990 + ' 12 34, 56',
    ('word ' * 60) + '"quoted ' + 'tail ' * 40 + '"',
]


# Numbers as the size boxes and the statement's size fields read them: each
# whole text is one number form (blanks first, a sign, every prefix, digits
# of both bases, values at and past the bounds, overlong digit strings).
NUMBER_TEXTS = [
    "0", "7", "2147483647", "2147483648", "-2147483648", "-2147483649", "+2147483647", "-0",
    "00000000000000000000000000000042", "99999999999999999999", "18446744073709551616",
    "$0", "$1f", "$FFFFFFFF", "$100000000", "$0000000000000000FFFFFFFF", "-$1", "+$7FFFFFFF", "$80000000",
    "0x10", "0X7fffffff", "-0x80000000", "0xFFFFFFFFF", "x1F", "X20", "-x1",
    " \t\r\n\x00\x1f 12", "\x0b+$aBcD", "\x0c-0x0",
    "$", "0x", "-", "+", "+-1", "--1", "$-1", "0x+1", "0xx1", "$$1", "1 ", "1\x00", "12a", "$fg", "1e3", "0b11",
    "\x80", "\xff1",
]

# The blanks the word helpers tell apart: codes 0 to 32 are blanks, CR and
# LF also end a line where SkipBlanks may not cross them, 33 ("!") and 127
# and above are word characters. Quotes, commas (which end a size field as
# a blank does) and number forms between them.
SEPARATOR_TEXTS = [
    "a\x00b\x01c\x1fd e\x20f\x21g\x7fh\x80i\xffj",
    "\t\tw1\t\x0bw2\x0cw3",
    " \r\n \rw\n\r \n\n\r\r  x",
    "\x00\x00\x00 \x00word\x00",
    "G1,12,34,{#1}",
    "(G1, $10 ,0x20,{",
    ",,, , ,1,2,,3",
    "\"a,b\" \"c\" \"\"\"\" \"",
    "\"\r\n\" \"\x00\" \"\t x \"",
    "\"unclosed\r\nline two \x00 and three",
    "-1 +2 $3 0x4 X5 x6 -$7 +0X8",
    "12345678901234567890 $123456789 0x100000000",
]


def word_seeds():
    for i, text in enumerate(WORD_TEXTS):
        for n in (2, 5):  # the first byte is the word number + 3
            yield f"text_{i}_word{n}.txt", bytes([n + 3, 7 * i + 3]) + text.encode("latin-1")
    for i, text in enumerate(NUMBER_TEXTS):
        # Word 1 (and 0 and below for some), the position at the start.
        yield f"number_{i}.txt", bytes([(i % 5), 0]) + text.encode("latin-1")
    for i, text in enumerate(SEPARATOR_TEXTS):
        for n in (1, 3, 9):
            yield f"separators_{i}_word{n}.txt", bytes([n + 3, 5 * i + 1]) + text.encode("latin-1")
    # The size fields are searched in the 1000 characters from their start:
    # a field just inside that bound, one cut by it, and one past it, with
    # commas and blanks of every kind between the fields.
    for end, name in ((998, "inside"), (1001, "straddles"), (1010, "past")):
        head = "x" * (end - 5) + " "
        yield f"field_bound_{name}.txt", bytes([2 + 3, 0]) + (head + "1234,\t5678 9").encode("latin-1")
    yield "field_bound_commas.txt", bytes([3 + 3, 0]) + ("," * 996 + "12,34,56").encode("latin-1")
    yield "field_bound_from_200.txt", bytes([2 + 3, 200]) + ("y" * 1195 + " $4096 ").encode("latin-1")


# --- settings files ------------------------------------------------------------

def b64(data):
    return binascii.b2a_base64(data, newline=False).decode("ascii")


_STATE = bytes(range(0, 256, 7)) + b"\x00\xff" * 10
VIEW_GOOD = ("[View]\nzoom=12\ngrid=1\ncheckerboard=0\ncalculatorColors=1\ntool=ellipse\n"
             f"geometry={b64(_STATE)}\nstate={b64(_STATE[:31])}\nsnapToCalculatorColors=1\ntileGrid=1\n"
             "tileWidth=32\ntileHeight=8\ntileOffsetX=3\ntileOffsetY=4\ntileGap=1\nonionSkin=1\npreviewShown=1\n"
             "previewFirst=2\npreviewLast=9\npreviewFps=30\npreviewMode=pingpong\npreviewZoom=16\n"
             "[Folders]\nopen=/home/a/sprites\nsave=C:\\dessins\nexport= spaced \npalette=\n")

# Each the file after the five bytes that pick the swatch written (and how
# its section is spelt) and its value.
SETTINGS_FILES = {
    "swatches": "[Colors]\n" + "".join(f"panel{n}={n * 1048576}\n" for n in range(16)),
    "view_good": VIEW_GOOD,
    "crlf": VIEW_GOOD.replace("\n", "\r\n") + "[Colors]\r\npanel3=$FF\r\n",
    "lone_cr": "[View]\rzoom=3\rtool=line\r[Colors]\rpanel0=1\r",
    "mixed_line_ends": "[View]\r\nzoom=3\rtool=line\n\r\n\r[Folders]\nopen=/a\rb\nsave=/c\r\r\n",
    "bom": "\xef\xbb\xbf[Colors]\npanel0=5\n[View]\nzoom=2\n",
    "bom_in_name": "[Colors]\n\xef\xbb\xbfpanel0=5\n\xef\xbb\xbf[View]\nzoom=2\n",
    "unterminated_section": "[Colors\npanel0=1\n[View\nzoom=4\n[\n[]\n[ ]\n]\n[View]]\n[[View]\nzoom=5\n",
    "duplicate_sections": "[Colors]\npanel0=1\n[View]\nzoom=2\n[colors]\npanel0=2\npanel1=3\n[VIEW]\nzoom=3\ntool=select\n"
                          "[Colors]\npanel2=4\n",
    "duplicate_names": "[View]\nzoom=2\nzoom=3\nZOOM=4\n Zoom =5\n[Colors]\npanel0=1\nPanel0=2\n",
    "no_equals": "[View]\nzoom\ngrid 1\n=5\n = \ntool==pen\n\n; comment=1\n# zoom=7\n[Colors]\npanel0\npanel1==2\n",
    "blanks": "  [ View ]  \n\tzoom\t=\t7\t\n tool = pen \n[Colors]\n  panel4 =  -1  \n",
    "out_of_range": "[View]\nzoom=0\ngrid=2\ncheckerboard=-1\ntool=brush\ntileWidth=257\ntileHeight=0\n"
                    "tileOffsetX=8193\ntileOffsetY=-1\ntileGap=99999999999\npreviewFirst=67108864\n"
                    "previewLast=67108863\npreviewFps=31\npreviewMode=bounce\npreviewZoom=17\n"
                    "[Colors]\npanel0=2147483648\npanel1=-2147483649\n",
    "first_after_last": "[View]\npreviewFirst=9\npreviewLast=2\npreviewFps=0\n",
    "negative": "[View]\nzoom=-6\ngrid=-0\ntileWidth=-16\npreviewFirst=-1\n[Colors]\npanel0=-1\npanel1=-2147483648\n",
    "hex": "[View]\nzoom=$A\ngrid=0x1\ntileWidth=0X20\ntileGap=x10\npreviewLast=$3FFFFFF\npreviewFps=-$1\n"
           "[Colors]\npanel0=$FFFFFFFF\npanel1=0x80000005\npanel2=$100000000\npanel3=0x\n",
    "window_state_damaged": "[View]\ngeometry=AAEC\nstate=AAE=\n[View]\ngeometry=AAECAw==\n"
                            "[view]\nstate=AA==\n",
    "window_state_bad": "[View]\ngeometry=AAE\nstate=A===\n",
    "window_state_pad_inside": "[View]\ngeometry=AA==AAAA\nstate=AB=C\n",
    "window_state_foreign": "[View]\ngeometry=@ByteArray(\\x1\\xd9\\xd0\\xcb)\nstate=AA AA\n",
    "window_state_nonzero_pad": "[View]\ngeometry=QR==\nstate=QUJ=\n",
    "window_state_long": "[View]\ngeometry=" + b64(bytes(range(256)) * 8) + "\nstate=" + "/+" * 200 + "\n",
    "long_lines": "[Colors]\npanel0=" + "9" * 3000 + "\n" + "x" * 500 + "=" + "y" * 200 + "\n[" + "C" * 300 + "]\n",
    "folders": "[Folders]\nopen=/home/\xc3\xa9t\xc3\xa9\nsave=\nexport=a=b\npalette=/x\r\r\n[folders]\nopen=/y\n",
    "binary": "\x00[Colors]\x00\npanel0=\x001\n\xff\xfe[View]\nzoom=1\x00\n",
    "empty": "",
    "only_header": "[View]",
    "no_final_line_end": "[Colors]\npanel15=16777215",
}


def settings_seeds():
    for i, (name, text) in enumerate(SETTINGS_FILES.items()):
        # Option bits 6-7 pick the section's spelling ("Colors" three ways,
        # or "Window"), bits 0-3 the swatch; then the value written.
        options = ((i % 4) << 6) | (i * 5 % 16)
        value = [0x00FF00, -1, 0x7FFFFFFF, -0x80000000, 0x80000005, 0][i % 6]
        yield f"{name}.ini", bytes([options]) + struct.pack("<I", value & 0xFFFFFFFF) + text.encode("latin-1")


# --- PNG and ICON statements -------------------------------------------------

def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", binascii.crc32(kind + data) & 0xFFFFFFFF)


def png(width, height, depth, colour_type, raw, interlace=0, extra_before=(), extra_after=(), idat_size=1024,
        level=9):
    ihdr = struct.pack(">IIBBBBB", width, height, depth, colour_type, 0, 0, interlace)
    stream = zlib.compress(raw, level)
    idats = [chunk(b"IDAT", stream[i:i + idat_size]) for i in range(0, len(stream), idat_size)]
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) + b"".join(extra_before) + b"".join(idats) +
            b"".join(extra_after) + chunk(b"IEND", b""))


def filtered_rows(rng, height, row_bytes):
    # Each row with its own filter type, over noise, so that every filter is
    # undone and the stream barely compresses.
    return b"".join(bytes([y % 5]) + rng.randbytes(row_bytes) for y in range(height))


def adam7_raw(rng, width, height, bits_per_pixel):
    passes = [(0, 0, 8, 8), (4, 0, 8, 8), (0, 4, 4, 8), (2, 0, 4, 4), (0, 2, 2, 4), (1, 0, 2, 2), (0, 1, 1, 2)]
    raw = b""
    for x0, y0, dx, dy in passes:
        w = (width - x0 + dx - 1) // dx
        h = (height - y0 + dy - 1) // dy
        if w > 0 and h > 0:
            raw += filtered_rows(rng, h, (w * bits_per_pixel + 7) // 8)
    return raw


def icon_pngs():
    rng = random.Random(7)
    text = chunk(b"tEXt", b"Comment\0" + b"drawn for a calculator " * 8)
    ztext = chunk(b"zTXt", b"Description\0\0" + zlib.compress(b"a sprite sheet " * 40))
    itext = chunk(b"iTXt", b"Title\0\0\0en\0Titel\0" + "Ikon \u00e9t\u00e9".encode("utf-8"))
    profile = chunk(b"iCCP", b"profile\0\0" + zlib.compress(rng.randbytes(600), 0))
    palette = chunk(b"PLTE", rng.randbytes(768))
    trns = chunk(b"tRNS", bytes(range(256)))
    gama = chunk(b"gAMA", struct.pack(">I", 45455))
    srgb = chunk(b"sRGB", b"\0")
    phys = chunk(b"pHYs", struct.pack(">IIB", 2835, 2835, 1))
    chrm = chunk(b"cHRM", struct.pack(">8I", 31270, 32900, 64000, 33000, 30000, 60000, 15000, 6000))
    time = chunk(b"tIME", struct.pack(">HBBBBB", 2024, 5, 6, 7, 8, 9))
    yield "pal8_64x40_text_split", png(64, 40, 8, 3, filtered_rows(rng, 40, 64), extra_before=(
        text, profile, palette, trns, ztext), extra_after=(itext,), idat_size=700)
    yield "rgba16_18x18", png(18, 18, 16, 6, filtered_rows(rng, 18, 18 * 8), extra_before=(gama, chrm),
                              idat_size=512)
    yield "rgb8_adam7_36x30", png(36, 30, 8, 2, adam7_raw(rng, 36, 30, 24), interlace=1,
                                  extra_before=(srgb, phys, chunk(b"bKGD", struct.pack(">3H", 1, 2, 3))),
                                  extra_after=(time,), idat_size=900)
    yield "grey2_160x60_sbit", png(160, 60, 2, 0, filtered_rows(rng, 60, 40),
                                   extra_before=(chunk(b"sBIT", b"\2"), chunk(b"tRNS", b"\0\1"), text))
    yield "greya8_40x40_stored", png(40, 40, 8, 4, filtered_rows(rng, 40, 80), level=0, idat_size=333)
    yield "pal4_adam7_90x50", png(90, 50, 4, 3, adam7_raw(rng, 90, 50, 4), interlace=1,
                                  extra_before=(chunk(b"PLTE", rng.randbytes(48)), chunk(b"tRNS", bytes(9))))


def icon_seeds():
    for name, data in icon_pngs():
        # Raw bytes with the checksums put right after each change (0x08),
        # and as a pasted statement in upper and lower case.
        yield f"png_{name}.bin", bytes([0x08]) + data
        yield f"text_{name}.txt", b"\x01 name " + binascii.hexlify(data).upper() + b";"
        yield f"text_lower_{name}.txt", b"\x05 sprite\t" + binascii.hexlify(data) + b";\r\n"


# --- recovery files ------------------------------------------------------------

def recovery(width_text, height_text, name, path, width, height, brush, pixels, sprite=None):
    """A recovery file of the first version, or of the second with `sprite`
    (the sprite file's bytes, its cel's frame and layer)."""
    def text(s):
        b = s.encode("utf-8")
        return struct.pack("<I", len(b)) + b
    body = ((b"TSLRCV02" if sprite else b"TSLRCV01") + text(width_text) + text(height_text) + text(name) +
            text(path) + struct.pack("<iiII", width, height, brush, 1 if pixels else 0) +
            b"".join(struct.pack("<I", p) for p in pixels))
    if sprite:
        data, frame, layer = sprite
        body += struct.pack("<I", len(data)) + data + struct.pack("<II", frame, layer)
    h = 14695981039346656037
    for b in body:
        h = ((h ^ b) * 1099511628211) & 0xFFFFFFFFFFFFFFFF
    return body + struct.pack("<Q", h)


def recovery_seeds():
    rng = random.Random(11)
    states = {
        "empty": recovery("", "", "Untitled", "", 0, 0, 0xFFFFFF, []),
        "one_side_zero": recovery("0", "7", "Untitled", "", 0, 7, 0x80000005, []),
        "pixels_3x2": recovery("3", "2", "sprite.bmp", "/home/a/sprite.bmp", 3, 2, 0x123456,
                               [0x0000FF, 0x00FF00, 0xFF0000, 0xFFFFFE, 0, 0xFFFFFF]),
        "texts_unusual": recovery("$10", " 0x10", "\u00e9t\u00e9 \"1\".bmp", "C:\\dessins\\\u00e9t\u00e9.bmp", 16, 1,
                                  0x80000012, [rng.randrange(1 << 24) for _ in range(16)]),
        "pixels_24x20": recovery("24", "20", "big", "", 24, 20, 0, [rng.randrange(1 << 24) for _ in range(480)]),
        "sprite_cel": recovery("2", "1", "walk.aseprite", "/home/a/walk.aseprite", 2, 1, 0xFFFFFF, [0, 0xFFFFFF],
                               (bytes([0x80, 0, 0, 0, 0xE0, 0xA5]) + bytes(122), 1, 0)),
    }
    for name, data in states.items():
        yield f"{name}.bin", b"\x00" + data      # as it stands
        yield f"{name}_fixed.bin", b"\x01" + data  # checksum put right after each change
    yield "encode_small.bin", b"\x02" + bytes([3, 1]) + b"abc" + bytes(range(60))
    yield "encode_full_values.bin", b"\x06" + rng.randbytes(200)


# --- palette files ---------------------------------------------------------------

PALETTES = {
    "gimp.gpl": "GIMP Palette\nName: Calculator\nColumns: 4\n#\n  0   0   0\tblack\n255 255 255\twhite\n"
                "# a comment\n\n 31  63 127 a name with spaces\n",
    "gimp_crlf_bom.gpl": "\xef\xbb\xbfGIMP Palette\r\nName: x\r\n\t1 2 3\r\n4\t5\t6  \r\n",
    "gimp_name_late.gpl": "GIMP Palette\n1 2 3\nName: late\n",
    "gimp_bad_number.gpl": "GIMP Palette\n1 2 256\n",
    "gimp_empty.gpl": "GIMP Palette\nName: nothing\n# only comments\n",
    "jasc.pal": "JASC-PAL\r\n0100\r\n3\r\n0 0 0\r\n255 128 1\r\n9 99 199\r\n\r\n",
    "jasc_leading_zeros.pal": "JASC-PAL\n0100\n002\n000 010 255\n7 7 7\n",
    "jasc_too_few.pal": "JASC-PAL\n0100\n4\n1 2 3\n",
    "jasc_too_many.pal": "JASC-PAL\n0100\n1\n1 2 3\n4 5 6\n",
    "jasc_count_zero.pal": "JASC-PAL\n0100\n0\n",
    "jasc_count_past_bound.pal": "JASC-PAL\n0100\n4097\n",
    "jasc_version.pal": "JASC-PAL\n0200\n1\n1 2 3\n",
    "jasc_trailing_name.pal": "JASC-PAL\n0100\n1\n1 2 3 red\n",
    "hex.txt": "#000000\n#FFFFFF\n#1f3E5d\n  #abcdef\t\n#012345",
    "hex_crlf_bom.txt": "\xef\xbb\xbf#102030\r\n#405060\r\n",
    "hex_blank_line.txt": "#102030\n\n#405060\n",
    "hex_bad_digit.txt": "#10203G\n",
    "hex_short.txt": "#10203\n",
    "other_kind.txt": "P3\n2 1\n255\n",
    "many_hex.txt": "".join(f"#{i:06X}\n" for i in range(0, 0x1000000, 0x1000000 // 300)),
}


def palette_seeds():
    for name, text in PALETTES.items():
        yield name, b"\x00" + text.encode("latin-1")
    yield "write_colours.bin", b"\x02" + random.Random(5).randbytes(64)


# --- Layered sprite files ---------------------------------------------------

def ase_chunk(kind, data):
    return struct.pack("<IH", 6 + len(data), kind) + data


def ase_text(text):
    raw = text.encode("utf-8")
    return struct.pack("<H", len(raw)) + raw


def ase_layer(name, flags=3, kind=0, level=0, opacity=255, blend=0):
    return ase_chunk(0x2004, struct.pack("<HHHHHHB3x", flags, kind, level, 0, 0, blend, opacity) + ase_text(name))


def ase_cel(layer, x, y, width, height, pixels, kind=2, opacity=255):
    head = struct.pack("<HhhBHh5x", layer, x, y, opacity, kind, 0)
    if kind == 1:
        return ase_chunk(0x2005, head + struct.pack("<H", width))
    body = struct.pack("<HH", width, height) + (zlib.compress(pixels, 9) if kind == 2 else pixels)
    return ase_chunk(0x2005, head + body)


def ase_frame(chunks, duration=100, old_count_only=False):
    body = b"".join(chunks)
    count = len(chunks)
    return struct.pack("<IHHH2xI", 16 + len(body), 0xF1FA, count, duration, 0 if old_count_only else count) + body


def ase_file(width, height, depth, frames, transparent_index=0):
    body = b"".join(frames)
    header = struct.pack("<IHHHHHIH8xB3xHBB", 128 + len(body), 0xA5E0, len(frames), width, height, depth, 1, 100,
                         transparent_index, 0, 1, 1)
    header += bytes(128 - len(header))
    return header + body


def ase_seeds():
    rng = random.Random(11)
    rgba = bytes(rng.randrange(256) if i % 4 != 3 else rng.choice((0, 90, 255)) for i in range(4 * 6 * 5))
    yield "rgba_frames.ase", ase_file(8, 6, 32, [
        ase_frame([ase_layer("back"), ase_layer("top", opacity=128), ase_cel(0, 1, 0, 6, 5, rgba),
                   ase_cel(1, -2, 3, 6, 5, rgba, opacity=200)], 120),
        ase_frame([ase_cel(0, 0, 0, 0, 0, b"", kind=1)], 80),
        ase_frame([ase_cel(1, 4, 4, 6, 5, rgba, kind=0)])])
    palette = ase_chunk(0x2019, struct.pack("<III8x", 4, 0, 3) + b"".join(
        struct.pack("<HBBBB", 0, r, g, b, a) for r, g, b, a in ((0, 0, 0, 255), (255, 0, 0, 255), (0, 255, 0, 128),
                                                                 (0, 0, 255, 255))))
    old_palette = ase_chunk(0x0004, struct.pack("<HBB", 1, 0, 2) + bytes((9, 9, 9, 200, 200, 200)))
    indices = bytes(rng.randrange(5) for _ in range(7 * 4))
    yield "indexed.ase", ase_file(7, 4, 8, [
        ase_frame([old_palette, palette, ase_layer("bg", flags=11), ase_layer("fg"), ase_cel(0, 0, 0, 7, 4, indices),
                   ase_cel(1, 0, 0, 7, 4, indices[::-1])])], transparent_index=2)
    grey = bytes(rng.randrange(256) for _ in range(2 * 5 * 3))
    yield "groups_grey.ase", ase_file(4, 4, 16, [
        ase_frame([ase_layer("low"), ase_layer("group", flags=2, kind=1), ase_layer("inside", level=1),
                   ase_layer("multiply", blend=1), ase_layer("tiles", kind=2),
                   ase_cel(0, 1, 1, 5, 3, grey, kind=0), ase_cel(2, 0, 0, 5, 3, grey)], old_count_only=True)])
    tags = ase_chunk(0x2018, struct.pack("<H8x", 1) + struct.pack("<HHBH6xBBBx", 0, 1, 2, 0, 1, 2, 3) + ase_text("walk"))
    yield "tags.ase", ase_file(2, 2, 32, [ase_frame([tags, ase_layer("one"),
                                                     ase_cel(0, 0, 0, 2, 2, bytes(range(16)))]),
                                          ase_frame([ase_chunk(0x7777, b"unknown")])])


# --- GIF ---------------------------------------------------------------------

def gif_lzw(indices, min_size):
    """The image data of a GIF: the code size, then LZW codes (widths growing
    to 12 bits, a clear code when the table is full) in sub-blocks."""
    clear = 1 << min_size
    size = min_size + 1
    table = {bytes([i]): i for i in range(clear)}
    next_code = clear + 2
    out = bytearray()
    acc = 0
    bits = 0

    def emit(code):
        nonlocal acc, bits
        acc |= code << bits
        bits += size
        while bits >= 8:
            out.append(acc & 0xFF)
            acc >>= 8
            bits -= 8

    emit(clear)
    word = b""
    for i in indices:
        longer = word + bytes([i])
        if longer in table:
            word = longer
            continue
        emit(table[word])
        if next_code >= 4095:
            emit(clear)
            table = {bytes([k]): k for k in range(clear)}
            next_code = clear + 2
            size = min_size + 1
        else:
            table[longer] = next_code
            next_code += 1
            if next_code > (1 << size) and size < 12:
                size += 1
        word = bytes([i])
    if word:
        emit(table[word])
    emit(clear + 1)
    if bits:
        out.append(acc & 0xFF)
    blocks = bytearray([min_size])
    for at in range(0, len(out), 255):
        part = out[at:at + 255]
        blocks += bytes([len(part)]) + part
    return bytes(blocks + b"\x00")


def gif_map(colors):
    """A colour map of a power of two entries (at least 2), and its size field."""
    bits = 1
    while (1 << bits) < len(colors):
        bits += 1
    entries = list(colors) + [(0, 0, 0)] * ((1 << bits) - len(colors))
    return b"".join(bytes(c) for c in entries), bits - 1


def gif_head(width, height, colors=None, version=b"GIF89a"):
    flags, table = 0, b""
    if colors:
        table, field = gif_map(colors)
        flags = 0x80 | 0x70 | field
    return version + struct.pack("<HHBBB", width, height, flags, 0, 0) + table


def gif_control(disposal=0, delay=10, transparent=None):
    packed = disposal << 2 | (1 if transparent is not None else 0)
    return b"\x21\xF9\x04" + struct.pack("<BHB", packed, delay, transparent or 0) + b"\x00"


def gif_image(left, top, width, height, indices, colors=None, interlaced=False, min_size=None):
    flags, table = 0, b""
    bits = 8  # the screen's map may have any size
    if colors:
        table, field = gif_map(colors)
        flags = 0x80 | field
        bits = field + 1
    if interlaced:
        flags |= 0x40
        rows = [indices[y * width:(y + 1) * width] for y in range(height)]
        order = [y for start, step in ((0, 8), (4, 8), (2, 4), (1, 2)) for y in range(start, height, step)]
        indices = [i for y in order for i in rows[y]]
    data = gif_lzw(indices, min_size or max(2, bits))
    return b"\x2C" + struct.pack("<HHHHB", left, top, width, height, flags) + table + data


def gif_loop(count=0):
    return b"\x21\xFF\x0BNETSCAPE2.0\x03\x01" + struct.pack("<H", count) + b"\x00"


def gif_seeds():
    rng = random.Random(7)
    palette = [(0, 0, 0), (255, 0, 0), (0, 255, 0), (0, 0, 255), (255, 255, 255), (255, 255, 254)]
    # Every disposal, a transparent index, a local map, an image reaching
    # past the screen, an interlaced one, a repeat count, a comment and
    # plain text.
    yield "disposals.gif", (
        gif_head(12, 9, palette) + gif_loop(3) + b"\x21\xFE\x0Cmade by hand\x00" +
        gif_control(1, 0) + gif_image(0, 0, 12, 9, [1] * 108) +
        gif_control(2, 1) + gif_image(3, 2, 5, 4, [rng.randrange(6) for _ in range(20)], min_size=3) +
        gif_control(3, 7) + gif_image(6, 5, 4, 3, [3] * 12) +
        gif_control(0, 25, 0) + gif_image(10, 7, 6, 5, [rng.randrange(4) for _ in range(30)],
                                          colors=[(0, 0, 0), (9, 9, 9), (200, 100, 50), (1, 2, 3)]) +
        b"\x21\x01\x0C" + bytes(12) + b"\x05hello\x00" +
        gif_image(0, 0, 7, 9, [rng.randrange(6) for _ in range(63)], interlaced=True) + b"\x3B")
    # A full local map of 256 colours, the codes growing to 12 bits and
    # the table cleared.
    full = [(i, 255 - i, (i * 7) & 255) for i in range(256)]
    yield "full_map.gif", (
        gif_head(80, 60, version=b"GIF87a") +
        gif_image(0, 0, 80, 60, [rng.randrange(256) for _ in range(4800)], colors=full, min_size=8) + b"\x3B")
    # A screen of 0 x 0, which takes the first image's extent, and two
    # images of one colour each (long runs of the same code).
    yield "no_screen.gif", (
        gif_head(0, 0, palette) + gif_control(2, 3, 5) + gif_image(2, 1, 16, 8, [4] * 128) +
        gif_control(1, 3) + gif_image(0, 0, 4, 4, [5] * 16) + b"\x3B")
    # No colour map at all, an image of no pixels, and no end mark.
    yield "no_map_no_end.gif", (
        gif_head(5, 5) + gif_image(0, 0, 0, 0, []) + gif_image(1, 1, 3, 3, [0, 1, 2, 3] * 2 + [1]))
    # An opaque pixel of the transparent colour beside a transparent one.
    yield "marker_colour.gif", (
        gif_head(3, 1, palette) + gif_control(1, 10, 0) + gif_image(0, 0, 3, 1, [5, 0, 1]) + b"\x3B")


def main():
    suite = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "..", "shared", "testdata", "bmpsuite")
    for name, data in list(crafted_bmps()) + list(matrix_bmps()) + list(suite_bmps(suite)):
        write("bmp_reader", name, data)
    for name, data in word_seeds():
        write("words", name, data)
    for name, data in settings_seeds():
        write("settings_file", name, data)
    for name, data in icon_seeds():
        write("icon_reader", name, data)
    for name, data in recovery_seeds():
        write("recovery_file", name, data)
    for name, data in palette_seeds():
        write("palette_files", name, data)
    for name, data in ase_seeds():
        write("ase_file", name, data)
    for name, data in gif_seeds():
        write("gif_file", name, data)


if __name__ == "__main__":
    main()
