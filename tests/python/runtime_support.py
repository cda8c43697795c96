# -*- coding: utf-8 -*-
"""Helpers shared by the Python-side tests, which ctest runs under Python
2.7 and under Python 3.

ctest passes ZEMC_BINARY and ZEMC_SOURCE_DIR, and ZEMC_SCRIPT_FLAVOUR to
choose the scripts the tests compile: 2 (no -p: scripts for Python 2.7) or
3 (-p3: scripts for Python 3 that run under 2.7 too). A missing setting is
an error, never a reason to skip; so is a flavour the running interpreter
cannot run.
"""

import json
import os
import shutil
import subprocess
import sys
import tempfile

PYTHON3 = sys.version_info[0] >= 3

if PYTHON3:
    import importlib


def Setting(name):
    value = os.environ.get(name)
    if not value:
        raise RuntimeError("%s is not set; run the tests through ctest" % name)
    return value


SOURCE_DIR = Setting("ZEMC_SOURCE_DIR")
FLAVOUR = Setting("ZEMC_SCRIPT_FLAVOUR")
if FLAVOUR not in ("2", "3"):
    raise RuntimeError("ZEMC_SCRIPT_FLAVOUR must be 2 or 3, not %r" % FLAVOUR)
if PYTHON3 and FLAVOUR != "3":
    raise RuntimeError("scripts for Python 2.7 cannot run under Python %d.%d"
                       % sys.version_info[:2])
# The zemc options that give scripts of the flavour.
FLAVOUR_OPTIONS = ["-p3"] if FLAVOUR == "3" else []
# Generated scripts and zemrun run under the interpreter running the test.
PYTHON = sys.executable
ZEMRUN = os.path.join(SOURCE_DIR, "runtime", "zemrun.py")
RUNTIME_DIR = os.path.join(SOURCE_DIR, "runtime")


def ScriptText(text):
    """A text as a running script holds it: GBK bytes under Python 2, str
    under Python 3."""
    return text if PYTHON3 else text.encode("gbk")


def FromGbk(data):
    """GBK bytes (what a document or the compiler holds) as a running script
    holds them."""
    return data.decode("gbk") if PYTHON3 else data


# Scripts are loaded the way zemrun loads them.
sys.path.append(RUNTIME_DIR)
from zemrun import LoadSource  # noqa: E402,F401


def Reload(module):
    return importlib.reload(module) if PYTHON3 else reload(module)  # noqa: F821


class RunResult(object):
    """A finished child: its exit status, its output as bytes (raw, rawErr)
    and as text (out, err: GBK decoded under Python 3)."""

    def __init__(self, status, out, err):
        self.status = status
        self.raw = out
        self.rawErr = err
        self.out = out.decode("gbk", "replace") if PYTHON3 else out
        self.err = err.decode("gbk", "replace") if PYTHON3 else err

    def Json(self):
        return json.loads(self.out)


def Execute(command, env=None, cwd=None):
    child = subprocess.Popen(command, stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=env,
                             cwd=cwd)
    out, err = child.communicate()
    return RunResult(child.returncode, out, err)


def Zemrun(*args):
    return Execute([PYTHON, ZEMRUN] + list(args))


class TempDir(object):
    def __init__(self):
        self.path = tempfile.mkdtemp(prefix="zemc-py-")

    def File(self, name, data):
        """Writes the file; text that is not bytes is written as GBK."""
        path = os.path.join(self.path, name)
        directory = os.path.dirname(path)
        if not os.path.isdir(directory):
            os.makedirs(directory)
        if not isinstance(data, bytes):
            data = data.encode("gbk")
        with open(path, "wb") as handle:
            handle.write(data)
        return path

    def Remove(self):
        shutil.rmtree(self.path, ignore_errors=True)
