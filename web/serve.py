#!/usr/bin/env python3
"""Serves the site for play in a browser.

Usage: serve.py SITE_DIR ADDRESS PORT

A plain static server of SITE_DIR only, read-only (GET and HEAD, no folder
listings), with the types a browser wants for the game's files (WebAssembly
compiles while it loads only as application/wasm) and no caching of old
builds: every request asks again, so a rebuilt site is what the next load
gets.
"""
import functools
import http.server
import sys

TYPES = {
    '.html': 'text/html; charset=utf-8',
    '.js': 'text/javascript',
    '.wasm': 'application/wasm',
    '.data': 'application/octet-stream',
    '.png': 'image/png',
    '.webmanifest': 'application/manifest+json',
}


class Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map, **TYPES}

    def list_directory(self, path):
        self.send_error(404)  # the site's files, not a listing of them
        return None

    def end_headers(self):
        self.send_header('Cache-Control', 'no-cache')
        super().end_headers()


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    site, address, port = sys.argv[1], sys.argv[2], int(sys.argv[3])
    handler = functools.partial(Handler, directory=site)
    with http.server.ThreadingHTTPServer((address, port), handler) as server:
        try:
            server.serve_forever()
        except KeyboardInterrupt:
            pass


if __name__ == '__main__':
    main()
