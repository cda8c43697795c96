# -*- coding: utf-8 -*-
"""Generated documents whose descriptions, names and dates come from hostile
alphabets: quotes, backslashes, line breaks, GBK characters whose second
byte is a backslash or an at sign, UTF-8 text in documents of either
charset, names with dots, dashes, Chinese characters and Python keywords.
The user's own code in them is always valid.

Every compile must either fail with an error line or give a script that
Python compiles and that, run against stub components, logs each
description exactly as the document holds it (scripts for Python 2.7 under
2.7; with -p3, under Python 3 and under 2.7). Which of the two is due is
worked out here independently, with Python's own notion of names and of
GBK, and must be what zemc did. The seed is fixed, so every run sees the
same documents."""

import binascii
import keyword
import os
import py_compile
import random
import re
import sys
import unittest

from runtime_support import (Execute, FLAVOUR, FLAVOUR_OPTIONS, FromGbk, LoadSource,
                             RUNTIME_DIR, Setting, TempDir)

ZEMC = Setting("ZEMC_BINARY")
SEED = 20240515
PROJECTS = 70
PACKAGES = 50

# Pieces of descriptions and dates. The XML reader has no escape for '<',
# so that one byte stays out; everything else is fair.
PIECES = [
    u'"', u'\\', u"'", u"'''", u"''", u"\n", u"\r", u"\r\n", u"\t", u" ",
    u"\\x", u"\\x4", u"\\N{DASH}", u"\\u0041", u"%s", u"%d", u"%%", u"@",
    u"&amp;", u">", u"a", u"Z", u"9", u"end", u"#",
    # GBK second byte 0x5C: 乗 俓 劓 嘰; second byte 0x40: 丂 慇 侤.
    u"\u4e57", u"\u4fd3", u"\u5213", u"\u5630",
    u"\u4e02", u"\u6147", u"\u4fa4",
    u"\u67e5\u8d26", u"\u4ea4\u6613", u"\u2014", u"\u00b7",
]
# Characters a UTF-8 document may hold that GBK cannot.
BEYOND_GBK = [u"\U0001F600", u"\u20ac", u"\u00ff"]

# Names: those the script can use, then those it cannot. A document takes
# one of the second kind now and then, so that most documents compile.
TRADE_NAMES = ([u"Q100", u"100", u"_x", u"Pay_2", u"if", u""],
               [u"Q-100", u"a.b", u"\u67e5\u8be2", u"x y", u"a'b"])
MODULES = ([None, u"acct", u"m2", u"_p"], [u"if", u"1m", u"a-b", u"", u"\u67e5"])
CALL_METHODS = ([u"Debit", u"Run_2", u"_x"],
                [u"print", u"b.c", u"", u"x y", u"\u8d26", u"1st"])
ENTRY_METHODS = ([u"Check", u"Comp_1", u"1st", u"if"],
                 [u"b.c", u"", u"\u7ec4", u"a-b"])
INLINE_NAMES = ([u"Greet", u"G_2", u"3rd", u"if"],
                [u"my.Greet", u"\u95ee", u"a-b"])
REF_IMPLS = ([u"Idle", u"Comp_1", u"2nd", u"if"],
             [u"C-1", u"a.b", u"\u7ec4", u"x y"])
REF_MODULES = ([u"acct", u"m2"], [u"if", u"", u"1m"])

PART = re.compile(r"^[A-Za-z0-9_]*$")

# A script for Python 3 must load under 2.7 as well: neither language's
# keywords may be names in it.
PYTHON2_ONLY_KEYWORDS = ["exec", "print"]
PYTHON3_ONLY_KEYWORDS = ["False", "None", "True", "async", "await", "nonlocal"]
KEYWORDS = set(keyword.kwlist)
if FLAVOUR == "3":
    KEYWORDS |= set(PYTHON2_ONLY_KEYWORDS + PYTHON3_ONLY_KEYWORDS)

# The logger lines of the templates, up to the text they carry.
BEGIN_TRADE = u"开始交易".encode("gbk")
STEP = u"步骤".encode("gbk")
FUNCTION = u"功能".encode("gbk")
NODE = u"节点功能".encode("gbk")
END_TRADE = u"结束交易".encode("gbk")
BEGIN_COMPONENT = u"开始运行组件".encode("gbk")


def IsNamePart(text):
    return PART.match(text) is not None


def IsName(text):
    return (text != u"" and IsNamePart(text) and not text[0].isdigit()
            and text not in KEYWORDS)


