#!/usr/bin/env python3
"""Writes the seed corpus of every fuzz target (tests/fuzz/corpus/<target>/)
and the saved inputs of faults found so far (tests/fuzz/crashes/<target>/).

Seeds are small files made here byte by byte (Python 3 standard library
only) or copied from the project's own fixtures under tests/fixtures. New
finds of scripts/fuzz land in the corpus folders beside these.

Run: python3 tests/fuzz/make_seeds.py
"""
import base64
import gzip
import io
import os
import struct
import sys
import zipfile
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
FIXTURES = os.path.join(HERE, "..", "fixtures")


def write(kind, target, name, data):
    folder = os.path.join(HERE, kind, target)
    os.makedirs(folder, exist_ok=True)
    if isinstance(data, str):
        data = data.encode()
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


def seed(target, name, data):
    write("corpus", target, name, data)


def crash(target, name, data):
    write("crashes", target, name, data)


def fixture(*parts):
    with open(os.path.join(FIXTURES, *parts), "rb") as f:
        return f.read()


def fixtures_in(folder, suffixes):
    path = os.path.join(FIXTURES, folder)
    for name in sorted(os.listdir(path)):
        if name.endswith(suffixes):
            yield name, fixture(folder, name)


# ---------------------------------------------------------------- images

def png_chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def png_rgba(width, height, pixel):
    rows = b"".join(b"\x00" + b"".join(bytes(pixel(x, y)) for x in range(width)) for y in range(height))
    return (b"\x89PNG\r\n\x1a\n"
            + png_chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
            + png_chunk(b"IDAT", zlib.compress(rows, 9))
            + png_chunk(b"IEND", b""))


def jpeg_grey_8x8():
    """A baseline 8x8 grey JPEG whose only block is all zero: one-symbol
    Huffman tables (DC category 0, AC end of block), so the scan is two
    zero bits."""
    soi = b"\xff\xd8"
    dqt = b"\xff\xdb" + struct.pack(">HB", 67, 0) + bytes([1] * 64)
    sof = b"\xff\xc0" + struct.pack(">HBHHB", 11, 8, 8, 8, 1) + bytes([1, 0x11, 0])
    dc = b"\xff\xc4" + struct.pack(">HB", 3 + 16 + 1, 0x00) + bytes([1] + [0] * 15) + bytes([0])
    ac = b"\xff\xc4" + struct.pack(">HB", 3 + 16 + 1, 0x10) + bytes([1] + [0] * 15) + bytes([0])
    sos = b"\xff\xda" + struct.pack(">HB", 8, 1) + bytes([1, 0x00, 0, 63, 0])
    return soi + dqt + sof + dc + ac + sos + b"\x3f" + b"\xff\xd9"


