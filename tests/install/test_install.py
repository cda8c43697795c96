# -*- coding: utf-8 -*-
"""`cmake --install` into a temporary prefix: every part is in its place,
the man pages render without a warning, and the installed zemc, zembuild
and zemrun compile and run the installed examples."""

import json
import os
import re
import shutil
import unittest

from install_support import (EXAMPLES, Execute, InstalledTreeCase, Setting, SOURCE_DIR,
                             W200_REQUEST)

HAS_ZEMFLOW = Setting("ZEMC_HAS_ZEMFLOW") == "1"


def SourceFiles(top, skip):
    found = set()
    for directory, _, names in os.walk(top):
        for name in names:
            relative = os.path.relpath(os.path.join(directory, name), top)
            if not skip(relative):
                found.add(relative)
    return found


def ManPages():
    return sorted(name for name in os.listdir(os.path.join(SOURCE_DIR, "man"))
                  if name.endswith(".1"))


class InstalledTreeTest(InstalledTreeCase):
    def testEveryPartIsInItsPlace(self):
        programs = ["zemc", "zembuild", "zemdoc", "zemls", "zemrun", "zemtest"] + (["zemflow"] if HAS_ZEMFLOW else [])
        for name in programs:
            path = self.tree.Program(name)
            self.assertTrue(os.path.isfile(path) and os.access(path, os.X_OK), path)
        self.assertEqual(sorted(programs), sorted(os.listdir(self.tree.Path("bin"))))
        files = [
            ("share", "zemc", "runtime", "zemrun.py"),
            ("share", "zemc", "runtime", "zemtest.py"),
            ("share", "zemc", "runtime", "zemprobe.py"),
            ("share", "zemc", "runtime", "zemorigin.py"),
            ("share", "zemc", "runtime", "zemkit.py"),
            ("share", "zemc", "runtime", "ZEMLogger.py"),
            ("share", "doc", "zemc", "README.md"),
            ("lib", "cmake", "zemc", "zemcConfig.cmake"),
            ("lib", "cmake", "zemc", "zemcConfigVersion.cmake"),
            ("lib", "cmake", "zemc", "zemcScripts.cmake"),
        ] + [("share", "man", "man1", page) for page in ManPages()]
        for parts in files:
            self.assertTrue(os.path.isfile(self.tree.Path(*parts)), os.path.join(*parts))
        self.assertTrue(set(["zemc.1", "zembuild.1", "zemrun.1", "zemtest.1"]) <= set(ManPages()))

    def testExamplesAreInstalledButTheDemo(self):
        source = SourceFiles(EXAMPLES, lambda path: path == "demo.sh" or path.endswith(".pyc"))
        self.assertIn("zbank.xml", source)
        self.assertEqual(source, SourceFiles(self.tree.examples, lambda path: False))

    def testManPagesRenderWithoutAWarning(self):
        for page in ManPages():
            path = self.tree.Path("share", "man", "man1", page)
            # -P-cbou: plain text, without bold, underline or colour.
            result = Execute(["groff", "-ww", "-man", "-Tutf8", "-P-cbou", path])
            self.assertEqual(0, result.status, page)
            self.assertEqual("", result.err, page)
            name = page[:-2]
            self.assertIn("\nNAME\n       %s - " % name, result.out, page)
            # A program taking no arguments has its name alone on the line.
            self.assertTrue(re.search("\nSYNOPSIS\n       %s[ \n]" % name, result.out), page)

    def testInstalledProgramsCompileAndRunTheExamples(self):
        out = os.path.join(self.tree.temp.path, "out")
        package = os.path.join(self.tree.examples, "bankpkg.xml")
        project = os.path.join(self.tree.examples, "zbank.xml")

        direct = Execute([self.tree.Program("zemc"), "-m3", "-s", package, "-d",
                          os.path.join(self.tree.temp.path, "direct.py")])
        self.assertEqual(0, direct.status)
        self.assertEqual("ZEMC:OK!", direct.out.splitlines()[-1])

        built = Execute([self.tree.Program("zembuild"), "-o", out, package, project])
        self.assertEqual(0, built.status, built.out + built.err)
        self.assertEqual(["%s -> %s/bankpkg.py: ZEMC:OK!" % (package, out),
                          "%s -> %s/zbank.py: ZEMC:OK!" % (project, out)], built.out.splitlines())

        run = Execute([self.tree.Program("zemrun"), os.path.join(out, "zbank.py"), "W200",
                       "-I", self.tree.components, "--req", W200_REQUEST])
        self.assertEqual(0, run.status, run.err)
        response = json.loads(run.out)["response"]
        self.assertEqual(9000.0, response["balance"])
        self.assertEqual("JN000001", response["journal_no"])

    def testZemrunLauncher(self):
        # A stand-in interpreter that prints what it was asked to run.
        echo = os.path.join(self.tree.temp.path, "echo-python")
        with open(echo, "w") as handle:
            handle.write('#!/bin/sh\nprintf "%s\\n" "$@"\n')
        os.chmod(echo, 0o755)
        chosen = Execute([self.tree.Program("zemrun"), "a b.py", "--req", "{}"],
                         env=dict(os.environ, ZEMC_PYTHON=echo))
        self.assertEqual(0, chosen.status, chosen.err)
        lines = chosen.out.splitlines()
        self.assertEqual(os.path.realpath(self.tree.Path("share", "zemc", "runtime", "zemrun.py")),
                         os.path.realpath(lines[0]))
        self.assertEqual(["a b.py", "--req", "{}"], lines[1:])

        moved = os.path.join(self.tree.temp.path, "elsewhere")
        os.makedirs(moved)
        shutil.copy(self.tree.Program("zemrun"), moved)
        lost = Execute([os.path.join(moved, "zemrun"), "x.py", "T"])
        self.assertEqual(127, lost.status)
        self.assertEqual("", lost.out)
        self.assertTrue(lost.err.startswith("zemrun: no runtime at "), lost.err)
        self.assertEqual(1, lost.err.count("\n"), lost.err)


if __name__ == "__main__":
    unittest.main()
