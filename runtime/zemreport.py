# -*- coding: utf-8 -*-
"""What a run reports of its cases: the lines of each case, and JUnit XML
as CI tools read it."""

import re

from zemoutput import Say


def _Xml(text):
    text = u"%s" % text
    for plain, escaped in (("&", "&amp;"), ("<", "&lt;"), (">", "&gt;"), ('"', "&quot;")):
        text = text.replace(plain, escaped)
    return re.sub(u"[\x00-\x08\x0b\x0c\x0e-\x1f]", u"?", text)


def ClassName(name):
    """A case file's name as a JUnit class, which CI tools split at its
    dots into packages: xfer.tests.json is xfer_tests."""
    if name.endswith(".json"):
        name = name[:-len(".json")]
    return name.replace(".", "_")


def JunitXml(results):
    """JUnit XML as Jenkins and GitLab read it: a testsuite per case file,
    a testcase per case."""
    lines = [u'<?xml version="1.0" encoding="UTF-8"?>']
    suites = []
    totals = [0, 0, 0]
    for name, output in results:
        cases = output.cases
        failures = len([case for case in cases if case["differences"]])
        errors = 1 if output.error else 0
        totals[0] += len(cases) + errors
        totals[1] += failures
        totals[2] += errors
        suite = [u'  <testsuite name="%s" tests="%d" failures="%d" errors="%d" time="%.3f">'
                 % (_Xml(name), len(cases) + errors, failures, errors,
                    sum(case["time"] for case in cases))]
        for case in cases:
            suite.append(u'    <testcase classname="%s" name="%s" time="%.3f">'
                         % (_Xml(ClassName(name)), _Xml(case["name"]), case["time"]))
            if case["differences"]:
                suite.append(u'      <failure message="%s" type="failure">%s</failure>'
                             % (_Xml(case["differences"][0]), _Xml("\n".join(Details(case)))))
            if case.get("output"):
                suite.append(u"      <system-out>%s</system-out>" % _Xml(case["output"]))
            suite.append(u"    </testcase>")
        if errors:
            suite.append(u'    <testcase classname="%s" name="(case file)" time="0">'
                         % _Xml(ClassName(name)))
            suite.append(u'      <error message="%s" type="error"/>' % _Xml(output.error))
            suite.append(u"    </testcase>")
        suite.append(u"  </testsuite>")
        suites.extend(suite)
    lines.append(u'<testsuites tests="%d" failures="%d" errors="%d">' % tuple(totals))
    lines.extend(suites)
    lines.append(u"</testsuites>")
    return u"\n".join(lines) + u"\n"


def PathLines(path):
    """"path taken:", then each element at its place, with the answer its
    call got."""
    lines = ["path taken:"]
    for item in path:
        answered = "  answered %s" % item[2] if len(item) > 2 else ""
        lines.append("  %s %s%s" % (item[1], item[0], answered))
    return lines


def Details(case):
    lines = list(case["differences"])
    if case["path"]:
        lines.extend(PathLines(case["path"]))
    if case["traceback"]:
        lines.append("traceback:")
        lines.extend("  " + line for line in case["traceback"])
    if case.get("output"):
        lines.append("captured output:")
        lines.extend("  " + line for line in case["output"].splitlines())
    return lines



def PrintCase(case, verbosity):
    failed = bool(case["differences"])
    if verbosity == 0 and not failed:
        return
    comparison = case.get("comparison", [])
    for line in comparison:
        Say("DIFF %s: %s" % (case["name"], line))
    Say("%s %s" % ("FAIL" if failed else "PASS", case["name"]))
    if failed or verbosity == 2:
        for line in (Details(case)[len(comparison):] if failed else PathLines(case["path"])):
            Say("    " + line)


class Printer(object):
    """Prints each case as it ends, in the order one worker would run them:
    the cases of the first source as they come, those of the next once the
    first is done. A source has `output` (its FileRun) and `done`."""

    def __init__(self, verbosity):
        self.verbosity = verbosity
        self.sources = []
        self.head = 0
        self.printed = 0

    def Add(self, source):
        self.sources.append(source)

    def Flush(self, final=False):
        while self.head < len(self.sources):
            source = self.sources[self.head]
            cases = source.output.cases
            for case in cases[self.printed:]:
                PrintCase(case, self.verbosity)
            self.printed = len(cases)
            if not (source.done or final):
                return
            self.head += 1
            self.printed = 0


def Durations(results, count):
    """The `count` slowest cases, slowest first."""
    timed = sorted(((case["time"], case["name"], name) for name, output in results
                    for case in output.cases), key=lambda item: -item[0])[:count]
    Say("Slowest %d cases:" % len(timed))
    for seconds, case, name in timed:
        Say("  %8.3fs %s (%s)" % (seconds, case, name))
