# -*- coding: utf-8 -*-
"""A CMake project builds scripts against an installed zemc with
find_package(zemc) and zemc_add_scripts(): the scripts follow their
documents, a document that fails to compile fails the build, and the -w
words give one verdict whether zemc, zembuild or CMake is handed them."""

import json
import os
import shutil
import unittest
import xml.etree.ElementTree as ElementTree

from install_support import (CMAKE, EXAMPLES, Execute, InstalledTreeCase, Setting, SOURCE_DIR,
                             W200_REQUEST)

GENERATOR = Setting("ZEMC_GENERATOR")
MAKE_PROGRAM = Setting("ZEMC_MAKE_PROGRAM")
CTEST = os.path.join(os.path.dirname(CMAKE), "ctest")
CONSUMER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "consumer")
# A package whose flow checks find W101, W104, W106, W109 and W111.
FINDINGS = os.path.join(SOURCE_DIR, "tests", "cases", "flow-werror-no-script", "source.xml")
REFUSAL = "-w takes all, error, no-W<code> and error=W<code> (codes W101 to W112), not "

# The arguments of one -w each (CMake's WARNINGS values), and what becomes
# of the compile of FINDINGS: "ok", "fails" (a finding the words make an
# error), or "refused" (a word zemc does not take).
WARNING_VERDICTS = [
    (["all"], "ok"),
    (["error"], "fails"),
    (["no-W104"], "ok"),
    (["error=W104"], "fails"),
    (["error=W103"], "ok"),
    (["error=W104,no-W104"], "ok"),
    (["error", "all"], "ok"),
    (["eror"], "refused"),
    (["all", "no-W999"], "refused"),
]


