#!/usr/bin/env python3
"""Loopback HTTP(S) server of the network tests (standard library only).

Listens on 127.0.0.1, port 0, and prints one line of JSON with its pid and
ports: {"pid": .., "http": .., "https": .., "other": ..}. The tests stop it
by pid. With --cert/--key an HTTPS port serves the same paths; with
--other-cert/--other-key a third port serves a certificate for another name.

Paths:
  /ok               200 with a few fields (one of them twice) and "hello"
  /bare             200 with no fields at all, body "bare body", then close
  /status/<code>    that status with the body "status <code> body"
  /echo             the method, fields and body it got, one a line
  /chunked          "alpha-beta-gamma" in three chunks, no length
  /redirect         302 to /ok
  /hang             reads the request and never answers
  /slow?ms=N        200 "slow N" after N ms
  /empty            200 with an empty body
  /big?version=V&delay=D
                    3 MiB of bytes fixed by V, 32 KiB every D ms (default
                    5); ETag and Last-Modified; "Range: bytes=N-" honoured
                    unless If-Range names another version;
                    /big/last answers "range=<Range of the last /big>";
                    /big/bump changes every ETag and Last-Modified
  /gate?id=X        held until released; /gate/count answers
                    "in_flight=<n> max=<m> total=<t>", /gate/release?n=K
                    lets K held requests go
"""
import argparse
import json
import os
import ssl
import sys
import threading
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
from urllib.parse import parse_qs, urlparse

BIG_SIZE = 3 * 1024 * 1024
BIG_STEP = 32 * 1024
LAST_MODIFIED = "Tue, 01 Dec 2026 10:00:00 GMT"

gate_lock = threading.Lock()
gate_state = {"in_flight": 0, "max": 0, "total": 0}
gate_open = threading.Semaphore(0)
stopping = threading.Event()
last_range = {"value": ""}
big_epoch = {"value": 0}


def big_bytes(version):
    seed = sum(version.encode()) % 251
    pattern = bytes((i * 7 + seed) % 251 for i in range(251 * 16))
    reps = BIG_SIZE // len(pattern) + 1
    return (pattern * reps)[:BIG_SIZE]


big_cache = {}
big_lock = threading.Lock()


