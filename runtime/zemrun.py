# -*- coding: utf-8 -*-
"""Run one trade of a compiled Project script, or one component of a
compiled Package script, and print what happened as JSON (Python 2.7 or 3).

    zemrun.py SCRIPT.py TRADE [--req JSON] [--rsp JSON] [--trace]
    zemrun.py SCRIPT.py --component NAME [--req JSON] [--rsp JSON]
              [--snd JSON] [--rcv JSON] [--trace]

Other options:
    -I DIR, --path DIR   also import modules from DIR (repeatable); the
                         script's own directory and this runtime directory
                         are always searched
    --encoding ENC       write non-ASCII text in ENC (e.g. utf-8) instead of
                         \\u escapes

A trade runs as M<TRADE>_ENTRY(req, rsp); the request gets the keys the
entry function checks (__MC__, __TC__, __RCVPCK__, __VER__) unless the
caller gave them.  A component runs as COMP_<NAME>_ENTRY(req, rsp, snd,
rcv).  The output holds the entry's return value, the response (and for a
component the send and receive dictionaries), the module's global error
(__RST__, __ECD__, __MSG__) and, with --trace, every logger line of the run.

Under Python 2 compiled scripts hold GBK byte strings: request texts are
handed to them as GBK, and their texts are decoded from GBK for the output.
Under Python 3 (scripts compiled with -p3) their texts are str, and so are
the request texts handed to them; a byte string a component leaves behind
is decoded from GBK for the output.

Exit status: 0 when the entry function ran (whatever the business outcome),
1 when an exception escaped it, 2 for a bad command line or JSON argument,
3 when the script cannot be imported, 4 when the trade or component does
not exist.  Every failure is one line on standard error.
"""

import argparse
import codecs
import json
import os
import sys

from zemkit import (PYTHON3, TEXT as _TEXT, EntryName, FillRequest as _FillRequest,
                    FromScript as _FromScript, GlobalError as _GlobalError, ImportHint, LoadSource, OneLine as _OneLine,
                    SetUpPath as _SetUpPath, ToScript as _ToScript)

EXIT_RAN = 0
EXIT_RAISED = 1
EXIT_USAGE = 2
EXIT_IMPORT = 3
EXIT_MISSING = 4


class RunError(Exception):
    def __init__(self, status, text):
        Exception.__init__(self, text)
        self.status = status


class _Parser(argparse.ArgumentParser):
    # argparse prints the whole usage block; a runner driven by scripts
    # wants one line it can grep.
    def error(self, message):
        raise RunError(EXIT_USAGE, message)


def _ParseArguments(argv):
    parser = _Parser(prog="zemrun.py", add_help=True)
    parser.add_argument("--component")
    parser.add_argument("--req")
    parser.add_argument("--rsp")
    parser.add_argument("--snd")
    parser.add_argument("--rcv")
    parser.add_argument("--trace", action="store_true")
    parser.add_argument("-I", "--path", action="append", default=[])
    parser.add_argument("--encoding")
    # Positionals are gathered by hand: argparse of Python 2.7 cannot take
    # them once an option has come between them (SCRIPT -I DIR TRADE).
    args, names = parser.parse_known_args(argv)
    unknown = [name for name in names if name.startswith("-")]
    if unknown:
        raise RunError(EXIT_USAGE, "unrecognized arguments: %s" % " ".join(unknown))
    if not names or len(names) > 2:
        raise RunError(EXIT_USAGE, "usage: zemrun.py SCRIPT.py TRADE | SCRIPT.py --component NAME")
    args.script = names[0]
    args.trade = names[1] if len(names) == 2 else None
    if bool(args.trade) == bool(args.component):
        raise RunError(EXIT_USAGE, "name either a TRADE or a --component, not both or neither")
    if args.trade and (args.snd or args.rcv):
        raise RunError(EXIT_USAGE, "--snd and --rcv apply to --component runs only")
    if args.encoding:
        try:
            codecs.lookup(args.encoding)
        except LookupError:
            raise RunError(EXIT_USAGE, "unknown encoding %s" % args.encoding)
    return args


