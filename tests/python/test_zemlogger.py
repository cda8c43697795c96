# -*- coding: utf-8 -*-
"""The reference logger that every compiled script imports, under Python
2.7 and 3: texts as the script holds them go to the sinks, GBK bytes to a
log file."""

import os
import re
import sys
import unittest

from runtime_support import Execute, PYTHON, RUNTIME_DIR, ScriptText, TempDir

sys.path.insert(0, RUNTIME_DIR)
import ZEMLogger  # noqa: E402

STEP = ScriptText(u"步骤 1")
LINE = re.compile(br"^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3} (DEBUG|TRACE) (.*)$")

# A child that logs one text of its script (步骤 1) to standard error.
LOG_ONE_STEP = """import sys
sys.path.insert(0, sys.argv[1])
import ZEMLogger
text = b"\\xb2\\xbd\\xd6\\xe8 1"
ZEMLogger.LoggerDebug(text.decode("gbk") if sys.version_info[0] >= 3 else text)
"""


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
        return [(match.group(1).decode("ascii"), match.group(2)) for match in parsed]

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
        # GBK bytes, the script's own texts, decoded text and other values
        # alike become GBK lines.
        gbk = u"开始交易 Q100:余额查询".encode("gbk")
        ZEMLogger.LoggerDebug(gbk)
        ZEMLogger.LoggerDebug(ScriptText(u"结束交易 Q100"))
        ZEMLogger.LoggerTrace(u"入参0=张三")
        ZEMLogger.LoggerTrace(12.5)
        self.assertEqual([("DEBUG", gbk), ("DEBUG", u"结束交易 Q100".encode("gbk")),
                          ("TRACE", u"入参0=张三".encode("gbk")), ("TRACE", b"12.5")],
                         self.Written())

    def testStandardErrorGetsGbkOrTheChosenEncoding(self):
        # A pipe gets the bytes as the script wrote them unless
        # ZEMLOG_ENCODING asks for another encoding.
        cases = [(None, u"步骤 1".encode("gbk")), ("utf-8", u"步骤 1".encode("utf-8"))]
        for encoding, expected in cases:
            env = dict(os.environ)
            env.pop("ZEMLOG_FILE", None)
            env["ZEMLOG_LEVEL"] = "debug"
            env.pop("ZEMLOG_ENCODING", None)
            if encoding:
                env["ZEMLOG_ENCODING"] = encoding
            result = Execute([PYTHON, "-c", LOG_ONE_STEP, RUNTIME_DIR], env=env)
            self.assertEqual(0, result.status, result.rawErr)
            self.assertTrue(result.rawErr.endswith(b" DEBUG " + expected + b"\n"),
                            (encoding, result.rawErr))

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
