"""What the scripts that finish the site share: its files in a fixed order,
and a safe write."""
import os


def walk(site):
    """Yields (path, name below SITE with '/') for every file below SITE,
    folders and files in sorted order, so that each run sees the same list."""
    for top, dirs, names in os.walk(site):
        dirs.sort()
        for n in sorted(names):
            path = os.path.join(top, n)
            yield path, os.path.relpath(path, site).replace(os.sep, "/")


def write(path, data):
    """Writes the file whole, renamed into place; a link planted at the
    temporary name is not followed."""
    tmp = path + ".tmp"
    try:
        os.unlink(tmp)
    except FileNotFoundError:
        pass
    fd = os.open(tmp, os.O_WRONLY | os.O_CREAT | os.O_EXCL | os.O_NOFOLLOW, 0o644)
    with os.fdopen(fd, "wb") as f:
        f.write(data)
    os.replace(tmp, path)