class Rng(object):
    def __init__(self, seed):
        self.random = random.Random(seed)

    def Below(self, n):
        """A number from 0 to n-1, the same under Python 2 and 3 (whose
        randrange differ)."""
        return int(self.random.random() * n)

    def Pick(self, items):
        return items[self.Below(len(items))]

    def Chance(self, percent):
        return self.Below(100) < percent

    def Name(self, names):
        good, bad = names
        return self.Pick(bad if self.Chance(8) else good)

    def Text(self, beyondGbk):
        pieces = [self.Pick(PIECES) for _ in range(self.Below(7))]
        if beyondGbk and self.Below(1000) < 7:
            pieces.insert(self.Below(len(pieces) + 1),
                          self.Pick(BEYOND_GBK))
        return u"".join(pieces)


class Document(object):
    """A document under construction: its bytes in the chosen charset, and
    for every text the bytes the compiler will hold once it is GBK."""

    def __init__(self, rng):
        self.rng = rng
        self.utf8 = rng.Chance(50)
        self.parts = []
        self.gbkWhole = True  # every text can become GBK
        if self.utf8:
            if rng.Chance(30):
                self.parts.append(b"\xef\xbb\xbf")
            else:
                self.Raw('<?xml version="1.0" encoding="%s"?>\n'
                         % rng.Pick(["UTF-8", "utf-8", "utf8"]))
        elif rng.Chance(50):
            self.Raw('<?xml version="1.0" encoding="GBK"?>\n')

    def Raw(self, text):
        """Markup: ASCII text."""
        self.parts.append(text if isinstance(text, bytes) else text.encode("ascii"))

    def Value(self, name, text):
        """An element holding `text`; returns the bytes the compiler keeps
        for it (GBK, line ends as loaded), or None when it cannot have them."""
        if self.utf8:
            data = text.encode("utf-8")
            try:
                kept = text.encode("gbk")
            except UnicodeError:
                kept = None
        elif self.rng.Below(1000) < 7:
            # UTF-8 bytes in a document taken as GBK.
            data = text.encode("utf-8")
            try:
                data.decode("gbk")
                kept = data
            except UnicodeError:
                kept = None
        else:
            data = text.encode("gbk")
            kept = data
        if kept is None:
            self.gbkWhole = False
        self.Raw("<%s>" % name)
        self.parts.append(data)
        self.Raw("</%s>" % name)
        if kept is None:
            return None
        return kept.replace(b"\r\n", b"\n").strip(b" \t\r\n")

    def Bytes(self):
        return b"".join(self.parts)


def NodeDesp(kept):
    """A node keeps what follows the first at sign of its description."""
    if kept is None:
        return None
    text = kept.decode("gbk")
    if u"@" in text:
        text = text[text.index(u"@") + 1:]
    return text.encode("gbk")


def NameText(kept):
    return None if kept is None else kept.decode("gbk")


def Split(target):
    if u"." not in target:
        return None, target
    dot = target.index(u".")
    return target[:dot], target[dot + 1:]


def CallTargetOk(target, isEntry):
    """A Type 11 (or Type 7) node's Target, including the writers' own
    refusal of a missing method."""
    module, method = Split(target)
    if module is not None and not IsName(module):
        return False
    if method == u"":
        return False
    if isEntry and module is not None:
        return IsNamePart(method)
    return IsName(method)


def ReferenceOk(refImpl):
    module, method = Split(refImpl)
    if module is None or module == u"" or method == u"":
        return False  # the step writer reports the missing part
    return IsName(module) and IsNamePart(method)


def NodeXml(doc, nodeId, nodeType, target, logic, desp):
    doc.Raw("<Node><Id>%d</Id>" % nodeId)
    kept = doc.Value("Desp", desp)
    doc.Value("Target", target)
    doc.Raw("<Type>%d</Type><Level>0</Level><Style>0</Style>"
            "<InArgs><Total>0</Total></InArgs>"
            "<OutArgs><Total>0</Total></OutArgs><Logic>%s</Logic></Node>\n"
            % (nodeType, logic))
    return NodeDesp(kept)


class Plan(object):
    """What a generated document should give."""

    def __init__(self):
        self.ok = True
        self.logs = []         # the DEBUG lines a run must produce, in order
        self.bare = {}         # bare call names the run must provide
        self.run = None        # (function name, arguments)