def big_for(version):
    with big_lock:
        if version not in big_cache:
            big_cache[version] = big_bytes(version)
        return big_cache[version]


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def reply(self, status, body, fields=(), reason=None):
        self.send_response_only(status, reason)
        for name, value in fields:
            self.send_header(name, value)
        self.send_header("Content-Length", str(len(body)))
        self.send_header("Connection", "close")
        self.end_headers()
        self.wfile.write(body)
        self.close_connection = True

    def read_body(self):
        n = int(self.headers.get("Content-Length") or 0)
        return self.rfile.read(n) if n > 0 else b""

    def handle_any(self):
        url = urlparse(self.path)
        query = parse_qs(url.query)
        path = url.path
        body = self.read_body()
        if path == "/ok":
            self.reply(200, b"hello", [("Content-Type", "text/plain"), ("X-Rep", "a"), ("X-Tag", "one"),
                                       ("X-Rep", "b")])
        elif path == "/bare":
            self.wfile.write(b"HTTP/1.1 200 OK\r\n\r\nbare body")
            self.wfile.flush()
            self.close_connection = True
        elif path.startswith("/status/"):
            code = int(path[len("/status/"):])
            self.reply(code, ("status %d body" % code).encode())
        elif path == "/echo":
            lines = ["method=" + self.command]
            for name, value in self.headers.items():
                lines.append("header:%s=%s" % (name, value))
            lines.append("body=" + body.decode("latin-1"))
            self.reply(200, ("\n".join(lines)).encode("latin-1"))
        elif path == "/chunked":
            self.send_response_only(200)
            self.send_header("Transfer-Encoding", "chunked")
            self.send_header("Connection", "close")
            self.end_headers()
            for part in (b"alpha-", b"beta-", b"gamma"):
                self.wfile.write(b"%x\r\n%s\r\n" % (len(part), part))
                self.wfile.flush()
                time.sleep(0.05)
            self.wfile.write(b"0\r\n\r\n")
            self.close_connection = True
        elif path == "/cut":
            # A head cut short: the connection closes after 24 bytes.
            self.wfile.write(b"HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello"[:24])
            self.wfile.flush()
            self.close_connection = True
        elif path == "/endless":
            # Chunks until the client hangs up.
            self.send_response_only(200)
            self.send_header("Transfer-Encoding", "chunked")
            self.end_headers()
            part = b"x" * 65536
            try:
                while not stopping.is_set():
                    self.wfile.write(b"%x\r\n%s\r\n" % (len(part), part))
            except OSError:
                pass
            self.close_connection = True
        elif path == "/redirect":
            self.reply(302, b"moving", [("Location", "/ok")])
        elif path == "/hang":
            while not stopping.wait(0.1):
                pass
        elif path == "/slow":
            ms = int(query.get("ms", ["500"])[0])
            time.sleep(ms / 1000.0)
            self.reply(200, ("slow %d" % ms).encode())
        elif path == "/empty":
            self.reply(200, b"")
        elif path == "/big":
            self.big(query)
        elif path == "/big/bump":
            with gate_lock:
                big_epoch["value"] += 1
            self.reply(200, b"bumped")
        elif path == "/big/last":
            with gate_lock:
                text = "range=" + last_range["value"]
            self.reply(200, text.encode())
        elif path == "/gate/count":
            with gate_lock:
                text = "in_flight=%d max=%d total=%d" % (gate_state["in_flight"], gate_state["max"],
                                                         gate_state["total"])
            self.reply(200, text.encode())
        elif path == "/gate/release":
            for _ in range(int(query.get("n", ["1"])[0])):
                gate_open.release()
            self.reply(200, b"released")
        elif path == "/gate":
            with gate_lock:
                gate_state["in_flight"] += 1
                gate_state["total"] += 1
                gate_state["max"] = max(gate_state["max"], gate_state["in_flight"])
            gate_open.acquire(timeout=30)
            with gate_lock:
                gate_state["in_flight"] -= 1
            self.reply(200, ("gate " + query.get("id", [""])[0]).encode())
        else:
            self.reply(404, b"no such path")

    def big(self, query):
        version = query.get("version", ["1"])[0]
        delay = int(query.get("delay", ["5"])[0]) / 1000.0
        data = big_for(version)
        with gate_lock:
            epoch = big_epoch["value"]
        etag = '"big-%s-%d"' % (version, epoch)
        modified = LAST_MODIFIED.replace(":00 GMT", ":%02d GMT" % (epoch % 60))
        start = 0
        rng = self.headers.get("Range")
        if_range = self.headers.get("If-Range")
        with gate_lock:
            last_range["value"] = rng or ""
        if rng and rng.startswith("bytes=") and rng.endswith("-") and (
                if_range is None or if_range in (etag, modified)):
            start = int(rng[len("bytes="):-1])
        if start >= len(data):
            start = 0
        self.send_response_only(206 if start else 200)
        self.send_header("ETag", etag)
        self.send_header("Last-Modified", modified)
        self.send_header("Accept-Ranges", "bytes")
        if start:
            self.send_header("Content-Range", "bytes %d-%d/%d" % (start, len(data) - 1, len(data)))
        self.send_header("Content-Length", str(len(data) - start))
        self.send_header("Connection", "close")
        self.end_headers()
        pos = start
        try:
            while pos < len(data) and not stopping.is_set():
                self.wfile.write(data[pos:pos + BIG_STEP])
                self.wfile.flush()
                pos += BIG_STEP
                if delay:
                    time.sleep(delay)
        except (BrokenPipeError, ConnectionResetError):
            pass
        self.close_connection = True

    do_GET = do_POST = do_PUT = do_DELETE = do_HEAD = do_PATCH = handle_any


class Server(ThreadingHTTPServer):
    daemon_threads = True

    def handle_error(self, request, client_address):
        # Refused handshakes and dropped clients are what the tests provoke.
        pass


def serve(context=None):
    server = Server(("127.0.0.1", 0), Handler)
    if context is not None:
        server.socket = context.wrap_socket(server.socket, server_side=True)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server.server_address[1]


def tls(cert, key):
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(cert, key)
    return context


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--cert")
    parser.add_argument("--key")
    parser.add_argument("--other-cert")
    parser.add_argument("--other-key")
    args = parser.parse_args()
    ports = {"pid": os.getpid(), "http": serve(), "https": 0, "other": 0}
    if args.cert:
        ports["https"] = serve(tls(args.cert, args.key))
    if args.other_cert:
        ports["other"] = serve(tls(args.other_cert, args.other_key))
    sys.stdout.write(json.dumps(ports) + "\n")
    sys.stdout.flush()
    try:
        while True:
            time.sleep(3600)
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
