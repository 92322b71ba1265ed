"""Writes a file whole or not at all, for the data tools of tools/.

write_lines(dst, lines) writes LINES (without line ends) as an ASCII text file, and
write_chunks(dst, chunks) the bytes of CHUNKS (any iterable, read while writing), to a
temporary file in DST's folder, renamed to DST only once everything is written: a tool
that fails midway (a damaged input, a full disk, an interrupt) leaves DST as it was and
no temporary file.  The file has mode 0644.  A failure raises OutputError, an OSError
whose text names DST and, where the folder is at fault, the folder as the caller gave
it (never the temporary name).
"""
import errno
import os
import tempfile


class OutputError(OSError):
    """A failed write of an output file; str() is the whole message."""

    def __init__(self, message, code=None):
        super().__init__(message)
        self.code = code

    def __str__(self):
        return self.args[0]


def write_chunks(dst, chunks):
    folder = os.path.dirname(os.path.abspath(dst))
    given = os.path.dirname(dst) or "."
    try:
        fd, tmp = tempfile.mkstemp(prefix=os.path.basename(dst) + ".", suffix=".tmp", dir=folder)
    except OSError as e:
        if e.errno == errno.ENOENT:
            raise OutputError("%s: the folder %s does not exist" % (dst, given), e.errno)
        if e.errno == errno.ENOTDIR:
            raise OutputError("%s: %s is not a folder" % (dst, given), e.errno)
        raise OutputError("%s: no file can be made in the folder %s (%s)" % (dst, given, e.strerror), e.errno)
    try:
        with os.fdopen(fd, "wb") as out:
            for chunk in chunks:
                out.write(chunk)
        os.chmod(tmp, 0o644)
        os.replace(tmp, dst)
    except BaseException as e:
        if os.path.exists(tmp):
            os.remove(tmp)
        if isinstance(e, OSError):
            raise OutputError("%s: %s" % (dst, e.strerror or e), e.errno)
        raise


def write_lines(dst, lines):
    write_chunks(dst, [("\n".join(lines) + "\n").encode("ascii")])
