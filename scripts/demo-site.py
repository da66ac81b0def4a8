#!/usr/bin/env python3
"""The demo site's web server, so that the demo console shows real thumbnails.

  demo-site.py build <folder> <demo.sql>   write the demo's photos (one picture for every photo
                                           name of the demo albums, under photo/images/...) and
                                           plain success pages for the site's scripts
  demo-site.py serve <folder> <port file> <pid file>
                                           serve the folder on a free loopback port, written to
                                           the port file once the server listens (and the
                                           server's process id to the pid file)

Only the Python standard library is used (Debian's python3 package).
"""
import colorsys
import functools
import http.server
import os
import re
import struct
import sys
import zlib

# The pages the console asks the site's scripts for: a plain answer that the call succeeded.
SCRIPT_PAGES = ("include/gencache.php", "include/star.php", "quelmar/vote/iframe.php")


def png(width, height, pixel):
    """A PNG file of the given size; pixel(x, y) gives (r, g, b)."""
    rows = b"".join(
        b"\0" + bytes(channel for x in range(width) for channel in pixel(x, y))
        for y in range(height))

    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data +
                struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))

    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
            chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b""))


def photo(number):
    """A 160 x 120 picture of its own colour for each photo: a soft gradient with a sun."""
    hue = (number * 0.137) % 1.0

    def pixel(x, y):
        light = 0.35 + 0.45 * y / 119
        r, g, b = colorsys.hls_to_rgb(hue, light, 0.55)
        if (x - 110) ** 2 + (y - 40) ** 2 < 18 ** 2:
            r, g, b = 1.0, 0.92, 0.6
        return int(r * 255), int(g * 255), int(b * 255)

    return png(160, 120, pixel)


def unquote(text):
    return text.replace("''", "'").replace("\\\\", "\\")


def demo_albums(demo_sql):
    """(category folder, album folder, photo names) of every album of the demo's photo table."""
    with open(demo_sql, encoding="utf-8") as source:
        text = source.read()
    block = re.search(r"INSERT INTO `photo` \([^)]*\) VALUES(.*?);\n", text, re.S).group(1)
    text_value = r"'((?:[^'\\]|''|\\.)*)'"
    row = re.compile(r"\(\s*(\d+),\s*(\d+),\s*" + text_value + r",\s*\d+,\s*" + text_value +
                     r",\s*" + text_value + r",\s*" + text_value)
    nodes = {}
    for match in row.finditer(block):
        node_id, parent, kind, _name, folder, names = match.groups()
        nodes[int(node_id)] = (int(parent), kind, unquote(folder), unquote(names))
    for parent, kind, folder, names in nodes.values():
        if kind == "2":
            category = nodes.get(parent, (0, "", "", ""))[2]
            yield category, folder, [name for name in names.split("|") if name]


def build(folder, demo_sql):
    number = 0
    for category, album, names in demo_albums(demo_sql):
        album_folder = os.path.join(folder, "photo", "images", category, album)
        os.makedirs(album_folder, exist_ok=True)
        for name in names:
            with open(os.path.join(album_folder, name), "wb") as picture:
                picture.write(photo(number))
            number += 1
    for page in SCRIPT_PAGES:
        path = os.path.join(folder, page)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w", encoding="utf-8") as script:
            script.write("ok\n")


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    def log_message(self, format, *args):
        pass


def write_file(path, text):
    with open(path + ".tmp", "w", encoding="ascii") as out:
        out.write(text)
    os.replace(path + ".tmp", path)


def serve(folder, port_file, pid_file):
    handler = functools.partial(QuietHandler, directory=folder)
    with http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler) as server:
        write_file(pid_file, "%d\n" % os.getpid())
        write_file(port_file, "%d\n" % server.server_address[1])
        server.serve_forever()


def main(argv):
    if len(argv) == 4 and argv[1] == "build":
        build(argv[2], argv[3])
    elif len(argv) == 5 and argv[1] == "serve":
        serve(argv[2], argv[3], argv[4])
    else:
        sys.stderr.write(__doc__)
        return 2
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
