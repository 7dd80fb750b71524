#!/usr/bin/env python3
"""Seeds of the reader targets (fonts, user defaults, WebSocket messages,
inline tile maps, the tile-map atlas, height maps, script archives,
attribute files) and deeper seeds of the byte and text formats, written
beside those of make_seeds.py. Every file is made here byte by byte.

Run: python3 tests/fuzz/make_reader_seeds.py
"""
import base64
import io
import struct
import zipfile
import zlib

from make_seeds import SCRIPT_KEY, SCRIPT_SIGN, crash, png_rgba, seed, tga, xxtea_block, xxtea_encrypt


# ---------------------------------------------------------------- fonts

def sfnt(tables):
    """An sfnt file from {tag: bytes}, with its directory and checksums."""
    tags = sorted(tables)
    n = len(tags)
    entry = 1
    while entry * 2 <= n:
        entry *= 2
    shift = entry.bit_length() - 1
    head = struct.pack(">IHHHH", 0x00010000, n, entry * 16, shift, n * 16 - entry * 16)
    offset = 12 + 16 * n
    directory = b""
    body = b""
    for tag in tags:
        data = tables[tag]
        padded = data + b"\x00" * ((4 - len(data) % 4) % 4)
        checksum = sum(struct.unpack(">%dI" % (len(padded) // 4), padded)) & 0xFFFFFFFF
        directory += struct.pack(">4sIII", tag.encode(), checksum, offset + len(body), len(data))
        body += padded
    return head + directory + body


def square_glyph(x0, y0, x1, y1):
    # One closed contour of four on-curve points.
    points = [(x0, y0), (x0, y1), (x1, y1), (x1, y0)]
    out = struct.pack(">hhhhh", 1, x0, y0, x1, y1) + struct.pack(">H", 3) + struct.pack(">H", 0)
    out += bytes([1, 1, 1, 1])
    last = 0
    xs = b""
    for x, _ in points:
        xs += struct.pack(">h", x - last)
        last = x
    last = 0
    ys = b""
    for _, y in points:
        ys += struct.pack(">h", y - last)
        last = y
    return out + xs + ys


def truetype(kern=True, cmap_format=4, glyphs=3, units_per_em=1000, limits=(4, 1, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0)):
    """`limits`: the maxp counts after the glyph count, maxPoints to
    maxComponentDepth."""
    outlines = [b""] + [square_glyph(50 + 10 * i, 0, 450 - 10 * i, 700) for i in range(glyphs - 1)]
    glyf = b""
    loca = []
    for g in outlines:
        loca.append(len(glyf))
        glyf += g + b"\x00" * (len(g) % 2)
    loca.append(len(glyf))
    tables = {
        "head": struct.pack(">IIIIHHqqhhhhHHhhh", 0x00010000, 0x00010000, 0, 0x5F0F3CF5, 0, units_per_em, 0, 0,
                            0, -200, 500, 800, 0, 8, 2, 0, 0),
        "hhea": struct.pack(">IhhhHhhhhhhhhhhhH", 0x00010000, 800, -200, 0, 500, 0, 0, 500, 1, 0, 0,
                            0, 0, 0, 0, 0, glyphs),
        "maxp": struct.pack(">IH13H", 0x00010000, glyphs, *limits),
        "hmtx": b"".join(struct.pack(">Hh", 500, 50) for _ in range(glyphs)),
        "loca": b"".join(struct.pack(">H", o // 2) for o in loca),
        "glyf": glyf,
        "post": struct.pack(">IIhhIIIII", 0x00030000, 0, -100, 50, 0, 0, 0, 0, 0),
        "name": struct.pack(">HHH", 0, 1, 18) + struct.pack(">HHHHHH", 3, 1, 0x409, 1, 2, 0) + "F".encode("utf-16-be"),
    }
    if cmap_format == 4:
        # 'A'..'B' to glyphs 1..2 and the closing segment.
        segs = [(0x41, 0x40 + glyphs - 1, -0x40), (0xFFFF, 0xFFFF, 1)]
        n = len(segs)
        sub = struct.pack(">HHHHHHH", 4, 16 + 8 * n, 0, n * 2, 4, 1, 0)
        sub += b"".join(struct.pack(">H", e) for _, e, _ in segs) + b"\x00\x00"
        sub += b"".join(struct.pack(">H", s) for s, _, _ in segs)
        sub += b"".join(struct.pack(">h", d) for _, _, d in segs)
        sub += b"\x00\x00" * n
    else:
        # Format 12 (full Unicode): 'A'.. and one astral code point.
        groups = [(0x41, 0x40 + glyphs - 1, 1), (0x1F600, 0x1F600, 1)]
        sub = struct.pack(">HHIII", 12, 0, 16 + 12 * len(groups), 0, len(groups))
        sub += b"".join(struct.pack(">III", *g) for g in groups)
    tables["cmap"] = struct.pack(">HHHHI", 0, 1, 3, 1 if cmap_format == 4 else 10, 12) + sub
    if kern:
        pairs = [(1, 2, -80), (2, 1, 40)]
        tables["kern"] = (struct.pack(">HH", 0, 1) + struct.pack(">HHH", 0, 14 + 6 * len(pairs), 1)
                          + struct.pack(">HHHH", len(pairs), 12, 1, 0)
                          + b"".join(struct.pack(">HHh", *p) for p in pairs))
    return sfnt(tables)


def make_truetype():
    font = truetype()
    seed("truetype", "plain_12", b"\x02" + font)
    seed("truetype", "outline_dist", b"\x65" + font)
    seed("truetype", "big_outline", b"\xdf" + font)
    seed("truetype", "cmap12", b"\x04" + truetype(kern=False, cmap_format=12, glyphs=4))
    seed("truetype", "truncated", b"\x02" + font[:200])


# ---------------------------------------------------------------- user defaults

def plist_store(entries):
    body = "".join("<key>%s</key>%s" % (k, v) for k, v in entries)
    return ('<?xml version="1.0" encoding="UTF-8"?><plist version="1.0"><dict>%s</dict></plist>' % body).encode()


def user_defaults(store, legacy):
    return struct.pack("<H", len(store)) + store + legacy


def make_user_defaults():
    store = plist_store([("name", "<string>ann</string>"), ("level", "<integer>7</integer>"),
                         ("volume", "<real>0.5</real>"), ("music", "<true/>"), ("blob", "<data>AAEC/w==</data>")])
    legacy = (b'<?xml version="1.0" encoding="UTF-8"?><userDefaultRoot><name>bob</name><score>12</score>'
              b'<flag>true</flag><blob>AAEC</blob><empty></empty><fuzz>3.5</fuzz></userDefaultRoot>')
    seed("user_defaults", "store_only", user_defaults(store, b""))
    seed("user_defaults", "legacy_only", user_defaults(b"", legacy))
    seed("user_defaults", "both", user_defaults(store, legacy))
    seed("user_defaults", "damaged_store", user_defaults(store[:-20], legacy))
    seed("user_defaults", "damaged_legacy", user_defaults(store, legacy[:60]))
    seed("user_defaults", "store_unknown_tag", user_defaults(plist_store([("a", "<date>x</date>")]), b""))
    seed("user_defaults", "legacy_duplicates",
         user_defaults(b"", b"<r><k>one</k><k>two</k><fuzz><x/></fuzz><a>&amp;&lt;</a></r>"))
    # A key twice in the legacy file: the later copy came back over the value.
    crash("user_defaults", "legacy_key_twice",
          user_defaults(b"", b"<r><k>one</k><k>two</k><fuzz><x/></fuzz><a>&amp;&lt;</a></r>"))


# ---------------------------------------------------------------- websocket

def ws_piece(text, ends=True, binary=False, long=False):
    flags = (1 if ends else 0) | (2 if binary else 0) | (4 if long else 0)
    return bytes([flags, len(text)]) + text


def make_websocket():
    seed("websocket_message", "one_text", b"\x06" + ws_piece(b"hello"))
    seed("websocket_message", "fragments", b"\x08" + ws_piece(b"he", False) + ws_piece(b"ll", False) + ws_piece(b"o"))
    seed("websocket_message", "binary", b"\x06" + ws_piece(b"\x00\x01\xff", binary=True) + ws_piece(b"", binary=True))
    seed("websocket_message", "past_cap", b"\x00" + ws_piece(b"x" * 10, False) + ws_piece(b"y" * 10))
    seed("websocket_message", "long_pieces", b"\x0b" + ws_piece(b"\x08", False, long=True) + ws_piece(b"z" * 3, long=True))
    seed("websocket_message", "unfinished", b"\x05" + ws_piece(b"abc", False))


# ---------------------------------------------------------------- tile maps

def tmx_map(layers, orientation="orthogonal", extra=""):
    return ('<?xml version="1.0" encoding="UTF-8"?>'
            '<map version="1.0" orientation="%s" width="4" height="3" tilewidth="8" tileheight="8"%s>'
            '<tileset firstgid="1" name="t" tilewidth="8" tileheight="8">'
            '<image source="tiles.png" width="32" height="32"/></tileset>%s'
            '<objectgroup name="o"><object x="1" y="2" width="3" height="4">'
            '<polygon points="0,0 1,1 2,0"/></object></objectgroup></map>') % (orientation, extra, layers)


def gids(values):
    return b"".join(struct.pack("<I", v) for v in values)


def make_tmx_inline():
    cells = [1, 2, 3, 0, 5, 0x80000001, 0x40000002, 0x20000003, 16, 1, 1, 1]
    b64 = __import__("base64").b64encode
    seed("tmx_inline", "csv", tmx_map('<layer name="l" width="4" height="3"><data encoding="csv">%s</data></layer>'
                                      % ",".join(str(c) for c in cells)))
    seed("tmx_inline", "base64", tmx_map('<layer name="l" width="4" height="3"><data encoding="base64">%s</data>'
                                         '</layer>' % b64(gids(cells)).decode()))
    seed("tmx_inline", "zlib_iso", tmx_map('<layer name="l" width="4" height="3" opacity="0.5">'
                                           '<data encoding="base64" compression="zlib">%s</data></layer>'
                                           % b64(zlib.compress(gids(cells))).decode(), "isometric"))
    seed("tmx_inline", "xml_hex", tmx_map('<layer name="l" width="4" height="3"><data>%s</data></layer>'
                                          % "".join('<tile gid="%d"/>' % c for c in cells), "hexagonal",
                                          ' hexsidelength="4" staggeraxis="x" staggerindex="even"'))
    seed("tmx_inline", "short_data", tmx_map('<layer name="l" width="400" height="300"><data encoding="base64">'
                                             'AQAAAA==</data></layer>'))


def make_tile_map_atlas():
    def pixels(w, h, bpp, f):
        return b"".join(bytes(f(x, y))[:bpp] for y in range(h) for x in range(w))
    cell = lambda x, y: (((x + y) % 3), x, y, 255)
    seed("tile_map_atlas", "rgb_4x3", b"\x07" + tga(2, 4, 3, 24, 0, pixels(4, 3, 3, cell)) + b"\x01\x02\x03\x00\xff\x05\x00\x00")
    seed("tile_map_atlas", "rgba_top", b"\x03" + tga(2, 3, 3, 32, 0x28, pixels(3, 3, 4, cell)))
    rle = b"\x82\x01\x00\x00" + b"\x01\x00\x01\x00\x02\x00\x00"
    seed("tile_map_atlas", "rle_3x2", b"\x07" + tga(10, 3, 2, 24, 0, rle + b"\x80\x03\x03\x03"))
    seed("tile_map_atlas", "grey", b"\x07" + tga(3, 2, 2, 8, 0, b"\x01\x00\x02\x03"))
    seed("tile_map_atlas", "truncated", b"\x07" + tga(2, 40, 40, 24, 0, b"\x01" * 30))


def make_terrain():
    def raw(form, chunk, w, h, pix):
        return bytes([form | chunk, 0x23, w - 1, h - 1]) + pix
    ramp = bytes(range(0, 256, 7))
    seed("terrain_height_map", "raw_17", raw(1, 0, 17, 17, ramp))
    seed("terrain_height_map", "raw_16_skirt", raw(0x81, 0x02, 16, 16, ramp))
    seed("terrain_height_map", "raw_33x17", raw(1, 0x12, 33, 17, bytes([0, 255, 128, 3])))
    seed("terrain_height_map", "raw_odd", raw(1, 0, 20, 17, ramp))
    seed("terrain_height_map", "png_17", b"\x00\x23" + png_rgba(17, 17, lambda x, y: ((x * y) % 256, 0, 0, 255)))
    seed("terrain_height_map", "png_bad", b"\x00\x23" + png_rgba(9, 9, lambda x, y: (x, y, 0, 255))[:50])


# ---------------------------------------------------------------- scripts and components

def zipped(entries, method=zipfile.ZIP_DEFLATED):
    out = io.BytesIO()
    with zipfile.ZipFile(out, "w", method) as z:
        for name, data in entries:
            # A fixed date, so the seeds are the same on every run.
            z.writestr(zipfile.ZipInfo(name, (2020, 1, 1, 0, 0, 0)), data, method)
    return out.getvalue()


def make_lua_zip():
    entries = [("main.lua", "return 1"), ("game/level.lua", "local t = {} function t.f() return 2 end return t"),
               ("bad.lua", "return +"), ("notes.txt", "x = 1"), ("win\\path.lua", "\xef\xbb\xbfreturn 3")]
    archive = zipped(entries)
    seed("lua_zip", "modules", archive)
    seed("lua_zip", "stored", zipped(entries[:2], zipfile.ZIP_STORED))
    seed("lua_zip", "enciphered", SCRIPT_SIGN + xxtea_encrypt(archive, SCRIPT_KEY))
    seed("lua_zip", "signed_chunks", zipped([("a.lua", SCRIPT_SIGN + xxtea_encrypt(b"return 5", SCRIPT_KEY)),
                                             ("b.lua", SCRIPT_SIGN[:4])]))
    seed("lua_zip", "truncated", archive[: len(archive) // 2])


def make_studio_components():
    seed("studio_components", "kinds", '{"hp": 10, "speed": 2.5, "name": "orc", "alive": true, "none": null, '
                                       '"list": [1, 2], "big": 1e300, "neg": -5000000000, "u": 18446744073709551615}')
    seed("studio_components", "nested", '{"a": {"b": {"c": [[[]]]}}, "a": 3}')
    seed("studio_components", "array_root", "[1, 2, 3]")
    seed("studio_components", "bad", '{"a": 1,')


# ---------------------------------------------------------------- deeper seeds of older targets

def wav_chunks(chunks, kind=b"WAVE"):
    body = b"".join(name + struct.pack("<I", len(data)) + data + b"\x00" * (len(data) % 2) for name, data in chunks)
    return b"RIFF" + struct.pack("<I", 4 + len(body)) + kind + body


def make_older():
    extensible = struct.pack("<HHIIHHHHIH14s", 0xFFFE, 2, 8000, 32000, 4, 16, 22, 16, 3, 1,
                             b"\x00\x00\x00\x00\x10\x00\x80\x00\x00\xaa\x00\x38\x9b\x71")
    pcm = struct.pack("<HHIIHH", 1, 1, 8000, 16000, 2, 16)
    float32 = struct.pack("<HHIIHHH", 3, 1, 8000, 32000, 4, 32, 0)
    for target in ("wave_pcm", "audio_decoder"):
        seed(target, "extensible_list", wav_chunks([(b"LIST", b"INFOISFT\x04\x00\x00\x00abc\x00"),
                                                    (b"fmt ", extensible), (b"data", b"\x01\x02" * 16)]))
        seed(target, "float_fact", wav_chunks([(b"fmt ", float32), (b"fact", struct.pack("<I", 4)),
                                               (b"data", struct.pack("<4f", 0.0, 0.5, -1.0, 1.5))]))
        seed(target, "odd_junk", wav_chunks([(b"JUNK", b"\x00" * 3), (b"fmt ", pcm), (b"data", b"\x10\x00" * 9)]))
    seed("uri", "ipv6_user", "wss://user:pw@[::1]:9443/a/b?c=d#e")
    seed("uri", "percent", "ws://h%41st:0/%zz?")
    seed("uri", "big_port", "ws://example.org:65536/")
    seed("resume_data", "full", "cairn-resume-data 1\nurl=https://example.org/f\noffset=42\netag=\"x\"\n"
                                "last-modified=Mon\ntemp=download-1.tmp\n")
    seed("resume_data", "crlf", "cairn-resume-data 1\r\nurl=https://e/f\r\noffset=-1\r\ntemp=../x\r\n")
    seed("xhr_response_head", "redirect_then_ok",
         "HTTP/1.1 301 Moved\r\nLocation: /b\r\n\r\nHTTP/1.1 200 OK\r\nContent-Type: text/plain\r\n"
         "X-Multi: a\r\n\tb\r\nBad line\r\n:empty\r\n\r\n")
    seed("version_order", "long_numbers", "1.99999999999999999999.0\n1.4294967296")
    seed("version_order", "mixed", "1.0.0-beta..2\n1.0.a")
    seed("lpack", "all_letters", b"\x14<bBhHiIlLfdnA5z>" + bytes(range(64)))
    seed("lpack", "prefixed", b"\x04=p>P" + b"\x03abc\x00\x02xy")
    seed("zip", "stored_and_deflated", zipped([("a.txt", "x" * 100)], zipfile.ZIP_STORED))
    seed("zip", "many_entries", zipped([("d/%d.lua" % i, "return %d" % i) for i in range(12)]))
    seed("zip_unpack", "nested_dirs", zipped([("a/", ""), ("a/b/c.txt", "c"), ("manifest", "{}")]))
    seed("inflate", "gzip_member", __import__("gzip").compress(b"abc" * 100, mtime=0))
    seed("inflate", "raw_multi_block", zlib.compress(bytes(range(256)) * 40, 1))
    seed("ccz", "zlib_body", b"CCZ!" + struct.pack(">HHII", 0, 2, 0, 300) + zlib.compress(b"q" * 300))
    seed("ccz", "protected_zlib", b"CCZp" + struct.pack(">HHII", 0, 2, 0, 300) + zlib.compress(b"q" * 300))
    seed("navmesh_geometry", "odd_connections",
         "c 0.5 0 0.5  2 0 2 0.5 1 0 1\r\nc nan 0 0  inf 0 0 -1 255 63 65535\n\t c 1e38 0 0 0 0 0 0.1 0 0 0\n")
    seed("base64", "crlf_lines", "QUJD\nREVG\r\nR0g=\n==\n")
    seed("xxtea", "key16", bytes([16]) + SCRIPT_KEY + xxtea_encrypt(b"hello world!", SCRIPT_KEY))


# ---------------------------------------------------------------- bounded shapes
# Small inputs that make a reader hold as much as its stated limits allow:
# each is replayed from crashes/ against its target's heap and disk bounds.

def crc8(data):
    crc = 0
    for b in data:
        crc ^= b
        for _ in range(8):
            crc = ((crc << 1) ^ 0x07) & 0xFF if crc & 0x80 else (crc << 1) & 0xFF
    return crc


def flac_largest_blocks(channels, bits):
    """A FLAC stream whose header and one frame claim blocks of 65536
    samples over `channels` channels, cut inside the frame's subframes."""
    info = struct.pack(">HH", 65535, 65535) + b"\x00\x00\x00" * 2
    packed = (44100 << 44) | ((channels - 1) << 41) | ((bits - 1) << 36) | 100000
    info += packed.to_bytes(8, "big") + b"\x00" * 16
    head = b"fLaC" + bytes([0x80, 0, 0, 34]) + info
    size_code = {8: 1, 12: 2, 16: 4, 20: 5, 24: 6, 32: 7}[bits]
    frame = bytes([0xFF, 0xF8, 0x79, ((channels - 1) << 4) | (size_code << 1), 0x00, 0xFF, 0xFF])
    frame += bytes([crc8(frame)])
    # Constant subframes, the last cut short.
    frame += (b"\x00" + b"\x00" * (bits // 8)) * (channels - 1) + b"\x00"
    return head + frame


def id3v2(body, footer_flag=False):
    """An ID3v2.4 tag around `body`, its size 7 bits to a byte; with
    `footer_flag`, flagged as followed by a footer it does not have."""
    n = len(body)
    size = bytes([(n >> 21) & 0x7F, (n >> 14) & 0x7F, (n >> 7) & 0x7F, n & 0x7F])
    return b"ID3" + bytes([4, 0, 0x10 if footer_flag else 0]) + size + body


def flac_claiming_16mib():
    """The stream information, not the last block, then an APPLICATION
    block claiming 16 MiB over the 15 bytes after it."""
    info = flac_largest_blocks(2, 16)[8:42]
    return b"fLaC" + bytes([0x00, 0, 0, 34]) + info + bytes([0x82, 0xFF, 0xFF, 0xFF]) + b"\x00" * 15


def wav_spinning_list():
    """220 bytes: after the samples, a LIST claiming 0xFFFFFF10 bytes whose
    one entry claims 0xFFFFFFF8, which sends the codec library's header walk
    back over that entry for ever."""
    pcm = struct.pack("<HHIIHH", 1, 1, 8000, 16000, 2, 16)
    body = b"fmt " + struct.pack("<I", 16) + pcm + b"data" + struct.pack("<I", 156) + b"\x00\x01" * 78
    body += b"LIST" + struct.pack("<I", 0xFFFFFF10) + b"INFO" + b"IKEY" + struct.pack("<I", 0xFFFFFFF8)
    return b"RIFF" + struct.pack("<I", 4 + len(body)) + b"WAVE" + body


def ccz_keystream_head():
    """The first word of the protected CCZ keystream under the engine's
    default key and seed (zero): 1024 zero words through XXTEA."""
    return xxtea_block([0] * 1024, (0, 0, 0, 0))[0]


def ccz_protected(claim, body):
    """A protected CCZ whose deciphered length field claims `claim` bytes
    (the keystream covers the length and the body after it; this body is
    whatever deciphers from `body`)."""
    word = struct.unpack("<I", struct.pack(">I", claim))[0] ^ ccz_keystream_head()
    return b"CCZp" + struct.pack(">HHI", 0, 0, 0) + struct.pack("<I", word) + body


def tile_cache_header(mesh_tiles, mesh_polys, cache_tiles, obstacles):
    """A tile-cache file of no tiles whose header claims these capacities."""
    nav = struct.pack("<fffffii", 0, 0, 0, 2.4, 2.4, mesh_tiles, mesh_polys)
    cache = struct.pack("<fffffiiffffii", 0, 0, 0, 0.3, 0.2, 8, 8, 2.0, 0.6, 0.9, 1.3, cache_tiles, obstacles)
    return struct.pack("<Iii", 0x54534554, 1, 0) + nav + cache


def make_bounded_shapes():
    # Glyphs of a font whose em is 16 units: at 45 pixels a 700-unit glyph
    # is nearly 2000 pixels tall, far past any atlas page.
    big = truetype(units_per_em=16)
    crash("truetype", "glyph_far_past_a_page", b"\x0d" + big)
    crash("truetype", "glyph_far_past_a_page_distance_map", b"\x2d" + big)
    crash("truetype", "glyph_far_past_a_page_outlined", b"\x4d" + big)
    # Every count of maxp at its largest: the hinting interpreter's zones,
    # stack, storage and definitions at their most, for hinted glyphs
    # plain and outlined.
    limits = (0xFFFF,) * 4 + (2,) + (0xFFFF,) * 8
    crash("truetype", "maxp_counts_largest", b"\x02" + truetype(limits=limits))
    crash("truetype", "maxp_counts_largest_outlined", b"\xdf" + truetype(limits=limits))
    crash("audio_decoder", "flac_8_channels_24_bits_largest_blocks", flac_largest_blocks(8, 24))
    crash("audio_decoder", "flac_2_channels_16_bits_largest_blocks", flac_largest_blocks(2, 16))
    # A metadata block claiming 16 MiB over the few bytes after it.
    crash("audio_decoder", "flac_metadata_block_past_the_end",
          b"fLaC" + bytes([0x80, 0, 0, 34]) + flac_largest_blocks(2, 16)[8:42] + bytes([0x04, 0xF7, 0xFF, 0xFF]) +
          b"\x00" * 15)
    for target in ("audio_file", "audio_decoder"):
        crash(target, "wav_list_entry_past_the_end", wav_spinning_list())
        # The codec library skips ID3 tags to find the format, and its FLAC
        # decoder skips them again from the first byte: behind a tag flagged
        # with a footer it lacks (106 bytes), or behind two tags, the blocks
        # it allocated were not those the check walked.
        crash(target, "flac_behind_an_id3_tag_flagged_with_a_footer",
              id3v2(b"\x00" * 35, footer_flag=True) + flac_claiming_16mib())
        crash(target, "flac_behind_two_id3_tags", id3v2(b"\x00" * 10) + id3v2(b"\x00" * 15) + flac_claiming_16mib())
        # A second stream information block claiming no bytes: the decoder
        # reads its 34 all the same, and finds the next header past where a
        # walk by the claimed lengths stops (at a last block inside them).
        short_info = bytearray(34)
        short_info[28] = 0x80
        crash(target, "flac_stream_information_shorter_than_it_reads",
              flac_claiming_16mib()[:42] + bytes(4) + bytes(short_info) + flac_claiming_16mib()[42:])
    # Protected CCZ bodies claiming nearly what deflate can make of them
    # (9285 bytes claiming 6 MB; 8129 claiming the target's inflate limit,
    # 8 MiB, 1032 times): the length is allocated before the deciphered
    # body fails to inflate.
    for name, body, claim in (("protected_9301_bytes_claiming_6_mb", 9285, 6 << 20),
                              ("protected_8145_bytes_claiming_8_mb", 8129, 8 << 20)):
        crash("ccz", name, ccz_protected(claim, bytes(range(256)) * (body // 256) + bytes(body % 256)))
    # Every capacity the reader allows, and no tile.
    crash("navmesh_tilecache", "largest_capacities_no_tiles", tile_cache_header(65536, 64, 65536, 65536))
    # 8192 x 8192 pixels of a lossy frame over 46 bytes of first partition.
    tag = 0x10 | (46 << 5)
    vp8 = bytes([tag & 0xFF, (tag >> 8) & 0xFF, tag >> 16, 0x9D, 0x01, 0x2A, 0x00, 0x20, 0x00, 0x20]) + b"\x55" * 46
    crash("image", "webp_lossy_8192_header_over_76_bytes",
          b"RIFF" + struct.pack("<I", 12 + len(vp8)) + b"WEBP" + b"VP8 " + struct.pack("<I", len(vp8)) + vp8)


def webp_lossless_one_colour(width, height, alpha):
    """A lossless WebP of width x height pixels of one colour: every prefix
    code has one symbol, so no pixel costs a bit."""
    bits = []

    def put(value, count):
        bits.extend((value >> i) & 1 for i in range(count))

    put(0x2F, 8)
    put(width - 1, 14)
    put(height - 1, 14)
    put(1 if alpha else 0, 1)
    put(0, 3)
    put(0, 1)  # no transform
    put(0, 1)  # no colour cache
    put(0, 1)  # one prefix code group
    # Green, red, blue and alpha: one 8-bit symbol each; distance: one 1-bit.
    for symbol in (0x40, 0x80, 0xC0, 0xFF):
        put(1, 1)
        put(0, 1)
        put(1, 1)
        put(symbol, 8)
    put(1, 1)
    put(0, 1)
    put(0, 1)
    put(0, 1)
    body = bytes(sum(bit << i for i, bit in enumerate(bits[n:n + 8])) for n in range(0, len(bits), 8))
    if len(body) % 2:
        body += b"\x00"
    chunk = b"VP8L" + struct.pack("<I", len(body)) + body
    return b"RIFF" + struct.pack("<I", 4 + len(chunk)) + b"WEBP" + chunk


def jpeg_segment(marker, body):
    return bytes([0xFF, marker]) + struct.pack(">H", len(body) + 2) + body


def jpeg_no_scan_data(frame, sampling, width=8192, height=8192):
    """A JPEG whose headers run up to its first scan's and stop there: one
    quantisation table, the frame (SOF marker `frame`, a component for each
    of `sampling`), a DC code for Huffman frames, the first scan's header
    (a DC scan when progressive) and no coded byte after it."""
    out = b"\xFF\xD8" + jpeg_segment(0xDB, b"\x00" + b"\x01" * 64)
    body = struct.pack(">BHHB", 8, height, width, len(sampling))
    for i, factors in enumerate(sampling):
        body += bytes([i + 1, factors, 0])
    out += jpeg_segment(frame, body)
    if frame in (0xC0, 0xC1, 0xC2):
        out += jpeg_segment(0xC4, b"\x00" + bytes([1] + [0] * 15) + b"\x00")
    scan = bytes([len(sampling)]) + b"".join(bytes([i + 1, 0]) for i in range(len(sampling)))
    progressive = frame in (0xC2, 0xCA)
    return out + jpeg_segment(0xDA, scan + (b"\x00\x00\x00" if progressive else b"\x00\x3F\x00"))


def tiff_rgba_one_strip(width, height, compression, strip):
    """A little-endian TIFF of width x height RGBA pixels (8 bits, alpha
    unassociated) in one strip of the given compression."""
    data_at = 16
    ifd_at = data_at + len(strip) + (len(strip) & 1)
    entries = [(256, 4, 1, width), (257, 4, 1, height), (258, 3, 4, 8), (259, 3, 1, compression),
               (262, 3, 1, 2), (273, 4, 1, data_at), (277, 3, 1, 4), (278, 4, 1, height),
               (279, 4, 1, len(strip)), (338, 3, 1, 2)]
    ifd = struct.pack("<H", len(entries))
    for tag, kind, count, value in entries:
        # The four sample sizes live before the strip.
        field = struct.pack("<I", value) if kind == 4 else struct.pack("<HH", value, 0)
        ifd += struct.pack("<HHI", tag, kind, count) + field
    head = b"II*\x00" + struct.pack("<I", ifd_at) + struct.pack("<HHHH", 8, 8, 8, 8)
    return (head + strip).ljust(ifd_at, b"\x00") + ifd + b"\x00" * 4


def make_claimed_sizes():
    # Pictures no texture holds, a few dozen bytes each.
    crash("image", "webp_lossless_one_colour_16384x5461", webp_lossless_one_colour(16384, 5461, False))
    crash("image", "webp_lossless_one_colour_alpha_16384x4096", webp_lossless_one_colour(16384, 4096, True))
    crash("image", "webp_lossless_one_colour_8193x16", webp_lossless_one_colour(8193, 16, False))
    # The largest pictures in 32 bytes: the decoder's own ARGB picture
    # beside the pixels it hands over.
    crash("image", "webp_lossless_one_colour_8192x8192", webp_lossless_one_colour(8192, 8192, False))
    crash("image", "webp_lossless_one_colour_alpha_8192x8192", webp_lossless_one_colour(8192, 8192, True))
    crash("image", "webp_lossless_one_colour_alpha_8192x4096", webp_lossless_one_colour(8192, 4096, True))
    # Headers of the largest picture and no scan data: progressive and
    # arithmetic-coded files allocate every coefficient before the first
    # scan is read.
    crash("image", "jpeg_progressive_8192_no_scan_data", jpeg_no_scan_data(0xC2, [0x22, 0x11, 0x11]))
    crash("image", "jpeg_progressive_grey_8192_no_scan_data", jpeg_no_scan_data(0xC2, [0x11]))
    crash("image", "jpeg_arithmetic_8192_no_scan_data", jpeg_no_scan_data(0xC9, [0x22, 0x11, 0x11]))
    crash("image", "jpeg_arithmetic_progressive_grey_8192_no_scan_data", jpeg_no_scan_data(0xCA, [0x11]))
    # The same with one coded byte: cut short, not empty.
    crash("image", "jpeg_progressive_8192_one_byte_of_scan", jpeg_no_scan_data(0xC2, [0x22, 0x11, 0x11]) + b"\x00")
    crash("image", "jpeg_progressive_grey_8192_one_byte_of_scan", jpeg_no_scan_data(0xC2, [0x11]) + b"\x00")
    # A few blocks' worth of zero bytes, then the end marker: a Huffman
    # scan that ends while it needs bits holds no picture and is refused;
    # in an arithmetic-coded one the zeros code every block left, as the
    # format allows, and it is the flat picture it claims.
    crash("image", "jpeg_progressive_grey_8192_scan_cut_by_zeros",
          jpeg_no_scan_data(0xC2, [0x11]) + b"\x00" * 20 + b"\xFF\xD9")
    crash("image", "jpeg_arithmetic_grey_8192_coded_by_zeros",
          jpeg_no_scan_data(0xC9, [0x11]) + b"\x00" * 20 + b"\xFF\xD9")
    crash("image", "jpeg_arithmetic_progressive_grey_8192_coded_by_zeros",
          jpeg_no_scan_data(0xCA, [0x11]) + b"\x00" * 20 + b"\xFF\xD9")
    # An RGBA picture of the largest size in one deflated strip, cut after
    # 100 bytes: the reader would decode the strip whole beside the raster.
    crash("image", "tiff_rgba_8192_one_deflate_strip_cut",
          tiff_rgba_one_strip(8192, 8192, 8, zlib.compress(bytes(8192 * 8192 * 4), 9)[:100]))
    # A Text widget whose outline is far wider than anything it draws.
    crash("csd_widgets", "text_outline_30000",
          '<O Name="t" ctype="TextObjectData" LabelText="Wg" FontSize="20" OutlineEnabled="True" '
          'OutlineSize="30000"><OutlineColor A="255" R="255" G="0" B="0"/></O>')
    # A list that claims the most particles a record holds and emits them.
    crash("particle_plist", "claims_1048576_particles",
          '<plist version="1.0"><dict><key>maxParticles</key><integer>1048576</integer>'
          '<key>particleLifespan</key><real>1</real><key>duration</key><real>-1</real>'
          '<key>startParticleSize</key><real>4</real></dict></plist>')
    # Layers of the largest size whose data holds no cell.
    empty = '<layer name="e{0}" width="2048" height="2048"><data></data></layer>'
    crash("tmx", "one_empty_2048_layer", tmx_map(empty.format(0)))
    crash("tmx", "eight_empty_2048_layers", tmx_map("".join(empty.format(i) for i in range(8))))
    # The same, compressed: 16 MiB of empty cells in a few kilobytes each.
    packed = base64.b64encode(zlib.compress(bytes(2048 * 2048 * 4), 9)).decode()
    crash("tmx", "four_empty_2048_zlib_layers", tmx_map("".join(
        '<layer name="z%d" width="2048" height="2048"><data encoding="base64" compression="zlib">%s</data></layer>'
        % (i, packed) for i in range(4))))
    # Maps at and past their budgets (TMXMapInfo.h): a layer of 2^21 cells
    # whose first 2^19 hold tiles, one whose cells all do, eight full layers
    # of 2^18 tiles, a few kilobytes each; and forty empty layers that each
    # inflate to 2^21 cells, 11 KB a layer.
    def zlib_layer(name, size, gid, tiles=None):
        tiles = size * size if tiles is None else tiles
        raw = struct.pack("<I", gid) * tiles + bytes(4 * (size * size - tiles))
        cells = base64.b64encode(zlib.compress(raw, 9)).decode()
        return ('<layer name="%s" width="%d" height="%d"><data encoding="base64" compression="zlib">%s</data>'
                '</layer>' % (name, size, size, cells))
    crash("tmx", "at_both_budgets", tmx_map(zlib_layer("f", 1448, 1, 1 << 19)))
    crash("tmx", "full_1448_layer", tmx_map(zlib_layer("f", 1448, 1)))
    crash("tmx", "eight_full_512_layers", tmx_map("".join(zlib_layer("f%d" % i, 512, 1) for i in range(8))))
    crash("tmx", "forty_empty_1448_zlib_layers", tmx_map("".join(zlib_layer("e%d" % i, 1448, 0) for i in range(40))))


def main():
    make_bounded_shapes()
    make_claimed_sizes()
    make_truetype()
    make_user_defaults()
    make_websocket()
    make_tmx_inline()
    make_tile_map_atlas()
    make_terrain()
    make_lua_zip()
    make_studio_components()
    make_older()


if __name__ == "__main__":
    main()
