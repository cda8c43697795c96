# -*- coding: utf-8 -*-
"""What the runtime tools share (Python 2.7 and 3): how a compiled script
is imported, how texts pass between JSON and a script, which interpreter
runs a script, and what a trade's entry expects of its request.

Under Python 2 compiled scripts hold GBK byte strings: JSON texts are handed
to them as GBK, and their texts are decoded from GBK on the way back. Under
Python 3 (scripts compiled with -p3) their texts are str.
"""

import glob
import os
import subprocess
import sys

SCRIPT_ENCODING = "gbk"
PYTHON3 = sys.version_info[0] >= 3

if PYTHON3:
    import importlib.util
    TEXT = str
    _PLAIN = (str, bool, int, float)
else:
    import imp
    TEXT = unicode  # noqa: F821 (Python 2 only)
    _PLAIN = (unicode, bool, int, long, float)  # noqa: F821

RUNTIME_DIR = os.path.dirname(os.path.abspath(__file__))
# The keys a trade's entry function checks in its request.
ENTRY_KEYS = ("__MC__", "__TC__", "__RCVPCK__", "__VER__")
GLOBAL_ERROR = ("__RST__", "__ECD__", "__MSG__")


def EntryName(trade=None, component=None):
    """The entry function of a trade or component of a script run without
    its document. With the document, the model (zemflow --format json)
    names every function the script defines, and that is what the tools
    read; these are the same names, for the script alone."""
    return ("M%s_ENTRY" % trade) if trade else ("COMP_%s_ENTRY" % component)


def InlineName(function):
    """The inline function of that name, for a script run without its
    document (see EntryName)."""
    return "INLINE_" + function


def OneLine(error):
    """An exception's text on one line."""
    try:
        text = str(error)
    except Exception:
        text = repr(error)
    return " ".join(text.split())


def PathOf(text):
    """A path from a JSON text (or the command line): UTF-8 bytes under
    Python 2, whose os functions would encode a text in the locale's
    encoding, ASCII under LANG=C."""
    if PYTHON3 or isinstance(text, bytes):
        return text
    return text.encode("utf-8")


def PathsOf(texts):
    return [PathOf(text) for text in texts]


def ToScript(value):
    """JSON values as a compiled script expects them: GBK byte strings under
    Python 2, str (as JSON gives them) under Python 3."""
    if not PYTHON3 and isinstance(value, TEXT):
        return value.encode(SCRIPT_ENCODING)
    if isinstance(value, list):
        return [ToScript(item) for item in value]
    if isinstance(value, dict):
        return dict((ToScript(key), ToScript(item)) for key, item in value.items())
    return value


def FromScript(value):
    """Script values as plain JSON data, byte strings decoded from GBK."""
    if isinstance(value, bytes):
        return value.decode(SCRIPT_ENCODING, "replace")
    if value is None or isinstance(value, _PLAIN):
        return value
    if isinstance(value, (list, tuple)):
        return [FromScript(item) for item in value]
    if isinstance(value, dict):
        return dict((FromScript(key) if isinstance(key, (bytes, TEXT)) else TEXT(key),
                     FromScript(item)) for key, item in value.items())
    return FromScript(repr(value))


def SetUpPath(script, extra):
    """The script's directory first (its packages and stubs), then the
    caller's, the runtime directory last so a deployment's own logger wins."""
    directories = [os.path.dirname(os.path.abspath(script))]
    directories.extend(os.path.abspath(path) for path in extra)
    directories.append(RUNTIME_DIR)
    sys.path[:] = directories + [path for path in sys.path if path not in directories]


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


def ImportHint(error, script):
    """What to add to an import failure of a script under this Python."""
    if not isinstance(error, SyntaxError):
        return ""
    # A -p3 script already is the script for Python 3 (and, with its
    # print function, 2.7 reads it as 3 does): what cannot be read is the
    # document's own Python, which zemc names with -w.
    if CompiledWithP3(script):
        return (" (compiled with -p3; zemc -p3 -w all names the lines of the"
                " document's own Python that Python 3 cannot import)")
    if PYTHON3:
        return " (scripts for Python 3 are compiled with -p3)"
    return ""


def FillRequest(request, trade):
    """The keys the entry function checks, unless the caller gave them."""
    request.setdefault("__MC__", "ZEMRUN")
    request.setdefault("__TC__", ToScript(trade))
    request.setdefault("__RCVPCK__", "")
    request.setdefault("__VER__", "2.31")


def GlobalError(module):
    return dict((name, getattr(module, name, None)) for name in GLOBAL_ERROR)


def IsPython3Script(path):
    """A script compiled with -p3 catches exceptions in the form both
    languages read."""
    with open(path, "rb") as handle:
        text = handle.read()
    return b"except Exception as PyExcp:" in text


def _Fits(candidate, python3):
    test = ("import sys; sys.exit(sys.version_info < (3, 8))" if python3
            else "import sys; sys.exit(sys.version_info[:2] != (2, 7))")
    try:
        with open(os.devnull, "wb") as null:
            return subprocess.call([candidate, "-c", test], stdout=null, stderr=null) == 0
    except OSError:
        return False


def _Candidates(python3):
    home = os.path.expanduser("~")
    if python3:
        named = [os.environ.get("ZEMC_PYTHON3"), "python3"]
        found = glob.glob(os.path.join(home, ".pyenv/versions/3.*/bin/python3"))
        found += glob.glob("/root/.pyenv/versions/3.*/bin/python3")
    else:
        named = [os.environ.get("ZEMC_PYTHON2")]
        found = glob.glob(os.path.join(home, ".pyenv/versions/2.7*/bin/python2.7"))
        found += glob.glob("/root/.pyenv/versions/2.7*/bin/python2.7")
        found += glob.glob("/opt/python2*/bin/python2.7")
        found += ["python2.7", "python2"]
    return [name for name in named if name] + sorted(found)


def FindPython(python3):
    """The interpreter for scripts for Python 3 (3.8 or later) or for
    Python 2.7, looked for where the build and the demo look; $ZEMC_PYTHON
    overrides both. None when there is none."""
    if os.environ.get("ZEMC_PYTHON"):
        return os.environ["ZEMC_PYTHON"]
    return FindVersion(python3)


def FindVersion(python3, cache={}):
    """Python 3 (3.8 or later) or Python 2.7, whatever $ZEMC_PYTHON says:
    for runs that need that very version. None when there is none."""
    if python3 not in cache:
        cache[python3] = None
        for candidate in _Candidates(python3):
            if _Fits(candidate, python3):
                cache[python3] = candidate
                break
    return cache[python3]


def PythonWanted(python3):
    """The words of the error when FindPython finds none."""
    if python3:
        return ("Python 3.8 or later not found (tried $ZEMC_PYTHON3, python3 on PATH and "
                "~/.pyenv/versions/3.*); install it or set ZEMC_PYTHON")
    return ("Python 2.7 not found (tried $ZEMC_PYTHON2, ~/.pyenv/versions/2.7*, /opt/python2*, "
            "python2.7 and python2 on PATH); install it or set ZEMC_PYTHON")
