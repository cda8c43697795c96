# -*- coding: utf-8 -*-
"""What zemtest's commands share (Python 2.7 and 3): their exit statuses,
the one-line error that ends a run, and how lines and files are written."""

import errno
import json
import os
import stat
import sys
import tempfile

from zemkit import OneLine, PYTHON3, TEXT

EXIT_PASSED = 0
EXIT_FAILED = 1
EXIT_BAD = 2
EXIT_NO_CASES = 5  # as pytest says it ran no test


class BadInput(Exception):
    """One line naming the file, the case and what is wrong."""


class NoCases(BadInput):
    """A run that chose no case to run."""


def Say(text):
    """Writes a line of text to standard output as UTF-8. Once the reader
    has gone (zemtest ... | head), the run goes on silently: its files
    are still written and its status still says how it went."""
    if not isinstance(text, TEXT):
        text = text.decode("utf-8", "replace")
    data = (text + u"\n").encode("utf-8")
    stream = sys.stdout.buffer if PYTHON3 else sys.stdout
    try:
        if PYTHON3:
            sys.stdout.flush()
        stream.write(data)
        stream.flush()
    except (IOError, OSError) as error:
        if error.errno != errno.EPIPE:
            raise
        null = os.open(os.devnull, os.O_WRONLY)
        os.dup2(null, sys.stdout.fileno())
        os.close(null)


def Shown(value):
    return json.dumps(value, ensure_ascii=False, sort_keys=True)



def _Why(error):
    return getattr(error, "strerror", None) or OneLine(error)


class Outputs(object):
    """The files a run writes, and the files it reads, which none of them
    may be: each output is checked before anything runs (its folder there,
    no folder or device in its place, no input under any name or link of
    it, by device and inode), then written whole at the end."""

    def __init__(self):
        self.inputs = []   # (what, path, (device, inode))
        self.outputs = []  # (option, path)

    def Input(self, what, path):
        """An input of the run (`what` names it: "the case file")."""
        try:
            status = os.stat(path)
        except (OSError, ValueError):
            return  # an input that is not there cannot be lost
        self.inputs.append((what, path, (status.st_dev, status.st_ino)))

    def InputFolder(self, folder):
        """The modules of a path folder are inputs too."""
        try:
            names = sorted(os.listdir(folder))
        except (OSError, ValueError):
            return
        for name in names:
            if name.endswith(".py"):
                self.Input("the module", os.path.join(folder, name))

    def Output(self, option, path):
        """Refuses in one line an output that would overwrite an input of
        the run, another output, or what is no file."""
        status = self.Check(option, path)
        for other, name in self.outputs:
            if os.path.abspath(name) == os.path.abspath(path) or (
                    status is not None and os.path.exists(name)
                    and os.path.samefile(name, path)):
                raise BadInput("%s %s: %s writes that file already" % (option, path, other))
        self.outputs.append((option, path))
        return path

    def Check(self, option, path):
        """Refuses what Output refuses but another output; the file's
        status, None when it is not there."""
        where = "%s %s" % (option, path)
        folder = os.path.dirname(os.path.abspath(path))
        if not os.path.isdir(folder):
            raise BadInput("%s: no folder %s" % (where, folder))
        try:
            status = os.stat(path)
        except OSError:
            status = None
        if status is not None and stat.S_ISDIR(status.st_mode):
            raise BadInput("%s: is a folder, not a file" % where)
        if status is not None and not stat.S_ISREG(status.st_mode):
            raise BadInput("%s: is not a regular file" % where)
        if status is not None:
            for what, name, identity in self.inputs:
                if identity == (status.st_dev, status.st_ino):
                    raise BadInput("%s: that is %s %s, which zemtest never writes"
                                   % (where, what, name))
        return status


def Write(path, text):
    """Writes the file whole: to a temporary name beside it, then renamed,
    so that a failed or interrupted run leaves the old file as it was."""
    folder = os.path.dirname(os.path.abspath(path))
    try:
        handle, temporary = tempfile.mkstemp(prefix="." + os.path.basename(path) + ".",
                                             dir=folder)
    except (OSError, IOError) as error:
        raise BadInput("%s: cannot write: %s" % (path, _Why(error)))
    try:
        try:
            mode = stat.S_IMODE(os.stat(path).st_mode)
        except OSError:
            mask = os.umask(0)
            os.umask(mask)
            mode = 0o666 & ~mask
        with os.fdopen(handle, "wb") as stream:
            stream.write(text.encode("utf-8"))
        os.chmod(temporary, mode)
        os.rename(temporary, path)
    except (OSError, IOError) as error:
        _Remove(temporary)
        raise BadInput("%s: cannot write: %s" % (path, _Why(error)))
    except BaseException:
        _Remove(temporary)
        raise


def _Remove(path):
    try:
        os.remove(path)
    except OSError as error:
        if error.errno != errno.ENOENT:
            raise
