#!/usr/bin/env python3
"""Builds a packed resource store from a folder.

Every file below SOURCE becomes one entry, named by its path relative to
SOURCE with "/" separators. The entries are appended to pack files in OUT
(a new pack starts once one would exceed --pack-size), and OUT/FD receives
the index: records "name,pack,offset,size" separated by "^".

With --encipher each entry is stored as the resource sign followed by its
XXTEA-enciphered bytes, as the engine's cipher step expects; --encipher-index
does the same for FD itself. The key and sign default to the engine's
built-in ones; --key and --sign (or CAIRN_RESOURCE_KEY / CAIRN_RESOURCE_SIGN)
give others. Neither is ever printed.
"""
import argparse
import os
import struct
import sys

# The engine builds its default key and sign from these (Decrypt.cpp).
ALPHABET = "Qw3eRtY7uIoPaS1dFgHjK9lZxCvB5nMqWEr0TyUiOpAsD2fGhJkL4zXcVbN6m8"
SEEDS = [17, 42, 5, 88, 23, 61, 9, 34, 70, 12, 47, 3, 29, 56, 14, 81, 38, 7, 65, 20]
KEY_START, KEY_STEP = 19, 7
SIGN_START, SIGN_STEP = 31, 11

DELTA = 0x9E3779B9
MASK = 0xFFFFFFFF


def build_text(seeds, start, step):
    out = []
    running = start
    for i, seed in enumerate(seeds):
        out.append(ALPHABET[(running + seed) % 62])
        running = seed + i + step
    return "".join(out)


def default_key():
    return build_text(SEEDS[:12], KEY_START, KEY_STEP)


def default_sign():
    return build_text(SEEDS[12:], SIGN_START, SIGN_STEP)


def _key_words(key):
    k = key[:16].ljust(16, b"\0")
    return list(struct.unpack("<4I", k))


def _encrypt_block(v, k):
    n = len(v)
    if n < 2:
        return v
    rounds = 6 + 52 // n
    total = 0
    z = v[n - 1]
    while rounds > 0:
        total = (total + DELTA) & MASK
        e = (total >> 2) & 3
        for p in range(n):
            y = v[(p + 1) % n]
            mx = ((((z >> 5) ^ ((y << 2) & MASK)) + ((y >> 3) ^ ((z << 4) & MASK))) & MASK) ^ (
                ((total ^ y) + (k[(p & 3) ^ e] ^ z)) & MASK
            )
            v[p] = (v[p] + mx) & MASK
            z = v[p]
        rounds -= 1
    return v


def xxtea_encrypt(data, key):
    """The engine's framing: the data's words, then its length, as one block."""
    padded = data + b"\0" * (-len(data) % 4)
    words = list(struct.unpack("<%dI" % (len(padded) // 4), padded)) + [len(data)]
    words = _encrypt_block(words, _key_words(key))
    return struct.pack("<%dI" % len(words), *words)


def encipher(data, key, sign):
    return sign + xxtea_encrypt(data, key)


def collect(source):
    entries = []
    for root, dirs, files in os.walk(source):
        dirs.sort()
        for name in sorted(files):
            full = os.path.join(root, name)
            rel = os.path.relpath(full, source).replace(os.sep, "/")
            if "," in rel or "^" in rel:
                raise SystemExit("pack_resources: %s: names may not hold ',' or '^'" % rel)
            entries.append((rel, full))
    return entries


def pack(source, out, pack_name="pack", pack_size=64 << 20, key=None, sign=None, encipher_entries=False,
         encipher_index=False):
    os.makedirs(out, exist_ok=True)
    records = []
    pack_index = 0
    current = None
    offset = 0
    try:
        for rel, full in collect(source):
            with open(full, "rb") as f:
                data = f.read()
            if encipher_entries:
                data = encipher(data, key, sign)
            if current is None or (offset > 0 and offset + len(data) > pack_size):
                if current is not None:
                    current.close()
                    pack_index += 1
                current = open(os.path.join(out, "%s%d.bin" % (pack_name, pack_index)), "wb")
                offset = 0
            current.write(data)
            records.append("%s,%s%d.bin,%d,%d" % (rel, pack_name, pack_index, offset, len(data)))
            offset += len(data)
    finally:
        if current is not None:
            current.close()
    index = ("^".join(records) + "^").encode("utf-8") if records else b""
    if encipher_index:
        index = encipher(index, key, sign)
    with open(os.path.join(out, "FD"), "wb") as f:
        f.write(index)
    return records


def main(argv):
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("source", help="folder whose files become entries")
    ap.add_argument("out", help="folder that receives FD and the packs")
    ap.add_argument("--pack-name", default="pack", help="pack files are <name><n>.bin (default: pack)")
    ap.add_argument("--pack-size", type=int, default=64 << 20, help="largest pack in bytes (default: 64 MiB)")
    ap.add_argument("--encipher", action="store_true", help="store entries enciphered")
    ap.add_argument("--encipher-index", action="store_true", help="store FD enciphered")
    ap.add_argument("--key", default=os.environ.get("CAIRN_RESOURCE_KEY"), help="resource key (default: the engine's)")
    ap.add_argument("--sign", default=os.environ.get("CAIRN_RESOURCE_SIGN"), help="resource sign (default: the engine's)")
    args = ap.parse_args(argv)
    key = (args.key if args.key is not None else default_key()).encode("utf-8")
    sign = (args.sign if args.sign is not None else default_sign()).encode("utf-8")
    if (args.encipher or args.encipher_index) and (not key or not sign):
        ap.error("enciphering needs a non-empty key and sign")
    records = pack(args.source, args.out, args.pack_name, args.pack_size, key, sign, args.encipher, args.encipher_index)
    print("pack_resources: %d entries written to %s" % (len(records), args.out))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
