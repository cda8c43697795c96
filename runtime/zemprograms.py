# -*- coding: utf-8 -*-
"""The programs zemtest drives: zemc, which compiles a document, and
zemflow, whose JSON model says what the script's functions are. They are
looked for in $ZEMC_BINARY and $ZEMFLOW_BINARY, beside the launcher, then
on PATH."""

import json
import os
import subprocess

from zemkit import OneLine
from zemoutput import BadInput

RUNTIME_DIR = os.path.dirname(os.path.abspath(__file__))


def Program(name, variable):
    if os.environ.get(variable):
        return os.environ[variable]
    for directory in (os.environ.get("ZEMTEST_BINDIR"),
                      os.path.join(RUNTIME_DIR, "..", "..", "..", "bin")):
        if directory and os.path.isfile(os.path.join(directory, name)):
            return os.path.join(directory, name)
    return name


def Execute(command):
    try:
        child = subprocess.Popen(command, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    except OSError as error:
        return 127, b"", ("cannot run %s: %s" % (command[0], error.strerror)).encode("utf-8")
    out, err = child.communicate()
    return child.returncode, out, err


def _ReadingOptions(options):
    """The options of zemc's that change how zemflow reads the document:
    virtual mode, and the Python it is read for (-p and its argument, as
    zemc takes them)."""
    reading = []
    words = list(options)
    for index, word in enumerate(words):
        if word == "-vt":
            reading.append(word)
        elif word[:2] in ("-p", "-P"):
            python = word[2:] or (words[index + 1] if index + 1 < len(words) else "")
            reading.append("-p" + (python or "2"))
    return reading


def ModelOf(document, options, where):
    """The document's model, read as zemc reads it with the case file's
    options."""
    command = ([Program("zemflow", "ZEMFLOW_BINARY"), document, "--format", "json", "-o", "-"]
               + _ReadingOptions(options))
    status, out, err = Execute(command)
    if status != 0:
        raise BadInput("%s: %s cannot be read: %s"
                       % (where, document, OneLine(err.decode("gbk", "replace"))))
    return json.loads(out.decode("utf-8"))


def Compile(document, kind, options, script, where):
    command = [Program("zemc", "ZEMC_BINARY"), "-m2" if kind == "project" else "-m3",
               "-s", document, "-d", script] + list(options)
    status, out, err = Execute(command)
    lines = out.decode("gbk", "replace").splitlines()
    if status != 0 or not lines or lines[-1] != "ZEMC:OK!":
        shown = [line for line in lines if not line.startswith("ZEMC:")] or lines[-1:]
        raise BadInput("%s: %s does not compile: %s"
                       % (where, document, " | ".join(shown) or OneLine(err.decode("utf-8", "replace"))))
