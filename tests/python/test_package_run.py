# -*- coding: utf-8 -*-
"""Compiled packages (for Python 2.7; with -p3, for Python 3 and 2.7 alike)
run against stub components: the list, argument and component calls with
their result checks, a component without nodes, a delegated exception
node, one package calling another through its generated imports, a
Project whose referencing step and Type-7 node call those components, and
out-arguments keyed by GBK text."""

import os
import sys
import unittest

from runtime_support import (Execute, FLAVOUR_OPTIONS, Reload, RUNTIME_DIR,
                             ScriptText, Setting, TempDir)

ZEMC = Setting("ZEMC_BINARY")


def Node(node_id, node_type, target, logic, in_args=(), out_args=()):
    def Args(values):
        return "<Total>%d</Total>%s" % (
            len(values), "".join("<Arg>%s</Arg>" % value for value in values))
    rets = "".join("<RET%d>%d</RET%d>" % (code, target_id, code)
                   for code, target_id in sorted(logic.items()))
    return ("<Node><Id>%d</Id><Desp>node %d</Desp><Target>%s</Target>"
            "<Type>%d</Type><Level>0</Level><Style>0</Style>"
            "<InArgs>%s</InArgs><OutArgs>%s</OutArgs>"
            "<Logic><Total>%d</Total>%s</Logic></Node>\n" % (
                node_id, node_id, target, node_type, Args(in_args),
                Args(out_args), len(logic), rets))


def Component(component_id, name, nodes):
    usage = "<Usage>1</Usage><Nodes><NodeTotal>%d</NodeTotal>%s</Nodes>" % (
        len(nodes), "".join(nodes)) if nodes else "<Usage>0</Usage>"
    return ("<Component><Id>%d</Id><RefImpl>%s</RefImpl><Desp>%s</Desp>"
            "<Implementation>%s</Implementation></Component>\n" % (
                component_id, name, name, usage))


def Package(name, components):
    return "<Package><Name>%s</Name><Desp>%s</Desp><Total>%d</Total>%s</Package>" % (
        name, name, len(components), "".join(components))


def Project(trade, steps):
    return """<Project>
<Name>P</Name><Desp>calls packages</Desp><Author>a</Author>
<CreateDate>2024-01-01</CreateDate><ModifyDate>2024-01-02</ModifyDate>
<Segments><Total>1</Total><Segment><Name>S</Name><Desp>segment</Desp>
<PyFunctions><Total>0</Total></PyFunctions>
<TFDS><Total>1</Total><Trade><Name>%s</Name><Desp>trade</Desp>
<CreateDate>2024-01-01</CreateDate><ModifyDate>2024-01-02</ModifyDate>
<RefDicts><Total>0</Total></RefDicts>
<Regulation><Steps><Total>%d</Total>%s</Steps></Regulation></Trade></TFDS>
</Segment></Segments></Project>
""" % (trade, len(steps), "".join(steps))


def NodeStep(step_id, nodes, on_true=0):
    return ("<Step><Id>%d</Id><Desp>step</Desp><Quote>0</Quote><RefImpl>none</RefImpl>"
            "<True>%d</True><False>0</False><Implementation><Usage>1</Usage><Nodes>"
            "<NodeTotal>%d</NodeTotal>%s</Nodes></Implementation></Step>\n" % (
                step_id, on_true, len(nodes), "".join(nodes)))


START, TRUE_EXIT, FALSE_EXIT = 2, 3, 4

# base: Query looks an account up through a list call; Idle has no nodes.
BASE = Package("base", [
    Component(1, "Query", [
        Node(1, START, "start", {1: 2}),
        Node(2, 1, "acct.Query", {0: 4, 1: 3}, ['__REQ__["acct"]'], ['"name"']),
        Node(3, TRUE_EXIT, "ok", {}),
        Node(4, FALSE_EXIT, "refused", {}),
    ]),
    Component(2, "Idle", []),
])

# flow: Move asks base.Query (a Type-7 call into the other module), then
# debits with positional arguments and one returned value; Guarded hands
# any failure of its debit to a rollback node.
FLOW = Package("flow", [
    Component(1, "Move", [
        Node(1, START, "start", {1: 2}),
        Node(2, 7, "base.Query", {0: 9, 1: 3}),
        Node(3, 11, "ledger.Debit", {0: 9, 1: 8},
             ['__REQ__["amt"]', "__RSP__"], ['__RSP__["left"]']),
        Node(8, TRUE_EXIT, "ok", {}),
        Node(9, FALSE_EXIT, "refused", {}),
    ]),
    Component(2, "Guarded", [
        Node(1, START, "start", {1: 2}),
        Node(2, 6, "delegate", {0: 7, 1: 3}),
        Node(3, 11, "ledger.Debit", {1: 8}, ['__REQ__["amt"]']),
        Node(7, 1, "ledger.Rollback", {1: 9}),
        Node(8, TRUE_EXIT, "ok", {}),
        Node(9, FALSE_EXIT, "refused", {}),
    ]),
])