def _LoadDictionary(option, text):
    if text is None:
        return {}
    try:
        value = json.loads(text)
    except ValueError as error:
        raise RunError(EXIT_USAGE, "malformed JSON in %s: %s" % (option, _OneLine(error)))
    if not isinstance(value, dict):
        raise RunError(EXIT_USAGE, "%s must be a JSON object" % option)
    return _ToScript(value)


def _TapLogger(lines):
    """Collect the logger lines of the run; returns False without a logger."""
    try:
        import ZEMLogger
    except Exception:
        return False
    if hasattr(ZEMLogger, "sinks"):
        ZEMLogger.sinks.append(lambda kind, stamp, text: lines.append((kind, text)))
        return True
    # a logger without sinks: wrap its two functions before the script
    # binds them at import time
    for kind, name in (("DEBUG", "LoggerDebug"), ("TRACE", "LoggerTrace")):
        original = getattr(ZEMLogger, name)

        def Tapped(text, kind=kind, original=original):
            lines.append((kind, text))
            return original(text)
        setattr(ZEMLogger, name, Tapped)
    return True


def _ImportScript(script):
    if not os.path.isfile(script):
        raise RunError(EXIT_IMPORT, "cannot import %s: no such file" % script)
    name = os.path.splitext(os.path.basename(script))[0]
    try:
        return LoadSource(name, script)
    except (Exception, SystemExit) as error:
        raise RunError(EXIT_IMPORT, "cannot import %s: %s: %s%s"
                       % (script, type(error).__name__, _OneLine(error), ImportHint(error, script)))


def _EntryOf(module, args):
    name = EntryName(args.trade, args.component)
    if args.component:
        what = "component %s" % args.component
    else:
        what = "trade %s" % args.trade
    entry = getattr(module, name, None)
    if not callable(entry):
        raise RunError(EXIT_MISSING, "%s not found in %s (no function %s)"
                       % (what, module.__file__, name))
    return entry


def Run(argv):
    """Runs one command line; returns (exit status, output, output encoding)."""
    args = _ParseArguments(argv)
    request = _LoadDictionary("--req", args.req)
    response = _LoadDictionary("--rsp", args.rsp)
    send = _LoadDictionary("--snd", args.snd)
    receive = _LoadDictionary("--rcv", args.rcv)

    sys.dont_write_bytecode = True
    os.environ.setdefault("ZEMLOG_LEVEL", "off")
    _SetUpPath(args.script, args.path)
    lines = []
    traced = _TapLogger(lines)
    module = _ImportScript(args.script)
    entry = _EntryOf(module, args)

    output = {}
    status = EXIT_RAN
    try:
        if args.component:
            output["component"] = args.component
            output["result"] = entry(request, response, send, receive)
            output["send"] = send
            output["receive"] = receive
        else:
            output["trade"] = args.trade
            _FillRequest(request, args.trade)
            output["result"] = entry(request, response)
    except Exception as error:
        status = EXIT_RAISED
        output["exception"] = "%s: %s" % (type(error).__name__, _OneLine(error))
    output["response"] = response
    output["error"] = _GlobalError(module)
    if args.trace:
        output["trace"] = ["%s %s" % (kind, text) for kind, text in lines] if traced else None
    return status, output, args.encoding


def _Print(output, encoding):
    data = _FromScript(output)
    layout = dict(indent=2, sort_keys=True, separators=(",", ": "))
    if not encoding:
        sys.stdout.write(json.dumps(data, ensure_ascii=True, **layout) + "\n")
        return
    text = _TEXT(json.dumps(data, ensure_ascii=False, **layout)) + u"\n"
    if PYTHON3:
        sys.stdout.flush()
        sys.stdout.buffer.write(text.encode(encoding, "replace"))
        sys.stdout.flush()
    else:
        sys.stdout.write(text.encode(encoding, "replace"))


def main(argv):
    try:
        status, output, encoding = Run(argv)
    except RunError as error:
        sys.stderr.write("zemrun: %s\n" % error)
        return error.status
    _Print(output, encoding)
    if status == EXIT_RAISED:
        sys.stderr.write("zemrun: %s raised %s\n"
                         % (output.get("trade") or output.get("component"), output["exception"]))
    return status


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
