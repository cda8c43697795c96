# -*- coding: utf-8 -*-
"""What zemtest's command lines share (Python 2.7 and 3): an argparse
parser whose every refusal is one line, and the checks of numbers."""

import argparse
import signal

from zemoutput import BadInput


class Parser(argparse.ArgumentParser):
    # argparse prints its usage block and exits; zemtest's callers grep one
    # line and read one exit status.
    def error(self, message):
        raise BadInput(message)

    def Parse(self, argv):
        """The options, and the words that are no option, wherever they
        stand: argparse of Python 2.7 takes no positional once an option
        has come between them (CASEFILE -k X CASEFILE)."""
        options, words = self.parse_known_args(argv)
        for word in words:
            if word.startswith("-") and word != "-":
                raise BadInput("unknown option %s (zemtest --help shows the options)"
                               % word.split("=")[0])
        return options, words


def WholeNumber(option, value, least, most=None):
    """The option's value as a whole number of at least `least`."""
    try:
        number = int(value)
    except (TypeError, ValueError):
        number = None
    if number is None or number < least or (most is not None and number > most):
        bound = "of at least %d" % least if most is None else "from %d to %d" % (least, most)
        raise BadInput("%s takes a whole number %s, not %s" % (option, bound, value))
    return number


class Interrupted(BaseException):
    """SIGINT or SIGTERM: the run ends, its workers and temporary folder
    with it, and zemtest exits as a shell reports the signal."""

    def __init__(self, status):
        BaseException.__init__(self, status)
        self.status = status


# The exit status for each signal that ends a run: 128 and its number.
SIGNAL_STATUS = ((signal.SIGINT, 130), (signal.SIGTERM, 143))


class Signalled(object):
    """Within it SIGINT and SIGTERM raise Interrupted, so that every
    finally runs on the way out."""

    def __enter__(self):
        self.before = [(number, signal.signal(number, self._Raise)) for number, _ in SIGNAL_STATUS]
        return self

    def _Raise(self, number, frame):
        raise Interrupted(dict(SIGNAL_STATUS)[number])

    def __exit__(self, kind, value, trace):
        for number, handler in self.before:
            signal.signal(number, handler)
        return False
