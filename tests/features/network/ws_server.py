#!/usr/bin/env python3
"""A WebSocket server for the tests, standard library only, on 127.0.0.1.

It frames by hand and offers no extension, so the frames it logs are the
frames the client wrote. Started by the tests; prints "PORT <n>" once it
listens and serves until its standard input closes.

    ws_server.py LOG [--tls CERT KEY]

LOG gets one line per event, flushed at once:
    handshake <path> protocols=<Sec-WebSocket-Protocol or ->
    frame opcode=<n> fin=<0|1> len=<n>
    message opcode=<n> len=<n> hex=<first 16 bytes>
    close

What a connection does depends on its path:
    /echo          each whole message comes back as one frame of its kind
    /fragments     each message comes back as three fragments
    /refuse        the upgrade is refused with 403
    /slow          the handshake is answered after 300 ms, then as /echo
    /big/<n>       sends one binary message of n bytes, then as /echo
    /textnul       sends the text "a\\0b" and the binary 01 FF, then as /echo
    /close-now     closes (close frame) right after the handshake
    /late          sends the text "late" 300 ms after the handshake, then as /echo
    /second-protocol  accepts the second offered sub-protocol, then as /echo
    /hostile/<case>  what a hostile server sends (see HOSTILE), then as /echo;
                   /hostile/silent answers no handshake, /hostile/deaf never
                   answers a close frame, /hostile/loop redirects to itself
                   and /hostile/to?<location> to that location
A client's close frame is answered with a close frame, then the
connection ends. Elsewhere the first offered sub-protocol is accepted.
"""
import base64
import hashlib
import os
import socket
import ssl
import struct
import sys
import threading
import time

GUID = "258EAFA5-E914-47DA-95CA-C5AB0DC85B11"
log_lock = threading.Lock()


def note(log, line):
    with log_lock:
        log.write(line + "\n")
        log.flush()


def recv_exact(conn, n):
    out = bytearray()
    while len(out) < n:
        chunk = conn.recv(n - len(out))
        if not chunk:
            raise ConnectionError("closed")
        out += chunk
    return bytes(out)


def read_frame(conn):
    b0, b1 = recv_exact(conn, 2)
    fin = b0 >> 7
    opcode = b0 & 0x0F
    masked = b1 >> 7
    length = b1 & 0x7F
    if length == 126:
        length = struct.unpack(">H", recv_exact(conn, 2))[0]
    elif length == 127:
        length = struct.unpack(">Q", recv_exact(conn, 8))[0]
    mask = recv_exact(conn, 4) if masked else b"\0\0\0\0"
    payload = bytearray(recv_exact(conn, length))
    for i in range(length):
        payload[i] ^= mask[i % 4]
    return fin, opcode, bytes(payload)


def frame(opcode, payload, fin=True):
    head = bytearray([(0x80 if fin else 0) | opcode])
    n = len(payload)
    if n < 126:
        head.append(n)
    elif n < 65536:
        head.append(126)
        head += struct.pack(">H", n)
    else:
        head.append(127)
        head += struct.pack(">Q", n)
    return bytes(head) + payload


def endless(conn, head, chunk):
    conn.sendall(head)
    while True:
        conn.sendall(chunk)


# Frames no server may send, each after a well-formed handshake.
HOSTILE = {
    # A length far past any message, then bytes until the client gives up.
    "huge-length": lambda c: endless(c, bytes([0x82, 127]) + struct.pack(">Q", (1 << 63) - 1), b"\x5a" * 65536),
    "length-msb": lambda c: c.sendall(bytes([0x82, 127]) + struct.pack(">Q", (1 << 64) - 1) + b"\x5a" * 64),
    "fragmented-ping": lambda c: c.sendall(bytes([0x09, 2]) + b"pi" + bytes([0x80, 2]) + b"ng"),
    "long-ping": lambda c: c.sendall(frame(9, b"p" * 200)),
    "masked": lambda c: c.sendall(bytes([0x81, 0x84, 1, 2, 3, 4]) + bytes(a ^ b for a, b in zip(b"mask", b"\x01\x02\x03\x04"))),
    "bad-utf8": lambda c: c.sendall(frame(1, b"ok\xff\xfe")),
    "bad-close-code": lambda c: c.sendall(frame(8, struct.pack(">H", 999))),
    "close-1005": lambda c: c.sendall(frame(8, struct.pack(">H", 1005))),
    "close-one-byte": lambda c: c.sendall(frame(8, b"\x03")),
    "reserved-opcode": lambda c: c.sendall(frame(3, b"x")),
    "rsv-bits": lambda c: c.sendall(bytes([0xC1, 1]) + b"x"),
    "lone-continuation": lambda c: c.sendall(frame(0, b"x")),
    "ping-flood": lambda c: c.sendall(frame(9, b"p") * 20000 + frame(1, b"after")),
    # Small messages without end, as fast as the client reads them.
    "message-flood": lambda c: endless(c, b"", frame(1, b"m" * 1024) * 1024),
}