# A trade whose step 1 is implemented by flow.Move and whose step 2 asks
# base.Query again through a Type-7 node.
PROJECT = Project("T1", [
    "<Step><Id>1</Id><Desp>move</Desp><Quote>1</Quote><RefImpl>flow.Move</RefImpl>"
    "<True>2</True><False>0</False><Implementation><Usage>0</Usage></Implementation>"
    "</Step>\n",
    NodeStep(2, [
        Node(1, START, "start", {1: 2}),
        Node(2, 7, "base.Query", {0: 4, 1: 3}),
        Node(3, TRUE_EXIT, "ok", {}),
        Node(4, FALSE_EXIT, "refused", {}),
    ]),
])

# The returned value goes to a response key of one GBK character whose
# second byte is ']' (0x81 0x5D), in a component and in a trade's step.
GBK_KEY_TEXT = u"乚"
GBK_KEY = ScriptText(GBK_KEY_TEXT)
KEYED_NODES = [
    Node(1, START, "start", {1: 2}),
    Node(2, 11, "ledger.Debit", {0: 9, 1: 8}, ['__REQ__["amt"]'],
         [u'__RSP__["%s"]' % GBK_KEY_TEXT]),
    Node(8, TRUE_EXIT, "ok", {}),
    Node(9, FALSE_EXIT, "refused", {}),
]
KEYED_PACKAGE = Package("keyed", [Component(1, "Keep", KEYED_NODES)])
KEYED_PROJECT = Project("T2", [NodeStep(1, KEYED_NODES)])

# Every stub records its call and answers what the test planned.
ACCT = """
calls = []
names = {"1001": "Ann"}
answer = None

def Query(req, rsp, values, keys):
    calls.append(("Query", values, keys))
    if answer is not None:
        return answer
    if values[0] in names:
        rsp[keys[0]] = names[values[0]]
        return [1, None, None]
    return [0, "ACC1", "no such account"]
"""
LEDGER = """
calls = []
answer = None

def Debit(*args):
    calls.append(("Debit",) + args)
    if isinstance(answer, Exception):
        raise answer
    if answer is not None:
        return answer
    return [1, None, None, [100 - args[0]]]

def Rollback(req, rsp, values, keys):
    calls.append(("Rollback",))
    return [1, None, None]
"""


def Compile(mode, document, workspace, name):
    source = workspace.File(name + ".xml", document)
    result = Execute([ZEMC, "-m" + mode, "-s" + source,
                      "-d" + os.path.join(workspace.path, name + ".py")] + FLAVOUR_OPTIONS)
    if not result.out.endswith("ZEMC:OK!\n") or "ERROR" in result.out:
        raise AssertionError("zemc failed on %s:\n%s" % (name, result.out))


WORKSPACE = None


def setUpModule():
    global WORKSPACE
    WORKSPACE = TempDir()
    Compile("3", BASE, WORKSPACE, "base")
    Compile("3", FLOW, WORKSPACE, "flow")
    Compile("2", PROJECT, WORKSPACE, "proj")
    Compile("3", KEYED_PACKAGE, WORKSPACE, "keyed")
    Compile("2", KEYED_PROJECT, WORKSPACE, "keyedproj")
    WORKSPACE.File("acct.py", ACCT)
    WORKSPACE.File("ledger.py", LEDGER)
    sys.path[:0] = [WORKSPACE.path, RUNTIME_DIR]
    os.environ["ZEMLOG_LEVEL"] = "off"


def tearDownModule():
    WORKSPACE.Remove()


