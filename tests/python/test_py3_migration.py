# -*- coding: utf-8 -*-
"""The user's own Python in a document (an inline function, an argument)
run in compiled scripts: without -p3 under 2.7 as always, and with -p3
under Python 3 and under 2.7, where both must give the same results. The
future import of a -p3 script makes division and print mean under 2.7
what they mean under 3; a Python 2 statement then fails the import under
both, and a component that answers its error in bytes has it recorded as
text under Python 3 as under 2.7."""

import os
import sys
import unittest

from runtime_support import (Execute, FLAVOUR, FLAVOUR_OPTIONS, LoadSource, PYTHON3,
                             RUNTIME_DIR, ScriptText, Setting, TempDir, Zemrun)

ZEMC = Setting("ZEMC_BINARY")

HALVE = u'''def INLINE_Halve(__REQ__,__RSP__):
    # 取一半
    __RSP__["half"] = __REQ__["amount"] / 2
    print("half", __RSP__["half"])
    return True
'''

# One line Python 3 cannot read, and one mixed indentation, which only
# Python 3 refuses.
PRINT_STATEMENT = u'''def INLINE_Old(__REQ__,__RSP__):
    print "amount", __REQ__["amount"]
    return True
'''
MIXED_TABS = u'''def INLINE_Tabs(__REQ__,__RSP__):
    if __REQ__:
\treturn True
    return False
'''

ACCT = u'''# -*- coding: gbk -*-
answers = {}

def Take(value):
    return [1, None, None, [value]]

def Answer():
    return answers["Answer"]
'''


def NodeXml(node, kind, target, logic, args=(), outs=()):
    text = ("<Node><Id>%d</Id><Desp>n%d</Desp><Target>%s</Target><Type>%d</Type>"
            "<Level>0</Level><Style>0</Style><IsDebug>0</IsDebug>" % (node, node, target, kind))
    text += "<InArgs><Total>%d</Total>%s</InArgs>" % (
        len(args), "".join("<Arg>%s</Arg>" % a for a in args))
    text += "<OutArgs><Total>%d</Total>%s</OutArgs>" % (
        len(outs), "".join("<Arg>%s</Arg>" % a for a in outs))
    text += "<Logic><Total>%d</Total>%s</Logic></Node>\n" % (
        len(logic), "".join("<RET%d>%d</RET%d>" % (c, t, c) for c, t in logic))
    return text


def Document(functions):
    """A project of the inline functions and one trade T1 whose step calls
    them and the component stubs: node 2 the inline Halve, node 3 Take
    with half the amount, node 5 Answer, whose answer has no jump on 9."""
    pieces = [u"<Project><Name>MIG</Name><Desp>migration</Desp><Author>a</Author>"
              u"<CreateDate>c</CreateDate><ModifyDate>m</ModifyDate>\n"
              u"<Segments><Total>1</Total><Segment><Name>S</Name><Desp>s</Desp>\n"
              u"<PyFunctions><Total>%d</Total>\n" % len(functions)]
    for name, source in functions:
        pieces.append(u"<PyFunction><Name>%s</Name><Desp>d</Desp><CreateDate>c</CreateDate>"
                      u"<ModifyDate>m</ModifyDate><Data>%s</Data></PyFunction>\n"
                      % (name, bytearray(source.encode("gbk")).hex().upper()
                         if PYTHON3 else source.encode("gbk").encode("hex").upper()))
    pieces.append(u"</PyFunctions><TFDS><Total>1</Total><Trade><Name>T1</Name><Desp>t</Desp>"
                  u"<CreateDate>c</CreateDate><ModifyDate>m</ModifyDate>"
                  u"<RefDicts><Total>0</Total></RefDicts><Regulation><Steps><Total>1</Total>\n"
                  u"<Step><Id>1</Id><Desp>s</Desp><Quote>0</Quote><RefImpl>none</RefImpl>"
                  u"<True>0</True><False>0</False><Implementation><Usage>1</Usage>"
                  u"<Nodes><NodeTotal>6</NodeTotal>\n")
    pieces.append(NodeXml(1, 2, "none", [(1, 2)]))
    pieces.append(NodeXml(2, 5, "Halve", [(0, 9), (1, 3)]))
    pieces.append(NodeXml(3, 11, "acct.Take", [(0, 9), (1, 5)],
                          args=['__REQ__["amount"] / 2'], outs=['__RSP__["taken"]']))
    pieces.append(NodeXml(5, 11, "acct.Answer", [(0, 9), (1, 8)]))
    pieces.append(NodeXml(8, 3, "none", []))
    pieces.append(NodeXml(9, 4, "none", []))
    pieces.append(u"</Nodes></Implementation></Step></Steps></Regulation></Trade>"
                  u"</TFDS></Segment></Segments></Project>\n")
    return u"".join(pieces)


class Printed(object):
    """Stands in for standard output and keeps what is printed."""

    def __init__(self):
        self.text = ""

    def write(self, text):
        self.text += text

    def flush(self):
        pass


