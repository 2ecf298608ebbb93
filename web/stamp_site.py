#!/usr/bin/python3
"""Writes the site's service worker for the files the site holds.

Usage: stamp_site.py SITE_DIR SW_TEMPLATE

Lists every file under SITE_DIR but sw.js, build.js and the compressed copies
(.gz, .br) with its SHA-256 digest, names the
build after them all and the template, writes SITE_DIR/build.js, which tells
the page its build (two players' pages pair only when of one build), and
SITE_DIR/sw.js from SW_TEMPLATE (web/sw.js) with the files and the build
filled in. Run it after the last file of the site is in place.
"""
import base64
import hashlib
import json
import os
import sys

from site_files import walk, write


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    site, template = sys.argv[1], sys.argv[2]
    files = {}
    for path, rel in walk(site):
        # Compressed copies (precompress.py) are the same files to the page.
        if rel in ("sw.js", "build.js") or rel.endswith((".tmp", ".gz", ".br")):
            continue
        with open(path, "rb") as f:
            files[rel] = base64.b64encode(hashlib.sha256(f.read()).digest()).decode()
    with open(template, encoding="utf-8") as f:
        text = f.read()
    # A new worker is a new build too, even for the same files.
    build = hashlib.sha256((json.dumps(files, sort_keys=True) + text).encode()).hexdigest()[:16]
    # build.js follows from the name, so it is kept out of what names the build.
    stamp = (
        "// The build of this site, written by web/stamp_site.py.\n"
        "self.RALLY_BUILD = %s;\n" % json.dumps(build)
    ).encode()
    write(os.path.join(site, "build.js"), stamp)
    files["build.js"] = base64.b64encode(hashlib.sha256(stamp).digest()).decode()
    for key, value in (
        ("BUILD_ID", json.dumps(build)),
        ("BUILD_FILES", json.dumps(files, indent=2, sort_keys=True)),
    ):
        if text.count("= %s;" % key) != 1:
            sys.exit("stamp_site: %s does not name %s as expected" % (template, key))
        text = text.replace("= %s;" % key, "= %s;" % value)
    write(os.path.join(site, "sw.js"), text.encode())
    print("stamp_site: build %s, %d files" % (build, len(files)))


if __name__ == "__main__":
    main()