class PackageRunTest(unittest.TestCase):
    def setUp(self):
        # Fresh modules, so globals and stub state start as written; flow
        # and proj are reloaded after base so their imports take the new one.
        import acct, ledger, base, flow, proj, keyed, keyedproj
        self.acct, self.ledger = Reload(acct), Reload(ledger)
        self.base = Reload(base)
        self.flow = Reload(flow)
        self.proj = Reload(proj)
        self.keyed = Reload(keyed)
        self.keyedproj = Reload(keyedproj)

    def Run(self, module, name, request):
        response = {}
        result = getattr(module, "COMP_%s_ENTRY" % name)(request, response, {}, {})
        return result, response

    def Error(self, module):
        return (module.__RST__, module.__ECD__, module.__MSG__)

    def testListCallFillsTheKeyedOutputs(self):
        result, response = self.Run(self.base, "Query", {"acct": "1001"})
        self.assertIs(True, result)
        self.assertEqual({"name": "Ann"}, response)
        self.assertEqual([("Query", ["1001"], ["name"])], self.acct.calls)
        self.assertEqual(("N", "UNDEF", ""), self.Error(self.base))

    def testResultCodeZeroTakesTheFalseExitWithADiagnostic(self):
        result, response = self.Run(self.base, "Query", {"acct": "7"})
        self.assertIs(False, result)
        self.assertEqual({}, response)
        self.assertEqual(("D", "ACC1", "no such account"), self.Error(self.base))

    def testMalformedResultsFailThroughTheFalseExit(self):
        cases = [("not a list", "ZEMC0002"), ([1, None], "ZEMC0003")]
        for answer, code in cases:
            self.setUp()
            self.acct.answer = answer
            result, _ = self.Run(self.base, "Query", {"acct": "1001"})
            self.assertIs(False, result, answer)
            self.assertEqual(("E", code), self.Error(self.base)[:2], answer)

    def testUnknownResultCodeRecordsTheResultsOwnError(self):
        self.acct.answer = [5, "X5", "odd"]
        result, _ = self.Run(self.base, "Query", {"acct": "1001"})
        self.assertIs(False, result)
        self.assertEqual(("E", "X5", "odd"), self.Error(self.base))

    def testComponentWithoutNodesAnswersFalse(self):
        self.assertEqual((False, {}), self.Run(self.base, "Idle", {}))

    def testComponentCallIntoAnotherPackage(self):
        result, response = self.Run(self.flow, "Move", {"acct": "1001", "amt": 30})
        self.assertIs(True, result)
        self.assertEqual({"name": "Ann", "left": 70}, response)
        self.assertEqual([("Query", ["1001"], ["name"])], self.acct.calls)
        self.assertEqual([("Debit", 30, {"name": "Ann", "left": 70})], self.ledger.calls)

        self.setUp()
        result, response = self.Run(self.flow, "Move", {"acct": "7", "amt": 30})
        self.assertIs(False, result)
        self.assertEqual([], self.ledger.calls)

    def testArgumentCallChecksTheReturnedValues(self):
        cases = [([1, None, None], "ZEMC0004"), ([1, None, None, 5], "ZEMC0005"),
                 ([1, None, None, []], "ZEMC0006")]
        for answer, code in cases:
            self.setUp()
            self.ledger.answer = answer
            result, response = self.Run(self.flow, "Move", {"acct": "1001", "amt": 1})
            self.assertIs(False, result, answer)
            self.assertNotIn("left", response, answer)
            self.assertEqual(("E", code), self.Error(self.flow)[:2], answer)

    def testFailureGoesToTheDelegatedNodeOnce(self):
        self.ledger.answer = ValueError("ledger down")
        result, _ = self.Run(self.flow, "Guarded", {"amt": 1})
        self.assertIs(False, result)
        self.assertEqual([("Debit", 1), ("Rollback",)], self.ledger.calls)
        self.assertEqual(("E", "ZEMC0E001", "ledger down"), self.Error(self.flow))
        # The rollback node cleared the delegation when it ran.
        self.assertIs(None, self.flow.__EXCP__)

        self.setUp()
        result, _ = self.Run(self.flow, "Guarded", {"amt": 1})
        self.assertIs(True, result)
        self.assertEqual([("Debit", 1)], self.ledger.calls)

    def testProjectStepsCallThePackages(self):
        request = {"__MC__": "P", "__TC__": "T1", "__RCVPCK__": "", "__VER__": "2.31",
                   "acct": "1001", "amt": 40}
        response = {"__SNDPCK__": ""}
        self.assertIs(True, self.proj.MT1_ENTRY(request, response))
        self.assertEqual(60, response["left"])
        # step 1 through flow.Move, step 2 through its own Type-7 node
        self.assertEqual(2, len(self.acct.calls))
        self.assertEqual(1, len(self.ledger.calls))

        self.setUp()
        request["acct"] = "7"
        self.assertIs(True, self.proj.MT1_ENTRY(request, {"__SNDPCK__": ""}))
        self.assertEqual(1, len(self.acct.calls))
        self.assertEqual([], self.ledger.calls)

    def testOutArgumentKeyedByGbkText(self):
        result, response = self.Run(self.keyed, "Keep", {"amt": 30})
        self.assertIs(True, result)
        self.assertEqual({GBK_KEY: 70}, response)

        request = {"__MC__": "P", "__TC__": "T2", "__RCVPCK__": "", "__VER__": "2.31",
                   "amt": 25}
        response = {"__SNDPCK__": ""}
        self.assertIs(True, self.keyedproj.MT2_ENTRY(request, response))
        self.assertEqual(75, response[GBK_KEY])
        self.assertEqual(("N", "UNDEF", ""), self.Error(self.keyedproj))


if __name__ == "__main__":
    unittest.main()
