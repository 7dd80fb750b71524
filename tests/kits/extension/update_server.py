#!/usr/bin/env python3
"""Loopback content server of the hot-update tests (standard library only).

Serves the files below --root on 127.0.0.1, port 0, and prints one line of
JSON: {"pid": .., "port": ..}. The tests stop it by pid;
it also ends when the process that started it is gone.

Control paths (never logged):
  /_serve?dir=D            serve the folder D (relative to --root) from now on
  /_fault?path=P&kind=K[&n=N]
                           a fault for the served path P (as requested, query
                           left out): K is "404", "close" (the full length
                           announced, N bytes sent, then the connection
                           closed), "stall" (the length announced, N bytes
                           sent, then nothing until /_clear) or "alter" (one
                           byte of the body changed)
  /_clear                  drops every fault and lets stalled answers close
  /_log                    the paths asked for since the last /_log, one a
                           line, in arrival order (the query kept)
"""
import argparse
import json
import os
import sys
import threading
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
from urllib.parse import parse_qs, unquote, urlparse

lock = threading.Lock()
state = {"dir": "", "faults": {}, "log": []}
release = threading.Event()
STALL_LIMIT = 30.0


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def answer(self, code, body=b"", length=None):
        self.send_response(code)
        self.send_header("Content-Type", "application/octet-stream")
        self.send_header("Content-Length", str(len(body) if length is None else length))
        self.end_headers()
        if body:
            self.wfile.write(body)

    def control(self, path, query):
        if path == "/_serve":
            with lock:
                state["dir"] = query.get("dir", [""])[0]
        elif path == "/_fault":
            with lock:
                state["faults"][query["path"][0]] = (query["kind"][0], int(query.get("n", ["0"])[0]))
            release.clear()
        elif path == "/_clear":
            with lock:
                state["faults"].clear()
            release.set()
        elif path == "/_log":
            with lock:
                body = "".join(p + "\n" for p in state["log"]).encode()
                state["log"] = []
            self.answer(200, body)
            return
        else:
            self.answer(404)
            return
        self.answer(200, b"ok")

    def do_GET(self):
        url = urlparse(self.path)
        path = unquote(url.path)
        if path.startswith("/_"):
            self.control(path, parse_qs(url.query))
            return
        with lock:
            state["log"].append(self.path)
            fault = state["faults"].get(path)
            folder = os.path.join(args.root, state["dir"])
        local = os.path.realpath(os.path.join(folder, path.lstrip("/")))
        if not local.startswith(os.path.realpath(folder) + os.sep) or not os.path.isfile(local):
            self.answer(404)
            return
        with open(local, "rb") as f:
            body = f.read()
        kind, n = fault if fault else ("", 0)
        if kind == "404":
            self.answer(404)
        elif kind in ("close", "stall"):
            self.send_response(200)
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body[:n])
            self.wfile.flush()
            if kind == "stall":
                release.wait(STALL_LIMIT)
            self.close_connection = True
        elif kind == "alter" and body:
            altered = bytearray(body)
            altered[len(altered) // 2] ^= 0x5A
            self.answer(200, bytes(altered))
        else:
            self.answer(200, body)


parser = argparse.ArgumentParser()
parser.add_argument("--root", required=True)
args = parser.parse_args()

def watch_parent(parent):
    # A test program that dies before stopping the server must not leave it.
    while os.getppid() == parent:
        time.sleep(0.5)
    os._exit(0)


server = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
threading.Thread(target=watch_parent, args=(os.getppid(),), daemon=True).start()
server.daemon_threads = True
print(json.dumps({"pid": os.getpid(), "port": server.server_address[1]}), flush=True)
try:
    server.serve_forever()
except KeyboardInterrupt:
    pass
sys.exit(0)
