# -*- coding: utf-8 -*-
"""zemtest --explore as a user runs it: the bank examples explored without
a fault and with every jump taken, a document with a planted fault of each
kind reported at its element with the answers that drive it, recorded
cases replayed (passing, then failing once a jump changes), bad input. The
scripts are of the flavour ctest chooses, run under the interpreter running
the test."""

import json
import os
import re
import shutil
import unittest
import xml.etree.ElementTree as ElementTree

import test_zemtest
from runtime_support import FLAVOUR_OPTIONS, SOURCE_DIR, TempDir

EXAMPLES = os.path.join(SOURCE_DIR, "examples")
FIXTURES = os.path.join(SOURCE_DIR, "tests", "zemtest")
PYTHON_OPTION = ["--python", "3"] if "-p3" in FLAVOUR_OPTIONS else []


def Explore(*args):
    return test_zemtest.Zemtest(*(["--explore"] + list(args) + PYTHON_OPTION))


def TakenJumps(coverage):
    """The ids of the jumps a coverage file says were taken."""
    with open(coverage) as handle:
        data = json.load(handle)
    taken = set()
    work = [data]
    while work:
        item = work.pop()
        if isinstance(item, dict):
            if "to" in item and "hits" in item:
                taken.update([item["id"]] if item["hits"] else [])
            work.extend(item.values())
        elif isinstance(item, list):
            work.extend(item)
    return taken


