# -*- coding: utf-8 -*-
"""zembuild: the mode by root element, where scripts go, exit statuses,
skipping up-to-date scripts, jobs, and what it hands to zemc.

Most tests drive the real zemc on the bank examples. The ones about the
command line zemc receives and about jobs use a stand-in zemc that records
its arguments, since they are about zembuild alone.
"""

import os
import re
import shutil
import signal
import stat
import subprocess
import time
import unittest

from runtime_support import Execute, Setting, SOURCE_DIR, TempDir, Zemrun

ZEMBUILD = Setting("ZEMBUILD_BINARY")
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


# Writes its script as zemc does: a first part, then, unless the document
# is named in FAKE_HANG, the rest and the verdict. A hanging one says so in
# hanging/<name> (holding its pid) and waits to be stopped.
WRITING_ZEMC = r'''#!/bin/sh
for word; do
    case $word in -s*) document=${word#-s} ;; -d*) script=${word#-d} ;; esac
done
name=${document##*/}
printf 'half of %s\n' "$name" > "$script"
if [ "$name" = "${FAKE_HANG:-}" ]; then
    echo $$ > "$FAKE_STATE/hanging/$name.tmp"
    mv "$FAKE_STATE/hanging/$name.tmp" "$FAKE_STATE/hanging/$name"
    exec sleep 30
fi
printf 'all of %s\n' "$name" >> "$script"
echo "ZEMC:OK!"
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

    def __init__(self, fake=False, zemc_text=FAKE_ZEMC):
        self.temp = TempDir()
        self.bin = os.path.join(self.temp.path, "bin")
        self.docs = os.path.join(self.temp.path, "docs")
        self.state = os.path.join(self.temp.path, "state")
        for directory in (self.bin, self.docs, os.path.join(self.state, "args"),
                          os.path.join(self.state, "running"),
                          os.path.join(self.state, "hanging")):
            os.makedirs(directory)
        self.zembuild = os.path.join(self.bin, "zembuild")
        shutil.copy(ZEMBUILD, self.zembuild)
        MakeExecutable(self.zembuild)
        self.zemc = os.path.join(self.bin, "zemc")
        if fake:
            with open(self.zemc, "w") as handle:
                handle.write(zemc_text)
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

    def Environment(self, settings):
        env = dict(os.environ)
        env["FAKE_STATE"] = self.state
        env.update(settings)
        return env

    def Run(self, *args, **settings):
        return self.Execute([self.zembuild] + list(args), self.Environment(settings))

    def Start(self, *args, **settings):
        return subprocess.Popen([self.zembuild] + list(args), cwd=self.docs,
                                env=self.Environment(settings),
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE)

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


class BankWorkspaceTest(unittest.TestCase):
    """A workspace holding the two bank examples; FAKE puts in a stand-in
    zemc that records the words it was given and prints what it is told."""
    FAKE = False

    def setUp(self):
        self.space = Workspace(fake=self.FAKE)
        self.space.Document("zbank.xml", source="zbank.xml")
        self.space.Document("bankpkg.xml", source="bankpkg.xml")

    def tearDown(self):
        self.space.Remove()


class CompileTest(BankWorkspaceTest):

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


class CommandLineTest(BankWorkspaceTest):
    FAKE = True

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
            # zemc writes into a file zembuild hands it open, which becomes
            # the script only once zemc said ZEMC:OK!.
            self.assertEqual(["-m2"] + passed + ["-szbank.xml", "-d/dev/fd/3"],
                             self.space.Args("zbank.xml"), flags)
            self.assertEqual(["-m3"] + passed + ["-sbankpkg.xml", "-d/dev/fd/3"],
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

def Compiled(document, script):
    return "%s -> %s: ZEMC:OK!" % (document, script)


def Skipped(document, script):
    return "%s -> %s: up to date" % (document, script)


class IncrementalTest(BankWorkspaceTest):
    """What the state file in the scripts' directory makes of a second run:
    a script is compiled again when its document, the zemc or the options
    that built it changed, and only then."""

    def Lines(self, *args):
        result = self.space.Run(*args)
        self.assertEqual(0, result.status, result.out + result.err)
        return result.lines

    def testOptionsThatBuiltAScriptAreRemembered(self):
        both = ["zbank.xml", "bankpkg.xml"]
        compiled = [Compiled("zbank.xml", "out/zbank.py"), Compiled("bankpkg.xml", "out/bankpkg.py")]
        skipped = [Skipped("zbank.xml", "out/zbank.py"), Skipped("bankpkg.xml", "out/bankpkg.py")]
        cases = [
            ([], compiled),
            ([], skipped),
            (["-p3"], compiled),
            (["-p3"], skipped),
            (["-vt", "-p3"], compiled),
            (["-p3", "-vt"], compiled),
            (["-p3", "-vt", "-j", "1"], skipped),
            (["-w", "all"], compiled),
            (["-w", "all"], skipped),
            (["-w", "all", "-w", "no-W104"], compiled),
            ([], compiled),
            (["-B"], compiled),
            ([], skipped),
        ]
        for flags, lines in cases:
            self.assertEqual(lines, self.Lines(*(flags + ["-o", "out"] + both)), flags)

    def testOnlyTheScriptsWhoseOptionsChangedAreCompiled(self):
        self.assertEqual([Compiled("zbank.xml", "out/zbank.py")],
                         self.Lines("-o", "out", "zbank.xml"))
        self.assertEqual([Compiled("bankpkg.xml", "out/bankpkg.py")],
                         self.Lines("-p3", "-o", "out", "bankpkg.xml"))
        self.assertEqual([Skipped("zbank.xml", "out/zbank.py"),
                          Compiled("bankpkg.xml", "out/bankpkg.py")],
                         self.Lines("-o", "out", "zbank.xml", "bankpkg.xml"))

    def testANewZemcCompilesEveryScriptAgain(self):
        first = self.Lines("-o", "out", "zbank.xml")
        self.assertEqual([Compiled("zbank.xml", "out/zbank.py")], first)
        elsewhere = os.path.join(self.space.temp.path, "bin2")
        os.makedirs(elsewhere)
        for name in ("zembuild", "zemc"):
            shutil.copy(os.path.join(self.space.bin, name), os.path.join(elsewhere, name))
        os.utime(os.path.join(elsewhere, "zemc"), (LONG_AGO, LONG_AGO))

        def Replaced():
            # Another file of the same size and time, as an install or a
            # cache would put it.
            os.rename(self.space.zemc, self.space.zemc + ".old")
            shutil.copy(self.space.zemc + ".old", self.space.zemc)
            os.remove(self.space.zemc + ".old")
            os.utime(self.space.zemc, (LONG_AGO, LONG_AGO))

        def Grown():
            with open(self.space.zemc, "ab") as handle:
                handle.write(b"\0")
            os.utime(self.space.zemc, (LONG_AGO, LONG_AGO))

        cases = [
            ("nothing changed", None, self.space.zembuild, False),
            ("replaced", Replaced, self.space.zembuild, True),
            ("grown", Grown, self.space.zembuild, True),
            ("the zemc of another directory", None,
             os.path.join(elsewhere, "zembuild"), True),
            ("back to the first", None, self.space.zembuild, True),
        ]
        for label, change, zembuild, again in cases:
            if change is not None:
                change()
            result = self.space.Execute([zembuild, "-o", "out", "zbank.xml"],
                                        self.space.Environment({}))
            self.assertEqual(0, result.status, label + result.out)
            line = Compiled if again else Skipped
            self.assertEqual([line("zbank.xml", "out/zbank.py")], result.lines, label)

    def testAFailedDocumentIsCompiledUntilItIsMended(self):
        document = self.space.Path("zbank.xml")
        with open(document, "rb") as handle:
            good = handle.read()
        script = self.space.Path("out", "zbank.py")
        steps = [
            ("good", good, 0, Compiled("zbank.xml", "out/zbank.py")),
            ("broken", BrokenProject(), 1, "zbank.xml -> out/zbank.py: ZEMC:FAILED!"),
            ("still broken", None, 1, "zbank.xml -> out/zbank.py: ZEMC:FAILED!"),
            ("mended", good, 0, Compiled("zbank.xml", "out/zbank.py")),
            ("nothing changed", None, 0, Skipped("zbank.xml", "out/zbank.py")),
        ]
        for label, data, status, line in steps:
            if data is not None:
                self.space.Document("zbank.xml", data)
                # Same size and time as before would hide the change: the
                # time moves, as any editor moves it.
                os.utime(document, (LONG_AGO + len(label), LONG_AGO + len(label)))
            result = self.space.Run("-o", "out", "zbank.xml")
            self.assertEqual(status, result.status, label + result.out)
            self.assertEqual(line, result.lines[0], label)
            self.assertEqual(status == 0, os.path.isfile(script), label)

    def testPathsWithSpaces(self):
        os.makedirs(self.space.Path("my docs"))
        self.space.Document(os.path.join("my docs", "zbank file.xml"), source="zbank.xml")
        for flags, line in ((["-o", "out dir"], Compiled), ([], Compiled),
                            (["-o", "out dir"], Skipped), ([], Skipped)):
            outdir = flags[1] if flags else "my docs"
            self.assertEqual([line("my docs/zbank file.xml", outdir + "/zbank file.py")],
                             self.Lines(*(flags + ["my docs/zbank file.xml"])), flags)
            self.assertTrue(os.path.isfile(self.space.Path(outdir, "zbank file.py")))

    def testTwoDocumentsThatWouldWriteOneScript(self):
        os.makedirs(self.space.Path("a"))
        self.space.Document(os.path.join("a", "zbank.xml"), source="zbank.xml")
        self.space.Document("zbank.src", source="zbank.xml")
        cases = [
            (["-o", "out", "a/zbank.xml", "zbank.xml"], "out/zbank.py"),
            (["zbank.xml", "zbank.src"], self.space.Path("zbank.py")),
            (["-o", "a", "a/zbank.xml", "bankpkg.xml", "zbank.src"],
             os.path.realpath(self.space.Path("a", "zbank.py"))),
        ]
        for args, script in cases:
            result = self.space.Run(*args)
            self.assertEqual(2, result.status, args)
            self.assertEqual("", result.out)
            self.assertEqual("zembuild: more than one document would write %s\n%s"
                             % (script, USAGE), result.err)
            self.assertFalse(os.path.exists(self.space.Path("out")))


class InterruptTest(unittest.TestCase):
    """A build cut short: its compiles die with it, its scripts are left
    whole as they were, and the next run compiles them again, whatever
    stopped the build."""

    def setUp(self):
        self.space = Workspace(fake=True, zemc_text=WRITING_ZEMC)
        self.names = ["a.xml", "b.xml", "c.xml"]
        for name in self.names:
            self.space.Document(name, "<Project/>")

    def tearDown(self):
        self.space.Remove()

    def WaitForHang(self, name):
        marker = os.path.join(self.space.state, "hanging", name)
        for attempt in range(600):
            if os.path.exists(marker):
                with open(marker) as handle:
                    return int(handle.read())
            time.sleep(0.05)
        self.fail("zemc never started on " + name)

    def Alive(self, pid):
        try:
            os.kill(pid, 0)
        except OSError:
            return False
        # A child that is gone but not yet reaped by anyone is a zombie.
        with open("/proc/%d/stat" % pid) as handle:
            return handle.read().split(")")[-1].split()[0] != "Z"

    def testTheNextRunCompilesWhatWasCutShort(self):
        everything = ["-o", "out"] + self.names
        cases = [
            (signal.SIGINT, ["-B"], 130),
            (signal.SIGTERM, ["-B"], 143),
            (signal.SIGKILL, ["-B"], -signal.SIGKILL),
            (signal.SIGTERM, [], 143),
        ]
        for stop, flags, status in cases:
            label = "%d %s" % (stop, flags)
            first = self.space.Run("-B", *everything)
            self.assertEqual(0, first.status, label + first.out)
            if not flags:
                # Without -B, b.xml must have changed to be compiled at all.
                os.utime(self.space.Path("b.xml"), (LONG_AGO + 5, LONG_AGO + 5))
            hanging = os.path.join(self.space.state, "hanging", "b.xml")
            if os.path.exists(hanging):
                os.remove(hanging)
            build = self.space.Start(*(["-j", "1"] + flags + everything), FAKE_HANG="b.xml")
            zemc = self.WaitForHang("b.xml")
            os.kill(build.pid, stop)
            out, _ = build.communicate()
            self.assertEqual(status, build.returncode, label)
            line = Compiled if flags else Skipped
            self.assertEqual([line("a.xml", "out/a.py")], out.decode().splitlines(), label)
            for attempt in range(200):
                if not self.Alive(zemc):
                    break
                time.sleep(0.01)
            self.assertFalse(self.Alive(zemc), label + ": zemc still runs")
            with open(self.space.Path("out", "b.py")) as handle:
                self.assertEqual("half of b.xml\nall of b.xml\n", handle.read(), label)
            again = self.space.Run(*everything)
            self.assertEqual(0, again.status, label)
            self.assertEqual([Skipped("a.xml", "out/a.py"), Compiled("b.xml", "out/b.py"),
                              Compiled("c.xml", "out/c.py") if flags else
                              Skipped("c.xml", "out/c.py")], again.lines, label)
            with open(self.space.Path("out", "b.py")) as handle:
                self.assertEqual("half of b.xml\nall of b.xml\n", handle.read(), label)

    def testBuildRulesOfOneDirectoryShareItsStateFile(self):
        # A build tool runs one zembuild per document, many at once.
        names = ["doc%02d.xml" % index for index in range(24)]
        for name in names:
            self.space.Document(name, "<Project/>")
        builds = [self.space.Start("-B", "-j", "1", "-o", "out", name) for name in names]
        for build in builds:
            build.communicate()
            self.assertEqual(0, build.returncode)
        result = self.space.Run("-o", "out", *names)
        self.assertEqual(0, result.status, result.out)
        self.assertEqual([Skipped(name, "out/%s.py" % name[:-4]) for name in names],
                         result.lines)

    def testWordsOfEveryKindAreRecordedAsGiven(self):
        words = ["-w", "a\tb c\\n", "-w", "-x", "-w", ""]
        for line in (Compiled, Skipped):
            result = self.space.Run(*(words + ["-o", "out", "a.xml"]))
            self.assertEqual(0, result.status, result.out + result.err)
            self.assertEqual([line("a.xml", "out/a.py")], result.lines)


class NeverAnInputTest(BankWorkspaceTest):
    """No script is written onto a file the run reads, by any name or link;
    the state file is never followed through a link nor read from anything
    but a regular file."""
    FAKE = True

    def testAScriptThatIsADocumentOrAnotherScriptIsRefused(self):
        os.makedirs(self.space.Path("out"))
        self.space.temp.File("docs/out/bankpkg.py", "an older script\n")
        cases = [
            ("zbank.py", "zbank.xml", [], "zbank.xml: the script would overwrite the document"),
            ("out/zbank.py", "../bankpkg.xml", ["-o", "out"],
             "zbank.xml: the script out/zbank.py is the document bankpkg.xml"),
            ("out/zbank.py", "bankpkg.py", ["-o", "out"],
             "more than one document would write"),
        ]
        for link, target, flags, reason in cases:
            path = self.space.Path(link)
            os.symlink(target, path)
            result = self.space.Run(*(flags + ["zbank.xml", "bankpkg.xml"]))
            os.remove(path)
            self.assertEqual(2, result.status, link)
            self.assertIn(reason, result.err.splitlines()[0], link)
            self.assertEqual([], os.listdir(os.path.join(self.space.state, "args")), link)
        with open(self.space.Path("bankpkg.xml"), "rb") as handle:
            self.assertIn(b"<Package", handle.read())

    def testAScriptLinkToAnotherFileIsReplacedNotWrittenThrough(self):
        self.space.temp.File("elsewhere.py", "kept\n")
        os.makedirs(self.space.Path("out"))
        os.symlink(os.path.join(self.space.temp.path, "elsewhere.py"), self.space.Path("out", "zbank.py"))
        result = self.space.Run("-o", "out", "zbank.xml")
        self.assertEqual(0, result.status, result.err)
        self.assertFalse(os.path.islink(self.space.Path("out", "zbank.py")))
        with open(os.path.join(self.space.temp.path, "elsewhere.py")) as handle:
            self.assertEqual("kept\n", handle.read())

    def testAStateFileThatIsNoRegularFileStopsTheBuildAtOnce(self):
        state = self.space.Path("out", ".zembuild_state")
        cases = [
            ("link to a document", lambda: os.symlink("../zbank.xml", state), "a symbolic link"),
            ("link to /dev/zero", lambda: os.symlink("/dev/zero", state), "a symbolic link"),
            ("FIFO", lambda: os.mkfifo(state), "a FIFO"),
            ("directory", lambda: os.makedirs(state), "a directory"),
        ]
        for label, make, kind in cases:
            for flags in ([], ["-B"]):
                os.makedirs(self.space.Path("out"))
                make()
                started = time.time()
                result = self.space.Run(*(flags + ["-o", "out", "zbank.xml"]))
                self.assertLess(time.time() - started, 1.0, label)
                self.assertEqual(1, result.status, label)
                self.assertEqual("zembuild: cannot %s %s: not a regular file (%s)\n"
                                 % ("write" if flags else "use", os.path.join(os.path.realpath(self.space.Path("out")), ".zembuild_state"), kind),
                                 result.err, label)
                shutil.rmtree(self.space.Path("out"))
        with open(self.space.Path("zbank.xml"), "rb") as handle:
            self.assertIn(b"<Project", handle.read())

    def testAStateFileLargerThanItsDirectoryNeedsIsStartedAfresh(self):
        first = self.space.Run("-o", "out", "zbank.xml")
        self.assertEqual(0, first.status)
        state = self.space.Path("out", ".zembuild_state")
        with open(state, "ab") as handle:
            handle.truncate(64 * 1024 * 1024)
        result = self.space.Run("-o", "out", "zbank.xml")
        self.assertEqual(0, result.status)
        self.assertEqual(["zbank.xml -> out/zbank.py: ZEMC:OK!"], result.lines)
        self.assertEqual("zembuild: %s is larger than its directory needs "
                         "(67108864 bytes): started afresh\n" % os.path.realpath(state), result.err)
        self.assertLess(os.path.getsize(state), 4096)
        again = self.space.Run("-o", "out", "zbank.xml")
        self.assertEqual(["zbank.xml -> out/zbank.py: up to date"], again.lines)

    def testADocumentThatVanishesMidBuildLosesItsScript(self):
        self.space.Document("slow.xml", "<Project/>")
        self.space.Document("b.xml", "<Project/>")
        first = self.space.Run("-o", "out", "b.xml")
        self.assertEqual(0, first.status)
        build = self.space.Start("-j", "1", "-B", "-o", "out", "slow.xml", "b.xml")
        running = os.path.join(self.space.state, "running")
        for attempt in range(500):
            if os.listdir(running):
                break
            time.sleep(0.01)
        os.remove(self.space.Path("b.xml"))
        out, _ = build.communicate()
        self.assertEqual(1, build.returncode)
        self.assertEqual(["slow.xml -> out/slow.py: ZEMC:OK!",
                          "cannot read b.xml: No such file or directory"],
                         out.decode().splitlines())
        self.assertFalse(os.path.exists(self.space.Path("out", "b.py")))

    def testADocumentThatIsNoRegularFileIsNotRead(self):
        os.mkfifo(self.space.Path("fifo.xml"))
        os.makedirs(self.space.Path("dir.xml"))
        os.symlink("/dev/zero", self.space.Path("zero.xml"))
        started = time.time()
        result = self.space.Run("-o", "out", "fifo.xml", "dir.xml", "zero.xml")
        self.assertLess(time.time() - started, 1.0)
        self.assertEqual(1, result.status)
        self.assertEqual(["cannot read %s: not a regular file (%s)" % (name, kind) for name, kind in
                          (("fifo.xml", "a FIFO"), ("dir.xml", "a directory"),
                           ("zero.xml", "a device"))], result.lines)

    def testPathsUpTo299BytesAreTaken(self):
        for length, status in ((299, 0), (300, 2)):
            directory = "d" * 100 + "/" + "e" * 100
            name = "f" * (length - len(directory) - 1 - 4) + ".xml"
            document = directory + "/" + name
            self.assertEqual(length, len(document))
            self.space.Document(document, "<Project/>")
            result = self.space.Run("-B", "-o", "out", document)
            self.assertEqual(status, result.status, result.err)
            if status:
                self.assertIn("path longer than 299 bytes", result.err)
            shutil.rmtree(self.space.Path("d" * 100))


class KillTest(unittest.TestCase):
    """However early or late a build is killed, its compiles die with it and
    no script that is not whole passes for up to date."""

    def testKilledAtTwentyDelaysThenRebuilt(self):
        space = Workspace()
        self.addCleanup(space.Remove)
        # Each document comes in two texts: a large one, whose compile takes
        # a while to write its script, built and killed; then a small one,
        # as a user edits, rebuilt at once. A compile of the large one that
        # outlived the kill would write into the small one's script.
        names = ["big%d.xml" % index for index in range(2)]
        variants = {}
        for index, name in enumerate(names):
            for variant, size in enumerate(("8", "0.05")):
                path = os.path.join(space.temp.path, "%s.%d" % (name, variant))
                generated = Execute([Setting("DOCGEN_BINARY"), "project", "--mb", size, "--seed",
                                     str(index + 1), "-o", path])
                self.assertEqual(0, generated.status, generated.err)
                variants[name, variant] = path
        stamp = re.compile(br"[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2}\.[0-9]{3}")

        def Script(name):
            with open(space.Path("out", name[:-4] + ".py"), "rb") as handle:
                return stamp.sub(b"STAMP", handle.read())

        def Edit(variant, step):
            for name in names:
                shutil.copy(variants[name, variant], space.Path(name))
                os.utime(space.Path(name), (LONG_AGO + step, LONG_AGO + step))
        # A whole script is the one built alone but for its time stamps,
        # and that one Python compiles.
        whole = {}
        took = 0
        for variant in range(2):
            Edit(variant, variant)
            started = time.time()
            built = space.Run("-B", "-j", "2", "-o", "out", *names)
            took = max(took, time.time() - started)
            self.assertEqual(0, built.status, built.out)
            for name in names:
                whole[name, variant] = Script(name)
                compile(whole[name, variant], name, "exec")
        for step in range(20):
            delay = took * step / 19.0
            Edit(0, 2 * step + 2)
            build = space.Start("-j", "2", "-o", "out", *names)
            time.sleep(delay)
            build.kill()
            build.communicate()
            Edit(1, 2 * step + 3)
            again = space.Run("-j", "2", "-o", "out", *names)
            self.assertEqual(0, again.status, again.out)
            # An orphan would write after the rebuild.
            time.sleep(0.2)
            final = space.Run("-j", "2", "-o", "out", *names)
            self.assertEqual(["%s -> out/%s.py: up to date" % (name, name[:-4]) for name in names],
                             final.lines, "delay %.3f" % delay)
            for name in names:
                self.assertTrue(whole[name, 1] == Script(name),
                                "delay %.3f: %s" % (delay, name))

if __name__ == "__main__":
    unittest.main()