class ConsumerTest(InstalledTreeCase):
    def Configure(self, source, build):
        return Execute([CMAKE, "-S", source, "-B", build, "-G", GENERATOR,
                        "-DCMAKE_MAKE_PROGRAM=" + MAKE_PROGRAM,
                        "-DCMAKE_PREFIX_PATH=" + self.tree.prefix])

    def Build(self, build):
        return Execute([CMAKE, "--build", build])

    def Zemrun(self, script, *paths):
        command = [self.tree.Program("zemrun"), script, "W200", "--req", W200_REQUEST]
        for path in paths:
            command += ["-I", path]
        result = Execute(command)
        self.assertEqual(0, result.status, result.err)
        return json.loads(result.out)["response"]

    def testScriptsFollowTheirDocuments(self):
        source = os.path.join(self.tree.temp.path, "consumer")
        build = os.path.join(self.tree.temp.path, "consumer-build")
        shutil.copytree(CONSUMER, source)
        for name in ("zbank.xml", "bankpkg.xml", "zbank.tests.json", "bankpkg.tests.json"):
            shutil.copy(os.path.join(EXAMPLES, name), source)
        shutil.copytree(os.path.join(EXAMPLES, "components"), os.path.join(source, "components"))
        project = os.path.join(source, "zbank.xml")
        scripts = dict((name, os.path.join(build, *name.split("/")))
                       for name in ("scripts/zbank.py", "scripts/bankpkg.py", "virtual/zbank.py"))

        configured = self.Configure(source, build)
        self.assertEqual(0, configured.status, configured.out + configured.err)
        first = self.Build(build)
        self.assertEqual(0, first.status, first.out + first.err)
        normal = self.Zemrun(scripts["scripts/zbank.py"], self.tree.components)
        self.assertEqual(9000.0, normal["balance"])
        virtual = self.Zemrun(scripts["virtual/zbank.py"], os.path.join(build, "scripts"),
                              self.tree.components)
        self.assertEqual("Y", virtual["virtual"])
        # the trade tests run with the installed zemtest, JUnit XML beside
        tested = Execute([CTEST, "--test-dir", build, "-R", "bank_trades"])
        self.assertEqual(0, tested.status, tested.out + tested.err)
        # under Python 2.7, and compiled with -p3 under Python 3
        self.assertIn("0 tests failed out of 2", tested.out)
        junit = ElementTree.parse(os.path.join(build, "bank_trades.junit.xml")).getroot()
        self.assertEqual(["bankpkg.tests.json", "zbank.tests.json"],
                         sorted(suite.get("name") for suite in junit.findall("testsuite")))
        self.assertEqual("0", junit.get("failures"))

        def Times():
            return dict((name, os.stat(path).st_mtime) for name, path in scripts.items())

        built = Times()
        again = self.Build(build)
        self.assertEqual(0, again.status, again.out)
        self.assertEqual(built, Times(), "nothing changed, nothing compiled")

        with open(project, "ab") as handle:
            handle.write("\n")
        touched = self.Build(build)
        self.assertEqual(0, touched.status, touched.out)
        now = Times()
        self.assertEqual(built["scripts/bankpkg.py"], now["scripts/bankpkg.py"])
        self.assertNotEqual(built["scripts/zbank.py"], now["scripts/zbank.py"])
        self.assertNotEqual(built["virtual/zbank.py"], now["virtual/zbank.py"])

        with open(project, "rb") as handle:
            good = handle.read()
        with open(project, "wb") as handle:
            handle.write(good.replace("<Type>11</Type>", "<Type>9</Type>", 1))
        for attempt in range(2):
            failed = self.Build(build)
            self.assertNotEqual(0, failed.status, "attempt %d" % attempt)
            self.assertIn("zbank.py: ZEMC:FAILED!", failed.out)
            self.assertIn("Type[9] Incorrect", failed.out)
            self.assertFalse(os.path.exists(scripts["scripts/zbank.py"]))

        with open(project, "wb") as handle:
            handle.write(good)
        mended = self.Build(build)
        self.assertEqual(0, mended.status, mended.out)
        self.assertTrue(os.path.isfile(scripts["scripts/zbank.py"]))

    def testWarningWordsGiveOneVerdictEverywhere(self):
        source = os.path.join(self.tree.temp.path, "warnings")
        build = os.path.join(source, "build")
        os.makedirs(source)
        shutil.copy(FINDINGS, os.path.join(source, "pkg.xml"))
        calls = "".join("zemc_add_scripts(w%d DOCUMENTS pkg.xml WARNINGS %s OUTPUT_DIRECTORY w%d)\n"
                        % (index, " ".join(words), index)
                        for index, (words, _) in enumerate(WARNING_VERDICTS))
        with open(os.path.join(source, "CMakeLists.txt"), "w") as handle:
            handle.write("cmake_minimum_required(VERSION 3.20)\nproject(warnings NONE)\n"
                         "find_package(zemc REQUIRED)\n" + calls)
        configured = self.Configure(source, build)
        self.assertEqual(0, configured.status, configured.out + configured.err)

        for index, (words, expected) in enumerate(WARNING_VERDICTS):
            options = sum((["-w", argument] for argument in words), [])
            direct = Execute([self.tree.Program("zemc"), "-m3", "-s" + FINDINGS,
                              "-d" + os.path.join(source, "direct%d.py" % index)] + options)
            if "\nERROR: CODE=191 DESP=" + REFUSAL in direct.out:
                by_zemc = "refused"
            else:
                by_zemc = {"ZEMC:OK!\n": "ok", "ZEMC:FAILED!\n": "fails"}.get(
                    direct.out[direct.out.rfind("\n", 0, -1) + 1:], "no verdict")

            built = Execute([self.tree.Program("zembuild")] + options +
                            ["-o", os.path.join(source, "zembuild%d" % index), FINDINGS])
            if built.status == 2 and REFUSAL in built.err:
                by_zembuild = "refused"
            else:
                by_zembuild = {0: "ok", 1: "fails"}.get(built.status, "status %d" % built.status)

            made = Execute([CMAKE, "--build", build, "--target", "w%d" % index])
            if made.status == 0:
                by_cmake = "ok"
            else:
                by_cmake = "refused" if REFUSAL in made.out + made.err else "fails"

            verdicts = [by_zemc, by_zembuild, by_cmake]
            self.assertEqual([expected] * 3, verdicts,
                             "%s: zemc, zembuild, CMake say %s\n%s%s%s" % (
                                 " ".join(options), verdicts, direct.out, built.out + built.err,
                                 made.out))

    def testMisuseStopsTheConfigure(self):
        cases = [
            ("zemc_add_scripts(t)", "zemc_add_scripts(t): no DOCUMENTS"),
            ("zemc_add_scripts(t VIRTUALS DOCUMENTS a.xml)",
             "zemc_add_scripts: unknown arguments VIRTUALS"),
            ("zemc_add_scripts(t DOCUMENTS a.xml OUTPUT scripts)",
             "zemc_add_scripts(t): no document %s/OUTPUT"),
            ("zemc_add_scripts(t DOCUMENTS a.xml sub/a.xml)",
             "zemc_add_scripts(t): more than one document would write"),
            ("zemc_add_trade_tests(t)", "zemc_add_trade_tests(t): no CASES"),
            ("zemc_add_trade_tests(t CASES nothing.json)",
             "zemc_add_trade_tests(t): no case file %s/nothing.json"),
            ("zemc_add_scripts(t DOCUMENTS a.xml WARNINGS)",
             "zemc_add_scripts(t): WARNINGS without a value, or with an empty one"),
            ('zemc_add_scripts(t DOCUMENTS a.xml WARNINGS all "")',
             "zemc_add_scripts(t): WARNINGS without a value, or with an empty one"),
        ]
        for index, (call, message) in enumerate(cases):
            source = os.path.join(self.tree.temp.path, "misuse%d" % index)
            os.makedirs(os.path.join(source, "sub"))
            for document in ("a.xml", "sub/a.xml"):
                shutil.copy(os.path.join(EXAMPLES, "bankpkg.xml"), os.path.join(source, document))
            with open(os.path.join(source, "CMakeLists.txt"), "w") as handle:
                handle.write("cmake_minimum_required(VERSION 3.20)\nproject(misuse NONE)\n"
                             "find_package(zemc REQUIRED)\n%s\n" % call)
            result = self.Configure(source, os.path.join(source, "build"))
            self.assertNotEqual(0, result.status, call)
            self.assertIn(message.replace("%s", source), " ".join(result.err.split()), call)


if __name__ == "__main__":
    unittest.main()
