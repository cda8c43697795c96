# -*- coding: utf-8 -*-
"""Every case ends and the run goes on: a flow that loops fails at its
element by --max-visits, a trade that spins by --timeout (killed when it
will not stop), one that exits the interpreter or forks fails or passes
alone; what the scripts print is kept per case and shown under a
failure; each case's line comes as the case ends; SIGTERM and SIGINT end
the worker and remove the temporary folder."""

import json
import os
import select
import shutil
import signal
import subprocess
import time
import unittest

import test_zemtest
from runtime_support import FLAVOUR_OPTIONS, PYTHON, SOURCE_DIR, TempDir

FIXTURES = os.path.join(SOURCE_DIR, "tests", "zemtest")


def Trade(name, trade, result=1, **request):
    return {"name": name, "trade": trade, "request": request, "expect": {"result": result}}


class EndingTest(unittest.TestCase):
    def setUp(self):
        self.dir = TempDir()
        shutil.copy(os.path.join(FIXTURES, "ending.py"), self.dir.path)
        shutil.copy(os.path.join(FIXTURES, "loop.xml"), self.dir.path)

    def tearDown(self):
        self.dir.Remove()

    def Path(self, name):
        return os.path.join(self.dir.path, name)

    def Cases(self, cases, **top):
        data = {"script": "ending.py", "cases": cases}
        data.update(top)
        return self.dir.File("cases.json", json.dumps(data).encode("utf-8"))

    def Blocks(self, result):
        """The lines of each case: its PASS or FAIL line and those under it."""
        blocks = []
        for line in result.out.splitlines():
            if line.startswith((u"PASS ", u"FAIL ")):
                blocks.append([line])
            elif blocks and line.startswith(u"    "):
                blocks[-1].append(line.strip())
        return blocks

    def testEachCaseEndsAndTheNextRuns(self):
        cases = [Trade("prints and passes", "PRINT"), Trade("spins", "SPIN"),
                 Trade("exits", "EXIT"), Trade("forks", "FORK"),
                 Trade("prints and fails", "PRINT", 2), Trade("after all", "PRINT")]
        junit = self.Path("junit.xml")
        result = test_zemtest.Zemtest(self.Cases(cases), "--timeout", "1", "--junit-xml", junit)
        self.assertEqual(1, result.status, result.out + result.err)
        blocks = self.Blocks(result)
        self.assertEqual([u"PASS prints and passes", u"FAIL spins", u"FAIL exits", u"PASS forks",
                          u"FAIL prints and fails", u"PASS after all"],
                         [block[0] for block in blocks], result.out)
        self.assertEqual(u"timed out after 1 s (--timeout)", blocks[1][1])
        self.assertIn(u"ended during the case (exit status 7)", blocks[2][1])
        self.assertEqual([u"result: expected 2, got 1", u"captured output:",
                          u"printed by the trade", u'{"cases": []}', u"written to standard error",
                          u"written to descriptor 1"], blocks[4][1:])
        self.assertEqual(u"3 passed, 3 failed", result.out.splitlines()[-1])
        # what the cases printed is each one's system-out, in a report CI tools read
        self.assertEqual([], test_zemtest.JunitFaults(junit))
        with open(junit, "rb") as handle:
            self.assertIn(b"<system-out>printed by the trade\n", handle.read())

    def testACaseThatWillNotStopIsKilledAndTheRunGoesOn(self):
        cases = [Trade("stubborn", "STUBBORN"), Trade("after it", "PRINT")]
        result = test_zemtest.Zemtest(self.Cases(cases), "--timeout", "0.5")
        self.assertEqual(1, result.status, result.out + result.err)
        blocks = self.Blocks(result)
        self.assertEqual([u"FAIL stubborn", u"PASS after it"], [block[0] for block in blocks])
        self.assertIn(u"timed out after 0.5 s (--timeout); the worker did not stop it and was "
                      u"killed", blocks[0][1])

    def testAFlowThatLoopsFailsAtItsElement(self):
        endless = {"name": "endless", "trade": "T1",
                   "stubs": {"svc.Ask": {"answer": [2, None, None]}, "Again": {"answer": 1}}}
        ends = {"name": "ends", "trade": "T1",
                "stubs": {"svc.Ask": {"answer": [0, None, None]}, "svc.Get": {"raise": "down"},
                          "svc.Log": {"answer": [1, None, None]}}}
        path = self.dir.File("loop.json", json.dumps(
            {"document": "loop.xml", "options": FLAVOUR_OPTIONS, "cases": [endless, ends]}))
        result = test_zemtest.Zemtest(path, "--max-visits", "50", "--no-coverage")
        self.assertEqual(1, result.status, result.out + result.err)
        blocks = self.Blocks(result)
        self.assertEqual([u"FAIL endless", u"PASS ends"], [block[0] for block in blocks])
        matches = getattr(self, "assertRegex", None) or self.assertRegexpMatches
        matches(blocks[0][1], u"^Trade\\(T1\\)\\.Step\\[1\\]\\.Node\\[\\d\\] ran more than 50 "
                u"times \\(a possible endless loop\\) at loop\\.xml:\\d+:\\d+$")

    def testASignalEndsTheWorkerAndRemovesTheTemporaryFolder(self):
        for number, status in ((signal.SIGTERM, 143), (signal.SIGINT, 130)):
            temporary = self.Path("tmp-%d" % number)
            os.mkdir(temporary)
            pidfile = self.Path("worker-%d.pid" % number)
            cases = [Trade("first", "PRINT"), Trade("spins", "SPIN", pidfile=pidfile)]
            environment = dict(test_zemtest.ENVIRONMENT, TMPDIR=temporary)
            child = subprocess.Popen([PYTHON, test_zemtest.ZEMTEST, self.Cases(cases),
                                      "--timeout", "0"], env=environment,
                                     stdout=subprocess.PIPE, stderr=subprocess.PIPE)
            try:
                # the first case's line comes while the second still runs
                self.assertEqual(b"PASS first\n", ReadLine(child.stdout, 30))
                pid = int(WaitFor(pidfile, 30))
                child.send_signal(number)
                out, err = child.communicate()
            finally:
                if child.poll() is None:
                    child.kill()
            self.assertEqual(status, child.returncode, out + err)
            self.assertEqual(b"", err)
            self.assertEqual([], os.listdir(temporary))
            self.assertFalse(Alive(pid), "the worker %d still runs" % pid)


def ReadLine(stream, seconds):
    """A line of the child's output, within the bound."""
    line = b""
    deadline = time.time() + seconds
    while not line.endswith(b"\n") and time.time() < deadline:
        if select.select([stream], [], [], deadline - time.time())[0]:
            byte = os.read(stream.fileno(), 1)
            if not byte:
                break
            line += byte
    return line


def WaitFor(path, seconds):
    deadline = time.time() + seconds
    while time.time() < deadline:
        if os.path.isfile(path):
            with open(path) as handle:
                text = handle.read()
            if text.endswith("\n"):
                return text
        time.sleep(0.02)
    raise AssertionError("%s never written" % path)


def Alive(pid):
    deadline = time.time() + 5
    while time.time() < deadline:
        try:
            os.kill(pid, 0)
        except OSError:
            return False
        time.sleep(0.02)
    return True


if __name__ == "__main__":
    unittest.main()