class ExploreTest(unittest.TestCase):
    def setUp(self):
        self.dir = TempDir()
        for name in ("zbank.xml", "bankpkg.xml"):
            shutil.copy(os.path.join(EXAMPLES, name), self.dir.path)
        for name in ("faults.xml", "loop.xml", "hidden.xml", "hiddenmodule.xml", "inline.xml",
                     "readsrsp.xml", "reply.xml", "stubreply.xml", "made.xml"):
            shutil.copy(os.path.join(FIXTURES, name), self.dir.path)
        shutil.copytree(os.path.join(FIXTURES, "modules"), self.Path("modules"))

    def tearDown(self):
        self.dir.Remove()

    def Path(self, name):
        return os.path.join(self.dir.path, name)

    def File(self, name, text):
        return self.dir.File(name, text)

    def Last(self, result):
        return result.out.splitlines()[-1]

    def testBankExamplesHaveNoFaultAndEveryJumpIsTaken(self):
        for document in ("zbank.xml", "bankpkg.xml"):
            coverage = self.Path(document + ".coverage.json")
            cases = self.Path(document + ".cases.json")
            result = Explore(self.Path(document), "--coverage", coverage, "--record", cases)
            self.assertEqual(0, result.status, result.out + result.err)
            self.assertTrue(re.match(r"^\d+ paths, 0 faults$", self.Last(result)), result.out)
            self.assertIn(" paths end N\n", result.out)
            with open(coverage) as handle:
                owners = json.load(handle)["documents"][0]
            for owner in owners["trades"] + owners["components"]:
                jumps = owner["summary"]["jumps"]
                self.assertEqual(jumps[1], jumps[0], (document, owner["label"], result.out))

    def testTheRecordingsReplayTakesEveryJumpTheExplorationTook(self):
        table = [("zbank.xml", []), ("bankpkg.xml", []), ("hidden.xml", []),
                 ("inline.xml", []), ("faults.xml", ["--trade", "T09", "--trade", "T10"])]
        for document, options in table:
            explored = self.Path(document + ".explored.json")
            replayed = self.Path(document + ".replayed.json")
            cases = self.Path(document + ".cases.json")
            result = Explore(self.Path(document), "--coverage", explored, "--record", cases, *options)
            self.assertIn(result.status, (0, 1), result.out + result.err)
            replay = test_zemtest.Zemtest(cases, "-q", "--coverage", replayed)
            self.assertEqual(0, replay.status, replay.out + replay.err)
            self.assertEqual(TakenJumps(explored), TakenJumps(replayed), document)
            # a case per jump at most, however many paths took it
            passed = int(self.Last(replay).split()[0])
            self.assertEqual("%d passed, 0 failed" % passed, self.Last(replay))
            self.assertTrue(passed <= len(TakenJumps(explored)),
                            (document, passed, len(TakenJumps(explored))))

    def testARunStartsAtTheStepWhoseAnswersItChanges(self):
        # the steps before it ran once for each of their own paths, not once
        # for each path after them; the recorded case of such a path starts
        # there too, with the state kept there, and replays (the test above)
        coverage = self.Path("coverage.json")
        cases = self.Path("cases.json")
        result = Explore(self.Path("zbank.xml"), "--trade", "W200", "--coverage", coverage,
                         "--record", cases)
        with open(coverage) as handle:
            trade = [trade for trade in json.load(handle)["documents"][0]["trades"]
                     if trade["label"] == "Trade(W200)"][0]
        with open(cases) as handle:
            recorded = json.load(handle)["cases"]
        first = trade["steps"][0]
        self.assertEqual("Trade(W200).Step[1]", first["label"])
        late = [case for case in recorded if case.get("start", {}).get("step", 1) > 1]
        self.assertTrue(late, recorded)
        paths = int(self.Last(result).split()[0])
        self.assertTrue(first["hits"] < paths, (first["hits"], paths))
        for case in late:
            self.assertEqual(case["start"]["step"], case["expect"]["steps"][0], case)
            # the globals that the steps before changed, no others
            self.assertTrue(set(case["start"]["globals"]) <= set(["__ECD__", "__MSG__", "__RST__"]),
                            case["start"])

    def testPlantedFaultsAreReportedAtTheirElement(self):
        # (what the explorer is told, the fault line, the answers that drive it)
        table = [
            ([], u"FAULT ZEMC0009 at faults.xml:10:9 Trade(T09).Step[1].Node[2]: ",
             u"answers: svc.Ask=RET1"),
            ([], u"FAULT ZEMC0010 at faults.xml:17:9 Trade(T10).Step[1].Node[2]: ",
             u"answers: pkg.Check=false"),
            (["--real", "Nowhere"], u"FAULT ZEMC0E001 at faults.xml:24:9 Trade(TE1).Step[1].Node[2]: ",
             u"answers: none"),
            ([], u"FAULT max-visits at faults.xml:29:7 Trade(TLP).Step[1]: Trade(TLP).Step[1] "
             u"ran more than 3 times (a possible endless loop)",
             u"answers: " + u", ".join([u"svc.Ask=RET1"] * 6)),
            (["--real", "ExitNow"], u"FAULT exception at faults.xml:43:9 Trade(TEX).Step[1].Node[2]: "
             u"escaped the entry: SystemExit: 3", u"answers: none"),
            # no --real: a name nothing defines is not stubbed
            ([], u"FAULT ZEMC0E001 at faults.xml:24:9 Trade(TE1).Step[1].Node[2]: ",
             u"answers: none"),
            (["--path", self.Path("modules")], u"FAULT ZEMC0E001 at faults.xml:50:9 "
             u"Trade(TNM).Step[1].Node[2]: module ledger has no Post", u"answers: none"),
        ]
        for options, fault, answers in table:
            trade = re.search(r"Trade\((\w+)\)", fault).group(1)
            cases = self.Path(trade + ".cases.json")
            junit = self.Path(trade + ".xml")
            result = Explore(self.Path("faults.xml"), "--trade", trade, "--record", cases,
                             "--junit-xml", junit, *options)
            self.assertEqual(1, result.status, result.out + result.err)
            text = result.out
            self.assertIn(fault, text)
            block = text.split(u"FAULT ")[1]
            self.assertIn(u"\n    " + answers + u"\n    path:\n", block)
            self.assertTrue(self.Last(result).endswith(", 1 faults"), result.out)
            if trade == "TE1":
                self.assertIn(u"name 'INLINE_Nowhere' is not defined\n", block)
            suite = ElementTree.parse(junit).getroot()
            self.assertEqual("2", suite.get("failures"))  # the trade and its faulty path
            self.assertEqual([], test_zemtest.JunitFaults(junit))
            # the recorded paths, the faulty one among them, replay unchanged;
            # but a script production cannot import passes no case
            replay = test_zemtest.Zemtest(cases, "-q", "--no-coverage")
            if trade == "TNM":
                self.assertEqual(1, replay.status, replay.out + replay.err)
                self.assertIn(u"imports Post from ledger, which ", replay.out)
            else:
                self.assertEqual(0, replay.status, replay.out + replay.err)

    def testAFaultIsReportedThoughItsPathJoinsAnotherLater(self):
        # every failure goes to one shared error step, which a path without
        # a fault entered first; a key read in a step that only one of the
        # ways through the step before sets
        table = [
            ("hidden.xml", "S09", u"FAULT ZEMC0009 at hidden.xml:10:9 Trade(S09).Step[1].Node[3]: ",
             u"answers: svc.Ask=RET1, svc.Ask=RET1"),
            ("hidden.xml", "S10", u"FAULT ZEMC0010 at hidden.xml:24:9 Trade(S10).Step[1].Node[3]: ",
             u"answers: svc.Ask=RET1, pkg.Check=false"),
            ("hidden.xml", "SKE", u"FAULT ZEMC0E001 at hidden.xml:44:9 Trade(SKE).Step[2].Node[2]: "
             u"'bal' (read by Trade(SKE).Step[2].Node[2].InArg[0] __RSP__[\"bal\"])\n",
             u"answers: svc.Ask=RET1"),
            ("hiddenmodule.xml", "SNM", u"FAULT ZEMC0E001 at hiddenmodule.xml:10:9 "
             u"Trade(SNM).Step[1].Node[3]: module ledger has no Post", u"answers: svc.Ask=RET1"),
        ]
        for document, trade, fault, answers in table:
            for record in ([], ["--record", self.Path(trade + ".cases.json")]):
                result = Explore(self.Path(document), "--trade", trade,
                                 "--path", self.Path("modules"), *record)
                self.assertEqual(1, result.status, result.out + result.err)
                self.assertIn(fault, result.out)
                block = result.out.split(u"FAULT ")[1]
                self.assertIn(u"\n    " + answers + u"\n    path:\n", block)
                # the path goes on through the shared step to the end
                self.assertIn(u"Trade(%s).Step[9].Node[8]\n" % trade, block)
                self.assertTrue(self.Last(result).endswith(", 1 faults"), result.out)

    def testInlineFunctionsRunAsWrittenUnlessAnswered(self):
        # Fill puts into the response what the next step reads: run, it
        # leaves no fault; answered, the fault says the explorer made it up
        fault = (u"FAULT ZEMC0E001 at inline.xml:15:9 Trade(IFL).Step[2].Node[2]: 'bal' "
                 u"(read by Trade(IFL).Step[2].Node[2].InArg[0] __RSP__[\"bal\"]) "
                 u"(after INLINE_Fill answered 1 by the explorer)\n")
        for options, status in (([], 0), (["--answer-inline"], 1), (["--answer", "Fill"], 1)):
            result = Explore(self.Path("inline.xml"), "--trade", "IFL", *options)
            self.assertEqual(status, result.status, (options, result.out + result.err))
            self.assertEqual(status == 1, fault in result.out, (options, result.out))

    def testRequestVariantsLeadDownTheBranchesOfInlineFunctions(self):
        # only a sum above 1000 takes Big's RET1; the request holds 1.0
        coverage = self.Path("coverage.json")
        cases = self.Path("cases.json")
        result = Explore(self.Path("inline.xml"), "--trade", "IVR", "--coverage", coverage,
                         "--record", cases)
        self.assertEqual(0, result.status, result.out + result.err)
        with open(coverage) as handle:
            trade = [trade for trade in json.load(handle)["documents"][0]["trades"]
                     if trade["label"] == "Trade(IVR)"][0]
        self.assertEqual([6, 6], trade["summary"]["jumps"])
        # a branch no request takes is listed with the reason
        result = Explore(self.Path("inline.xml"), "--trade", "INR")
        self.assertEqual(0, result.status, result.out + result.err)
        self.assertIn(u"Jumps never taken:\n  inline.xml:32:9: Trade(INR).Step[1].Node[2] RET1 -> "
                      u"Node[9] (INLINE_Never ran for real and no request variant led there)\n"
                      u"1 paths, 0 faults\n", result.out)
        with open(cases) as handle:
            sums = sorted(set(case["request"]["sum"] for case in json.load(handle)["cases"]))
        self.assertEqual([1.0, 100000.0], sums)
        # answered, Big takes both branches whatever the request
        result = Explore(self.Path("inline.xml"), "--trade", "IVR", "--answer-inline",
                         "--record", cases)
        with open(cases) as handle:
            sums = set(case["request"]["sum"] for case in json.load(handle)["cases"])
        self.assertEqual(set([1.0]), sums)

    def testAComponentIsHandedTheResponseAndSendItReads(self):
        result = Explore(self.Path("readsrsp.xml"))
        self.assertEqual(1, result.status, result.out + result.err)
        self.assertIn(u"FAULT ZEMC0E001 at readsrsp.xml:5:5 Component(Post).Node[2]: 'bal' "
                      u"(read by Component(Post).Node[2].InArg[0] __RSP__[\"bal\"])\n",
                      result.out)
        cases = self.Path("cases.json")
        result = Explore(self.Path("readsrsp.xml"), "--response", '{"bal": 5}',
                         "--send", '{"teller": "T1"}', "--record", cases)
        self.assertEqual(0, result.status, result.out + result.err)
        with open(cases) as handle:
            recorded = json.load(handle)["cases"]
        self.assertEqual([{"teller": "T1"}] * len(recorded), [case["send"] for case in recorded])
        self.assertEqual([{"bal": 5}] * len(recorded), [case["response"] for case in recorded])
        replay = test_zemtest.Zemtest(cases, "-q")
        self.assertEqual(0, replay.status, replay.out + replay.err)

    def testAMissingReplyIsAFaultOnlyWhereAReplyBuilderRan(self):
        # replies.Build runs for real either way, and builds no reply
        for option, status in (("--real", 0), ("--reply-builder", 1)):
            result = Explore(self.Path("reply.xml"), option, "replies.Build",
                             "--path", self.Path("modules"))
            self.assertEqual(status, result.status, (option, result.out + result.err))
            self.assertEqual(status == 1, u"FAULT RTM0E103 at reply.xml:6:5 Trade(TRB): the reply "
                             u"builders ran and left no __SNDPCK__\n" in result.out, result.out)

    def testAReplyBuilderTheDocumentWritesIsRecognised(self):
        # under -vt node 3's debug Code sets the reply only when asked: the
        # path through it leaves none, the paths failing at node 2 never
        # built one; without -vt node 3 is a call the explorer answers
        for options, faults, last in (
                (["-vt"], [u"FAULT RTM0E103 at stubreply.xml:6:5 Trade(TSB): the reply "
                           u"builders ran and left no __SNDPCK__"], "4 paths, 1 faults"),
                ([], [], "7 paths, 0 faults")):
            result = Explore(self.Path("stubreply.xml"), *options)
            self.assertEqual(1 if faults else 0, result.status, result.out + result.err)
            self.assertEqual(faults, [line for line in result.out.splitlines()
                                      if line.startswith(u"FAULT ")], result.out)
            self.assertEqual(last, self.Last(result))

    def testAMissingFunctionFaultsWhereItsModuleIsFound(self):
        # found nowhere, the module may exist only where the script is
        # deployed: the explorer answers for it
        result = Explore(self.Path("faults.xml"), "--trade", "TNM")
        self.assertEqual(0, result.status, result.out + result.err)
        self.assertEqual("4 paths, 0 faults", self.Last(result))
        result = Explore(self.Path("faults.xml"), "--trade", "TNM", "--path", self.Path("modules"),
                         "--coverage", self.Path("coverage.json"))
        self.assertEqual(1, result.status, result.out + result.err)
        self.assertEqual("1 paths, 1 faults", self.Last(result))
        self.assertIn(u"Not every jump may be taken: Nowhere, ledger.Post not defined: "
                      u"each call fails in its node\n", result.out)

    def testTheFaultIsInTheRecordedCase(self):
        cases = self.Path("cases.json")
        Explore(self.Path("faults.xml"), "--trade", "T09", "--record", cases)
        with open(cases) as handle:
            recorded = json.load(handle)["cases"]
        driving = [case for case in recorded if case["expect"]["outcome"][1] == "ZEMC0009"
                   and case["stubs"]["svc.Ask"]["answers"] == [[1, None, None]]]
        self.assertEqual(1, len(driving), recorded)

    def testRecordedCasesFailOnceAJumpChanges(self):
        cases = self.Path("cases.json")
        Explore(self.Path("faults.xml"), "--trade", "T10", "--record", cases)
        self.assertEqual(0, test_zemtest.Zemtest(cases, "-q").status)
        # the component's True now leads to the failure end
        with open(self.Path("faults.xml"), "rb") as handle:
            text = handle.read()
        changed = text.replace(b"<Target>pkg.Check</Target><Type>7</Type><Level>0</Level><Style>0</Style>"
                               b"<IsDebug>0</IsDebug><InArgs><Total>0</Total></InArgs><OutArgs><Total>0"
                               b"</Total></OutArgs><Logic><Total>1</Total><RET1>8</RET1>",
                               b"<Target>pkg.Check</Target><Type>7</Type><Level>0</Level><Style>0</Style>"
                               b"<IsDebug>0</IsDebug><InArgs><Total>0</Total></InArgs><OutArgs><Total>0"
                               b"</Total></OutArgs><Logic><Total>1</Total><RET1>9</RET1>")
        self.assertNotEqual(text, changed)
        with open(self.Path("faults.xml"), "wb") as handle:
            handle.write(changed)
        replay = test_zemtest.Zemtest(cases, "-q", "--no-coverage")
        self.assertEqual(1, replay.status, replay.out + replay.err)
        self.assertIn(u'FAIL T10 path 1\n    nodes: expected ["1.1", "1.2", "1.8"], got ["1.1", "1.2", "1.9"]', replay.out)

    def testTheBudgetEndsTheWalkAndIsNoPass(self):
        junit = self.Path("junit.xml")
        result = Explore(self.Path("zbank.xml"), "--max-paths", "5", "--junit-xml", junit)
        self.assertEqual(3, result.status, result.out + result.err)
        self.assertEqual("5 paths, 0 faults, budget exhausted", self.Last(result))
        self.assertIn(u"Trade(W200).Step[1] True -> Step[2] (--max-paths ended the walk first)\n",
                      result.out)
        cases = [(case.get("name"), [failure.get("message") for failure in case])
                 for case in ElementTree.parse(junit).getroot().iter("testcase")]
        self.assertEqual([("trade Q100: 5 paths", []),
                          ("trade W200: 0 paths",
                           ["not explored: --max-paths ended the walk first"])], cases)
        # a fault found wins over the budget
        result = Explore(self.Path("faults.xml"), "--trade", "T09", "--max-paths", "2")
        self.assertEqual(1, result.status, result.out + result.err)

    def testJunitHasATestcasePerOwnerAndPerFaultyPath(self):
        junit = self.Path("junit.xml")
        result = Explore(self.Path("faults.xml"), "--trade", "T09", "--trade", "T10",
                         "--junit-xml", junit)
        self.assertEqual(1, result.status, result.out + result.err)
        suite = ElementTree.parse(junit).getroot()
        cases = [(case.get("name"), [failure.get("message") for failure in case])
                 for case in suite.iter("testcase")]
        self.assertEqual(("trade T09: 3 paths", ["1 of 3 paths faulty"]), cases[0])
        self.assertEqual(("trade T10: 4 paths", ["1 of 4 paths faulty"]), cases[1])
        self.assertEqual(4, len(cases), cases)
        self.assertTrue(cases[2][0].startswith("trade T09: FAULT ZEMC0009"), cases)
        # a walk without a fault still has its testcases, none failed
        Explore(self.Path("zbank.xml"), "--junit-xml", junit)
        suite = ElementTree.parse(junit).getroot()
        self.assertEqual(["0", "0"], [suite.get("failures"), suite.get("errors")])
        self.assertEqual(["trade Q100", "trade W200"],
                         [case.get("name").split(":")[0] for case in suite.iter("testcase")])
        self.assertEqual([], test_zemtest.JunitFaults(junit))

    def testTheRequestHoldsTheDeclaredFieldsAndWhatIsGiven(self):
        cases = self.Path("cases.json")
        Explore(self.Path("zbank.xml"), "--trade", "W200", "--request", '{"amount": 7}',
                "--record", cases, "--max-paths", "1")
        with open(cases) as handle:
            case = json.load(handle)["cases"][0]
        self.assertEqual(7, case["request"]["amount"])
        self.assertIn("acct_no", case["request"])

    def testWorkersInParallelGiveWhatOneGives(self):
        # the budget runs out within the first trade (30), within the
        # second (190), or where the worker walked a trade with more left
        # than one worker would have had (150)
        table = [["--coverage", self.Path("coverage.json")], ["--max-paths", "190"],
                 ["--max-paths", "150", "--coverage", self.Path("coverage.json")],
                 ["--max-paths", "30"]]
        for options in table:
            one = Explore(self.Path("zbank.xml"), *options)
            first = open(self.Path("coverage.json")).read() if "--coverage" in options else None
            two = Explore(self.Path("zbank.xml"), "-j", "2", *options)
            self.assertEqual((one.status, one.out), (two.status, two.out), options)
            if first is not None:
                self.assertEqual(first, open(self.Path("coverage.json")).read())
        # the shards are the owners in turn: together, the whole
        counts = [int(self.Last(Explore(self.Path("zbank.xml"), *shard)).split()[0])
                  for shard in ([], ["--shard", "1/2"], ["--shard", "2/2"])]
        self.assertEqual(counts[0], counts[1] + counts[2])
        self.assertTrue(counts[1] and counts[2], counts)

    def testOneWalkSplitAcrossProcessesGivesWhatOneGives(self):
        # -j 16 leaves each trade or component several processes for its
        # own walk: the runs they make ahead are taken where they fit
        # (the bank examples, a shared error step, a loop, components),
        # run again where a run before them entered a state they did not
        # know of (the same documents), and the walk runs alone where a
        # state holds an object only one process made (MDE) or where the
        # processes die (STY); a recording of MDE would hold the object's
        # address, which no two runs share
        outputs = (("--coverage", ".json"), ("--junit-xml", ".xml"))
        recorded = outputs + (("--record", ".cases.json"),)
        table = [("zbank.xml", [], recorded), ("zbank.xml", ["--max-paths", "150"], recorded),
                 ("hidden.xml", [], recorded), ("loop.xml", [], recorded),
                 ("faults.xml", [], recorded), ("bankpkg.xml", [], recorded),
                 ("inline.xml", [], recorded), ("made.xml", [], outputs)]
        for name, options, kinds in table:
            written = []
            for jobs in ("1", "16"):
                files = dict((option, self.Path("%s-%s%s" % (name, jobs, suffix)))
                             for option, suffix in kinds)
                given = [word for pair in sorted(files.items()) for word in pair]
                result = Explore(self.Path(name), "--path", self.Path("modules"), "-j", jobs,
                                 *(options + given))
                texts = []
                for option in sorted(files):
                    with open(files[option], "rb") as handle:
                        texts.append(handle.read())
                written.append((result.status, result.out, texts))
            self.assertEqual(written[0], written[1], (name, options))
            self.assertIn(written[0][0], (0, 1, 3), (name, written[0][1]))

    def testBadInput(self):
        table = [
            ([self.Path("absent.xml")], "absent.xml: no such document"),
            ([self.Path("zbank.xml"), "--trade", "X999"], "no trade X999"),
            ([self.Path("zbank.xml"), "--component", "X"], "no component X"),
            ([self.Path("zbank.xml"), "--max-paths", "0"], "--max-paths takes a whole number"),
            ([self.Path("zbank.xml"), "--max-visits", "x"], "--max-visits takes a whole number"),
            ([self.Path("zbank.xml"), "--request", "{"], "--request: not JSON"),
            ([self.Path("zbank.xml"), "--request", '{"a": %s}' % ("[" * 1000 + "]" * 1000)],
             "--request: nests deeper than 64"),
            ([self.Path("zbank.xml"), "--request", "[1]"], "--request must be a JSON object"),
            ([self.Path("zbank.xml"), "--response", "{"], "--response: not JSON"),
            ([self.Path("zbank.xml"), "-j", "0"], "-j takes a whole number"),
            ([self.Path("zbank.xml"), "--shard", "3/2"], "--shard takes K/N"),
            ([self.Path("zbank.xml"), "--receive", "3"], "--receive must be a JSON object"),
            ([self.Path("zbank.xml"), "--answer", "acct.GetBalance"],
             "--answer acct.GetBalance: not an inline function that"),
            ([self.Path("zbank.xml"), "--real", "nobody.Calls"], "--real nobody.Calls"),
            ([self.Path("zbank.xml"), "--bogus"], "unknown option --bogus"),
            ([self.Path("zbank.xml"), self.Path("loop.xml")], "one DOCUMENT"),
            ([], "--explore needs a DOCUMENT"),
            ([self.File("script.py", "x = 1\n")], "reads the document the script was compiled from"),
            ([self.Path("zbank.xml"), "--record", self.Path("zbank.xml")], "that is the document %s, which zemtest never writes" % self.Path("zbank.xml")),
        ]
        for args, text in table:
            result = Explore(*args)
            self.assertEqual(2, result.status, (args, result.out, result.err))
            self.assertEqual(1, len(result.err.splitlines()), result.err)
            self.assertIn(text, result.err)
            self.assertNotIn("Traceback", result.err)
        # the document --record refused is as it was
        with open(self.Path("zbank.xml"), "rb") as mine:
            with open(os.path.join(EXAMPLES, "zbank.xml"), "rb") as theirs:
                self.assertEqual(theirs.read(), mine.read())


if __name__ == "__main__":
    unittest.main()
