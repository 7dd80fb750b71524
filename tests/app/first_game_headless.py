#!/usr/bin/env python3
"""The README's first game run headless the way its guide tells: the app
under a time bound, a tap sent through the debug console before the game
goes on, and the picture of a given frame. The tap moves the paddle to where
the third ball falls, so the first two are missed and the third scores,
where the untouched game scores the first two; the picture shows the paddle
where the tap put it.

    first_game_headless.py CAIRN_APP SOURCE_DIR
"""
import os
import re
import socket
import struct
import subprocess
import sys
import tempfile
import time
import zlib

# Every wait is in wall time, so a loaded machine makes the test slow, not wrong.
CONNECT_SECONDS = 60
RUN_SECONDS = 120
FRAMES = 300
# The surface is the game's design size, so console points are its points
# (from the top left). The paddle rides 60 points above the bottom.
WIDTH, HEIGHT = 320, 568
PADDLE_Y = HEIGHT - 60
TAP_X = 234  # where the third ball falls
START_X = 160  # where the paddle starts
PADDLE = (90, 200, 250)


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def connect(port, app):
    until = time.monotonic() + CONNECT_SECONDS
    while time.monotonic() < until and app.poll() is None:
        try:
            return socket.create_connection(("127.0.0.1", port), timeout=5)
        except OSError:
            time.sleep(0.05)
    return None


def read_png(path):
    """(width, height, rows of (r, g, b) tuples) of an 8-bit RGB or RGBA PNG."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("%s is not a PNG" % path)
    pos, idat, header = 8, b"", None
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    width, height, depth, color, _, _, interlace = header
    if depth != 8 or color not in (2, 6) or interlace:
        raise ValueError("%s: only 8-bit RGB or RGBA without interlace is read" % path)
    bpp = 4 if color == 6 else 3
    raw, stride, rows, prev = zlib.decompress(idat), width * bpp, [], bytearray(width * bpp)
    for y in range(height):
        kind, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - bpp] if i >= bpp else 0
            b, c = prev[i], prev[i - bpp] if i >= bpp else 0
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
        rows.append([tuple(line[x * bpp:x * bpp + 3]) for x in range(width)])
        prev = line
    return width, height, rows


def near(pixel, colour, tolerance=8):
    return all(abs(p - c) <= tolerance for p, c in zip(pixel, colour))


def main(argv):
    app_path, source = argv[1], argv[2]
    failures = []
    with tempfile.TemporaryDirectory() as tmp:
        port, png, log_path = free_port(), os.path.join(tmp, "first.png"), os.path.join(tmp, "log.txt")
        env = dict(os.environ, FIRST_GAME_CONSOLE=str(port))
        env.setdefault("ALSOFT_DRIVERS", "null")
        with open(log_path, "w") as log:
            app = subprocess.Popen([app_path, "--bundle", os.path.join(source, "examples", "first-game"), "--data",
                                    os.path.join(tmp, "data"), "--size", "%dx%d" % (WIDTH, HEIGHT), "--frames",
                                    str(FRAMES), "--png", png], env=env, stdout=log, stderr=subprocess.STDOUT)
            console = connect(port, app)
            if console is None:
                failures.append("the console on port %d took no connection within %d s" % (port, CONNECT_SECONDS))
            else:
                # Both lines are read before the game goes on: the tap lands
                # in the frame after the hold, whenever they arrive.
                console.sendall(b"touch tap %d %d\ndirector start\n" % (TAP_X, PADDLE_Y))
            try:
                status = app.wait(RUN_SECONDS)
            except subprocess.TimeoutExpired:
                app.kill()
                status = app.wait()
                failures.append("the app did not end within %d s" % RUN_SECONDS)
            if console is not None:
                console.close()
        with open(log_path, errors="replace") as f:
            log_text = f.read()
        if status != 0:
            failures.append("the app ended with status %d" % status)
        events = re.findall(r"first game: (score \d+|missed)", log_text)
        if events[:3] != ["missed", "missed", "score 1"]:
            failures.append("after the tap the game went %s, not missed, missed, score 1" % (events[:3],))
        # The first game's own configuration logs nothing that reads as an error.
        errors = [line for line in log_text.splitlines() if re.search(r"error", line, re.I)]
        if errors:
            failures.append("error-looking lines in the log: %s" % errors)
        if not os.path.exists(png):
            failures.append("no picture of frame %d" % FRAMES)
        else:
            width, height, rows = read_png(png)
            if (width, height) != (WIDTH, HEIGHT):
                failures.append("the picture is %dx%d" % (width, height))
            elif not near(rows[PADDLE_Y][TAP_X], PADDLE) or near(rows[PADDLE_Y][START_X], PADDLE):
                failures.append("the paddle is not where the tap put it: %s at x %d, %s at x %d" %
                                (rows[PADDLE_Y][TAP_X], TAP_X, rows[PADDLE_Y][START_X], START_X))
        if failures:
            print(log_text)
    for f in failures:
        print("FAILED: " + f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