def Project(rng):
    doc = Document(rng)
    plan = Plan()
    text = lambda: rng.Text(doc.utf8)
    doc.Raw("<Project>")
    for name in ("Name", "Desp", "Author", "CreateDate", "ModifyDate"):
        doc.Value(name, text())
    doc.Raw("<Segments><Total>1</Total><Segment>")
    doc.Value("Name", text())
    doc.Value("Desp", text())
    inline = rng.Name(INLINE_NAMES)
    code = (u"def INLINE_%s(__REQ__,__RSP__):\n    return True"
            % inline.replace(u".", u"_").replace(u"-", u"_")).encode("utf-8")
    doc.Raw("<PyFunctions><Total>1</Total><PyFunction>")
    for name in ("Name", "Desp", "CreateDate", "ModifyDate"):
        doc.Value(name, text())
    doc.Raw("<Data>%s</Data></PyFunction></PyFunctions>\n"
            % binascii.hexlify(code).decode("ascii"))

    tradeName = rng.Name(TRADE_NAMES)
    doc.Raw("<TFDS><Total>1</Total><Trade>")
    keptName = doc.Value("Name", tradeName)
    keptTrade = doc.Value("Desp", text())
    doc.Value("CreateDate", text())
    doc.Value("ModifyDate", text())
    plan.ok = keptName is not None and IsNamePart(NameText(keptName))

    doc.Raw("<RefDicts><Total>0</Total></RefDicts><Regulation><Steps>"
            "<Total>2</Total><Step><Id>1</Id>")
    keptStep1 = doc.Value("Desp", text())
    doc.Value("RefImpl", text())  # not used by a step of nodes
    doc.Raw("<Quote>0</Quote><True>2</True><False>0</False><Implementation>"
            "<Usage>1</Usage><Nodes><NodeTotal>5</NodeTotal>\n")
    nodeDesps = [NodeXml(doc, 1, 2, text(), "<RET1>2</RET1>",
                         rng.Pick([u"N1@", u"", u"\u6147@"]) + text())]
    nodeDesps.append(NodeXml(doc, 2, 5, inline, "<RET1>3</RET1><RET0>3</RET0>",
                             text()))
    plan.ok = plan.ok and IsNamePart(inline)
    call = rng.Name(MODULES)
    call = (call + u"." if call is not None else u"") + rng.Name(CALL_METHODS)
    nodeDesps.append(NodeXml(doc, 3, 11, call, "<RET1>4</RET1><RET0>4</RET0>",
                             text()))
    plan.ok = plan.ok and CallTargetOk(call, False)
    entry = rng.Name(MODULES)
    entry = (entry + u"." if entry is not None else u"") + rng.Name(
        ENTRY_METHODS)
    nodeDesps.append(NodeXml(doc, 4, 7, entry, "<RET1>5</RET1><RET0>5</RET0>",
                             text()))
    plan.ok = plan.ok and CallTargetOk(entry, True)
    nodeDesps.append(NodeXml(doc, 5, 3, text(), "", text()))
    doc.Raw("</Nodes></Implementation></Step>\n<Step><Id>2</Id>")
    keptStep2 = doc.Value("Desp", text())
    refImpl = rng.Name(REF_MODULES) + u"." + rng.Name(ENTRY_METHODS)
    if rng.Chance(5):
        refImpl = rng.Name(ENTRY_METHODS)
    doc.Value("RefImpl", refImpl)
    plan.ok = plan.ok and ReferenceOk(refImpl)
    doc.Raw("<Quote>1</Quote><True>0</True><False>0</False>"
            "<Implementation><Usage>0</Usage></Implementation></Step>\n"
            "</Steps></Regulation></Trade></TFDS></Segment></Segments>"
            "</Project>\n")
    plan.ok = plan.ok and doc.gbkWhole
    if plan.ok:
        name = keptName
        plan.logs = ([BEGIN_TRADE + b" " + name + b":" + keptTrade,
                      STEP + b" 1 " + FUNCTION + b" " + keptStep1] +
                     [NODE + b" " + desp for desp in nodeDesps] +
                     [STEP + b" 2 " + FUNCTION + b" " + keptStep2,
                      END_TRADE + b" " + name])
        for target, reply in ((call, [1, None, None]), (entry, True)):
            if Split(target)[0] is None:
                plan.bare[str(target)] = reply
        plan.run = ("M%s_ENTRY" % str(NameText(name)),
                    ({"__MC__": "P", "__TC__": FromGbk(name), "__RCVPCK__": "p"}, {}))
    return doc.Bytes(), plan


