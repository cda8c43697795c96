# -*- coding: utf-8 -*-
"""The reference logger that every compiled script imports."""

import os
import re
import sys
import unittest

from runtime_support import RUNTIME_DIR, TempDir

sys.path.insert(0, RUNTIME_DIR)
import ZEMLogger  # noqa: E402

STEP = u"步骤 1".encode("gbk")
LINE = re.compile(r"^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3} (DEBUG|TRACE) (.*)$")


class Unprintable(object):
    def __str__(self):
        raise ValueError("no text")

    def __repr__(self):
        raise ValueError("no repr either")


class LoggerTest(unittest.TestCase):
    def setUp(self):
        self.dir = TempDir()
        self.saved = dict((k, os.environ.get(k)) for k in ("ZEMLOG_LEVEL", "ZEMLOG_FILE"))
        self.log = os.path.join(self.dir.path, "zem.log")
        os.environ["ZEMLOG_FILE"] = self.log
        del ZEMLogger.sinks[:]

    def tearDown(self):
        del ZEMLogger.sinks[:]
        for key, value in self.saved.items():
            if value is None:
                os.environ.pop(key, None)
            else:
                os.environ[key] = value
        self.dir.Remove()

    def Written(self):
        if not os.path.exists(self.log):
            return []
        with open(self.log, "rb") as handle:
            lines = handle.read().splitlines()
        parsed = [LINE.match(line) for line in lines]
        self.assertTrue(all(parsed), lines)
        return [(match.group(1), match.group(2)) for match in parsed]

    def LogBoth(self):
        ZEMLogger.LoggerDebug(STEP)
        ZEMLogger.LoggerTrace("TQ100_STEP1_NODE2")

    def testLevelChoosesWhichKindsAreWritten(self):
        cases = [
            (None, ["DEBUG", "TRACE"]),
            ("trace", ["DEBUG", "TRACE"]),
            ("TRACE", ["DEBUG", "TRACE"]),
            ("debug", ["DEBUG"]),
            ("off", []),
            ("unknown-level", ["DEBUG", "TRACE"]),
        ]
        for level, kinds in cases:
            if os.path.exists(self.log):
                os.remove(self.log)
            if level is None:
                os.environ.pop("ZEMLOG_LEVEL", None)
            else:
                os.environ["ZEMLOG_LEVEL"] = level
            self.LogBoth()
            self.assertEqual(kinds, [kind for kind, _ in self.Written()], level)

    def testTextsKeepTheirGbkBytesInAFile(self):
        gbk = u"开始交易 Q100:余额查询".encode("gbk")
        ZEMLogger.LoggerDebug(gbk)
        ZEMLogger.LoggerTrace(u"入参0=张三")
        ZEMLogger.LoggerTrace(12.5)
        self.assertEqual([("DEBUG", gbk), ("TRACE", u"入参0=张三".encode("gbk")),
                          ("TRACE", "12.5")], self.Written())

    def testNeverRaises(self):
        os.environ["ZEMLOG_FILE"] = os.path.join(self.dir.path, "missing", "dir", "zem.log")

        def BrokenSink(kind, stamp, text):
            raise RuntimeError("sink failed")
        ZEMLogger.sinks.append(BrokenSink)
        for text in (None, Unprintable(), u"\udcff", "\xff\xfe", ["a", 1]):
            self.assertIsNone(ZEMLogger.LoggerDebug(text))
            self.assertIsNone(ZEMLogger.LoggerTrace(text))

    def testSinksSeeEveryLineWhateverTheLevel(self):
        os.environ["ZEMLOG_LEVEL"] = "off"

        def BrokenSink(kind, stamp, text):
            raise RuntimeError("sink failed")
        ZEMLogger.sinks.append(BrokenSink)
        collected = ZEMLogger.Collect()
        self.LogBoth()
        self.assertEqual([("DEBUG", STEP), ("TRACE", "TQ100_STEP1_NODE2")],
                         [(kind, text) for kind, stamp, text in collected])
        self.assertEqual(23, len(collected[0][1]))
        self.assertEqual([], self.Written())


if __name__ == "__main__":
    unittest.main()