class MigrationTest(unittest.TestCase):
    loads = 0

    def setUp(self):
        self.dir = TempDir()
        self.dir.File("acct.py", ACCT)
        sys.path[:0] = [self.dir.path, RUNTIME_DIR]
        os.environ["ZEMLOG_LEVEL"] = "off"
        import acct
        import ZEMLogger
        self.acct = acct
        self.logger = ZEMLogger
        self.lines = ZEMLogger.Collect()

    def tearDown(self):
        del self.logger.sinks[:]
        sys.path.remove(self.dir.path)
        sys.modules.pop("acct", None)
        self.dir.Remove()

    def Compile(self, functions, *flags):
        name = "_".join(function for function, _ in functions)
        source = self.dir.File(name + ".xml", Document(functions))
        script = os.path.join(self.dir.path, name + ".py")
        result = Execute([ZEMC, "-m2", "-s" + source, "-d" + script] + FLAVOUR_OPTIONS
                         + list(flags))
        self.assertTrue(result.out.endswith("ZEMC:OK!\n"), result.out)
        return script, result.out

    def Load(self, script):
        MigrationTest.loads += 1
        return LoadSource("mig_%d" % MigrationTest.loads, script)

    def Node(self, module, node, amount=7):
        request = {"__MC__": ScriptText("MIG"), "__TC__": ScriptText("T1"),
                   "__RCVPCK__": ScriptText("p"), "amount": amount}
        response = {}
        result = getattr(module, "TT1_STEP1_NODE%d" % node)(request, response, {}, {})
        return getattr(result, "__name__", result), response

    def testDivisionAndPrintAsPython3EvenUnder27(self):
        module = self.Load(self.Compile([("Halve", HALVE)])[0])
        printed = Printed()
        stdout, sys.stdout = sys.stdout, printed
        try:
            _, inline = self.Node(module, 2)
        finally:
            sys.stdout = stdout
        _, call = self.Node(module, 3)
        if FLAVOUR == "3":
            # 2.7 and 3 alike: true division, print a function.
            self.assertEqual((3.5, 3.5, "half 3.5\n"),
                             (inline["half"], call["taken"], printed.text))
        else:
            # Without -p3, what 2.7 always did.
            self.assertEqual((3, 3, "('half', 3)\n"),
                             (inline["half"], call["taken"], printed.text))

    def testPython2StatementsFailTheImport(self):
        old, old_out = self.Compile([("Halve", HALVE), ("Old", PRINT_STATEMENT)], "-w", "all")
        tabs, tabs_out = self.Compile([("Halve", HALVE), ("Tabs", MIXED_TABS)], "-w", "all")
        if FLAVOUR == "2":
            # Without -p3 nothing is said, and 2.7 reads both.
            self.assertNotIn("warning:", old_out + tabs_out)
            self.Load(old)
            self.Load(tabs)
            return
        self.assertIn("PyFunction Old line 2: print statement", old_out)
        self.assertIn("PyFunction Tabs line 3: indentation mixes tabs and spaces", tabs_out)
        # print is a function in a -p3 script under 2.7 too.
        self.assertRaises(SyntaxError, self.Load, old)
        result = Zemrun(old, "T1", "-I", self.dir.path)
        self.assertEqual(3, result.status, result.err)
        self.assertIn("SyntaxError", result.err)
        self.assertIn("compiled with -p3; zemc -p3 -w all names", result.err)
        self.assertNotIn("are compiled with -p3", result.err)
        # Tabs against spaces: Python 3 alone refuses them.
        if PYTHON3:
            self.assertRaises(TabError, self.Load, tabs)
        else:
            self.Load(tabs)

    def testAnswerInBytesIsRecordedAsText(self):
        module = self.Load(self.Compile([("Halve", HALVE)])[0])
        code, text = b"E01", u"余额不足".encode("gbk")
        self.acct.answers["Answer"] = [9, code, text]
        self.assertEqual("TT1_STEP1_NODE9", self.Node(module, 5)[0])
        self.assertEqual((ScriptText("E"), ScriptText("E01"), ScriptText(u"余额不足")),
                         (module.__RST__, module.__ECD__, module.__MSG__))
        # A diagnostic beside a result with a jump is recorded alike.
        self.acct.answers["Answer"] = [1, b"W01", u"请核对".encode("gbk")]
        self.assertEqual("TT1_STEP1_NODE8", self.Node(module, 5)[0])
        self.assertEqual((ScriptText("D"), ScriptText("W01"), ScriptText(u"请核对")),
                         (module.__RST__, module.__ECD__, module.__MSG__))
        traced = [line for kind, _, line in self.lines if kind == "TRACE"]
        self.assertIn(ScriptText("__ECD__ = E01"), traced)
        self.assertIn(ScriptText(u"__MSG__ = 请核对"), traced)


if __name__ == "__main__":
    unittest.main()