def Package(rng):
    doc = Document(rng)
    plan = Plan()
    text = lambda: rng.Text(doc.utf8)
    doc.Raw("<Package>")
    doc.Value("Name", text())
    doc.Value("Desp", text())
    doc.Raw("<Total>1</Total><Component><Id>1</Id>")
    refImpl = rng.Name(REF_IMPLS)
    keptRef = doc.Value("RefImpl", refImpl)
    keptDesp = doc.Value("Desp", text())
    plan.ok = keptRef is not None and IsNamePart(NameText(keptRef))
    doc.Raw("<Implementation><Usage>1</Usage><Nodes>"
            "<NodeTotal>3</NodeTotal>\n")
    nodeDesps = [NodeXml(doc, 1, 2, text(), "<RET1>2</RET1>",
                         rng.Pick([u"N1@", u""]) + text())]
    # A component's writers do not refuse a bare call without a method: it
    # names nothing, and Python reads what is written as a tuple; so no
    # such node is made here.
    call = u""
    while call == u"":
        call = rng.Name(MODULES)
        call = (call + u"." if call is not None else u"") + rng.Name(
            CALL_METHODS)
    nodeDesps.append(NodeXml(doc, 2, 11, call, "<RET1>3</RET1><RET0>3</RET0>",
                             text()))
    module = Split(call)[0]
    plan.ok = plan.ok and CallTargetOk(call, False)
    nodeDesps.append(NodeXml(doc, 3, 3, text(), "", text()))
    doc.Raw("</Nodes></Implementation></Component></Package>\n")
    plan.ok = plan.ok and doc.gbkWhole
    if plan.ok:
        plan.logs = ([BEGIN_COMPONENT + b" " + keptDesp] +
                     [NODE + b" " + desp for desp in nodeDesps])
        if module is None:
            plan.bare[str(call)] = [1, None, None]
        plan.run = ("COMP_%s_ENTRY" % str(NameText(keptRef)), ({}, {}, {}, {}))
    return doc.Bytes(), plan


def Answer(reply):
    return lambda *args: reply


# "b.c", meant as a bad method, is a good module and method.
STUB = "".join("""
def %s(*args):
    return [1, None, None]
""" % name for name in ("Debit", "Run_2", "_x", "c")) + "".join("""
def COMP_%s_ENTRY(*args):
    return True
""" % name for name in ("Check", "Comp_1", "1st", "if", "c"))
STUB_MODULES = ("acct", "m2", "_p", "b")


class HostileTextsTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.temp = TempDir()
        for module in STUB_MODULES:
            cls.temp.File(module + ".py", STUB)
        sys.path[:0] = [cls.temp.path, RUNTIME_DIR]
        os.environ["ZEMLOG_LEVEL"] = "off"
        import ZEMLogger
        cls.logger = ZEMLogger
        cls.loads = 0

    @classmethod
    def tearDownClass(cls):
        cls.temp.Remove()

    def Compile(self, mode, source):
        path = self.temp.File("doc.xml", source)
        script = os.path.join(self.temp.path, "doc_script.py")
        if os.path.exists(script):
            os.remove(script)
        result = Execute([ZEMC, mode, "-s" + path, "-d" + script] + FLAVOUR_OPTIONS)
        self.assertEqual("", result.err)
        self.assertEqual(0, result.status)
        return result.out, script

    def Run(self, script, plan):
        py_compile.compile(script, doraise=True)
        HostileTextsTest.loads += 1
        module = LoadSource("hostile_%d" % self.loads, script)
        for name, reply in plan.bare.items():
            setattr(module, name, Answer(reply))
        lines = self.logger.Collect()
        try:
            function, args = plan.run
            getattr(module, function)(*args)
        finally:
            del self.logger.sinks[:]
        return [text for kind, stamp, text in lines if kind == "DEBUG"]

    longMessage = True

    def Check(self, mode, make, count, seed):
        rng = Rng(seed)
        outcomes = set()
        for index in range(count):
            source, plan = make(rng)
            out, script = self.Compile(mode, source)
            what = "document %d:\n%s\n%s" % (index, source, out)
            if not plan.ok:
                self.assertTrue(out.endswith("ZEMC:FAILED!\n"), what)
                self.assertIn("ERROR: ", out, what)
                outcomes.add("failed")
                continue
            self.assertTrue(out.endswith("ZEMC:OK!\n"), what)
            self.assertNotIn("ERROR", out, what)
            self.assertEqual([FromGbk(log) for log in plan.logs], self.Run(script, plan), what)
            outcomes.add("ran")
        # The generator must reach both outcomes, or it proves nothing.
        self.assertEqual(set(["failed", "ran"]), outcomes)

    def testProjects(self):
        self.Check("-m2", Project, PROJECTS, SEED)

    def testPackages(self):
        self.Check("-m3", Package, PACKAGES, SEED + 1)


if __name__ == "__main__":
    unittest.main()
