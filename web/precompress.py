#!/usr/bin/python3
"""Writes FILE.gz (gzip -9) and FILE.br (brotli, best) beside every file of
the site, for hosts that serve a compressed copy to a browser that accepts it.

Usage: precompress.py SITE_DIR

Run it last, after the service worker is stamped. The copies are made anew
from their file each time; a copy whose file is gone is removed. Needs
Debian's brotli.
"""
import gzip
import os
import subprocess
import sys

from site_files import walk, write

SUFFIXES = (".gz", ".br")


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    site = sys.argv[1]
    for path, _ in walk(site):
        if path.endswith(SUFFIXES):
            if not os.path.isfile(path[:-3]):
                os.unlink(path)
            continue
        if not os.path.isfile(path) or os.path.islink(path):
            continue
        with open(path, "rb") as f:
            data = f.read()
        # No name or time inside: the same file gives the same bytes.
        write(path + ".gz", gzip.compress(data, compresslevel=9, mtime=0))
        br = subprocess.run(
            ["brotli", "-q", "11", "-c"], input=data, capture_output=True, check=True
        ).stdout
        write(path + ".br", br)


if __name__ == "__main__":
    main()