def handshake(conn, log):
    request = b""
    while b"\r\n\r\n" not in request:
        chunk = conn.recv(4096)
        if not chunk:
            raise ConnectionError("closed")
        request += chunk
    lines = request.split(b"\r\n\r\n", 1)[0].decode("latin-1").split("\r\n")
    path = lines[0].split(" ")[1]
    headers = {}
    for line in lines[1:]:
        if ":" in line:
            k, v = line.split(":", 1)
            headers[k.strip().lower()] = v.strip()
    protocols = headers.get("sec-websocket-protocol", "")
    note(log, "handshake %s protocols=%s" % (path, protocols or "-"))
    if path == "/refuse":
        conn.sendall(b"HTTP/1.1 403 Forbidden\r\nContent-Length: 0\r\nConnection: close\r\n\r\n")
        return None
    if path == "/slow":
        time.sleep(0.3)
    if path == "/hostile/loop" or path.startswith("/hostile/to?"):
        # The upgrade answered with a redirect: to itself, or to what
        # follows the "?".
        location = path if path == "/hostile/loop" else path.split("?", 1)[1]
        conn.sendall(("HTTP/1.1 302 Found\r\nLocation: %s\r\nContent-Length: 0\r\n\r\n" % location).encode())
        return None
    if path == "/hostile/silent":
        while True:
            if not conn.recv(4096):
                return None
    accept = base64.b64encode(hashlib.sha1((headers.get("sec-websocket-key", "") + GUID).encode()).digest())
    reply = ("HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
             "Sec-WebSocket-Accept: %s\r\n" % accept.decode())
    if protocols:
        offered = [p.strip() for p in protocols.split(",")]
        chosen = offered[1] if path == "/second-protocol" and len(offered) > 1 else offered[0]
        reply += "Sec-WebSocket-Protocol: %s\r\n" % chosen
    conn.sendall((reply + "\r\n").encode())
    return path


def serve(conn, log):
    try:
        path = handshake(conn, log)
        if path is None:
            return
        if path.startswith("/big/"):
            n = int(path[5:])
            conn.sendall(frame(2, b"\x5a" * n))
        elif path == "/textnul":
            conn.sendall(frame(1, b"a\0b") + frame(2, b"\x01\xff"))
        elif path == "/close-now":
            conn.sendall(frame(8, struct.pack(">H", 1000)))
        elif path == "/late":
            time.sleep(0.3)
            conn.sendall(frame(1, b"late"))
        elif path.startswith("/hostile/") and path[9:] in HOSTILE:
            HOSTILE[path[9:]](conn)
        opcode0, parts = None, []
        while True:
            fin, opcode, payload = read_frame(conn)
            if opcode == 8 and path == "/hostile/deaf":
                note(log, "close")
                while conn.recv(4096):
                    pass
                return
            if opcode == 8:
                note(log, "close")
                try:
                    conn.sendall(frame(8, payload[:2]))
                except OSError:
                    pass
                return
            if opcode in (9, 10):
                continue
            note(log, "frame opcode=%d fin=%d len=%d" % (opcode, fin, len(payload)))
            if opcode != 0:
                opcode0, parts = opcode, []
            parts.append(payload)
            if not fin:
                continue
            message = b"".join(parts)
            note(log, "message opcode=%d len=%d hex=%s" % (opcode0, len(message), message[:16].hex()))
            if path == "/fragments":
                third = max(1, len(message) // 3)
                pieces = [message[:third], message[third:2 * third], message[2 * third:]]
                conn.sendall(frame(opcode0, pieces[0], False) + frame(0, pieces[1], False) + frame(0, pieces[2]))
            else:
                conn.sendall(frame(opcode0, message))
    except (ConnectionError, OSError, ssl.SSLError, ValueError):
        pass
    finally:
        try:
            conn.close()
        except OSError:
            pass


def main():
    log = open(sys.argv[1], "a")
    context = None
    if len(sys.argv) >= 5 and sys.argv[2] == "--tls":
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(sys.argv[3], sys.argv[4])
    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.bind(("127.0.0.1", 0))
    listener.listen(16)
    listener.settimeout(0.1)
    print("PORT %d" % listener.getsockname()[1], flush=True)

    stop = threading.Event()

    def watch_stdin():
        sys.stdin.read()
        stop.set()

    threading.Thread(target=watch_stdin, daemon=True).start()
    while not stop.is_set():
        try:
            conn, _ = listener.accept()
        except socket.timeout:
            continue
        conn.settimeout(None)
        if context is not None:
            def tls_serve(raw=conn):
                try:
                    raw.settimeout(5)
                    wrapped = context.wrap_socket(raw, server_side=True)
                    wrapped.settimeout(None)
                except (ssl.SSLError, OSError):
                    note(log, "tls refused")
                    raw.close()
                    return
                serve(wrapped, log)
            threading.Thread(target=tls_serve, daemon=True).start()
        else:
            threading.Thread(target=serve, args=(conn, log), daemon=True).start()
    listener.close()
    os._exit(0)


if __name__ == "__main__":
    main()
