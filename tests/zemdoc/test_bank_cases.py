# -*- coding: utf-8 -*-
"""The bank examples renamed with zemdoc, and their recorded trade tests
renamed the same way, still pass: a trade, a step, a node, a component and
an inline function renamed in place across the Project and its Package,
then every case of zbank.tests.json and bankpkg.tests.json run by zemtest.
Python 3; the scripts run under Python 2.7, as the cases were recorded."""
import json
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

SOURCE_DIR = os.environ["ZEMC_SOURCE_DIR"]
ZEMDOC = os.environ["ZEMDOC_BINARY"]
EXAMPLES = os.path.join(SOURCE_DIR, "examples")
ENVIRONMENT = dict(os.environ)
ENVIRONMENT["ZEMC_PYTHON"] = os.environ["ZEMC_PYTHON2"]

# Each rename as zemdoc takes it, and as the case files name what it renames.
RENAMES = [
    ("Trade(W200)", "W201"),
    ("Trade(W201).Step[9]", "90"),
    ("Trade(Q100).Step[2].Node[9]", "19"),
    ("Component(CheckAccount)", "Verify"),
    ("PyFunction(CheckAmount)", "CheckSum"),
]
TRADES = {"W200": "W201"}
STEPS = {("W201", 9): 90}
NODES = {("Q100", 2, 9): 19}
CALLS = {"bankpkg.CheckAccount": "bankpkg.Verify", "CheckAmount": "CheckSum",
         "CheckAccount": "Verify"}


def RenameNode(trade, text):
    """A case's "step.node" (or a component's "node") renamed."""
    if "." not in text:
        return text
    step, node = (int(part) for part in text.split("."))
    node = NODES.get((trade, step, node), node)
    step = STEPS.get((trade, step), step)
    return "%d.%d" % (step, node)


def RenameCase(case):
    trade = TRADES.get(case.get("trade"), case.get("trade"))
    if "trade" in case:
        case["trade"] = trade
    if "component" in case:
        case["component"] = CALLS.get(case["component"], case["component"])
    for key in ("stubs",):
        if key in case:
            case[key] = dict((CALLS.get(k, k), v) for k, v in case[key].items())
    expect = case.get("expect", {})
    if "calls" in expect:
        expect["calls"] = dict((CALLS.get(k, k), v) for k, v in expect["calls"].items())
    if "steps" in expect:
        expect["steps"] = [STEPS.get((trade, s), s) for s in expect["steps"]]
    if "nodes" in expect:
        expect["nodes"] = [RenameNode(trade, n) for n in expect["nodes"]]
    return case


def Run(args):
    process = subprocess.Popen(args, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                               env=ENVIRONMENT)
    out, err = process.communicate(timeout=600)
    return process.returncode, out.decode("utf-8"), err.decode("utf-8")


class BankCasesTest(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="zemdoc-bank-")
        for name in ("zbank.xml", "bankpkg.xml", "zbank.tests.json", "bankpkg.tests.json"):
            shutil.copy(os.path.join(EXAMPLES, name), self.dir)
        shutil.copytree(os.path.join(EXAMPLES, "components"),
                        os.path.join(self.dir, "components"))

    def tearDown(self):
        shutil.rmtree(self.dir)

    def Path(self, name):
        return os.path.join(self.dir, name)

    def Zemtest(self, cases):
        status, out, err = Run([sys.executable, os.path.join(SOURCE_DIR, "runtime", "zemtest.py"),
                                self.Path(cases)])
        self.assertEqual(0, status, out + err)
        return out.splitlines()[-1]

    def testRenamedExamplesPassTheirRenamedCases(self):
        before = [self.Zemtest("zbank.tests.json"), self.Zemtest("bankpkg.tests.json")]
        for element, name in RENAMES:
            status, out, err = Run([ZEMDOC, "rename", self.Path("bankpkg.xml"),
                                    self.Path("zbank.xml"), element, name, "--in-place"])
            self.assertEqual(0, status, element + ": " + err)
        for cases in ("zbank.tests.json", "bankpkg.tests.json"):
            with open(self.Path(cases), "rb") as handle:
                data = json.loads(handle.read().decode("utf-8"))
            data["cases"] = [RenameCase(case) for case in data["cases"]]
            with open(self.Path(cases), "wb") as handle:
                handle.write(json.dumps(data, ensure_ascii=False, indent=1).encode("utf-8"))
        after = [self.Zemtest("zbank.tests.json"), self.Zemtest("bankpkg.tests.json")]
        self.assertEqual(before, after)
        self.assertTrue(after[0].endswith("19 passed, 0 failed"), after[0])


if __name__ == "__main__":
    unittest.main()
