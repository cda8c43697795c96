# -*- coding: utf-8 -*-
"""Logger imported by every compiled script (Python 2.7 or 3).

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
                 file gets the bytes as the script wrote them (GBK)

Texts are what the script holds: GBK byte strings under Python 2, str
under Python 3 (a script compiled with -p3 holds str there).  Either way a
log file gets GBK bytes.

Lines look like "2024-05-01 09:30:00.125 DEBUG 开始交易 Q100:...".

A logger must never break the business code that calls it: every failure
inside is swallowed and the call simply returns None.

A runner may collect the lines: append a callable to `sinks`; it is called
as sink(kind, stamp, text) with kind "DEBUG" or "TRACE" for every line,
whatever ZEMLOG_LEVEL says, and the text as the script holds texts (GBK
bytes under Python 2, str under Python 3).  `Collect()` installs a
list-backed sink.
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


# A script holds its texts as str: decoded text under Python 3, GBK bytes
# under Python 2. The other kind of text is converted to it.
if sys.version_info[0] >= 3:
    _OTHER_TEXT = bytes

    def _FromOtherText(text):
        return text.decode(SOURCE_ENCODING, "replace")

    def _Encoded(line, encoding):
        return line.encode(encoding, "replace")
else:
    _OTHER_TEXT = unicode  # noqa: F821 (Python 2 only)

    def _FromOtherText(text):
        return text.encode(SOURCE_ENCODING, "replace")

    def _Encoded(line, encoding):
        if encoding == SOURCE_ENCODING:
            return line
        return line.decode(SOURCE_ENCODING, "replace").encode(encoding, "replace")


def _AsText(text):
    if isinstance(text, str):
        return text
    if isinstance(text, _OTHER_TEXT):
        return _FromOtherText(text)
    try:
        return str(text)
    except Exception:
        return repr(text)


def _StderrEncoding():
    """The encoding standard error wants, or GBK to pass the texts as the
    script wrote them."""
    target = os.environ.get("ZEMLOG_ENCODING")
    if target:
        return target
    stream = sys.stderr
    if getattr(stream, "isatty", lambda: False)():
        return getattr(stream, "encoding", None) or SOURCE_ENCODING
    return SOURCE_ENCODING


def _WriteStderr(line):
    try:
        data = _Encoded(line, _StderrEncoding())
    except Exception:
        data = _Encoded(line, SOURCE_ENCODING)
    # A text stream of Python 3 takes bytes through its buffer; one that
    # has none (a replaced stream) takes the text itself.
    if isinstance(data, str):
        sys.stderr.write(data)
    elif hasattr(sys.stderr, "buffer"):
        sys.stderr.buffer.write(data)
    else:
        sys.stderr.write(line)
    sys.stderr.flush()


def _WriteLine(line):
    path = os.environ.get("ZEMLOG_FILE")
    if path:
        handle = open(path, "ab")
        try:
            handle.write(_Encoded(line, SOURCE_ENCODING))
        finally:
            handle.close()
        return
    _WriteStderr(line)


def _Log(kind, text):
    try:
        if not sinks and _Level() < _KIND_RANK[kind]:
            return  # nobody reads it: a run that logs nothing pays for no stamp
        stamp = _Stamp()
        data = _AsText(text)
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