class Bits:
    def __init__(self):
        self.value = 0
        self.count = 0

    def put(self, value, width):
        self.value |= value << self.count
        self.count += width

    def bytes(self):
        return self.value.to_bytes((self.count + 7) // 8, "little")


def webp_lossless(width, height, argb):
    """A VP8L image of one colour: five simple one-symbol prefix codes, so
    the pixels take no bits at all."""
    bits = Bits()
    bits.put(width - 1, 14)
    bits.put(height - 1, 14)
    bits.put(1, 1)  # alpha is used
    bits.put(0, 3)  # version
    bits.put(0, 1)  # no transform
    bits.put(0, 1)  # no colour cache
    bits.put(0, 1)  # no meta prefix codes
    a, r, g, b = (argb >> 24) & 255, (argb >> 16) & 255, (argb >> 8) & 255, argb & 255
    for symbol in (g, r, b, a, 0):
        bits.put(1, 1)  # simple code
        bits.put(0, 1)  # one symbol
        bits.put(1, 1)  # of eight bits
        bits.put(symbol, 8)
    payload = b"\x2f" + bits.bytes()
    chunk = b"VP8L" + struct.pack("<I", len(payload)) + payload + (b"\x00" if len(payload) % 2 else b"")
    return b"RIFF" + struct.pack("<I", 4 + len(chunk)) + b"WEBP" + chunk


def tga(kind, width, height, depth, descriptor, payload):
    return struct.pack("<BBBHHBHHHHBB", 0, 0, kind, 0, 0, 0, 0, 0, width, height, depth, descriptor) + payload


def ktx(internal_format, width, height, levels, body):
    identifier = bytes([0xAB, 0x4B, 0x54, 0x58, 0x20, 0x31, 0x31, 0xBB, 0x0D, 0x0A, 0x1A, 0x0A])
    return identifier + struct.pack("<13I", 0x04030201, 0, 1, 0, internal_format, 0x1907, width, height, 0, 0, 1,
                                    levels, 0) + body


def dds(width, height, levels, fourcc, body):
    header = bytearray(128)
    header[0:4] = b"DDS "
    struct.pack_into("<IIIIIII", header, 4, 124, 0x000A1007, height, width, 0, 0, levels)
    struct.pack_into("<II", header, 76, 32, 0x4)
    header[84:88] = fourcc
    return bytes(header) + body


def make_images():
    for name, data in fixtures_in("images", (".png", ".ccz", ".gz", ".tif", ".tga", ".pvr", ".pkm", ".dds", ".ktx")):
        seed("image", name, data)
    seed("image", "grey8.jpg", jpeg_grey_8x8())
    seed("image", "red2x2.webp", webp_lossless(2, 2, 0xFFFF0000))
    for name, data in fixtures_in("images", (".tga",)):
        seed("tga", name, data)

    # Faults found by fuzzing, kept as regression inputs.
    # KTX of an unknown internal format claiming 16384 x 16384: no level
    # data at all, yet a gigabyte was allocated for its pixels.
    crash("image", "ktx_unknown_format_huge", ktx(0x1234, 16384, 16384, 1, b"\x00" * 4)[:83])
    # DDS of an unknown fourCC, 8192 x 16384 and nothing after the header.
    crash("image", "dds_unknown_fourcc_huge", dds(8192, 16384, 1, b"ABCD", b"\x00" * 60))
    # DDS of height 0, an unknown fourCC and a width whose row length
    # overflowed an int in the texture upload.
    crash("image", "dds_height_zero", dds(0x4000000, 0, 1, b"ABCD", b"\x00" * 64))
    # TGA claiming 32767 x 32767 at 32 bits with 13 bytes of pixels.
    crash("image", "tga_huge_header", tga(2, 32767, 32767, 32, 0, b"\x00" * 13))
    crash("tga", "tga_huge_header", tga(2, 32767, 32767, 32, 0, b"\x00" * 13))
    crash("tga", "tga_rle_huge_header", tga(10, 32767, 32767, 32, 0, b"\xff\x01\x02\x03\x04"))


def make_nine_patch():
    def border(x, y):
        return (0, 0, 0, 255) if (y == 0 and 3 <= x < 13) or (x == 0 and 3 <= y < 13) else (0, 0, 0, 0)

    sheet = png_rgba(16, 16, border)
    seed("nine_patch", "whole", struct.pack("<ffffB", 0, 0, 16, 16, 0) + sheet)
    seed("nine_patch", "rotated", struct.pack("<ffffB", 2, 2, 12, 10, 1) + sheet)
    seed("nine_patch", "fallback_image", struct.pack("<ffffB", 0, 0, 16, 16, 0))
    # Huge floats: the casts to int were undefined and x + width wrapped.
    crash("nine_patch", "huge_frame", struct.pack("<ffffB", 1.0, 0.0, 2.2e9, 8.0, 0))
    crash("nine_patch", "wrapping_frame", struct.pack("<ffffB", 2147483000.0, 0.0, 2000.0, 8.0, 0))
    crash("nine_patch", "nan_frame", struct.pack("<ffffB", float("nan"), 0.0, 8.0, float("inf"), 1))


# ---------------------------------------------------------------- bytes

def xxtea_block(v, k):
    """XXTEA over the 32-bit words `v` (in place) with the four key words `k`."""
    delta = 0x9E3779B9
    n = len(v)
    z = v[n - 1]
    total = 0
    for _ in range(6 + 52 // n):
        total = (total + delta) & 0xFFFFFFFF
        e = (total >> 2) & 3
        for p in range(n):
            y = v[(p + 1) % n]
            mx = ((((z >> 5) ^ (y << 2)) + ((y >> 3) ^ (z << 4))) ^ ((total ^ y) + (k[(p & 3) ^ e] ^ z))) & 0xFFFFFFFF
            v[p] = (v[p] + mx) & 0xFFFFFFFF
            z = v[p]
    return v


def xxtea_encrypt(data, key):
    """The engine's XXTEA with its appended length word."""
    key = (key + b"\x00" * 16)[:16]
    padded = data + b"\x00" * ((4 - len(data) % 4) % 4)
    v = list(struct.unpack("<%dI" % (len(padded) // 4), padded)) + [len(data)]
    return struct.pack("<%dI" % len(v), *xxtea_block(v, struct.unpack("<4I", key)))


SCRIPT_KEY = b"fuzz-key-0123456"
SCRIPT_SIGN = b"FUZZSIGN"


def make_bytes():
    text = b"The quick brown fox jumps over the lazy dog. " * 8
    seed("inflate", "zlib", zlib.compress(text, 9))
    seed("inflate", "gzip", gzip.compress(text, 9, mtime=0))
    seed("inflate", "truncated", zlib.compress(text, 9)[:20])
    seed("inflate", "stored", zlib.compress(b"abc", 0))

    rgba_ccz = fixture("images", "rgba.png.ccz")
    seed("ccz", "plain", rgba_ccz)
    seed("ccz", "protected", b"CCZp" + struct.pack(">HHII", 0, 2, 0, len(text)) + zlib.compress(text, 9))
    seed("ccz", "short_body", b"CCZ!" + struct.pack(">HHII", 0, 2, 0, 1000) + zlib.compress(text, 9)[:10])

    seed("zip", "sample.zip", fixture("files", "sample.zip"))
    buffer = io.BytesIO()
    with zipfile.ZipFile(buffer, "w") as z:
        # Fixed dates keep the seed byte-identical from run to run.
        z.writestr(zipfile.ZipInfo("a.txt", (1980, 1, 1, 0, 0, 0)), "hello")
        z.writestr(zipfile.ZipInfo("dir/b.lua"), "return 1", compress_type=zipfile.ZIP_DEFLATED)
        z.writestr(zipfile.ZipInfo("empty", (1980, 1, 1, 0, 0, 0)), "")
    seed("zip", "three_entries.zip", buffer.getvalue())

    seed("base64", "plain", b"aGVsbG8gd29ybGQ=")
    seed("base64", "lines", b"QUJD\nREVG\r\nR0g=\n")
    seed("base64", "no_padding", b"YWJjZA")
    seed("base64", "stray", b"Y*W=Jj")

    for i, message in enumerate((b"", b"a", b"hello xxtea", bytes(range(64)))):
        key = b"k" * (i * 5)
        seed("xxtea", "sealed%d" % i, bytes([len(key)]) + key + xxtea_encrypt(message, key))
    seed("xxtea", "odd_length", b"\x04abcd" + b"\x01\x02\x03\x04\x05\x06\x07")


# ---------------------------------------------------------------- text

PLIST_XML = """<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
  <key>name</key><string>caf&#233; &amp; co</string>
  <key>count</key><integer>-42</integer>
  <key>ratio</key><real>0.25</real>
  <key>on</key><true/>
  <key>blob</key><data>aGVsbG8=</data>
  <key>when</key><date>2020-01-01T00:00:00Z</date>
  <key>list</key><array><string>a</string><integer>1</integer><array/><dict/></array>
</dict>
</plist>
"""


def make_text():
    seed("plist", "sample.bplist", fixture("files", "sample.bplist"))
    seed("plist", "sample.xml", PLIST_XML)
    seed("plist", "array_root.xml", '<plist version="1.0"><array><real>1e300</real><false/></array></plist>')
    for name, data in fixtures_in("sprites", (".plist",)):
        seed("plist", name, data)

    for name, data in fixtures_in("materials", (".material",)):
        seed("material", name, data)
        seed("properties", name, data)
    seed("material", "sprite.material", fixture("settings", "sprite.material"))
    seed("properties", "nested", """
base b1
{
    ${tint} = 1, 0, 0, 1
    colour = ${tint}
    m = 1,0,0,0, 0,1,0,0, 0,0,1,0, 0,0,0,1
    child c1 : b1 { n = 3 }
}
derived d1 : b1
{
    // a comment
    text = "quoted value"
}
""")

    for target in ("sax_tinyxml", "sax_intrusive"):
        seed(target, "plist.xml", PLIST_XML)
        seed(target, "entities.xml", '<a x="1&amp;2" y=\'&lt;&#x41;&#66;\'><b/>text &gt; <![CDATA[raw]]><!-- c --></a>')
        seed(target, "declaration.xml", '<?xml version="1.0"?><!DOCTYPE a><a><?pi data?><b c="d"></b></a>')
        seed(target, "unclosed.xml", "<a><b>")

    seed("store_index", "index", "a.png,pack0,0,16^b.plist,pack0,16,32^c.mp3,pack0,48,8^")
    seed("store_index", "damaged", "a.png,pack0,0^b.png,pack0,-1,4^ ^c.png,nowhere,0,4^d,pack0,250,100^")

    nine = """<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict><key>frames</key><dict>
<key>button.9.png</key><dict><key>frame</key><string>{{0,0},{32,32}}</string>
<key>offset</key><string>{0,0}</string><key>rotated</key><false/>
<key>sourceColorRect</key><string>{{0,0},{32,32}}</string><key>sourceSize</key><string>{32,32}</string></dict>
<key>turned.9.png</key><dict><key>frame</key><string>{{2,2},{20,24}}</string>
<key>offset</key><string>{0,0}</string><key>rotated</key><true/>
<key>sourceColorRect</key><string>{{0,0},{24,20}}</string><key>sourceSize</key><string>{24,20}</string></dict>
</dict><key>metadata</key><dict><key>format</key><integer>2</integer>
<key>textureFileName</key><string>sheet.png</string></dict></dict></plist>
"""
    seed("sprite_sheet", "nine_patch.plist", nine)
    for name, data in fixtures_in("sprites", (".plist",)):
        if name.startswith("sheet"):
            seed("sprite_sheet", name, data)
    crash("sprite_sheet", "nine_patch_huge_frame.plist",
          nine.replace("{{0,0},{32,32}}</string>\n<key>offset", "{{2147483000,0},{2000,8}}</string>\n<key>offset"))

    for name, data in fixtures_in("sprites", ("anim_v1.plist", "anim_v2.plist")):
        seed("animations", name, data)
    seed("animations", "own_frames.plist", """<plist version="1.0"><dict>
<key>animations</key><dict><key>walk</key><dict><key>frames</key><array>
<dict><key>spriteframe</key><string>a.png</string><key>delayUnits</key><real>1</real></dict>
<dict><key>spriteframe</key><string>b.png</string><key>delayUnits</key><real>2</real>
<key>notification</key><dict><key>k</key><string>v</string></dict></dict>
</array><key>delayPerUnit</key><real>0.1</real><key>loops</key><integer>2</integer></dict></dict>
<key>properties</key><dict><key>format</key><integer>2</integer>
<key>spritesheets</key><array><string>frames.plist</string></array></dict></dict></plist>
""")

    seed("lua_loader", "plain", b"\x00return 1 + 2")
    seed("lua_loader", "bom", b"\x00\xef\xbb\xbflocal t = {1, 2, 'x'} return t")
    seed("lua_loader", "seal_here", b"\x01local function f(a, ...) return select('#', ...) end return f")
    seed("lua_loader", "syntax_error", b"\x00return (")
    seed("lua_loader", "signed", b"\x00" + SCRIPT_SIGN + xxtea_encrypt(b"return 'deciphered'", SCRIPT_KEY))
    seed("lua_loader", "signed_bom", b"\x00" + SCRIPT_SIGN + xxtea_encrypt(b"\xef\xbb\xbfreturn 13", SCRIPT_KEY))
    seed("lua_loader", "sign_only", b"\x00" + SCRIPT_SIGN)
    seed("lua_loader", "sign_prefix", b"\x00" + SCRIPT_SIGN[:3])
    seed("lua_loader", "bad_cipher", b"\x00" + SCRIPT_SIGN + b"12345678")

    seed("console", "help", "help\n")
    seed("console", "separated", "version|fileutils|config\n")
    seed("console", "director", "director pause\ndirector resume\ndirector -h\n")
    seed("console", "touch", "touch tap 10 20\ntouch swipe 1 2 30 40\n")
    seed("console", "upload", "upload fuzz.txt aGVsbG8=\n")
    seed("console", "debugmsg", "debugmsg on\ndebugmsg off\nunknown words here\n")
    seed("console", "texture", "texture\ntexture flush\nprojection\nresolution\nfps on\nscenegraph\nexit\n")


def wav(rate, channels, bits, frames, fmt_tag=1, data_size=None):
    width = bits // 8
    if bits == 8:
        body = bytes((128 + (i * 37) % 100) & 0xFF for i in range(frames * channels))
    else:
        body = b"".join(struct.pack("<h", ((i * 911) % 20000) - 10000) for i in range(frames * channels))
    size = len(body) if data_size is None else data_size
    fmt = struct.pack("<HHIIHH", fmt_tag, channels, rate, (rate * channels * width) & 0xFFFFFFFF, channels * width,
                      bits)
    return (b"RIFF" + struct.pack("<I", 36 + len(body)) + b"WAVE" + b"fmt " + struct.pack("<I", 16) + fmt +
            b"data" + struct.pack("<I", size) + body)


def rifx(rate, channels, frames):
    body = b"".join(struct.pack(">h", ((i * 911) % 20000) - 10000) for i in range(frames * channels))
    fmt = struct.pack(">HHIIHH", 1, channels, rate, rate * channels * 2, channels * 2, 16)
    return (b"RIFX" + struct.pack(">I", 36 + len(body)) + b"WAVE" + b"fmt " + struct.pack(">I", 16) + fmt +
            b"data" + struct.pack(">I", len(body)) + body)


def make_wave_pcm():
    seed("wave_pcm", "mono16.wav", wav(8000, 1, 16, 200))
    seed("wave_pcm", "stereo8.wav", wav(11025, 2, 8, 100))
    seed("wave_pcm", "rifx.wav", rifx(22050, 2, 50))
    seed("wave_pcm", "long_claim.wav", wav(44100, 2, 16, 64, data_size=0xFFFFFFFF))
    seed("wave_pcm", "float.wav", wav(8000, 1, 32, 20, fmt_tag=3))
    seed("wave_pcm", "chunks.wav", fixture("audio", "mono16_chunks.wav"))
    # A format chunk shorter than its fields, and a chunk size that runs
    # the walk past the end.
    seed("wave_pcm", "short_fmt.wav", b"RIFF\x10\x00\x00\x00WAVEfmt \x04\x00\x00\x00\x01\x00\x01\x00")
    seed("wave_pcm", "runaway.wav", b"RIFF\x00\x00\x00\x00WAVEJUNK\xf0\xff\xff\xffdata")


def make_audio():
    seed("audio_decoder", "mono16.wav", wav(8000, 1, 16, 400))
    seed("audio_decoder", "stereo8.wav", wav(11025, 2, 8, 300))
    seed("audio_decoder", "three_channels.wav", wav(8000, 3, 16, 50))
    seed("audio_decoder", "empty.wav", wav(44100, 2, 16, 0))
    # A data chunk that claims far more than the file holds.
    seed("audio_decoder", "long_claim.wav", wav(44100, 2, 16, 64, data_size=0x7FFFFFF0))
    seed("audio_decoder", "float.wav", wav(8000, 1, 32, 100, fmt_tag=3))
    seed("audio_decoder", "slow_rate.wav", wav(3, 1, 16, 40))
    seed("audio_decoder", "tone.flac", fixture("audio", "stereo16_22050.flac"))
    seed("audio_decoder", "head.mp3", fixture("audio", "stereo_44100.mp3")[:3000])
    seed("audio_decoder", "head.caf", fixture("audio", "stereo16_22050.caf")[:2000])
    seed("audio_decoder", "head.aiff", fixture("audio", "stereo16_22050.aiff")[:2000])


# ---------------------------------------------------------------- fonts

def fnt_block(kind, body):
    return struct.pack("<BI", kind, len(body)) + body


def make_fonts():
    # The targets write their own 32 x 32 "page.png" beside the input.
    for name in ("text_lf.fnt", "text_crlf.fnt"):
        seed("fnt_text", name, fixture("fonts", name).replace(b"block_page.png", b"page.png"))
    seed("fnt_text", "no_newline", b"info face=\"x\" size=12\ncommon lineHeight=8")
    seed("fnt_text", "keys_missing", b"char id=65 x=1 y=2\nkerning first=65\npage id=0 file=\"page.png\n"
         b"info face padding=1,2\ncommon lineHeight=99999999999999999999\n")
    # The binary target puts "BMF" and a version in front of each input.
    info = struct.pack("<hBBHB4B", -32, 0, 0, 100, 1, 1, 2, 3, 4) + b"\x01\x01\x00Block\x00"
    common = struct.pack("<HHHHHBBBBB", 16, 12, 32, 32, 1, 0, 0, 0, 0, 0)
    chars = b"".join(struct.pack("<IHHHHhhhBB", c, x, 0, 8, 12, 0, 0, 9, 0, 15)
                     for c, x in ((65, 0), (66, 8), (70000, 16)))
    kerning = b"".join(struct.pack("<IIh", a, b, n) for a, b, n in ((65, 86, -1), (86, 65, -1), (65, 65, 2)))
    whole = (fnt_block(1, info) + fnt_block(2, common) + fnt_block(3, b"page.png\x00") + fnt_block(4, chars)
             + fnt_block(5, kerning))
    seed("fnt_binary", "whole", whole)
    seed("fnt_binary", "truncated", whole[:-7])
    seed("fnt_binary", "short_blocks", fnt_block(1, b"\x01") + fnt_block(4, b"\x00" * 19) + fnt_block(9, b"zz"))
    seed("fnt_binary", "unterminated_page", fnt_block(2, common) + fnt_block(3, b"page.png") + fnt_block(4, chars))
    plist = ('<plist version="1.0"><dict><key>textureFilename</key><string>page.png</string>'
             "<key>itemWidth</key><integer>%s</integer><key>itemHeight</key><integer>%s</integer>"
             "<key>firstChar</key><integer>%s</integer></dict></plist>")
    seed("charmap_plist", "grid", plist % (8, 8, 48))
    seed("charmap_plist", "zero_width", plist % (0, 8, 48))
    seed("charmap_plist", "huge", plist % (2147483647, -2147483648, 4294967296))
    seed("charmap_plist", "no_image", plist.replace("page.png", "none.png") % (8, 8, 48))


def make_network():
    for name, text in [
        ("full", "ws://example.com:8080/chat/room?id=7#top"),
        ("secure_caps", "WSS://Example.COM/a"),
        ("ipv6", "wss://[2001:db8::1]:443"),
        ("userinfo", "ws://bob:secret@host:0/x"),
        ("no_scheme", "example.com:9000/socket"),
        ("port_wraps", "ws://host:70000/"),
        ("port_letters", "ws://host:80a/"),
        ("open_bracket", "ws://[::1/"),
        ("late_slashes", "ws:x://y?q#f"),
    ]:
        seed("uri", name, text)


def make_particles():
    for name, data in fixtures_in("particles", (".plist",)):
        seed("particle_plist", name, data)
    seed("particle_plist", "folder_fire.plist", fixture("particles", "fx", "fire.plist"))
    head = '<plist version="1.0"><dict>'
    seed("particle_plist", "huge_count", head + '<key>maxParticles</key><integer>2147483647</integer></dict></plist>')
    seed("particle_plist", "negative_count", head + '<key>maxParticles</key><integer>-5</integer>'
         '<key>particleLifespan</key><real>0</real></dict></plist>')
    seed("particle_plist", "zero_life", head + '<key>maxParticles</key><integer>20</integer>'
         '<key>emitterType</key><integer>1</integer><key>minRadius</key><real>-1</real></dict></plist>')
    seed("particle_plist", "zlib_image", head + '<key>maxParticles</key><integer>4</integer>'
         '<key>particleLifespan</key><real>1</real><key>textureImageData</key><string>%s</string></dict></plist>'
         % __import__("base64").b64encode(zlib.compress(png_rgba(2, 2, lambda x, y: (9, 9, 9, 255)))).decode())


# ---------------------------------------------------------------- network

def make_http():
    seed("http_head", "redirect_then_ok", "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 302 Found\r\nLocation: /x\r\n"
         "Content-Length: 0\r\n\r\nHTTP/1.1 200 OK\r\nContent-Length: 5\r\nX-Rep: a\r\nx-rep: b\r\n\r\n")
    seed("http_head", "partial", "HTTP/1.1 206 Partial Content\r\nContent-Range: bytes 100-199/200\r\n"
         "ETag: \"v1\"\r\nContent-Length: 100\r\n\r\n")
    seed("http_head", "folded_trailers", "HTTP/2 200\r\nX-Long: a\r\n\t b\r\n: no name\r\nnone\r\n\r\n"
         "Trailer: after\r\n")
    seed("http_head", "bad_status", "HTTP/1.1 2x0 OK\r\nA: b\r\n\r\n")
    seed("xhr_response_head", "ok", "HTTP/1.1 200 OK\nContent-Type: text/plain\nX-Rep: a\nX-Rep: b")
    seed("xhr_response_head", "bare_status", "HTTP/1.1\n\nno colon here\n: empty name\nHTTP")
    blob = ("cairn-resume-data 1\nurl=http://127.0.0.1:8080/big\noffset=294912\netag=\"big-1\"\n"
            "last-modified=Tue, 01 Dec 2026 10:00:00 GMT\ntemp=download-Ab12Cd.tmp\n")
    seed("resume_data", "whole", blob)
    seed("resume_data", "escaping_temp", blob.replace("download-Ab12Cd.tmp", "../../Documents/save.dat"))
    seed("resume_data", "huge_offset", blob.replace("294912", "99999999999999999999"))
    seed("resume_data", "no_magic", blob.split("\n", 1)[1])


# ---------------------------------------------------------------- tile maps

def make_tilemaps():
    for name, data in fixtures_in("tilemaps", (".tmx", ".tsx")):
        seed("tmx", name, data)
    # Data that stops short of its layer, an unknown compression, a stray
    # tile in an encoded layer, a huge size, mixed encodings.
    layer = '<map width="2" height="2"><tileset firstgid="1" tilewidth="8" tileheight="8"/>%s</map>'
    seed("tmx", "short_base64.tmx", layer % '<layer width="2" height="2"><data encoding="base64">AQAAAA==</data></layer>')
    seed("tmx", "short_zlib.tmx", layer % ('<layer width="2" height="2"><data encoding="base64" compression="zlib">%s'
                                           '</data></layer>' % base64.b64encode(zlib.compress(b"\1\0\0\0")).decode()))
    seed("tmx", "unknown_compression.tmx",
         layer % '<layer width="2" height="2"><data encoding="base64" compression="lz4">AQAAAA==</data></layer>')
    seed("tmx", "stray_tile.tmx", layer % ('<layer width="1" height="1"><data encoding="csv">1</data>'
                                           '<tile gid="9"/><tile gid="9"/></layer>'))
    seed("tmx", "huge.tmx", layer % '<layer width="99999" height="99999"><data><tile gid="1"/></data></layer>')
    seed("tmx", "mixed.tmx", layer % ('<layer width="1" height="1"><data encoding="base64">AQAAAA==</data></layer>'
                                      '<layer width="1" height="1"><data encoding="csv">2</data></layer>'
                                      '<layer width="1" height="1"><data><tile gid="3"/></data></layer>'))
    seed("tmx", "orphans.tmx", '<map><data encoding="csv">1</data><tile id="1"/><property name="a" value="1"/>'
                               '<object/><polygon points="1,2 3"/><tileoffset x="1"/><image source="a"/></map>')
    crash("tmx", "self_tsx.tmx", '<map><tileset firstgid="1" source="fuzz.tmx"/></map>')


def make_studio():
    for name, data in fixtures_in("studio", (".compact",)):
        seed("compact_tree", name, data)
    for name, data in fixtures_in("studio", (".csb",)):
        if name.startswith("lang_"):
            seed("csb_language", name, data)
        else:
            seed("csb_scene", name, data)
    scene = fixture("studio", "scene_tree.csb")
    seed("csb_scene", "truncated.csb", scene[: len(scene) // 2])
    seed("csb_scene", "root_past_end.csb", b"\xff\xff\x00\x00" + scene[4:])
    for name, data in fixtures_in(os.path.join("studio", "readers"), (".csb",)):
        seed("csb_scene", "reader_" + name, data)
    seed("csd_widgets", "button.csd", '<O Name="b" Scale9Enable="True" FontSize="x" DisplayState="False" '
                                      'OutlineEnabled="True"><Size X="1e39" Y="-5"/><TextColor R="999"/>'
                                      '<NormalFileData Type="PlistSubImage" Path="a" Plist="p"/>'
                                      '<OutlineColor A="1"/></O>')
    seed("csd_widgets", "widgets.csd", '<O CheckedState="True" ProgressType="" ProgressInfo="-9" PercentInfo="999" '
                                       'LabelText="a&#10;b" IsLocalized="True" MaxLengthEnable="True" '
                                       'CharWidth="-1"><FileData Path=""/><ImageFileData Type="Normal"/>'
                                       '<LabelAtlasFileImage_CNB Path="n.png"/><FontResource/></O>')
    seed("csd_widgets", "containers.csd", '<O HorizontalAlignmentType="HT_Right" AreaWidth="-7" ShadowEnabled="True" '
                                          'ShadowOffsetX="nan" ComboBoxIndex="9" BackColorAlpha="-1" '
                                          'Scale9Enable="True" ScrollDirectionType="Vertical_Horizontal" '
                                          'BarAutoHideTime="inf"><OutlineColor R="999"/><Size X="1e39"/>'
                                          '<FileData Type="PlistSubImage" Path="a"/><FileData Path="b"/>'
                                          '<InnerNodeSize Width="-1e39"/><ColorVector ScaleY="x"/></O>')
    seed("csd_widgets", "tabs.csd", '<O HeaderPlace="LEFT" HeaderWidth="-9" SelectedTabZoom="nan" SelectedTabIndex="99" '
                                    'FontSize="1e12"><TextColor R="999"/><NormalBackFileData Type="PlistSubImage"/>'
                                    '<Children><N ctype="TabItemObjectData"><Header/><Children/></N></Children></O>')
    for name, data in fixtures_in(os.path.join("studio", "scenes"), (".csd",)):
        seed("csd_scene", name, data)
    seed("csd_scene", "tabs.csd", '<F><Content><ObjectData><Children><N ctype="TabControlObjectData"><Children>'
                                  '<N ctype="TabItemObjectData"><Header TitleText="a"/><Container ctype="PanelObjectData"/>'
                                  '<Children><N ctype="TabControlObjectData"/></Children></N>'
                                  '<N ctype="TabItemObjectData"><Container/></N>'
                                  '</Children></N></Children></ObjectData></Content></F>')
    seed("csd_scene", "deep.csd", "<F><Content><ObjectData>" + "<Children><N>" * 45 + "</N></Children>" * 45
         + "</ObjectData></Content></F>")
    seed("csd_scene", "odd_values.csd", '<F><Content><ObjectData ctype="ProjectNodeObjectData" '
                                        'InnerActionSpeed="nan"><FileData Path="loop.csd"/><Children>'
                                        '<N ctype="SimpleAudioObjectData" Volume="1e300"/>'
                                        '<N ctype="GameMapObjectData"><FileData Path="x.tmx"/></N></Children>'
                                        '</ObjectData><Animation Duration="-1"/></Content></F>')
    seed("csd_scene", "three_d.csd", '<F><Content><ObjectData><Children>'
                                     '<N ctype="Node3DObjectData" CameraFlagMode="99999" Alpha="-7">'
                                     '<Position3D X="nan" Z="1e300"/><Scale3D/><CColor R="999"/><Children>'
                                     '<N ctype="Sprite3DObjectData" LightFlag="LIGHT99" RunAction3D="True">'
                                     '<FileData Path="missing.c3b" Type="Odd"/></N></Children></N>'
                                     '<N ctype="Light3DObjectData" Type="SPOT" OuterAngle="inf" Range="-1"/>'
                                     '<N ctype="UserCameraObjectData" Fov="0" SkyBoxEnabled="True"><ClipPlane/>'
                                     '<BackImage Path="" Type="x"/></N>'
                                     '<N ctype="SkeletonNodeObjectData" Length="-1e40"><BlendFunc Src="-9"/></N>'
                                     '</Children></ObjectData></Content></F>')
    seed("csd_scene", "armature_particle.csd", '<F><Content><ObjectData><Children>'
                                              '<N ctype="ArmatureNodeObjectData" IsAutoPlay="True" IsLoop="x" '
                                              'CurrentAnimationName=""><FileData Path="a\\b.old/.ExportJson"/>'
                                              '<FileData/></N>'
                                              '<N ctype="Particle3DObjectData" Path="x.pu"><FileData Type="Odd"/>'
                                              '<FileData Path="missing.pu" Type="Normal"/></N>'
                                              '</Children></ObjectData></Content></F>')
    for name, data in fixtures_in(os.path.join("studio", "scenes"), (".json",)):
        seed("json_scene", name, data)
    seed("json_scene", "deep.json", '{"nodeTree": ' + '{"classname": "Node", "children": [' * 300 + "{}"
         + "]}" * 300 + "}")
    seed("json_scene", "odd_values.json", '{"textures": ["a", 5], "texturesPng": [], "nodeTree": {"classname": '
                                          '"ListView", "options": {"classname": "ListView", "opacity": 1e300, '
                                          '"components": [{"componentType": "ComAudio", "comAudioloop": 3}]}, '
                                          '"children": [{"classname": "Sprite", "options": {"fileName": 7}}]}}')
    for name, data in fixtures_in("armature", (".xml",)):
        seed("armature_xml", name, data)
    for name, data in fixtures_in("armature", (".ExportJson", ".json")):
        seed("armature_json", name, data)
    for name, data in fixtures_in("armature", (".csb",)):
        seed("armature_binary", name, data)
    seed("armature_xml", "deep_parent.xml", '<r><armatures><armature name="a"><b name="p"/><b name="c" parent="p"/>'
                                           '</armature></armatures><animations><animation name="a"><mov>'
                                           '<b name="c"><f dr="2147483647"/><f dr="2147483647"/></b>'
                                           '<b name="p"><f dr="-5"/><f/></b></mov></animation></animations></r>')
    for name, data in fixtures_in("studio_scene", (".json", ".JSON", ".csb")):
        seed("studio_scene", name, data)
    seed("studio_scene", "deep.json", '{"classname": "CCNode", "gameobjects": ['
         + '{"classname": "CCNode", "gameobjects": [' * 400 + "{}" + "]}" * 400 + "]}")
    seed("studio_scene", "odd_values.json", '{"classname": "CCNode", "objecttag": 1e300, "CanvasSize": 5, '
                                            '"components": [{"classname": "CCSprite", "fileData": 3}, '
                                            '{"classname": "CCComAudio", "fileData": {"path": 7}}], '
                                            '"Triggers": [{"id": -4, "events": [{"id": 1e40}, {}], '
                                            '"conditions": [{"classname": "ComRender"}]}]}')
    for name, data in fixtures_in(os.path.join("studio", "ui"), (".json",)):
        seed("old_ui_json", name, data)
    for name, data in fixtures_in(os.path.join("studio", "ui"), (".compact",)):
        if not name.startswith("bench_"):  # too large to fuzz from
            seed("old_ui_binary", name, data)
    seed("old_ui_json", "deep.json", '{"version": "0.2.5.0", "widgetTree": ' + '{"classname": "Panel", "children": [' * 300
         + "{}" + "]}" * 300 + "}")
    seed("old_ui_json", "odd_values.json", '{"widgetTree": {"classname": "ScrollView", "options": {"direction": 1e300,'
                                           ' "name": 5, "opacity": -1, "colorType": 99, "hAlignment": 7}}}')
    seed("armature_json", "old_version.json", '{"armature_data":[{"version":0.1}],"animation_data":[{"mov_data":'
                                              '[{"mov_bone_data":[{"frame_data":[{"dr":2147483647},{"dr":9}]}]}]}]}')


def make_script_libs():
    desc = fixture("protobuf", "fixture.desc")
    head = struct.pack("<H", len(desc)) + desc
    for index, name in ((0, "player"), (1, "scalars"), (3, "inventory"), (1, "big_u64")):
        seed("protobuf", name, head + bytes([index]) + fixture("protobuf", name + ".bin"))
    seed("protobuf", "truncated", head + b"\x00" + fixture("protobuf", "player.bin")[:20])
    seed("protobuf", "bad_descriptor", struct.pack("<H", 9) + desc[:9] + b"\x00")

    # pbc's C functions: a descriptor set and a message of one of its types.
    chk, every = fixture("pbc", "chk.pb"), fixture("pbc", "all.pb")
    for name, d, message in (
            ("item", chk, bytes.fromhex("08 01 12 01 78 18 02 22 03 01 AC 02 2A 06 08 02 2A 02 08 03 3D 05 00 00 00")),
            ("item_scalars", chk, bytes.fromhex("30 03 41 00 00 00 00 00 00 F8 3F 48 01 50 FF FF FF FF FF FF FF FF FF 01"
                                                "58 FF FF FF FF 0F 62 01 61 62 00")),
            ("extended", every, bytes.fromhex("08 FF FF FF FF 0F 11 01 00 00 00 00 00 00 00 1D FE FF FF FF 22 08 00 00"
                                              "80 3F 00 00 00 40 32 01 00 A0 06 07")),
            ("descriptor", chk, chk),
            ("no_types", b"", bytes.fromhex("08 01"))):
        seed("pbc", name, struct.pack("<H", len(d)) + d + message)

    def unpack_seed(name, fmt, data):
        seed("lpack", name, bytes([len(fmt)]) + fmt + data)
    unpack_seed("integers", b"<bhi>HIlL", bytes(range(40)))
    unpack_seed("strings", b"zpPaA3", b"ab\x00\x02cd\x00\x01e" + b"\x01" + b"\x00" * 7 + b"fghi")
    unpack_seed("floats", b"=f d n2", bytes(range(1, 33)))
    unpack_seed("counts", b"b99999999999 A7", b"\x01\x02")
    # The first data byte is also the start of a second read (signed).
    unpack_seed("separators", b"b,b b", b"\x01\x02\x03")
    unpack_seed("unterminated", b"z2b", b"\x02abc")
    unpack_seed("past_end", b"bA0", b"\x7f\x01")
    unpack_seed("before_start", b">hI", b"\xfe\x00\x01\x02\x03")
    unpack_seed("prefix_short", b"<pPa", b"\x05ab")

    # lsqlite3: a mode byte (bits 0-3: which callback closes the database;
    # bit 4: a second object of the connection; bit 7: the commit hook
    # refuses), then SQL.
    statements = [
        (0, "SELECT ?/2, typeof(?), :a, $b, @c, ?5"),
        (1, "INSERT INTO t VALUES (f(1), i(2.7), 'x'); UPDATE t SET a = 3; DELETE FROM t WHERE b > 2"),
        (2, "BEGIN; INSERT INTO t VALUES (1, 2, 3); COMMIT"),
        (3, "BEGIN; INSERT INTO t VALUES (1, 2, 3); ROLLBACK"),
        (4, "SELECT a, b FROM t ORDER BY c COLLATE c"),
        (5, "SELECT f(a, b, c), e('boom') FROM t"),
        (6, "SELECT g(a), g(b) FROM t GROUP BY c"),
        (7, "SELECT g() FROM t WHERE 0"),
        (8, "SELECT c FROM t ORDER BY c COLLATE c DESC"),
        (9, "SELECT * FROM t; SELECT 42 AS z; SELEC nonsense"),
        (10, "WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n) SELECT count(*) FROM n"),
        (130, "CREATE TABLE u (id INTEGER PRIMARY KEY, v BLOB); INSERT INTO u (v) VALUES (x'00'), (zeroblob(9))"),
        (11, "SELECT abs(-9223372036854775808)"),
        (12, ""),
        (16, "SELECT h(a), h(b, c) FROM t; SELECT :a, $b, ?1, ?3"),
    ]
    for mode, sql in statements:
        seed("lsqlite3", "mode%d" % mode, bytes([mode]) + sql.encode())


def make_extension():
    project = (
        '{"packageUrl": "http://127.0.0.1:8000/pkg", "remoteManifestUrl": "http://127.0.0.1:8000/project.manifest",'
        ' "remoteVersionUrl": "http://127.0.0.1:8000/version.manifest", "version": "1.2.3",'
        ' "groupVersions": {"1": "1.0", "2": 2}, "engineVersion": "3.0",'
        ' "assets": {"src/main.lua": {"md5": "0cc175b9c0f1b6a831c399e269772661", "size": 12},'
        ' "res/pack.zip": {"md5": "92eb5ffee6ae2fec3ad71c777531578f", "compressed": true, "downloadState": 1},'
        ' "odd": {"size": 1024.5, "compressed": 1, "downloadState": "2"}, "bare": 7},'
        ' "searchPaths": ["res", 5, "src/"]}')
    seed("manifest", "project", project)
    seed("manifest", "version", '{"version": "1.10", "groupVersions": {"a": "1"}}')
    seed("manifest", "unsafe_path", '{"assets": {"a": {"path": "../../x", "md5": "1"}}}')
    seed("manifest", "unsafe_search", '{"searchPaths": ["/abs"]}')
    seed("manifest", "broken", '{"version": "1", "assets": {"a": ')
    seed("manifest", "nested", '{"x": ' + "[" * 200 + "]" * 200 + "}")
    for name, text in [
        ("numeric", "1.10\n1.9"),
        ("short", "1.0\n1.0.0.0"),
        ("text", "abc\n1.0"),
        ("empty_left", "\n0.0.1"),
        ("huge", "99999999999.2147483648\n2147483647.1"),
        ("signs", " -1. +2\n-0"),
    ]:
        seed("version_order", name, text)
    make_update_archives()


def make_update_archives():
    """Update packages for the unpacker: a good tree and the entries it refuses."""
    def archive(entries):
        out = io.BytesIO()
        with zipfile.ZipFile(out, "w") as z:
            for name, data, mode in entries:
                info = zipfile.ZipInfo(name, (2026, 1, 1, 0, 0, 0))
                info.compress_type = zipfile.ZIP_DEFLATED
                info.create_system = 3
                info.external_attr = mode << 16
                z.writestr(info, data)
        return out.getvalue()

    good = archive([("pack/", b"", 0o40755), ("pack/a.txt", b"a\n", 0o100644), ("pack/sub/b.txt", b"b\n", 0o100644)])
    seed("zip_unpack", "tree.zip", good)
    seed("zip_unpack", "dotdot.zip", archive([("a/../../x", b"x", 0o100644)]))
    seed("zip_unpack", "absolute.zip", archive([("/tmp/x", b"x", 0o100644)]))
    seed("zip_unpack", "backslash.zip", archive([("a\\..\\..\\x", b"x", 0o100644)]))
    seed("zip_unpack", "link.zip", archive([("l", b"..", 0o120777), ("l/x", b"x", 0o100644)]))
    seed("zip_unpack", "truncated.zip", good[: len(good) // 2])


def make_rich_text():
    target = "rich_text_markup"
    seed(target, "styles.xml", '<b>bold <i>both</i></b> <u>under</u><del>del</del><small>s<big>b</big></small>')
    seed(target, "font.xml", '<font face="DejaVu Sans" size="18" color="#ff8000">orange</font><font size="abc">z</font>')
    seed(target, "link.xml", '<a href="https://example.com/a?b=1&amp;c=2">link</a><a>no href</a>')
    seed(target, "effects.xml", '<outline color="#f00" size="2"><shadow offsetWidth="3" offsetHeight="-3" '
                                'blurRadius="1">fx</shadow></outline><glow color="#00ff00">g</glow>')
    seed(target, "images.xml", '<img src="none.png" width="-5" height="99999"/><img width="3"/>'
                               '<img src="frame.png" type="1"/><br/>after<BR/>')
    seed(target, "unclosed.xml", "text<b>open")
    seed(target, "surplus.xml", "<font>" * 30 + "x" + "</font>" * 30 + "tail")
    seed(target, "utf8.xml", "\u00e9t\u00e9 \u4e2d\u6587 longwordwithoutanybreakcandidate")


# ---------------------------------------------------------------- skeletons

def make_spine():
    seed("spine_atlas", "hero.atlas", fixture("spine", "hero.atlas"))
    seed("spine_atlas", "two_pages.atlas", "a.png\nsize: 8,8\nfilter: Nearest,Nearest\nr\n  xy: 0, 0\n"
                                           "  size: 8, 8\n\nb.png\nrepeat: xy\ns\n  rotate: true\n")
    seed("spine_json", "hero.json", fixture("spine", "hero.json"))
    seed("spine_json", "weighted.json",
         '{"bones":[{"name":"root"},{"name":"b","parent":"root"}],"slots":[{"name":"s","bone":"root",'
         '"attachment":"m"}],"skins":{"default":{"s":{"m":{"type":"mesh","uvs":[0,0,1,0,1,1],'
         '"triangles":[0,1,2],"vertices":[2,0,0,0,0.5,1,1,1,0.5,1,0,3,1,1,1,1,0,5,1]}}}}}')
    seed("spine_json", "nested.json", "[" * 2000)
    hero = fixture("spine", "hero.skel")
    seed("spine_binary", "hero.skel", hero)
    seed("spine_binary", "truncated.skel", hero[:len(hero) // 2])
    # the editor's header, then a count far past the end, a six-byte varint,
    # a NaN width
    head = b"\x01\x073.7.90" + b"\x00" * 9
    seed("spine_binary", "lying_count.skel", head + b"\xff\xff\xff\xff\x0f")
    seed("spine_binary", "long_varint.skel", head + b"\xff\xff\xff\xff\xff\x01")
    seed("spine_binary", "nan.skel", b"\x01\x073.7.90\x7f\xc0\x00\x00" + b"\x00" * 5)
    seed("spine_draw", "hero.json", b"\x00" + fixture("spine", "hero.json"))
    seed("spine_draw", "hero.skel", b"\x01" + hero)
    for name, data in fixtures_in("spine", (".json", ".skel")):
        if name.startswith("unit_"):
            seed("spine_draw", name, (b"\x01" if name.endswith(".skel") else b"\x00") + data)
            seed("spine_binary" if name.endswith(".skel") else "spine_json", name, data)


# ------------------------------------------------------- particle scripts

def make_particle3d():
    for name, data in fixtures_in(os.path.join("particle3d", "materials"), (".material",)):
        seed("particle_script", name, data)
    for name, data in fixtures_in(os.path.join("particle3d", "effects", "scripts"), (".pu",)):
        seed("particle_script", "script_" + name, data)
    seed("particle_script", "system.pu", """system fx
{
    technique
    {
        visual_particle_quota 200
        material "flame"
        renderer Billboard { billboard_type oriented_self }
        emitter Point : base
        {
            emission_rate 10 // per second
            direction 0 1 0
            angle dyn_random { min 1 max 2 }
        }
    }
}
/* block
comment */ alias a { affector Scale { xyz_scale -1.5e2 .5 } }
import "a" from "b.pu"
set $speed "3"
""")
    for name, data in fixtures_in(os.path.join("particle3d", "effects", "scripts"), (".pu",)):
        if name.startswith("affectors_"):
            seed("particle_script", name, data)
    seed("particle_script", "affector_odd_values.pu", """system odd
{
    technique
    {
        affector ForceField f { worldsize 0 0 1e-39 delta inf octaves 65537 movement_frequency -1 movement 1 1 1 }
        affector ScaleVelocity s { velocity_scale dyn_curved_linear { control_point 0 -1e38 } stop_at_flip true }
        affector Vortex v { rotation_axis 0 0 0 rotation_speed nan }
        affector Gravity { mass_affector -1e38 exclude_emitter }
        affector SineForce { min_frequency 1e38 max_frequency -1e38 }
    }
}
""")
    seed("particle_script", "truncated_import.pu", "a 1\nimport x")
    seed("particle_script", "truncated_set.pu", "set $x")
    seed("particle_script", "unclosed_quote.pu", 'a "b\r\n')
    seed("particle_script", "nested.pu", "a {\n" * 300 + "}\n" * 300)
    seed("particle_script", "stray.material", "word\nprop 1\n}\nmaterial m { technique { pass { "
                                              "scene_blend one } } }")


def make_timeline():
    # The action part of scene buffers, and the JSON form of an animation.
    for name, data in fixtures_in("timeline", (".csb",)):
        seed("csb_timeline", name, data)
    good = fixture("timeline", "timeline.csb")
    seed("csb_timeline", "truncated.csb", good[: len(good) // 2])
    seed("csb_timeline", "action.json", fixture("timeline", "action.json"))


# ---------------------------------------------------------------- builder

def make_builder():
    # The committed documents, the refused ones included; the fixture
    # script writes them.
    root = os.path.join(FIXTURES, "builder")
    for folder, _, names in sorted(os.walk(root)):
        for name in sorted(names):
            if name.endswith(".ccbi"):
                rel = os.path.relpath(os.path.join(folder, name), root).replace(os.sep, "_")
                with open(os.path.join(folder, name), "rb") as f:
                    seed("ccbi", rel, f.read())
    # The target reads its input as "fuzz.ccbi": a document that embeds
    # that name embeds itself.
    import importlib.util
    found = importlib.util.spec_from_file_location("make_ccbi", os.path.join(root, "make_ccbi.py"))
    ccbi = importlib.util.module_from_spec(found)
    found.loader.exec_module(ccbi)
    self_doc = ccbi.Doc(ccbi.node("CCNode", children=[
        ccbi.node("CCBFile", props=[ccbi.p("ccbFile", "ccbFile", "fuzz.ccb")])]))
    seed("ccbi", "embeds_itself.ccbi", self_doc.encode())


# ---------------------------------------------------------------- 3D models

def make_model3d():
    # The model fixtures, but not the deep trees: large, and the depth check
    # is reached by the fuzzer from the small nodes sections anyway.
    targets = {".c3b": "model_c3b", ".c3t": "model_c3t", ".obj": "model_obj"}
    for name, data in fixtures_in("3d", tuple(targets)):
        if name.startswith("broken_deep") or len(data) > 65536:
            continue
        seed(targets[os.path.splitext(name)[1]], name, data)


# ---------------------------------------------------------------- navigation

def fastlz_literals(data, level=1):
    """A FastLZ stream of literal runs only (at most 32 bytes a run)."""
    out = bytearray()
    for i in range(0, len(data), 32):
        run = data[i:i + 32]
        out.append(len(run) - 1)
        out += run
    if level == 2:
        out[0] |= 0x20
    return bytes(out)


def nav_tile_cache(tiles, max_obstacles=8):
    """A "TEST" v1 tile-cache file over 8 x 8-cell tiles of 0.3 units."""
    mesh = struct.pack("<3f2f2i", 0, 0, 0, 2.4, 2.4, 4, 1 << 16)
    cache = struct.pack("<3f2f2i4f2i", 0, 0, 0, 0.3, 0.2, 8, 8, 2.0, 0.6, 0.9, 1.3, 4, max_obstacles)
    body = b"".join(struct.pack("<Ii", i + 1, len(t)) + t for i, t in enumerate(tiles))
    return struct.pack("<Iii", 0x54534554, 1, len(tiles)) + mesh + cache + body


def nav_flat_layer(tx, ty, size=8):
    """One compressed tile-cache layer: a flat, fully connected floor."""
    magic = ord("D") << 24 | ord("T") << 16 | ord("L") << 8 | ord("R")
    bmin = (tx * 2.4, 0.0, ty * 2.4)
    bmax = (bmin[0] + 2.4, 1.0, bmin[2] + 2.4)
    header = struct.pack("<5i6f2H6B", magic, 1, tx, ty, 0, *bmin, *bmax, 0, 0,
                         size, size, 0, size - 1, 0, size - 1)
    header += b"\0" * (-len(header) % 4)
    heights = bytes(size * size)
    areas = bytes([63]) * (size * size)
    cons = bytearray()
    for y in range(size):
        for x in range(size):
            c = (x > 0) | (y < size - 1) << 1 | (x < size - 1) << 2 | (y > 0) << 3
            cons.append(c)
    return header + fastlz_literals(heights + areas + bytes(cons))


def make_navigation():
    seed("fastlz", "literals", fastlz_literals(b"navigation tile " * 3))
    seed("fastlz", "matches", bytes([0x02]) + b"abc" + bytes([0x20, 0x02, 0xE0, 0x05, 0x00]))
    seed("fastlz", "level2_far", fastlz_literals(bytes(range(256)) * 33, 2) + bytes([0x3F, 0xFF, 0x00, 0x08]))
    tile = nav_flat_layer(0, 0)
    seed("navmesh_tilecache", "one_tile", nav_tile_cache([tile]))
    seed("navmesh_tilecache", "four_tiles", nav_tile_cache([nav_flat_layer(x, y) for y in (0, 1) for x in (0, 1)]))
    seed("navmesh_tilecache", "no_tiles", nav_tile_cache([]))
    # A tile whose stream lost bytes but whose record kept its size: it
    # decodes short, and the tile builder read stale scratch memory as grids.
    four = bytearray(nav_tile_cache([nav_flat_layer(x, y) for y in (0, 1) for x in (0, 1)]))
    four[309] = 0xC6
    del four[550:563]
    crash("navmesh_tilecache", "short_tile_stream", bytes(four))
    # The crowd's proximity grid asserts on an agent radius that is not
    # positive.
    header = bytearray(nav_tile_cache([]))
    header[72:76] = struct.pack("<f", -5.2e-19)
    crash("navmesh_tilecache", "negative_radius", bytes(header))
    seed("navmesh_geometry", "connections",
         "v 0 0 0\n  c 0.5 0 0.5  2 0 2 0.5 1 0 1\r\n\n\tc 1 0 1 3 0 3 0.4 0\nx c 1\n")
    seed("navmesh_geometry", "long_line", "x" + "a" * 600 + "c 1 2 3 4 5 6 7 8 9 10\n")


def make_parser_faults():
    """Inputs that once crashed, stalled or exhausted a reader, each cut to
    the smallest form that still showed the fault."""
    # A button whose title font size asks for a 50,000 x 75,000 pixel text
    # bitmap (the size field of the reader fixture, patched in place).
    button = bytearray(fixture("studio", "readers", "button.csb"))
    assert struct.unpack_from("<i", button, 124)[0] == 12
    struct.pack_into("<i", button, 124, 75359)
    crash("csb_scene", "huge_title_font.csb", bytes(button))
    # A handler inside a top-level block that is not a system's observer.
    crash("particle_script", "top_level_observer.pu", "observer o\n{\n    handler DoStopSystem\n    {\n    }\n}\n")
    # Weighted-vertex counts and bone indices beyond int's range.
    mesh = ('{"bones":[{"name":"root"}],"slots":[{"name":"s","bone":"root","attachment":"m"}],'
            '"skins":{"default":{"s":{"m":{"type":"mesh","uvs":[0,0,1,0,1,1],"triangles":[0,1,2],'
            '"vertices":[%s]}}}}}')
    crash("spine_json", "huge_weighted_count.json", mesh % "3e10,0,0,0,1")
    crash("spine_json", "huge_weighted_bone.json", mesh % "1,3e10,0,0,1,1,0,0,0,1,1,0,0,0,1")
    # Every parse and write-back of a JSON document pushes onto its stack.
    crash("manifest", "minimal.manifest", '{"version":"1","assets":{"a":{"md5":"0"}}}')
    crash("model_c3t", "minimal.c3t", '{"version":"0.3","id":""}')
    # Each level holds the one before and two namespaces inheriting it:
    # some three billion namespaces unless inheritance is bounded.
    text = "m b0\n{\n  k = 0\n}\n"
    for i in range(1, 30):
        text = "m b%d\n{\n%sm x : b%d\n{\n}\nm y : b%d\n{\n}\n}\n" % (i, text, i - 1, i - 1)
    crash("properties", "inheritance_tripling", text)


# ------------------------------------------ small inputs that ask for much

class FlatWriter:
    """A flatbuffer laid out front to back: every offset points forward, so
    a table can be referenced from any number of places before it."""

    def __init__(self):
        self.buf = bytearray(4)  # the root offset, patched by root()

    def _align(self, n=4):
        while len(self.buf) % n:
            self.buf += b"\0"

    def vtable(self, fields):
        """fields: the byte offset of each field id inside its table (0:
        absent); every table here stores 4-byte fields after its soffset."""
        self._align(2)
        at = len(self.buf)
        size = 4 + 4 * sum(1 for f in fields if f)
        self.buf += struct.pack("<HH", 4 + 2 * len(fields), size)
        for f in fields:
            self.buf += struct.pack("<H", f)
        return at

    def table(self, vtable, slots):
        """A table of `slots` 4-byte fields; returns where it and its
        first field start."""
        self._align(4)
        at = len(self.buf)
        self.buf += struct.pack("<i", at - vtable) + bytes(4 * slots)
        return at

    def string(self, text):
        self._align(4)
        at = len(self.buf)
        self.buf += struct.pack("<I", len(text)) + text.encode() + b"\0"
        return at

    def vector(self, n):
        """A vector of n offsets; returns where its count is, the first
        element follows."""
        self._align(4)
        at = len(self.buf)
        self.buf += struct.pack("<I", n) + bytes(4 * n)
        return at

    def point(self, at, target):
        struct.pack_into("<I", self.buf, at, target - at)

    def done(self, root):
        self.point(0, root)
        self._align(4)
        return bytes(self.buf)


def shared_scene(levels):
    """A scene tree whose every entry lists the next one twice: 2^levels - 1
    nodes from a few hundred bytes."""
    w = FlatWriter()
    root_vt = w.vtable([0, 0, 0, 4])  # nodeTree is field 3
    root = w.table(root_vt, 1)
    tree_vt = w.vtable([4, 8])  # classname, children
    leaf_vt = w.vtable([4])
    slots = [root + 4]
    names = []
    for level in range(levels):
        last = level == levels - 1
        tree = w.table(leaf_vt if last else tree_vt, 1 if last else 2)
        for at in slots:
            w.point(at, tree)
        names.append(tree + 4)
        if not last:
            kids = w.vector(2)
            w.point(tree + 8, kids)
            slots = [kids + 4, kids + 8]
    name = w.string("Node")
    for at in names:
        w.point(at, name)
    return w.done(root)


def shared_timeline(timelines, frames):
    """An action whose timeline list names one timeline `timelines` times,
    and that timeline one frame `frames` times."""
    w = FlatWriter()
    root = w.table(w.vtable([0, 0, 0, 0, 4, 8]), 2)  # action, animationList
    action = w.table(w.vtable([0, 0, 4]), 1)  # timeLines
    w.point(root + 4, action)
    anims = w.vector(0)
    w.point(root + 8, anims)
    lines = w.vector(timelines)
    w.point(action + 4, lines)
    line = w.table(w.vtable([4, 0, 8]), 2)  # property, frames
    for i in range(timelines):
        w.point(lines + 4 + 4 * i, line)
    w.point(line + 4, w.string("VisibleForFrame"))
    kids = w.vector(frames)
    w.point(line + 8, kids)
    frame = w.table(w.vtable([0, 0, 0, 0, 0, 0, 4]), 1)  # boolFrame
    for i in range(frames):
        w.point(kids + 4 + 4 * i, frame)
    w.point(frame + 4, w.table(w.vtable([]), 0))
    return w.done(root)


def doubling_plist(levels):
    """A binary property list whose every level is an array of two
    references to the next: 2^levels strings."""
    body = b""
    offsets = []
    for i in range(levels):
        offsets.append(8 + len(body))
        body += bytes([0xA2, i + 1, i + 1])
    offsets.append(8 + len(body))
    body += b"\x51x"
    table = 8 + len(body)
    trailer = bytes(6) + bytes([1, 1]) + struct.pack(">QQQ", len(offsets), 0, table)
    return b"bplist00" + body + bytes(offsets) + trailer


def make_breadth_faults():
    """Inputs of a few bytes or kilobytes that once asked a reader for far
    more time or memory than their size: shared references decoded once per
    path, conversions sized past the image bound, lookups quadratic in the
    number of names."""
    crash("plist", "shared_doubling_2e40", doubling_plist(40))
    crash("csb_scene", "shared_children_2e19.csb", shared_scene(19))
    crash("csb_timeline", "shared_frames_500x990.csb", shared_timeline(500, 990))
    # A grey image whose decoded pixels pass the decoders' bound only in
    # their own format: as RGBA they are four times as many bytes.
    width, height = 16384, 4800
    row = b"\0" + bytes(width)
    idat = zlib.compress(row * height, 9)
    crash("image", "grey_16384x4800.png",
          b"\x89PNG\r\n\x1a\n" + png_chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 0, 0, 0, 0)) +
          png_chunk(b"IDAT", idat) + png_chunk(b"IEND", b""))
    # Ten thousand bones, each the child of the one before: bones found by
    # a linear search made this quadratic.
    count = 10000
    bones = ",".join('{"name":"b%d"%s}' % (i, ',"parent":"b%d"' % (i - 1) if i else "") for i in range(count))
    crash("spine_json", "ten_thousand_bones.json", '{"bones":[%s]}' % bones)
    # Ten thousand slots, each with a timeline: the binary reader asked the
    # object it builds whether each slot came twice, a linear search.
    sys.path.insert(0, os.path.join(FIXTURES, "spine"))
    import skel37
    slots = [{"name": "s%d" % i, "bone": "root"} for i in range(count)]
    timelines = {"s%d" % i: {"attachment": [{"time": 0, "name": None}]} for i in range(count)}
    # An update package whose central directory names one megabyte of
    # zeros two hundred times: 200 MB unpacked from 12 KB.
    sys.path.insert(0, os.path.join(FIXTURES, "hotupdate"))
    import make_versions
    crash("zip_unpack", "one_body_named_200_times.zip", make_versions.shared_data(200, 1 << 20))
    crash("spine_binary", "ten_thousand_slot_timelines.skel",
          skel37.encode({"bones": [{"name": "root"}], "slots": slots, "animations": {"a": {"slots": timelines}}}))


# ------------------------------------------------- records handed onward

def make_handed_on():
    """Inputs that readers hand to what builds on them: armatures from
    their records, models built into a sprite, the shell's JSON answers and
    the properties of a custom widget class."""
    for name in ("hero.xml", "hero_v2.xml", "hero.ExportJson", "hero.csb", "short.csb"):
        seed("armature_records", name, fixture("armature", name))
    for name, data in fixtures_in("3d", (".obj",)):
        seed("model_obj", name, data)
    for name, data in fixtures_in("3d", (".c3t",)):
        seed("model_c3t", name, data)
    answers = {
        "object": '{"code": 0, "msg": "ok", "list": [1, 2.5, "x", true, null, {"a": {}}]}',
        "order": '{"orderId":"1","price":"0.99","currency":"USD"}',
        "plain": "not json",
        "array": "[1, 2]",
        "escapes": '{"s": "a\\"b\\\\c\\n\\u0001\\ud83d\\ude00"}',
        "numbers": '{"big": 12345678901234567890, "neg": -1e308, "small": 5e-324}',
    }
    for name, text in answers.items():
        seed("shell_json_answer", name, text)
    props = {
        "object": '{"speed": 7, "tint": [255, 0, 0], "label": "go"}',
        "nested": '{"a": [{"b": [{"c": 1}]}]}',
        "broken": '{"speed": ',
        "text": '"just text"',
    }
    for name, text in props.items():
        seed("custom_widget_json", name, text)
    # Whole answers of an HTTP server, and the header lines and frames of a
    # WebSocket server after its upgrade answer.
    http = {
        "length": "HTTP/1.1 200 OK\r\nContent-Length: 5\r\nContent-Type: text/plain\r\n\r\nhello",
        "chunked": "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n0\r\n\r\n",
        "close": "HTTP/1.0 404 Not Found\r\nX-A: 1\r\nX-A: 2\r\n\r\nmissing",
        "continue": "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 206 Partial Content\r\n"
                    "Content-Range: bytes 0-1/10\r\nContent-Length: 2\r\n\r\nab",
        "cut": "HTTP/1.1 200 OK\r\nContent-Len",
        "redirect": "HTTP/1.1 302 Found\r\nLocation: /fuzz\r\nContent-Length: 0\r\n\r\n",
    }
    for name, text in http.items():
        seed("http_response_peer", name, text)

    def frame(opcode, payload, fin=True):
        head = bytes([(0x80 if fin else 0) | opcode])
        n = len(payload)
        if n < 126:
            head += bytes([n])
        elif n < 65536:
            head += bytes([126]) + struct.pack(">H", n)
        else:
            head += bytes([127]) + struct.pack(">Q", n)
        return head + payload

    def ws(lines, frames):
        return bytes([len(lines)]) + lines + frames

    seed("websocket_peer", "text", ws(b"", frame(1, b"hello")))
    seed("websocket_peer", "binary_fragments", ws(b"", frame(2, b"ab", fin=False) + frame(0, b"cd")))
    seed("websocket_peer", "ping_close", ws(b"", frame(9, b"p") + frame(8, b"\x03\xe8bye")))
    seed("websocket_peer", "protocol", ws(b"Sec-WebSocket-Protocol: chat\r\n", frame(1, b"x" * 300)))
    seed("websocket_peer", "long", ws(b"", frame(2, bytes(70000))))


# ---------------------------------------------------------------- downloads and the hot update

def http_answer(status, body=b"", fields=()):
    head = "HTTP/1.1 %s\r\n" % status + "".join("%s: %s\r\n" % f for f in fields)
    return head.encode() + b"\r\n" + body


def make_update():
    import hashlib

    hello = b"hello world\n"
    plain = http_answer("200 OK", hello, [("Content-Length", len(hello)), ("ETag", '"v1"')])
    # Byte 0: file task (1), continued from a cancelled one (2); byte 1:
    # the bytes that one left. Then the server's answer.
    downloads = {
        "data_plain": b"\x00\x00" + plain,
        "data_chunked": b"\x00\x00" + http_answer("200 OK", b"5\r\nhello\r\n0\r\n\r\n",
                                                  [("Transfer-Encoding", "chunked")]),
        "data_unasked_part": b"\x00\x00" + http_answer("206 Partial Content", b"ab",
                                                       [("Content-Range", "bytes 0-1/10"), ("Content-Length", 2)]),
        "data_error_page": b"\x00\x00" + http_answer("500 Internal Server Error", b"oops", [("Content-Length", 4)]),
        "data_short_body": b"\x00\x00" + http_answer("200 OK", b"abc", [("Content-Length", 4096)]),
        "data_huge_length": b"\x00\x00" + http_answer("200 OK", b"abc", [("Content-Length", "99999999999999999999")]),
        "data_interim": b"\x00\x00" + http_answer("100 Continue") + plain,
        "file_plain": b"\x01\x00" + plain,
        "file_redirect": b"\x01\x00" + http_answer("302 Found", b"", [("Location", "http://elsewhere.test/x"),
                                                                     ("Content-Length", 0)]),
        "file_not_found": b"\x01\x00" + http_answer("404 Not Found", b"no", [("Content-Length", 2)]),
        "file_cut_head": b"\x01\x00HTTP/1.1 200 OK\r\nContent-Len",
        "resume_part": b"\x03\x04" + http_answer("206 Partial Content", b"abcdef",
                                                 [("Content-Range", "bytes 4-9/10"), ("Content-Length", 6),
                                                  ("ETag", '"v1"')]),
        "resume_restart": b"\x03\x04" + plain,
        "resume_other_offset": b"\x03\x04" + http_answer("206 Partial Content", b"abcdef",
                                                         [("Content-Range", "bytes 2-7/10"), ("Content-Length", 6)]),
        "resume_short_range": b"\x03\x04" + http_answer("206 Partial Content", b"ab",
                                                        [("Content-Range", "bytes 4-5/10"), ("Content-Length", 2)]),
        "resume_long_body": b"\x03\x04" + http_answer("206 Partial Content", b"abcdefghijkl",
                                                      [("Content-Range", "bytes 4-9/10")]),
        "resume_no_total": b"\x03\x04" + http_answer("206 Partial Content", b"abcdef",
                                                     [("Content-Range", "bytes 4-9/*"), ("Content-Length", 6)]),
    }
    for name, data in downloads.items():
        seed("download_transfer", name, data)

    # Byte 0: the accepted encoding (0 identity, 1 gzip, 2 deflate), bit 2
    # a POST. Then the server's answer.
    text = b'{"result": [1, 2, 3], "name": "value"}' * 20
    zipped = gzip.compress(text, 9, mtime=0)
    deflated = zlib.compress(text, 9)
    requests = {
        "plain": b"\x00" + plain,
        "post": b"\x04" + plain,
        "gzip": b"\x01" + http_answer("200 OK", zipped, [("Content-Encoding", "gzip"),
                                                         ("Content-Length", len(zipped))]),
        "deflate": b"\x02" + http_answer("200 OK", deflated, [("Content-Encoding", "deflate"),
                                                              ("Content-Length", len(deflated))]),
        "gzip_cut": b"\x01" + http_answer("200 OK", zipped[:40], [("Content-Encoding", "gzip")]),
        "cookies": b"\x00" + http_answer("200 OK", b"x", [("Set-Cookie", "a=1; Path=/"), ("Set-Cookie", "b=2"),
                                                          ("Content-Length", 1)]),
        "chunked": b"\x00" + http_answer("200 OK", b"3\r\nabc\r\n0\r\n\r\n", [("Transfer-Encoding", "chunked")]),
        "redirect": b"\x00" + http_answer("301 Moved", b"", [("Location", "http://scripts.test/other"),
                                                             ("Content-Length", 0)]),
        "two_lengths": b"\x00" + http_answer("200 OK", b"abc", [("Content-Length", 3), ("Content-Length", 5)]),
        "folded": b"\x00HTTP/1.1 200 OK\r\nX-A: 1\r\n  continued\r\nContent-Length: 0\r\n\r\n",
        "cut_head": b"\x00HTTP/1.1 200 OK\r\nX-",
    }
    for name, data in requests.items():
        seed("http_request_peer", name, data)
    # 60 KB that inflate to 60 MiB: the body buffer grew by 32 KiB a step
    # and was copied at every one (seconds of copying under the sanitizer).
    bomb = gzip.compress(bytes(60 << 20), 9, mtime=0)
    crash("http_request_peer", "inflated_body_copied_each_step",
          b"\x01" + http_answer("200 OK", bomb, [("Content-Encoding", "gzip"), ("Content-Length", len(bomb))]))

    # The answers of one hot update, in the order the manager asks: the
    # version file, the manifest, then each asset.
    def manifest(version, assets, extra=""):
        entries = ",".join('"%s":{%s}' % (k, v) for k, v in assets)
        return ('{"packageUrl":"http://updates.test/assets/",'
                '"remoteManifestUrl":"http://updates.test/project.manifest",'
                '"remoteVersionUrl":"http://updates.test/version.manifest",'
                '"version":"%s","engineVersion":"3.0","assets":{%s},"searchPaths":["res/"]%s}'
                % (version, entries, extra)).encode()

    def md5(data):
        return hashlib.md5(data).hexdigest()

    sep = b"\n@@next@@\n"
    version2 = manifest("2.0.0", [])
    package = io.BytesIO()
    with zipfile.ZipFile(package, "w") as z:
        # Fixed times: the seed is the same bytes at every run.
        z.writestr(zipfile.ZipInfo("res/inside.txt", (1980, 1, 1, 0, 0, 0)), "unpacked")
        z.writestr(zipfile.ZipInfo("res/deeper/more.txt", (1980, 1, 1, 0, 0, 0)), "more")
    package = package.getvalue()
    flows = {
        "current": [manifest("1.0.0", [])],
        "one_asset": [version2, manifest("2.0.0", [("res/a.txt", '"md5":"%s"' % md5(hello))]), hello],
        "two_assets": [version2, manifest("2.0.0", [("res/a.txt", '"md5":"%s"' % md5(hello)),
                                                    ("res/b.txt", '"md5":"%s","size":5' % md5(b"bbbbb"))]),
                       hello, b"bbbbb"],
        "zip_asset": [version2, manifest("2.0.0", [("pack.zip", '"md5":"%s","compressed":true' % md5(package))]),
                      package],
        "wrong_digest": [version2, manifest("2.0.0", [("res/a.txt", '"md5":"%s"' % md5(b"other"))]), hello],
        "climbing_path": [version2, manifest("2.0.0", [("../../escape.txt", '"md5":"%s"' % md5(hello))]), hello],
        "manifest_missing": [version2, http_answer("404 Not Found", b"", [("Content-Length", 0)])],
        "manifest_broken": [version2, b'{"version":"2.0.0","assets":{'],
        "groups": [manifest("2.0.0", [], ',"groupVersions":{"1":"1.5","2":"2.0.0"}'),
                   manifest("2.0.0", [("res/a.txt", '"md5":"%s","group":"2"' % md5(hello))],
                            ',"groupVersions":{"1":"1.5","2":"2.0.0"}'), hello],
        # One asset repeated under many keys: each is its own download.
        "repeated_assets": [version2, manifest("2.0.0", [("res/a%d.txt" % i, '"md5":"%s","path":"res/a.txt"'
                                                          % md5(hello)) for i in range(12)])] + [hello] * 12,
    }
    for name, answers in flows.items():
        seed("update_flow", name, sep.join(answers))

    # Width less one (10 bits), quarter flag (bit 2 of byte 1), threshold,
    # epsilon; then one alpha byte a pixel.
    def polygon(width, height, alpha, flags=0, threshold=12, epsilon=8):
        w = width - 1
        head = bytes([w & 0xFF, (w >> 8) | flags, threshold, epsilon])
        return head + bytes(alpha(x, y) for y in range(height) for x in range(width))

    seed("auto_polygon", "disc", polygon(24, 24, lambda x, y: 255 if (x - 12) ** 2 + (y - 12) ** 2 < 90 else 0))
    seed("auto_polygon", "ring", polygon(24, 24, lambda x, y: 255 if 30 < (x - 12) ** 2 + (y - 12) ** 2 < 100 else 0))
    seed("auto_polygon", "opaque", polygon(8, 8, lambda x, y: 255))
    seed("auto_polygon", "clear", polygon(8, 8, lambda x, y: 0))
    seed("auto_polygon", "checker", polygon(16, 16, lambda x, y: 255 if (x + y) % 2 else 0))
    seed("auto_polygon", "quarter", polygon(32, 32, lambda x, y: 200 if x > 4 and y > 4 else 0, flags=4))
    seed("auto_polygon", "comb", polygon(64, 8, lambda x, y: 255 if x % 4 < 2 or y == 0 else 0, epsilon=2))
    seed("auto_polygon", "gradient", polygon(20, 20, lambda x, y: (x * 13) & 0xFF, threshold=128))

    # A comb of 512 teeth: the outline's simplification split one tooth off
    # at a time and copied the rest at every level, 8 MiB from 30 KB.
    crash("auto_polygon", "comb_copied_at_every_split",
          polygon(1024, 30, lambda x, y: 255 if x % 2 == 0 or y == 0 else 0, threshold=12, epsilon=0))

    seed("audio_file", "mono16.wav", wav(8000, 1, 16, 400))
    seed("audio_file", "stereo8.wav", wav(11025, 2, 8, 300))
    seed("audio_file", "long_claim.wav", wav(44100, 2, 16, 64, data_size=0x7FFFFFF0))
    seed("audio_file", "fast_rate.wav", wav(655350, 2, 16, 64))
    seed("audio_file", "past_top_rate.wav", wav(4000000000, 2, 16, 64))
    seed("audio_file", "streams.wav", fixture("audio", "stereo16_48000.wav"))
    seed("audio_file", "tone.flac", fixture("audio", "stereo16_22050.flac"))
    seed("audio_file", "head.mp3", fixture("audio", "stereo_44100.mp3")[:3000])
    seed("audio_file", "head.caf", fixture("audio", "stereo16_22050.caf")[:2000])


# ---------------------------------------------------------------- shared references and repeated subtrees

def bplist(objects, top=0):
    """A binary property list of encoded objects (bytes each), one-byte
    references and four-byte offsets."""
    body = b"bplist00"
    offsets = []
    for o in objects:
        offsets.append(len(body))
        body += o
    table = len(body)
    body += b"".join(struct.pack(">I", o) for o in offsets)
    return body + struct.pack(">6xBBQQQ", 4, 1, len(objects), top, table)


def bp_array(refs):
    return bytes([0xA0 | len(refs)]) + bytes(refs) if len(refs) < 15 else \
        b"\xAF\x10" + bytes([len(refs)]) + bytes(refs)


def bp_dict(keys, values):
    assert len(keys) < 15
    return bytes([0xD0 | len(keys)]) + bytes(keys) + bytes(values)


def bp_string(text):
    return bytes([0x50 | len(text)]) + text.encode()


def make_shared():
    # One string object under many keys, as writers that share equal
    # values make them: read once per place it is named.
    keys = [bp_string("k%d" % i) for i in range(12)]
    objects = [bp_dict(list(range(1, 13)), [13] * 12)] + keys + [bp_string("shared value")]
    seed("plist", "shared_value.bplist", bplist(objects))
    # One small dictionary named by every element of an array.
    objects = [bp_array([1] * 40), bp_dict([2, 3], [4, 4]), bp_string("a"), bp_string("b"), bp_string("v")]
    seed("plist", "shared_dict.bplist", bplist(objects))

    # The same subtree written out again and again: text readers meet each
    # copy as new, and should take time and memory in line with the text.
    item = "<dict><key>name</key><string>x</string><key>list</key><array><integer>1</integer>" \
           "<real>2.5</real><true/></array></dict>"
    seed("plist", "repeated_subtree.xml",
         '<plist version="1.0"><array>%s</array></plist>' % "".join([item] * 300))
    child = ('{"classname":"Sprite","options":{"name":"s","x":1,"y":2},'
             '"children":[{"classname":"Node","options":{"name":"n"},"children":[]}]}')
    seed("json_scene", "repeated_children.json",
         '{"nodeTree":{"classname":"Node","options":{"name":"root"},"children":[%s]}}' % ",".join([child] * 200))
    asset = '"res/%d.png":{"md5":"d41d8cd98f00b204e9800998ecf8427e","path":"res/same.png","size":1}'
    seed("manifest", "repeated_assets.manifest",
         '{"packageUrl":"http://h/","version":"1.0","assets":{%s},"searchPaths":["res/","res/","res/"]}'
         % ",".join(asset % i for i in range(300)))
    objects = [bp_array([i + 1] * 4) for i in range(5)] + [bp_string("x")]
    seed("plist", "shared_nested.bplist", bplist(objects))
    bone = ('{"name":"b%d","parent":"%s","x":1,"y":2,"display_data":[{"name":"body.png","displayType":0,'
            '"skin_data":[{"x":4,"y":2}]}]}')
    bones = ",".join(bone % (i, "b%d" % (i - 1) if i else "") for i in range(150))
    seed("armature_json", "repeated_bones.ExportJson",
         '{"content_scale":1,"armature_data":[{"strVersion":"0.2","version":0.2,"name":"hero","bone_data":[%s]}],'
         '"animation_data":[],"texture_data":[]}' % bones)
    widget = '{"classname":"Button","options":{"name":"w","x":1,"y":2,"width":10,"height":10},"children":[]}'
    seed("old_ui_json", "repeated_widgets.json",
         '{"version":"0.2.5.0","textures":[],"designWidth":480,"designHeight":320,"widgetTree":{"classname":"Panel",'
         '"options":{"name":"root"},"children":[%s]}}' % ",".join([widget] * 200))
    obj = '{"classname":"CCNode","name":"n","components":[],"gameobjects":[{"classname":"CCNode","gameobjects":[]}]}'
    seed("studio_scene", "repeated_objects.json",
         '{"classname":"CCNode","gameobjects":[%s]}' % ",".join([obj] * 200))
    seed("shell_json_answer", "repeated_objects.json",
         "[%s]" % ",".join(['{"a":{"b":{"c":[1,2,3]}}}'] * 400))


def main():
    # Files are (re)written in place: finds the fuzzers added stay.
    make_particles()
    make_tilemaps()
    make_audio()
    make_wave_pcm()
    make_images()
    make_nine_patch()
    make_bytes()
    make_text()
    make_fonts()
    make_network()
    make_http()
    make_studio()
    make_script_libs()
    make_extension()
    make_rich_text()
    make_spine()
    make_particle3d()
    make_timeline()
    make_builder()
    make_model3d()
    make_navigation()
    make_parser_faults()
    make_breadth_faults()
    make_handed_on()
    make_update()
    make_shared()


if __name__ == "__main__":
    main()
