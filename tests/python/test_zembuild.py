# -*- coding: utf-8 -*-
"""zembuild: the mode by root element, where scripts go, exit statuses,
skipping up-to-date scripts, jobs, and what it hands to zemc.

Most tests drive the real zemc on the bank examples. The ones about the
command line zemc receives and about jobs use a stand-in zemc that records
its arguments, since they are about zembuild alone.
"""

import os
import shutil
import stat
import unittest

from runtime_support import Execute, Setting, SOURCE_DIR, TempDir, Zemrun

ZEMBUILD = os.path.join(SOURCE_DIR, "tools", "zembuild.sh")
EXAMPLES = os.path.join(SOURCE_DIR, "examples")
ZEMC = Setting("ZEMC_BINARY")
USAGE = "usage: zembuild [-vt] [-p3] [-w WARNINGS] [-j N] [-B] [-o OUTDIR] DOCUMENT...\n"
LONG_AGO = 1000000000  # 2001: older than anything a test writes

# Writes each argument on a line of args/<document name>, counts how many
# copies run at once in concurrency, and answers what FAKE_VERDICT and
# FAKE_LINES say. Documents named slow* take longer.
FAKE_ZEMC = r'''#!/bin/sh
state=$FAKE_STATE
for word; do
    case $word in -s*) document=${word#-s} ;; esac
done
name=${document##*/}
printf '%s\n' "$@" > "$state/args/$name"
touch "$state/running/$$"
ls "$state/running" | wc -l >> "$state/concurrency"
case $name in slow*) sleep 1 ;; *) sleep ${FAKE_SLEEP:-0} ;; esac
rm -f "$state/running/$$"
echo "ZEMC:SRC = $document"
printf '%b' "${FAKE_LINES:-}"
echo "${FAKE_VERDICT-ZEMC:OK!}"
'''


def MakeExecutable(path):
    os.chmod(path, os.stat(path).st_mode | stat.S_IXUSR | stat.S_IXGRP | stat.S_IXOTH)


def BrokenProject():
    # Type 9 is no node type: found while writing, so zemc leaves a
    # partial script behind.
    with open(os.path.join(EXAMPLES, "zbank.xml"), "rb") as handle:
        document = handle.read()
    return document.replace("<Type>11</Type>", "<Type>9</Type>", 1)


class Workspace(object):
    """A bin directory holding zembuild and a zemc (real or stand-in), and
    a directory of documents; paths in the output are relative to it."""

    def __init__(self, fake=False):
        self.temp = TempDir()
        self.bin = os.path.join(self.temp.path, "bin")
        self.docs = os.path.join(self.temp.path, "docs")
        self.state = os.path.join(self.temp.path, "state")
        for directory in (self.bin, self.docs, os.path.join(self.state, "args"),
                          os.path.join(self.state, "running")):
            os.makedirs(directory)
        self.zembuild = os.path.join(self.bin, "zembuild")
        shutil.copy(ZEMBUILD, self.zembuild)
        MakeExecutable(self.zembuild)
        self.zemc = os.path.join(self.bin, "zemc")
        if fake:
            with open(self.zemc, "w") as handle:
                handle.write(FAKE_ZEMC)
            MakeExecutable(self.zemc)
        else:
            shutil.copy(ZEMC, self.zemc)
            os.utime(self.zemc, (LONG_AGO, LONG_AGO))

    def Document(self, name, data=None, source=None):
        if source is not None:
            with open(os.path.join(EXAMPLES, source), "rb") as handle:
                data = handle.read()
        path = self.temp.File(os.path.join("docs", name), data)
        os.utime(path, (LONG_AGO, LONG_AGO))
        return path

    def Run(self, *args, **settings):
        env = dict(os.environ)
        env["FAKE_STATE"] = self.state
        env.update(settings)
        return self.Execute([self.zembuild] + list(args), env)

    def Execute(self, command, env):
        result = Execute(command, env=env, cwd=self.docs)
        result.lines = result.out.splitlines()
        return result

    def Args(self, document):
        with open(os.path.join(self.state, "args", document)) as handle:
            return handle.read().splitlines()

    def Concurrency(self):
        with open(os.path.join(self.state, "concurrency")) as handle:
            return max(int(line) for line in handle.read().split())

    def Path(self, *parts):
        return os.path.join(self.docs, *parts)

    def Remove(self):
        self.temp.Remove()


