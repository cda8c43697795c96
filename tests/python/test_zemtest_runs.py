# -*- coding: utf-8 -*-
"""What users of pytest expect of a run, in zemtest's terms: stubs and a
request shared by a file's cases, a case for each row of a table, -x,
--lf from the cache beside the case file, --durations, -j N giving the
output of -j 1, --shard K/N slices whose coverage --combine joins into
that of one run; the bank examples pass under -j 4 and each shard."""

import json
import os
import unittest

import test_zemtest
from runtime_support import FLAVOUR_OPTIONS

ACCOUNT = "6222000000000001"


class RunsTest(test_zemtest.BankFolderTest):
    def setUp(self):
        test_zemtest.BankFolderTest.setUp(self)
        for name in ("zbank", "bankpkg"):
            path = self.Path("bank/%s.tests.json" % name)
            with open(path, "rb") as handle:
                data = json.loads(handle.read().decode("utf-8"))
            self.Json("bank/%s.tests.json" % name, dict(data, options=FLAVOUR_OPTIONS))
        self.files = [self.Path("bank/zbank.tests.json"), self.Path("bank/bankpkg.tests.json")]

    def Table(self, cases, **top):
        data = {"document": "zbank.xml", "packages": ["bankpkg.xml"], "path": ["components"],
                "options": FLAVOUR_OPTIONS, "cases": cases}
        data.update(top)
        return self.Json("bank/table.json", data)

    def Lines(self, result, prefix):
        return [line for line in result.out.splitlines() if line.startswith(prefix)]

    def testFileStubsAndRequestAreSharedAndEachRowIsACase(self):
        cases = [{"name": "withdraw {amount}", "trade": "W200",
                  "each": [{"request": {"amount": 100}},
                           {"request": {"amount": 200}, "expect": {"calls": {"bankpkg.Debit": 1}}},
                           {"request": {"amount": 99999}, "expect": {"steps": [1, 2, 3]}}],
                  "expect": {"outcome": ["N", "UNDEF", ""]}},
                 {"name": "balance", "trade": "Q100", "each": [{}, {}],
                  "stubs": {"acct.GetBalance": {"answer": [1, None, None, ["CNY", 5.0]]}},
                  "expect": {"response": {"balance": 5.0}}}]
        path = self.Table(cases, request={"acct_no": ACCOUNT, "amount": 1},
                          stubs={"acct.GetBalance": {"answer": [1, None, None, ["CNY", 500.0]]}})
        junit = self.Path("junit.xml")
        result = test_zemtest.Zemtest(path, "--junit-xml", junit, "--no-coverage")
        self.assertEqual(1, result.status, result.out + result.err)
        self.assertEqual([u"PASS withdraw 100", u"PASS withdraw 200", u"FAIL withdraw 99999",
                          u"PASS balance [1]", u"PASS balance [2]"],
                         self.Lines(result, (u"PASS ", u"FAIL ")))
        with open(junit, "rb") as handle:
            text = handle.read().decode("utf-8")
        self.assertIn(u'<testcase classname="table" name="withdraw 99999"', text)
        self.assertEqual([], test_zemtest.JunitFaults(junit))
        bad = self.Table([{"name": "w {amont}", "trade": "W200", "each": [{"request": {}}]}])
        result = test_zemtest.Zemtest(bad)
        self.assertEqual(2, result.status, result.out + result.err)
        self.assertIn(u'case "w {amont}": {amont} names no field of the request of row 1',
                      result.err)

    def testStopAtTheFirstFailureAndRerunTheLastFailures(self):
        cases = [{"name": "ok", "trade": "Q100", "request": {"acct_no": ACCOUNT}},
                 {"name": "wrong", "trade": "Q100", "request": {"acct_no": ACCOUNT},
                  "expect": {"steps": [9]}},
                 {"name": "after", "trade": "Q100", "request": {"acct_no": ACCOUNT}}]
        path = self.Table(cases)
        first = test_zemtest.Zemtest(path, "-x", "-q")
        self.assertEqual(1, first.status, first.out + first.err)
        self.assertEqual([u"FAIL wrong"], self.Lines(first, u"FAIL "))
        self.assertEqual([u"Stopped at the first failure (-x): wrong", u"1 passed, 1 failed"],
                         first.out.splitlines()[-2:])
        # a run stopped by -x leaves no cache; a whole one does
        self.assertFalse(os.path.exists(self.Path("bank/.zemtest_cache")))
        self.assertEqual(1, test_zemtest.Zemtest(path, "-q").status)
        rerun = test_zemtest.Zemtest(path, "--lf", "-v", "--no-coverage")
        self.assertEqual([u"FAIL wrong"], self.Lines(rerun, (u"PASS ", u"FAIL ")))
        cases[1]["expect"] = {"steps": [1, 2]}
        self.Table(cases)
        self.assertEqual(0, test_zemtest.Zemtest(path, "--lf", "-q").status)
        again = test_zemtest.Zemtest(path, "--lf", "-q")
        self.assertEqual(u"--lf: no case failed last time; running them all",
                         again.out.splitlines()[0])
        self.assertEqual(u"3 passed, 0 failed", again.out.splitlines()[-1])

    def testParallelAndShardedRunsAreOneRun(self):
        one = test_zemtest.Zemtest(*(self.files + ["-v", "--coverage", self.Path("one.json")]))
        self.assertEqual(0, one.status, one.out + one.err)
        four = test_zemtest.Zemtest(*(self.files + ["-v", "-j", "4", "--coverage",
                                                    self.Path("four.json")]))
        self.assertEqual(one.out, four.out)
        shards = []
        for index in (1, 2, 3):
            shard = self.Path("shard%d.json" % index)
            result = test_zemtest.Zemtest(*(self.files + ["-q", "--shard", "%d/3" % index,
                                                          "--coverage", shard]))
            self.assertEqual(0, result.status, result.out + result.err)
            shards.append(shard)
        combined = test_zemtest.Zemtest("--combine", self.Path("all.json"), *shards)
        self.assertEqual(0, combined.status, combined.out + combined.err)
        coverage = []
        for name in ("one.json", "four.json", "all.json"):
            with open(self.Path(name), "rb") as handle:
                coverage.append(json.loads(handle.read().decode("utf-8")))
        self.assertEqual(coverage[0], coverage[1])
        self.assertEqual(coverage[0], coverage[2])
        slow = test_zemtest.Zemtest(*(self.files + ["-q", "--durations", "3"]))
        lines = slow.out.splitlines()
        at = lines.index(u"Slowest 3 cases:")
        self.assertEqual(3, len([line for line in lines[at + 1:at + 4]
                                 if line.endswith(u".tests.json)")]))
        empty = test_zemtest.Zemtest(self.files[1], "--shard", "99/99")
        self.assertEqual(5, empty.status, empty.out + empty.err)


if __name__ == "__main__":
    unittest.main()
