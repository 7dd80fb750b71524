#!/usr/bin/env python3
"""Writes res/demo.desc, the binary descriptor set of res/demo.proto, which
the demo registers with "protobuf.c". Needs protoc (Debian's
protobuf-compiler); the output is committed. Run from anywhere.
"""
import os
import subprocess

HERE = os.path.dirname(os.path.abspath(__file__))

subprocess.run(["protoc", "-I" + HERE, "--descriptor_set_out=" + os.path.join(HERE, "demo.desc"), "demo.proto"],
               check=True, cwd=HERE)