class CompileTest(unittest.TestCase):
    def setUp(self):
        self.space = Workspace()
        self.space.Document("zbank.xml", source="zbank.xml")
        self.space.Document("bankpkg.xml", source="bankpkg.xml")

    def tearDown(self):
        self.space.Remove()

    def testCompilesEachDocumentInTheModeOfItsRoot(self):
        result = self.space.Run("-o", "out", "bankpkg.xml", "zbank.xml")
        self.assertEqual(0, result.status, result.out + result.err)
        self.assertEqual(["bankpkg.xml -> out/bankpkg.py: ZEMC:OK!",
                          "zbank.xml -> out/zbank.py: ZEMC:OK!"], result.lines)
        self.assertEqual("", result.err)
        # The trade calls the package's components: both compiled right.
        run = Zemrun(self.space.Path("out", "zbank.py"), "W200",
                     "-I", os.path.join(EXAMPLES, "components"),
                     "--req", '{"acct_no": "6222000000000001", "amount": 1000}')
        self.assertEqual(0, run.status, run.err)
        response = run.Json()["response"]
        self.assertEqual(9000.0, response["balance"])
        self.assertEqual("JN000001", response["journal_no"])

    def testWritesBesideTheDocumentWithoutOutdir(self):
        os.makedirs(self.space.Path("sub"))
        shutil.move(self.space.Path("bankpkg.xml"), self.space.Path("sub", "bankpkg.xml"))
        result = self.space.Run("zbank.xml", "sub/bankpkg.xml")
        self.assertEqual(0, result.status, result.out)
        self.assertEqual(["zbank.xml -> zbank.py: ZEMC:OK!",
                          "sub/bankpkg.xml -> sub/bankpkg.py: ZEMC:OK!"], result.lines)
        self.assertTrue(os.path.isfile(self.space.Path("zbank.py")))
        self.assertTrue(os.path.isfile(self.space.Path("sub", "bankpkg.py")))

    def testExitStatusAndLinesPerDocument(self):
        self.space.Document("broken.xml", BrokenProject())
        self.space.Document("other.xml", "<?xml version='1.0'?>\n<Other/>\n")
        self.space.Document("-dash.xml", source="bankpkg.xml")
        cases = [
            (["zbank.xml", "bankpkg.xml"], 0,
             ["zbank.xml -> out/zbank.py: ZEMC:OK!", "bankpkg.xml -> out/bankpkg.py: ZEMC:OK!"]),
            (["missing.xml", "zbank.xml"], 1,
             ["missing.xml: no such document", "zbank.xml -> out/zbank.py: ZEMC:OK!"]),
            (["other.xml"], 1,
             ["other.xml: the root element is <Other>, neither <Project> nor <Package>"]),
            (["--", "-dash.xml"], 0, ["-dash.xml -> out/-dash.py: ZEMC:OK!"]),
            (["broken.xml", "bankpkg.xml"], 1,
             ["broken.xml -> out/broken.py: ZEMC:FAILED!", "bankpkg.xml -> out/bankpkg.py: ZEMC:OK!"]),
        ]
        for documents, status, lines in cases:
            result = self.space.Run("-B", "-o", "out", *documents)
            self.assertEqual(status, result.status, result.out)
            self.assertEqual(lines, [line for line in result.lines if not line.startswith("    ")])
            self.assertEqual("", result.err)

    def testFailureShowsZemcsLinesAndLeavesNoScript(self):
        self.space.Document("broken.xml", BrokenProject())
        for attempt in range(2):
            result = self.space.Run("-o", "out", "broken.xml")
            self.assertEqual(1, result.status, result.out)
            self.assertEqual("broken.xml -> out/broken.py: ZEMC:FAILED!", result.lines[0])
            self.assertEqual("    ZEMC:SRC = broken.xml", result.lines[1])
            self.assertIn("    ERROR: CODE=184 DESP=Build Python Script failure!", result.lines)
            self.assertEqual("    ZEMC:FAILED!", result.lines[-1])
            self.assertFalse(os.path.exists(self.space.Path("out", "broken.py")),
                             "attempt %d: a failed script must not pass for an up-to-date one" % attempt)

    def testAWarningWordZemcRefusesIsABadCommandLine(self):
        # Asked before anything is compiled: an up-to-date script must not
        # pass for checked, and no script is lost to the misspelling.
        first = self.space.Run("-o", "out", "zbank.xml")
        self.assertEqual(0, first.status, first.out)
        script = self.space.Path("out", "zbank.py")
        os.utime(script, (LONG_AGO + 10, LONG_AGO + 10))
        result = self.space.Run("-w", "all", "-w", "no-W104,eror", "-o", "out", "zbank.xml")
        self.assertEqual(2, result.status, result.out)
        self.assertEqual("", result.out)
        self.assertEqual("zembuild: -w takes all, error, no-W<code> and error=W<code> "
                         "(codes W101 to W112), not \"eror\"\n" + USAGE, result.err)
        self.assertEqual(LONG_AGO + 10, os.stat(script).st_mtime)

    def testSkipsScriptsNewerThanDocumentAndZemc(self):
        first = self.space.Run("-o", "out", "zbank.xml")
        self.assertEqual(0, first.status, first.out)
        script = self.space.Path("out", "zbank.py")
        compiled = "zbank.xml -> out/zbank.py: ZEMC:OK!"
        skipped = "zbank.xml -> out/zbank.py: up to date"
        cases = [
            ("nothing changed", None, [], skipped),
            ("document changed", self.space.Path("zbank.xml"), [], compiled),
            ("zemc changed", self.space.zemc, [], compiled),
            ("-B", None, ["-B"], compiled),
        ]
        for label, newer, flags, line in cases:
            os.utime(script, (LONG_AGO + 10, LONG_AGO + 10))
            if newer is not None:
                os.utime(newer, (LONG_AGO + 20, LONG_AGO + 20))
            result = self.space.Run(*(flags + ["-o", "out", "zbank.xml"]))
            self.assertEqual(0, result.status, label)
            self.assertEqual([line], result.lines, label)
            if newer is not None:
                os.utime(newer, (LONG_AGO, LONG_AGO))
            rewritten = os.stat(script).st_mtime != LONG_AGO + 10
            self.assertEqual(line == compiled, rewritten, label)


