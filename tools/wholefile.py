"""Writes a text file whole or not at all, for the data tools of tools/.

write_lines(dst, lines) writes LINES (without line ends) to a temporary file in DST's
folder and renames it to DST only once every line is written: a tool that fails midway
(a damaged input, a full disk, an interrupt) leaves DST as it was and no temporary file.
The file is ASCII with mode 0644; an OSError is passed on to the caller.
"""
import os
import tempfile


def write_lines(dst, lines):
    folder = os.path.dirname(os.path.abspath(dst))
    fd, tmp = tempfile.mkstemp(prefix=os.path.basename(dst) + ".", suffix=".tmp", dir=folder)
    try:
        with os.fdopen(fd, "w", encoding="ascii") as out:
            out.write("\n".join(lines) + "\n")
        os.chmod(tmp, 0o644)
        os.replace(tmp, dst)
    except BaseException:
        if os.path.exists(tmp):
            os.remove(tmp)
        raise
