#!/usr/bin/env python3
"""Serves the site for play in a browser.

Usage: serve.py SITE_DIR ADDRESS PORT [SIGNAL_PORT]

A plain static server of SITE_DIR only, read-only (GET and HEAD, no folder
listings), with the types a browser wants for the game's files (WebAssembly
compiles while it loads only as application/wasm) and no caching of old
builds: every request asks again, so a rebuilt site is what the next load
gets. A file with a compressed copy beside it (FILE.br, FILE.gz, made by
precompress.py) is sent as that copy to a browser that accepts its encoding,
brotli first. With SIGNAL_PORT, the page's config.json names the signalling
service on that port of the host the page was loaded from.
"""
import functools
import http.server
import io
import json
import os
import re
import sys

TYPES = {
    ".html": "text/html; charset=utf-8",
    ".js": "text/javascript",
    ".wasm": "application/wasm",
    ".png": "image/png",
    ".webmanifest": "application/manifest+json",
}


# Encodings of the compressed copies, the smaller first.
COPIES = (("br", ".br"), ("gzip", ".gz"))


def accepted(header):
    """The encodings an Accept-Encoding header takes (those not refused by q=0)."""
    names = set()
    for part in header.split(",")[:32]:
        name, _, params = part.strip().partition(";")
        q = 1.0
        for p in params.split(";"):
            k, _, v = p.strip().partition("=")
            if k.strip().lower() == "q":
                try:
                    q = float(v)
                except ValueError:
                    q = 0.0
        if q > 0:
            names.add(name.strip().lower())
    return names


HOST = re.compile(r"^(\[[0-9A-Fa-f:.]+\]|[A-Za-z0-9.-]+)(:\d+)?$")


class Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map, **TYPES}
    signal_port = None

    def send_head(self):
        if self.signal_port is None or self.path.split("?", 1)[0] != "/config.json":
            return self.send_copy() or super().send_head()
        # The address the phone used for the page reaches this machine's
        # signalling service too.
        m = HOST.match(self.headers.get("Host", ""))
        if not m:
            self.send_error(400)
            return None
        body = json.dumps({"signal": "ws://%s:%d/" % (m.group(1), self.signal_port)}).encode()
        self.send_response(200)
        self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        return io.BytesIO(body)

    def send_copy(self):
        """The compressed copy of the file asked for, its headers sent; None
        when there is none the browser takes."""
        path = self.translate_path(self.path)
        if self.path.split("?", 1)[0].endswith("/"):
            path = os.path.join(path, "index.html")
        if not os.path.isfile(path):
            return None
        took = accepted(self.headers.get("Accept-Encoding", ""))
        for encoding, suffix in COPIES:
            if encoding not in took or not os.path.isfile(path + suffix):
                continue
            try:
                f = open(path + suffix, "rb")
            except OSError:
                continue
            self.send_response(200)
            self.send_header("Content-Type", self.guess_type(path))
            self.send_header("Content-Encoding", encoding)
            self.send_header("Content-Length", str(os.fstat(f.fileno()).st_size))
            self.end_headers()
            return f
        return None

    def list_directory(self, path):
        self.send_error(404)  # the site's files, not a listing of them
        return None

    def end_headers(self):
        self.send_header("Cache-Control", "no-cache")
        self.send_header("Vary", "Accept-Encoding")
        super().end_headers()


def main():
    if len(sys.argv) not in (4, 5):
        sys.exit(__doc__)
    site, address, port = sys.argv[1], sys.argv[2], int(sys.argv[3])
    if len(sys.argv) == 5:
        Handler.signal_port = int(sys.argv[4])
    handler = functools.partial(Handler, directory=site)
    with http.server.ThreadingHTTPServer((address, port), handler) as server:
        try:
            server.serve_forever()
        except KeyboardInterrupt:
            pass


if __name__ == "__main__":
    main()
