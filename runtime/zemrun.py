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

SCRIPT_ENCODING = "gbk"
PYTHON3 = sys.version_info[0] >= 3

if PYTHON3:
    import importlib.util
    _TEXT = str
    _PLAIN = (str, bool, int, float)
else:
    import imp
    _TEXT = unicode  # noqa: F821 (Python 2 only)
    _PLAIN = (unicode, bool, int, long, float)  # noqa: F821

EXIT_RAN = 0
EXIT_RAISED = 1
EXIT_USAGE = 2
EXIT_IMPORT = 3
EXIT_MISSING = 4

RUNTIME_DIR = os.path.dirname(os.path.abspath(__file__))


class RunError(Exception):
    def __init__(self, status, text):
        Exception.__init__(self, text)
        self.status = status


class _Parser(argparse.ArgumentParser):
    # argparse prints the whole usage block; a runner driven by scripts
    # wants one line it can grep.
    def error(self, message):
        raise RunError(EXIT_USAGE, message)


def _OneLine(error):
    try:
        text = str(error)
    except Exception:
        text = repr(error)
    return " ".join(text.split())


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


def _ToScript(value):
    """JSON values as a compiled script expects them: GBK byte strings under
    Python 2, str (as JSON gives them) under Python 3."""
    if not PYTHON3 and isinstance(value, _TEXT):
        return value.encode(SCRIPT_ENCODING)
    if isinstance(value, list):
        return [_ToScript(item) for item in value]
    if isinstance(value, dict):
        return dict((_ToScript(key), _ToScript(item)) for key, item in value.items())
    return value


def _FromScript(value):
    """Script values as plain JSON data, byte strings decoded from GBK."""
    if isinstance(value, bytes):
        return value.decode(SCRIPT_ENCODING, "replace")
    if value is None or isinstance(value, _PLAIN):
        return value
    if isinstance(value, (list, tuple)):
        return [_FromScript(item) for item in value]
    if isinstance(value, dict):
        return dict((_FromScript(key) if isinstance(key, (bytes, _TEXT)) else _TEXT(key),
                     _FromScript(item)) for key, item in value.items())
    return _FromScript(repr(value))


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


def _SetUpPath(script, extra):
    # The script's directory first (its packages and stubs), then the
    # caller's, the runtime directory last so a deployment's own logger wins.
    directories = [os.path.dirname(os.path.abspath(script))]
    directories.extend(os.path.abspath(path) for path in extra)
    directories.append(RUNTIME_DIR)
    sys.path[:] = directories + [path for path in sys.path if path not in directories]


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


def LoadSource(name, script):
    """Imports the file as a fresh module of that name (Python 2.7 or 3)."""
    if not PYTHON3:
        return imp.load_source(name, script)
    spec = importlib.util.spec_from_file_location(name, script)
    module = importlib.util.module_from_spec(spec)
    sys.modules[name] = module
    spec.loader.exec_module(module)
    return module


# zemc -p3 puts this line right after the docstring of a script's head.
P3_FUTURE_IMPORT = b"from __future__ import division, print_function, absolute_import"


def CompiledWithP3(script):
    """Whether the script's head is that of a script zemc wrote with -p3:
    the future import comes before any other import or definition."""
    try:
        with open(script, "rb") as handle:
            for line in handle:
                text = line.strip()
                if text == P3_FUTURE_IMPORT:
                    return True
                if text.startswith(b"from ") or text.startswith(b"import ") \
                        or text.startswith(b"def "):
                    return False
    except (IOError, OSError):
        pass
    return False


def _SyntaxHint(script):
    # A -p3 script already is the script for Python 3 (and, with its
    # print function, 2.7 reads it as 3 does): what cannot be read is the
    # document's own Python, which zemc names with -w.
    if CompiledWithP3(script):
        return (" (compiled with -p3; zemc -p3 -w all names the lines of the"
                " document's own Python that Python 3 cannot import)")
    if PYTHON3:
        return " (scripts for Python 3 are compiled with -p3)"
    return ""


def _ImportScript(script):
    if not os.path.isfile(script):
        raise RunError(EXIT_IMPORT, "cannot import %s: no such file" % script)
    name = os.path.splitext(os.path.basename(script))[0]
    try:
        return LoadSource(name, script)
    except (Exception, SystemExit) as error:
        hint = _SyntaxHint(script) if isinstance(error, SyntaxError) else ""
        raise RunError(EXIT_IMPORT, "cannot import %s: %s: %s%s"
                       % (script, type(error).__name__, _OneLine(error), hint))


def _EntryOf(module, args):
    if args.component:
        name = "COMP_%s_ENTRY" % args.component
        what = "component %s" % args.component
    else:
        name = "M%s_ENTRY" % args.trade
        what = "trade %s" % args.trade
    entry = getattr(module, name, None)
    if not callable(entry):
        raise RunError(EXIT_MISSING, "%s not found in %s (no function %s)"
                       % (what, module.__file__, name))
    return entry


def _FillRequest(request, trade):
    request.setdefault("__MC__", "ZEMRUN")
    request.setdefault("__TC__", _ToScript(trade))
    request.setdefault("__RCVPCK__", "")
    request.setdefault("__VER__", "2.31")


def _GlobalError(module):
    return dict((name, getattr(module, name, None)) for name in ("__RST__", "__ECD__", "__MSG__"))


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
