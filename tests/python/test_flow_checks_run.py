# -*- coding: utf-8 -*-
"""The flow checks of -w against what the script really runs: fixtures
whose starts are replaced by later elements of the same Id, and debug stubs
of virtual mode, are compiled with -w all and their trades run against
stubs answering every code their jumps tell apart, while a profiler notes
each generated function that runs.

What the warnings call unreached must never run, and every node and step
function they leave alone must run under one of the answers."""

import itertools
import os
import re
import sys
import unittest

from runtime_support import (Execute, FLAVOUR_OPTIONS, LoadSource, RUNTIME_DIR, Setting,
                             SOURCE_DIR, TempDir)

ZEMC = Setting("ZEMC_BINARY")
CASES = os.path.join(SOURCE_DIR, "tests", "cases")

# Each stub answers what the current plan says for its name.
STUBS = """
plan = {}

def _Answer(name, default):
    return plan.get(name, default)
"""
ACCT = STUBS + "".join("""
def %s(*args):
    return _Answer("%s", [1, None, None, []])
""" % (name, name) for name in ("Get", "Put", "Log"))
PKG = STUBS + "".join("""
def COMP_%s_ENTRY(*args):
    return _Answer("%s", True)
""" % (name, name) for name in ("Old", "New", "Next", "Never"))
# The placeholder of the debug fixture keeps its import but is never called.
SMS = "def Later(*args):\n    raise AssertionError('a placeholder was called')\n"

UNREACHED = re.compile(r": warning: Trade\((\w+)\)\.Step\[(\d+)\](?:\.Node\[(\d+)\])? "
                       r"is not reached from the")


def FunctionName(trade, step, node):
    if not node:
        return "T%s_STEP%s_IMPL" % (trade, step)
    return "T%s_STEP%s_NODE%s" % (trade, step, node)


def Compile(case, destination, *flags):
    """The script and the functions the warnings call unreached."""
    result = Execute([ZEMC, "-m2", "-s" + os.path.join(CASES, case, "source.xml"),
                      "-d" + destination, "-wall"] + FLAVOUR_OPTIONS + list(flags))
    if not result.out.endswith("ZEMC:OK!\n"):
        raise AssertionError("compile failed:\n" + result.out)
    return set(FunctionName(*match) for match in UNREACHED.findall(result.out))


def Request():
    return {"__MC__": "FLOW", "__TC__": "T1", "__RCVPCK__": "packet"}


class Workspace(object):
    def __init__(self):
        self.temp = TempDir()
        self.temp.File("acct.py", ACCT)
        self.temp.File("pkg.py", PKG)
        self.temp.File("sms.py", SMS)
        sys.path[:0] = [self.temp.path, RUNTIME_DIR]
        os.environ["ZEMLOG_LEVEL"] = "off"
        import acct
        import pkg
        self.stubs = {"acct": acct, "pkg": pkg}
        self.loads = 0

    def Run(self, script, plans):
        """The generated functions that ran in any of the plans."""
        ran = set()

        def Note(frame, event, arg):
            if event == "call":
                ran.add(frame.f_code.co_name)

        for plan in plans:
            for stub in self.stubs.values():
                stub.plan.clear()
            for name, answer in plan.items():
                module, function = name.split(".")
                self.stubs[module].plan[function] = answer
            self.loads += 1
            module = LoadSource("flow_run_%d" % self.loads, script)
            sys.setprofile(Note)
            try:
                module.MT1_ENTRY(Request(), {})
            finally:
                sys.setprofile(None)
        return ran


def Plans(answers):
    """Every combination of the answers each target may give."""
    names = sorted(answers)
    for combination in itertools.product(*(answers[name] for name in names)):
        yield dict(zip(names, combination))


class FlowChecksRunTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.workspace = Workspace()

    @classmethod
    def tearDownClass(cls):
        cls.workspace.temp.Remove()

    def Check(self, case, flags, answers, functions):
        script = os.path.join(self.workspace.temp.path, case + ".py")
        unreached = Compile(case, script, *flags)
        ran = set(name for name in self.workspace.Run(script, Plans(answers))
                  if name.startswith("TT1_STEP"))
        self.assertEqual(set(), unreached & ran, "reported unreached, yet ran")
        self.assertEqual(set(functions) - unreached, ran)
        return unreached

    def testAStartReplacedByALaterElementIsWhereTheScriptStarts(self):
        failed = [0, None, None, []]
        unreached = self.Check(
            "flow-replaced-start", [],
            {"acct.Get": [[1, None, None, []], failed], "acct.Put": [[1, None, None, []], failed],
             "pkg.New": [True], "pkg.Next": [True], "pkg.Old": [True], "pkg.Never": [True]},
            [FunctionName("T1", 1, None), FunctionName("T1", 2, None),
             FunctionName("T1", 3, None), FunctionName("T1", 4, None)]
            + [FunctionName("T1", 2, node) for node in (1, 2, 3, 4, 5, 6)])
        self.assertEqual(set([FunctionName("T1", 4, None), FunctionName("T1", 2, 6)]),
                         unreached)

    def testADebugStubJumpsInVirtualMode(self):
        unreached = self.Check(
            "flow-debug-stub", ["-vt"],
            {"acct.Get": [[1, None, None, []], [0, None, None, []]]},
            [FunctionName("T1", 1, None)]
            + [FunctionName("T1", 1, node) for node in (1, 2, 3, 4, 5, 6)])
        self.assertEqual(set([FunctionName("T1", 1, 6)]), unreached)


if __name__ == "__main__":
    unittest.main()
