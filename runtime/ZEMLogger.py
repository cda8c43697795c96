# -*- coding: utf-8 -*-
"""Logger imported by every compiled script (Python 2.7).

Compiled scripts import it as

    from ZEMLogger import LoggerDebug as ZEMLoggerDebug;
    from ZEMLogger import LoggerTrace as ZEMLoggerTrace;

LoggerDebug carries the coarse story of a run (trade begins and ends, step
and node descriptions, exceptions); LoggerTrace carries the fine detail
(every function the trampolines call, arguments, results).

Environment, read on every call so a host may change it while running:
  ZEMLOG_LEVEL   trace (default: both kinds), debug (LoggerDebug only), off
  ZEMLOG_FILE    append the lines to this file instead of standard error
  ZEMLOG_ENCODING  re-encode the (GBK) texts for standard error, e.g. utf-8;
                 by default a terminal gets its own encoding, a pipe or a
                 file gets the bytes as the script wrote them

Lines look like "2024-05-01 09:30:00.125 DEBUG 开始交易 Q100:...".

A logger must never break the business code that calls it: every failure
inside is swallowed and the call simply returns None.

A runner may collect the lines: append a callable to `sinks`; it is called
as sink(kind, stamp, text) with kind "DEBUG" or "TRACE" for every line,
whatever ZEMLOG_LEVEL says.  `Collect()` installs a list-backed sink.
"""

import os
import sys
import time

SOURCE_ENCODING = "gbk"

# Ordered from quiet to verbose; a kind is written when the chosen level is
# at least as verbose as the kind itself.
_LEVELS = {"off": 0, "none": 0, "debug": 1, "trace": 2, "all": 2}
_KIND_RANK = {"DEBUG": 1, "TRACE": 2}

sinks = []


def _Stamp():
    now = time.time()
    millis = int((now - int(now)) * 1000)
    return time.strftime("%Y-%m-%d %H:%M:%S", time.localtime(now)) + (".%03d" % millis)


def _Level():
    name = os.environ.get("ZEMLOG_LEVEL", "trace").strip().lower()
    return _LEVELS.get(name, 2)


def _AsBytes(text):
    if isinstance(text, str):
        return text
    if isinstance(text, unicode):
        return text.encode(SOURCE_ENCODING, "replace")
    try:
        return str(text)
    except Exception:
        return repr(text)


def _ForStderr(data):
    target = os.environ.get("ZEMLOG_ENCODING")
    if not target:
        stream = sys.stderr
        if not getattr(stream, "isatty", lambda: False)():
            return data
        target = getattr(stream, "encoding", None)
        if not target:
            return data
    try:
        return data.decode(SOURCE_ENCODING, "replace").encode(target, "replace")
    except Exception:
        return data


def _WriteLine(line):
    path = os.environ.get("ZEMLOG_FILE")
    if path:
        handle = open(path, "ab")
        try:
            handle.write(line)
        finally:
            handle.close()
        return
    sys.stderr.write(_ForStderr(line))
    sys.stderr.flush()


def _Log(kind, text):
    try:
        stamp = _Stamp()
        data = _AsBytes(text)
        for sink in list(sinks):
            try:
                sink(kind, stamp, data)
            except Exception:
                pass
        if _Level() < _KIND_RANK[kind]:
            return
        _WriteLine("%s %s %s\n" % (stamp, kind, data))
    except Exception:
        pass


def LoggerDebug(text):
    _Log("DEBUG", text)


def LoggerTrace(text):
    _Log("TRACE", text)


def Collect():
    """Install a sink that keeps (kind, stamp, text) tuples; returns the list."""
    lines = []
    sinks.append(lambda kind, stamp, text: lines.append((kind, stamp, text)))
    return lines