class CommandLineTest(unittest.TestCase):
    def setUp(self):
        self.space = Workspace(fake=True)
        self.space.Document("zbank.xml", source="zbank.xml")
        self.space.Document("bankpkg.xml", source="bankpkg.xml")

    def tearDown(self):
        self.space.Remove()

    def testPassesOptionsThrough(self):
        cases = [
            ([], []),
            (["-vt"], ["-vt"]),
            (["-v", "t"], ["-vt"]),
            (["-p3"], ["-p3"]),
            (["-w", "all"], ["-w", "all"]),
            (["-werror"], ["-w", "error"]),
            (["-w", "error=W104,no-W101", "-w", "all"], ["-w", "error=W104,no-W101", "-w", "all"]),
            # zemc judges the words, so they reach it as given: one word,
            # and attached where as the next word zemc would take it for an
            # option.
            (["-w", "it's * a word "], ["-w", "it's * a word "]),
            (["-w", "-x"], ["-w-x"]),
            (["-vt", "-p3", "-w", "error", "-j", "1", "-B"], ["-vt", "-p3", "-w", "error"]),
        ]
        for flags, passed in cases:
            result = self.space.Run(*(flags + ["-o", "out", "zbank.xml", "bankpkg.xml"]))
            self.assertEqual(0, result.status, result.err)
            self.assertEqual(["-m2"] + passed + ["-szbank.xml", "-dout/zbank.py"],
                             self.space.Args("zbank.xml"), flags)
            self.assertEqual(["-m3"] + passed + ["-sbankpkg.xml", "-dout/bankpkg.py"],
                             self.space.Args("bankpkg.xml"), flags)

    def testRootElementAfterAnyPrologue(self):
        cases = [
            ("bom.xml", "\xef\xbb\xbf<Package><Name>p</Name></Package>", "-m3"),
            ("declared.xml", "<?xml version=\"1.0\" encoding=\"GBK\"?>\r\n<Project>\r\n", "-m2"),
            ("commented.xml", "<!-- a <Project> once\n<Project> -->\n<Package/>", "-m3"),
            ("doctype.xml", "<?xml version='1.0'?>\n<!DOCTYPE Package>\n<?pi x?>\n<Package>", "-m3"),
            ("spread.xml", "\n\n  \n<Project\n>", "-m2"),
        ]
        for name, data, mode in cases:
            self.space.Document(name, data)
            result = self.space.Run("-o", "out", name)
            self.assertEqual(0, result.status, name + result.out)
            self.assertEqual(mode, self.space.Args(name)[0], name)

    def testBadCommandLinesCompileNothing(self):
        cases = [
            ([], "no documents"),
            (["-v", "x", "zbank.xml"], "virtual mode is written -vt"),
            (["-p2", "zbank.xml"], "-p takes 3 (-p3)"),
            (["-j", "0", "zbank.xml"], "-j takes a number of 1 or more, not '0'"),
            (["-j", "two", "zbank.xml"], "-j takes a number of 1 or more, not 'two'"),
            (["-q", "zbank.xml"], "unknown option -q"),
            (["-j"], "-j needs an argument"),
            (["-o", "out", "zbank.xml", "./zbank.xml"], "more than one document would write"),
            (["zbank.xml", "./zbank.xml"], "more than one document would write"),
            (["-o", "out", "x/" * 150 + "a.xml"], "path longer than 299 bytes"),
            (["-o", ".", "zbank.py"], "the script would overwrite the document"),
        ]
        for args, reason in cases:
            result = self.space.Run(*args)
            self.assertEqual(2, result.status, args)
            self.assertEqual("", result.out, args)
            errors = result.err.splitlines(True)
            self.assertEqual(2, len(errors), result.err)
            self.assertTrue(errors[0].startswith("zembuild: "), errors[0])
            self.assertIn(reason, errors[0])
            self.assertEqual(USAGE, errors[1])
            self.assertEqual([], os.listdir(os.path.join(self.space.state, "args")), args)
            self.assertFalse(os.path.exists(self.space.Path("out")), args)

    def testWarningsAndFailuresOfFlowChecks(self):
        warning = "zbank.xml:12:5: warning: step 3 is never reached [W0101]"
        lines = "ZEMC:Object Compiled!\n%s\n" % warning
        passed = self.space.Run("-w", "all", "-o", "out", "zbank.xml", FAKE_LINES=lines)
        self.assertEqual(0, passed.status)
        self.assertEqual(["zbank.xml -> out/zbank.py: ZEMC:OK!", "    " + warning], passed.lines)
        failed = self.space.Run("-w", "error", "-B", "-o", "out", "zbank.xml",
                                FAKE_LINES=lines, FAKE_VERDICT="ZEMC:FAILED!")
        self.assertEqual(1, failed.status)
        self.assertEqual("zbank.xml -> out/zbank.py: ZEMC:FAILED!", failed.lines[0])
        self.assertIn("    " + warning, failed.lines)
        silent = self.space.Run("-B", "-o", "out", "zbank.xml", FAKE_VERDICT="")
        self.assertEqual(1, silent.status)
        self.assertEqual("zbank.xml -> out/zbank.py: no verdict from zemc", silent.lines[0])

    def testRunsJobsAtOnceAndReportsInCommandLineOrder(self):
        names = ["slow.xml", "b.xml", "c.xml", "d.xml"]
        for name in names:
            self.space.Document(name, "<Project/>")
        concurrency = os.path.join(self.space.state, "concurrency")
        for jobs in (1, 2):
            if os.path.exists(concurrency):
                os.remove(concurrency)
            result = self.space.Run("-j", str(jobs), "-B", "-o", "out", *names, FAKE_SLEEP="0.3")
            self.assertEqual(0, result.status, result.err)
            self.assertEqual(["%s -> out/%s.py: ZEMC:OK!" % (name, name[:-4]) for name in names],
                             result.lines)
            self.assertEqual(jobs, self.space.Concurrency(), "-j %d" % jobs)

    def testFindsZemcBesideItselfElseOnPath(self):
        alone = os.path.join(self.space.temp.path, "alone")
        os.makedirs(alone)
        zembuild = os.path.join(alone, "zembuild")
        shutil.copy(self.space.zembuild, zembuild)
        system = "/usr/bin:/bin"
        on_path = self.space.Execute([zembuild, "-o", "out", "zbank.xml"],
                                     dict(os.environ, FAKE_STATE=self.space.state,
                                          PATH=self.space.bin + ":" + system))
        self.assertEqual(0, on_path.status, on_path.err)
        self.assertEqual("-m2", self.space.Args("zbank.xml")[0])
        nowhere = self.space.Execute([zembuild, "-o", "out", "zbank.xml"],
                                     dict(os.environ, PATH=system))
        self.assertEqual(1, nowhere.status)
        self.assertEqual("zembuild: zemc not found beside zembuild or on PATH\n", nowhere.err)


if __name__ == "__main__":
    unittest.main()
