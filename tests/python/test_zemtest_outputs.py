# -*- coding: utf-8 -*-
"""zemtest never writes an input of its run: every output option named
after each input (by its own name, another name, a link) is refused in one
line before anything runs and the input stays byte for byte; an output
folder that is not there, a folder or a device in an output's place, and a
--record over a file that is no recording are refused the same way; what
is written replaces the old file whole."""

import json
import os
import shutil
import subprocess
import unittest

import test_zemtest
from runtime_support import FLAVOUR_OPTIONS, PYTHON, SOURCE_DIR, TempDir

EXAMPLES = os.path.join(SOURCE_DIR, "examples")
PYTHON_OPTION = ["--python", "3"] if "-p3" in FLAVOUR_OPTIONS else []


def Bytes(path):
    with open(path, "rb") as handle:
        return handle.read()


class OutputsTest(unittest.TestCase):
    def setUp(self):
        self.dir = TempDir()
        shutil.copytree(EXAMPLES, self.Path("bank"), ignore=shutil.ignore_patterns("*.pyc"))
        self.cases = self.Path("bank/zbank.tests.json")
        data = json.loads(Bytes(self.cases).decode("utf-8"))
        data["options"] = FLAVOUR_OPTIONS
        self.dir.File("bank/zbank.tests.json", json.dumps(data).encode("utf-8"))
        os.symlink(self.cases, self.Path("link.json"))

    def tearDown(self):
        self.dir.Remove()

    def Path(self, name):
        return os.path.join(self.dir.path, name)

    def Coverage(self):
        path = self.Path("coverage.json")
        result = test_zemtest.Zemtest(self.cases, "-q", "--coverage", path)
        self.assertEqual(0, result.status, result.out + result.err)
        return path

    def assertRefused(self, words, piece, kept):
        before = Bytes(kept) if os.path.isfile(kept) else None
        result = test_zemtest.Zemtest(*words)
        self.assertEqual(2, result.status, (words, result.out, result.err))
        self.assertEqual(1, len(result.err.splitlines()), (words, result.err))
        self.assertIn(piece, result.err, words)
        self.assertNotIn(u"Traceback", result.err)
        if before is not None:
            self.assertEqual(before, Bytes(kept), words)

    def testNoOutputOptionNamesAnInputOfTheRun(self):
        document, package = self.Path("bank/zbank.xml"), self.Path("bank/bankpkg.xml")
        module = self.Path("bank/components/acct.py")
        coverage = self.Coverage()
        explore = ["--explore", package] + PYTHON_OPTION
        # (words, the input they name, how the refusal names it)
        table = [
            ([self.cases, "--junit-xml", self.cases], self.cases, u"the case file"),
            ([self.cases, "--junit-xml", self.Path("link.json")], self.cases, u"the case file"),
            ([self.cases, "--coverage", document], document, u"the document"),
            ([self.cases, "--coverage", self.Path("bank/../bank/zbank.xml")], document,
             u"the document"),
            ([self.cases, "--coverage", package], package, u"the document"),
            ([self.cases, "--junit-xml", module], module, u"the module"),
            ([self.cases, "--coverage", coverage, "--junit-xml", coverage], coverage,
             u"--coverage writes that file already"),
            (["--combine", coverage, coverage], coverage, u"the coverage input"),
            (explore + ["--record", package], package, u"the document"),
            (explore + ["--coverage", package], package, u"the document"),
            (explore + ["--junit-xml", package], package, u"the document"),
        ]
        for words, kept, piece in table:
            self.assertRefused(words, piece, kept)

    def testAnOutputWithoutItsFolderOrInPlaceOfAFolderOrDeviceIsRefused(self):
        missing = self.Path("none/out.json")
        coverage = self.Coverage()
        explore = ["--explore", self.Path("bank/zbank.xml")] + PYTHON_OPTION
        table = [
            ([self.cases, "--junit-xml", missing], u"--junit-xml %s: no folder " % missing),
            ([self.cases, "--coverage", missing], u"--coverage %s: no folder " % missing),
            (["--combine", missing, coverage], u"--combine %s: no folder " % missing),
            (explore + ["--record", missing], u"--record %s: no folder " % missing),
            ([self.cases, "--coverage", self.Path("bank")], u"is a folder, not a file"),
            ([self.cases, "--junit-xml", os.devnull], u"is not a regular file"),
        ]
        for words, piece in table:
            self.assertRefused(words, piece, coverage)
        self.assertFalse(os.path.exists(self.Path("none")))

    def testAReaderThatGoesAwayLeavesTheFilesWrittenAndTheStatusTrue(self):
        junit, coverage = self.Path("junit.xml"), self.Path("coverage.json")
        child = subprocess.Popen([PYTHON, test_zemtest.ZEMTEST, self.cases, "-v", "--junit-xml",
                                  junit, "--coverage", coverage], env=test_zemtest.ENVIRONMENT,
                                 stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        child.stdout.close()  # as head does once it has its lines
        err = child.stderr.read()
        self.assertEqual(0, child.wait(), err)
        self.assertEqual(b"", err)
        self.assertTrue(os.path.isfile(junit) and os.path.isfile(coverage))

    def testRecordWritesOverItsOwnRecordingsOnlyUnlessForced(self):
        other = self.Path("notes.json")
        with open(other, "wb") as handle:
            handle.write(b'{"mine": 1}\n')
        explore = ["--explore", self.Path("bank/bankpkg.xml")] + PYTHON_OPTION
        self.assertRefused(explore + ["--record", other],
                           u"not a case file that zemtest --explore recorded; --force", other)
        recorded = self.Path("recorded.json")
        for words in (["--record", recorded], ["--record", recorded], ["--record", other, "--force"]):
            result = test_zemtest.Zemtest(*(explore + words))
            self.assertEqual(0, result.status, result.out + result.err)
        self.assertEqual(u"zemtest --explore",
                         json.loads(Bytes(other).decode("utf-8"))["recorded"])
        replay = test_zemtest.Zemtest(recorded, "-q")
        self.assertEqual(0, replay.status, replay.out + replay.err)
        # written whole: a temporary name beside it, none left behind
        self.assertEqual([], [name for name in os.listdir(self.dir.path) if name.startswith(".")])


if __name__ == "__main__":
    unittest.main()
