# -*- coding: utf-8 -*-
"""Property test of the flow checks of `zemc -w all`: what they report
about a flow must hold when the compiled script runs.

    flow_property.py [--seed N] [--documents N] [--index I] [--runs N]

Random small Projects (about half compiled with -vt, with debug stubs) and
Packages are generated with planted flow faults: jumps to node and step Ids
that do not exist, nodes and steps nothing reaches, later elements with the
Id of the entry node, of the trade's first step or of the first false exit
(the later element takes the slot, so the script runs it), debug stubs of
placeholders, exception defaults and their handlers, inline nodes, list,
argument and component calls, loops. Each document is compiled, its script
loaded beside stub modules that answer random result codes (codes some
jump takes, codes none does, malformed results, exceptions), and every
trade and component run many times while the node and step functions that
run are traced. Then:

- a node reported unreached (W104) or a step reported unreached (W105)
  never runs;
- when a node answered a code whose jump was reported missing (W101), the
  next node of its flow is none or one of the failure path (the first false
  exit, a handler an exception default installs); never the missing Id;
- when a step ended True or False and that jump was reported missing
  (W103), no further step runs.

A violation prints the seed, the document (kept, first as generated, then
as small as it still fails) and the evidence, and the exit status is 1.
ctest provides ZEMC_BINARY, ZEMC_SOURCE_DIR and ZEMC_SCRIPT_FLAVOUR, as for
the tests under tests/python.
"""

from __future__ import print_function

import argparse
import binascii
import copy
import os
import random
import re
import shutil
import sys
import tempfile
import time
import types

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "python"))
from runtime_support import Execute, FLAVOUR_OPTIONS, LoadSource, ScriptText, Setting  # noqa: E402

ZEMC = Setting("ZEMC_BINARY")

# Ids in these ranges are never given to a node or step: jumps to them are
# the planted missing ones.
MISSING_NODE_IDS = (40, 60)
MISSING_STEP_IDS = (20, 30)
# Node functions one run may call before it counts as a loop that the
# random answers did not break, and is cut short.
RUN_BUDGET = 200
# More failed compiles than this share means the generator drifted away
# from documents zemc accepts, and the test would check little.
MAX_FAILED_SHARE = 0.2


class Node(object):
    def __init__(self, id, type, target="none"):
        self.id = id
        self.type = type
        self.target = target
        self.logic = {}
        self.inArgs = []
        self.outArgs = []
        self.debug = None  # the canned result code of a debug stub
        self.debugReturn = ""


class Step(object):
    def __init__(self, id, true, false, ref=None, nodes=None):
        self.id = id
        self.true = true
        self.false = false
        self.ref = ref  # "zfsvc.R1" for a step that calls a component
        self.nodes = nodes


class Owner(object):
    """A trade or a component; for a package `steps` is None."""

    def __init__(self, name, steps=None, nodes=None):
        self.name = name
        self.steps = steps
        self.nodes = nodes


class Document(object):
    def __init__(self, package, virtual, owners):
        self.package = package
        self.virtual = virtual
        self.owners = owners

    def Options(self):
        options = ["-m3"] if self.package else ["-m2"]
        return options + (["-vt"] if self.virtual else [])

    def NodeLists(self, replaced=False):
        """(owner text of the warnings, node elements) of every flow; of a
        step written twice only the later one, which the script keeps,
        unless `replaced` asks for both."""
        for owner in self.owners:
            if self.package:
                yield "Component(%s)" % owner.name, owner.nodes
                continue
            kept = dict((step.id, step) for step in owner.steps)
            for step in owner.steps:
                if step.nodes is not None and (replaced or kept[step.id] is step):
                    yield "Trade(%s).Step[%d]" % (owner.name, step.id), step.nodes

    def InlineNames(self):
        return sorted(set(node.target for _, nodes in self.NodeLists(True)
                          for node in nodes if node.type == 5))


def Hex(text):
    return binascii.hexlify(text.encode("ascii")).decode("ascii").upper()


def InlineSource(name):
    return "def INLINE_%s(__REQ__,__RSP__):\n    import zfsvc\n    return zfsvc.Inline()\n" % name


def NodeXml(node, document):
    parts = ["<Node><Id>%d</Id><Desp>n%d</Desp><Target>%s</Target><Type>%d</Type>"
             "<Level>0</Level><Style>0</Style>" % (node.id, node.id, node.target, node.type)]
    if not document.package:
        parts.append("<IsDebug>%d</IsDebug>" % (node.debug is not None))
        if node.debug is not None:
            parts.append("<Debug><Result>%d</Result><Return>%s</Return><Codes><Total>1</Total>"
                         "<Code>__RSP__[\"debug\"] = %d</Code></Codes></Debug>"
                         % (node.debug, node.debugReturn, node.id))
    for section, args in (("InArgs", node.inArgs), ("OutArgs", node.outArgs)):
        parts.append("<%s><Total>%d</Total>%s</%s>" % (
            section, len(args), "".join("<Arg>%s</Arg>" % a for a in args), section))
    parts.append("<Logic><Total>%d</Total>%s</Logic></Node>" % (
        len(node.logic), "".join("<RET%d>%d</RET%d>" % (c, node.logic[c], c)
                                 for c in sorted(node.logic))))
    return "".join(parts)


def NodesXml(nodes, document):
    return "<Nodes><NodeTotal>%d</NodeTotal>\n%s\n</Nodes>" % (
        len(nodes), "\n".join(NodeXml(n, document) for n in nodes))


def StepXml(step, document):
    if step.ref is not None:
        head = "<Quote>1</Quote><RefImpl>%s</RefImpl>" % step.ref
        body = "<Implementation><Usage>0</Usage></Implementation>"
    else:
        head = "<Quote>0</Quote><RefImpl>none</RefImpl>"
        body = ("<Implementation><Usage>1</Usage>%s</Implementation>"
                % NodesXml(step.nodes, document))
    return "<Step><Id>%d</Id><Desp>s%d</Desp>%s<True>%d</True><False>%d</False>\n%s</Step>" % (
        step.id, step.id, head, step.true, step.false, body)


CONTEXT = ("<Context><Id>1</Id><Desp>ctx</Desp><Request><Total>1</Total><Field><Name>acct</Name>"
           "<Outside>ACCT</Outside><Desp>a</Desp><Type>0</Type><Length>20</Length>"
           "<Optional>0</Optional><Default>0</Default></Field></Request>"
           "<Respon><Total>0</Total></Respon></Context>")
DATES = "<CreateDate>2024-01-01</CreateDate><ModifyDate>2024-01-02</ModifyDate>"


def TradeXml(trade, document, withContext):
    return ("<Trade><Name>%s</Name><Desp>t</Desp>%s<RefDicts><Total>%d</Total>%s</RefDicts>\n"
            "<Regulation><Steps><Total>%d</Total>\n%s\n</Steps></Regulation></Trade>" % (
                trade.name, DATES, withContext, CONTEXT if withContext else "",
                len(trade.steps), "\n".join(StepXml(s, document) for s in trade.steps)))


def DocumentXml(document):
    if document.package:
        components = "\n".join(
            "<Component><Id>%d</Id><RefImpl>%s</RefImpl><Desp>c</Desp>\n<Implementation>"
            "<Usage>1</Usage>%s</Implementation></Component>"
            % (i + 1, c.name, NodesXml(c.nodes, document))
            for i, c in enumerate(document.owners))
        return ("<Package><Name>zfpkg</Name><Desp>flow property</Desp><Total>%d</Total>\n%s\n"
                "</Package>\n" % (len(document.owners), components))
    inlines = document.InlineNames()
    functions = "".join(
        "<PyFunction><Name>%s</Name><Desp>f</Desp>%s<Data>%s</Data></PyFunction>\n"
        % (name, DATES, Hex(InlineSource(name))) for name in inlines)
    # Two segments when there are trades enough; the inline functions live
    # in the first, and every segment's functions are the script's.
    trades = document.owners
    halves = [trades[:len(trades) // 2], trades[len(trades) // 2:]] if len(trades) > 2 else [trades]
    segments = []
    for number, half in enumerate(halves):
        segments.append(
            "<Segment><Name>S%d</Name><Desp>seg</Desp>\n<PyFunctions><Total>%d</Total>\n%s"
            "</PyFunctions>\n<TFDS><Total>%d</Total>\n%s\n</TFDS></Segment>" % (
                number + 1, len(inlines) if number == 0 else 0, functions if number == 0 else "",
                len(half), "\n".join(TradeXml(t, document, (i + number) % 3 == 1)
                                     for i, t in enumerate(half))))
    return ("<Project><Name>ZFP</Name><Desp>flow property</Desp><Author>fuzz</Author>%s\n"
            "<Segments><Total>%d</Total>\n%s\n</Segments></Project>\n"
            % (DATES, len(segments), "\n".join(segments)))


class Generator(object):
    """One document from one seed."""

    def __init__(self, seed):
        self.rng = random.Random(seed)
        self.serial = 0

    def Name(self, prefix):
        self.serial += 1
        return "%s%d" % (prefix, self.serial)

    def Document(self):
        rng = self.rng
        if rng.random() < 0.33:
            owners = [Owner(self.Name("Cp"), nodes=self.Flow(False))
                      for _ in range(rng.randint(1, 3))]
            return Document(True, False, owners)
        virtual = rng.random() < 0.5
        owners = [Owner(self.Name("A"), steps=self.Steps(virtual))
                  for _ in range(rng.randint(1, 3))]
        return Document(False, virtual, owners)

    def Steps(self, virtual):
        rng = self.rng
        count = rng.randint(1, 4)
        ids = rng.sample(range(0 if rng.random() < 0.15 else 1, MISSING_STEP_IDS[0]), count + 1)
        stepIds, orphanId = ids[:count], ids[count]

        def Jump(index):
            r = rng.random()
            if r < 0.12:
                return rng.randrange(*MISSING_STEP_IDS)
            if r < 0.3:
                return 0
            if r < 0.85 and index + 1 < count:
                return rng.choice(stepIds[index + 1:])
            return rng.choice(stepIds)

        steps = [self.Step(sid, Jump(i), Jump(i), virtual) for i, sid in enumerate(stepIds)]
        if rng.random() < 0.3:
            # A later element with the first step's Id: the trade starts at
            # it, and it alone leads to the orphan step.
            steps.append(self.Step(stepIds[0], orphanId, rng.choice([0] + stepIds), virtual))
            steps.append(self.Step(orphanId, 0, 0, virtual))
        return steps

    def Step(self, id, true, false, virtual):
        if true == id and false == id:
            # zemc refuses a step whose both jumps name itself.
            false = self.rng.randrange(*MISSING_STEP_IDS)
        if self.rng.random() < 0.3:
            return Step(id, true, false, ref="zfsvc." + self.Name("R"))
        return Step(id, true, false, nodes=self.Flow(virtual))

    def Flow(self, virtual):
        """The node elements of one step or component, in document order."""
        rng = self.rng
        bodyCount = rng.randint(2, 7)
        lowest = 0 if rng.random() < 0.15 else 1
        ids = rng.sample(range(lowest, MISSING_NODE_IDS[0]), bodyCount + 10)
        entryId, trueId, falseId = ids[:3]
        body = ids[3:3 + bodyCount]
        spare = ids[3 + bodyCount:]
        exits = [trueId, falseId]

        def Pick(index, missing=True):
            r = rng.random()
            if missing and r < 0.08:
                return rng.randrange(*MISSING_NODE_IDS)
            if r < 0.85:
                return rng.choice(body[index + 1:] + exits)
            return rng.choice(body + exits)

        entry = Node(entryId, 2)
        # Now and then the entry goes elsewhere, to a missing Id even.
        entry.logic[1] = Pick(-1) if rng.random() < 0.05 else body[0]
        elements = [entry, Node(trueId, 3), Node(falseId, 4)]
        if rng.random() < 0.3:
            elements.append(Node(spare.pop(), rng.choice((3, 4))))
        hasDefault = False
        for index, id in enumerate(body):
            kind = rng.choice([11, 11, 1, 1, 7, 7, 5, 5] + ([6] if not hasDefault else []) +
                              ([8, 8] if virtual else []))
            hasDefault = hasDefault or kind == 6
            elements.append(self.BodyNode(id, kind, lambda m=True, i=index: Pick(i, m), virtual))
        if rng.random() < 0.3:
            # A placeholder nothing jumps to: only its import is written.
            elements.append(Node(spare.pop(), 8, "zfsvc." + self.Name("C")))
        rng.shuffle(elements)
        # The entry comes before any later element with its Id.
        elements.remove(entry)
        elements.insert(rng.randrange(len(elements) + 1), entry)

        def Orphan():
            node = self.BodyNode(spare.pop(), rng.choice((11, 1, 7)),
                                 lambda m=True: rng.choice(exits), virtual)
            elements.append(node)
            return node.id

        if virtual and rng.random() < 0.5:
            # A debug stub of a placeholder on the flow; its canned code
            # leads to a node nothing else jumps to.
            stub = Node(spare.pop(), 8, "zfsvc." + self.Name("C"))
            stub.debug = rng.randint(0, 1)
            stub.logic[stub.debug] = Orphan()
            stub.logic[1 - stub.debug] = rng.choice(exits)
            calls = [n for n in elements if n.type in (1, 11, 7, 5) and n.id in body]
            hook = rng.choice(calls) if calls and rng.random() < 0.5 else entry
            codes = sorted(hook.logic) if hook.type != 2 else [1]
            hook.logic[rng.choice(codes)] = stub.id
            elements.insert(rng.randrange(len(elements) + 1), stub)
        if rng.random() < 0.2:
            # A later element with the entry's Id: the step starts at it.
            elements.append(self.Replacement(entryId, Orphan(), body[0], virtual))
        if rng.random() < 0.2:
            # A later element with the first false exit's Id: every failure
            # goes to it.
            firstFalse = [n for n in elements if n.type == 4][0].id
            elements.append(self.Replacement(firstFalse, Orphan(), trueId, virtual))
        for node in elements:
            # A node that jumps on codes but names no Id is refused; keep
            # one jump to an exit.
            if node.type in (1, 5, 6, 7, 8, 11) and not any(node.logic.values()):
                node.logic[1] = trueId or falseId
        return elements

    def Replacement(self, id, orphan, other, virtual):
        node = self.BodyNode(id, self.rng.choice((11, 1, 7, 5)), lambda m=True: other, virtual)
        node.logic = {0: orphan, 1: other}
        return node

    def BodyNode(self, id, kind, pick, virtual):
        rng = self.rng
        node = Node(id, kind)
        if kind in (1, 11):
            codes = set(rng.sample(range(8), rng.randint(1, 3)))
            codes |= set(c for c in (0, 1) if rng.random() < 0.6)
            for code in codes:
                node.logic[code] = pick()
            node.target = "zfsvc." + self.Name("C")
            if kind == 1:
                node.inArgs = ['"x"', "__REQ__"][:rng.randint(0, 2)]
                node.outArgs = ['"k1"', '"k2"'][:rng.randint(0, 2)]
            else:
                node.inArgs = ['"x"', "2", "__RSP__"][:rng.randint(0, 3)]
                node.outArgs = ['__RSP__["o1"]', '__RSP__["o2"]'][:rng.randint(0, 2)]
        elif kind == 7:
            for code in (0, 1):
                if rng.random() < 0.85:
                    node.logic[code] = pick()
            if not node.logic:
                node.logic[1] = pick()
            node.target = "zfsvc." + self.Name("K")
        elif kind == 5:
            node.logic[1] = pick(False)
            if rng.random() < 0.7:
                node.logic[0] = pick()
            node.target = self.Name("In")
        elif kind == 6:
            node.logic = {0: pick(False), 1: pick(False)}
        elif kind == 8:
            node.debug = rng.randint(0, 1)
            node.logic = {0: pick(), 1: pick()}
            node.target = "zfsvc." + self.Name("C")
        if virtual and kind in (1, 7, 11) and rng.random() < 0.3:
            node.debug = rng.randint(0, 1)
        if node.debug is not None and kind == 11 and node.outArgs and rng.random() < 0.7:
            node.debugReturn = "[%s]" % ",".join(str(i) for i in range(len(node.outArgs)))
        return node


# --- compiling and reading the warnings ---------------------------------

WARNING = re.compile(r"^.*:\d+:\d+: warning: (.*) \[W(\d+)\]$")
OWNER = r"(Trade\([A-Za-z0-9]+\)\.Step\[\d+\]|Component\([A-Za-z0-9]+\))"
W101 = re.compile(OWNER + r"\.Node\[(\d+)\]: RET(\d) jumps to node (\d+), "
                  r"which the \w+ does not have$")
W103 = re.compile(r"^Trade\(([A-Za-z0-9]+)\)\.Step\[(\d+)\]: (True|False) jumps to step (\d+), "
                  r"which the trade does not have$")
W104 = re.compile(OWNER + r"\.Node\[(\d+)\] is not reached from the entry node$")
W105 = re.compile(r"^Trade\(([A-Za-z0-9]+)\)\.Step\[(\d+)\] is not reached from the first step$")


class Warnings(object):
    def __init__(self, output):
        self.missingNode = {}  # (owner, node, code) -> missing Id
        self.missingStep = {}  # (trade, step, "True"/"False") -> missing Id
        self.unreachedNodes = set()  # (owner, node)
        self.unreachedSteps = set()  # (trade, step)
        self.lines = []
        for line in output.splitlines():
            match = WARNING.match(line)
            if not match:
                continue
            text, code = match.group(1), match.group(2)
            self.lines.append(line)
            form = {"101": W101, "103": W103, "104": W104, "105": W105}.get(code)
            if form is None:
                continue
            m = form.match(text)
            if m is None:
                raise RuntimeError("a W%s warning this test cannot read: %s" % (code, line))
            if code == "101":
                self.missingNode[(m.group(1), int(m.group(2)), int(m.group(3)))] = int(m.group(4))
            elif code == "103":
                self.missingStep[(m.group(1), int(m.group(2)), m.group(3))] = int(m.group(4))
            elif code == "104":
                self.unreachedNodes.add((m.group(1), int(m.group(2))))
            else:
                self.unreachedSteps.add((m.group(1), int(m.group(2))))

    def Count(self):
        return (len(self.missingNode), len(self.missingStep), len(self.unreachedNodes),
                len(self.unreachedSteps))


def Compile(document, directory):
    source = os.path.join(directory, "doc.xml")
    script = os.path.join(directory, "zfdoc.py")
    with open(source, "wb") as handle:
        handle.write(DocumentXml(document).encode("ascii"))
    if os.path.exists(script):
        os.unlink(script)
    result = Execute([ZEMC] + document.Options() + FLAVOUR_OPTIONS +
                     ["-s", source, "-d", script, "-w", "all"])
    if result.status != 0 or "ZEMC:OK!" not in result.out.splitlines():
        return None, result.out
    return script, result.out


# --- running the script --------------------------------------------------

NODE, ANSWER, STEP, STEP_END = range(4)


class Abort(BaseException):
    """Ends a run that loops; not an Exception, so no generated handler
    catches it."""


class Runner(object):
    """Loads one compiled script beside stubs and runs its entries, keeping
    for each run the events in the order they happened: node and step
    functions entered, the result codes the stubs answered, and the branch
    each step left by."""

    def __init__(self, document, script, seed, loadCount):
        self.document = document
        self.rng = random.Random(seed)
        self.events = []
        self.calls = 0
        self.slots = {}  # owner text -> {Id: the node element in its slot}
        for owner, nodes in document.NodeLists():
            self.slots[owner] = dict((n.id, n) for n in nodes)
        sys.modules["zfsvc"] = self.Services()
        logger = types.ModuleType("ZEMLogger")
        logger.LoggerDebug = logger.LoggerTrace = lambda text: None
        sys.modules["ZEMLogger"] = logger
        self.name = "zfdoc%d" % loadCount
        self.module = LoadSource(self.name, script)
        for name in document.InlineNames():
            # A package defines no inline functions; the flow still calls
            # them by name, so they are given to the module.
            if not hasattr(self.module, "INLINE_" + name):
                setattr(self.module, "INLINE_" + name, self.InlineAnswer)
        self.codes = self.FunctionTable()

    def Close(self):
        sys.modules.pop(self.name, None)

    def Services(self):
        module = types.ModuleType("zfsvc")
        module.Inline = self.InlineAnswer
        for owner, nodes in self.document.NodeLists(True):
            for node in nodes:
                name = node.target.partition(".")[2]
                if node.type == 7:
                    setattr(module, "COMP_%s_ENTRY" % name, self.ComponentAnswer)
                elif node.type in (1, 8, 11):
                    setattr(module, name, self.CallAnswer(sorted(node.logic) or [0], node))
        if not self.document.package:
            for trade in self.document.owners:
                for step in trade.steps:
                    if step.ref is not None:
                        setattr(module, "COMP_%s_ENTRY" % step.ref.partition(".")[2],
                                self.ComponentAnswer)
        return module

    def Answer(self, code):
        self.events.append((ANSWER, code))

    def CallAnswer(self, codes, node):
        """Mostly a code the node jumps on (missing targets included), else
        any code, a malformed result or an exception."""
        def Call(*args):
            r = self.rng.random()
            if r < 0.06:
                self.Answer(None)
                raise RuntimeError("stub fault")
            if r < 0.1:
                self.Answer(None)
                return self.rng.choice([ScriptText("text"), [0]])
            code = self.rng.choice(codes) if r < 0.75 else self.rng.randrange(10)
            self.Answer(code)
            if self.rng.random() < 0.1:
                return [code, ScriptText("E1"), ScriptText("stub says")]
            if node.type == 11:
                return [code, None, None, list(range(len(node.outArgs)))]
            return [code, None, None]
        return Call

    def ComponentAnswer(self, *args):
        r = self.rng.random()
        if r < 0.1:
            self.Answer(None)
            raise RuntimeError("stub fault")
        answer = True if r < 0.5 else False if r < 0.92 else None
        self.Answer(None if answer is None else int(answer))
        return answer

    def InlineAnswer(self, *args):
        r = self.rng.random()
        if r < 0.08:
            self.Answer(0)  # an exception continues where code 0 does
            raise RuntimeError("stub fault")
        answer = self.rng.choice([1, 2, True, 0, -1, False, ScriptText("text")])
        self.Answer(1 if answer is True or (type(answer) is int and answer > 0) else 0)
        return answer

    def FunctionTable(self):
        """Code object of each node and step function -> what it stands for."""
        table = {}
        for name, value in vars(self.module).items():
            if not isinstance(value, types.FunctionType) or value.__module__ != self.name:
                continue
            match = re.match(r"^T([A-Za-z0-9]+)_STEP(\d+)_NODE(\d+)$", name) or \
                re.match(r"^F[0-9A-F]+_([A-Za-z0-9]+)_NODE(\d+)$", name)
            if match:
                groups = match.groups()
                if len(groups) == 3:
                    owner = "Trade(%s).Step[%s]" % groups[:2]
                else:
                    owner = "Component(%s)" % groups[0]
                id = int(groups[-1])
                table[value.__code__] = (NODE, owner, id, self.CannedAnswer(owner, id))
                continue
            match = re.match(r"^T([A-Za-z0-9]+)_STEP(\d+)_IMPL$", name)
            if match:
                table[value.__code__] = (STEP, match.group(1), int(match.group(2)))
        return table

    def CannedAnswer(self, owner, id):
        node = self.slots[owner][id]
        if node.type == 2:
            return 1
        if self.document.virtual and node.debug is not None:
            return node.debug
        return None

    def Profile(self, frame, event, arg):
        if event == "call":
            what = self.codes.get(frame.f_code)
            if what is None:
                return
            if what[0] == NODE:
                self.events.append(what[:3])
                if what[3] is not None:
                    self.events.append((ANSWER, what[3]))
                self.calls += 1
                if self.calls > RUN_BUDGET:
                    raise Abort()
            else:
                self.events.append(what)
        elif event == "return":
            what = self.codes.get(frame.f_code)
            if what is not None and what[0] == STEP:
                local = frame.f_locals
                value = local["_Method_"] if "_Method_" in local else local.get("_Result_")
                self.events.append((STEP_END, what[1], what[2], value is True))

    def Run(self, entry, args):
        self.events = []
        self.calls = 0
        sys.setprofile(self.Profile)
        try:
            entry(*args)
        except Abort:
            pass
        finally:
            sys.setprofile(None)
        return self.events

    def Entries(self):
        """(entry function, maker of fresh arguments) of every trade or
        component."""
        for owner in self.document.owners:
            if self.document.package:
                entry = getattr(self.module, "COMP_%s_ENTRY" % owner.name)
                yield entry, lambda: ({}, {}, {}, {})
            else:
                entry = getattr(self.module, "M%s_ENTRY" % owner.name)
                request = dict((ScriptText(k), ScriptText("1"))
                               for k in ("__MC__", "__TC__", "__RCVPCK__"))
                yield entry, lambda request=request: (dict(request), {})


# --- the properties ------------------------------------------------------

class Checker(object):
    def __init__(self, document, warnings):
        self.warnings = warnings
        self.violations = []
        # Node answers and step ends whose jump was reported missing.
        self.exercised = [0, 0]
        self.run, self.at = [], -1  # the run being checked, the event at
        # Where a failing node may go: the first false exit's slot, or the
        # handler a Type-6 node of the flow installs.
        self.failurePath = {}
        for owner, nodes in document.NodeLists():
            slots = dict((n.id, n) for n in nodes)
            path = set([n.id for n in nodes if n.type == 4][:1])
            path.update(n.logic.get(0, 0) for n in slots.values() if n.type == 6)
            self.failurePath[owner] = path

    def Violation(self, kind, text):
        """Keeps the run up to the event being checked, which broke the
        property."""
        if len(self.violations) < 20:
            self.violations.append((kind, text, self.run[:self.at + 1]))

    def Kinds(self):
        return set(kind for kind, _, _ in self.violations)

    def Check(self, events):
        pending = None  # (owner, node, code) whose next node is awaited
        last = None
        ended = None  # (trade, step, branch) whose next step is awaited
        self.run = events
        for self.at, event in enumerate(events):
            kind = event[0]
            if kind == NODE:
                owner, id = event[1], event[2]
                if (owner, id) in self.warnings.unreachedNodes:
                    self.Violation("W104", "%s.Node[%d] was reported not reached, but it ran"
                                   % (owner, id))
                if pending is not None:
                    self.Next(pending, id if owner == pending[0] else None)
                    pending = None
                last = (owner, id)
            elif kind == ANSWER:
                if last is not None and event[1] is not None:
                    pending = last + (event[1],)
                last = None
            elif kind == STEP:
                trade, id = event[1], event[2]
                if (trade, id) in self.warnings.unreachedSteps:
                    self.Violation("W105", "Trade(%s).Step[%d] was reported not reached, but it ran"
                                   % (trade, id))
                if ended is not None:
                    self.NextStep(ended, id)
                    ended = None
                if pending is not None:
                    self.Next(pending, None)
                    pending = None
                last = None
            elif kind == STEP_END:
                if pending is not None:
                    self.Next(pending, None)
                    pending = None
                last = None
                ended = (event[1], event[2], "True" if event[3] else "False")
        self.at = len(events) - 1
        if pending is not None:
            self.Next(pending, None)
        if ended is not None:
            self.NextStep(ended, None)

    def Next(self, answered, next):
        missing = self.warnings.missingNode.get(answered)
        if missing is None:
            return
        self.exercised[0] += 1
        owner, id, code = answered
        if next == missing:
            self.Violation("W101", "%s.Node[%d] answered %d, whose jump to node %d was reported "
                           "missing, and node %d ran next" % (owner, id, code, missing, next))
        elif next is not None and next not in self.failurePath[owner]:
            self.Violation("W101", "%s.Node[%d] answered %d, whose jump to node %d was reported "
                           "missing, and node %d ran next, which is not on the failure path"
                           % (owner, id, code, missing, next))

    def NextStep(self, ended, next):
        missing = self.warnings.missingStep.get(ended)
        if missing is None:
            return
        self.exercised[1] += 1
        if next is not None:
            self.Violation("W103", "Trade(%s).Step[%d] ended %s, whose jump to step %d was "
                           "reported missing, and step %d ran next" % (ended + (missing, next)))


def Describe(event):
    if event[0] == NODE:
        return "%s.Node[%d]" % event[1:]
    if event[0] == ANSWER:
        return "answered %s" % (event[1],)
    if event[0] == STEP:
        return "Trade(%s).Step[%d] begins" % event[1:]
    return "Trade(%s).Step[%d] ends %s" % event[1:]


class Trial(object):
    """Compiles and runs one document; keeps what a report needs."""

    loads = 0

    def __init__(self, document, seed, runs, directory):
        self.checker = None
        script, self.output = Compile(document, directory)
        if script is None:
            return
        warnings = Warnings(self.output)
        self.checker = Checker(document, warnings)
        Trial.loads += 1
        runner = Runner(document, script, seed, Trial.loads)
        try:
            for entry, arguments in runner.Entries():
                for _ in range(runs):
                    self.checker.Check(runner.Run(entry, arguments()))
        finally:
            runner.Close()

    def Compiled(self):
        return self.checker is not None

    def Kinds(self):
        return self.checker.Kinds() if self.checker is not None else set()


def Flows(owner):
    if owner.steps is None:
        return [owner.nodes]
    return [step.nodes for step in owner.steps if step.nodes is not None]


def Edits(document):
    """Ways to make a document smaller, each a change to a copy of it:
    dropping a trade or component, a step, a node, a jump or arguments,
    ending a step's jump, or jumping past a node to one of its own
    targets."""
    edits = []
    if len(document.owners) > 1:
        edits += [lambda d, o=o: d.owners.pop(o) for o in range(len(document.owners))]
    for o, owner in enumerate(document.owners):
        for s, step in enumerate(owner.steps or []):
            if len(owner.steps) > 1:
                edits.append(lambda d, o=o, s=s: d.owners[o].steps.pop(s))
            for which in ("true", "false"):
                if getattr(step, which) != 0 and step.id != 0:
                    edits.append(lambda d, o=o, s=s, w=which: setattr(d.owners[o].steps[s], w, 0))
    for o, owner in enumerate(document.owners):
        for f, nodes in enumerate(Flows(owner)):
            edits += [lambda d, o=o, f=f, n=n: Flows(d.owners[o])[f].pop(n)
                      for n in range(len(nodes))]
            slots = dict((node.id, node) for node in nodes)
            for n, node in enumerate(nodes):
                for c, target in sorted(node.logic.items()):
                    if len(node.logic) > 1:
                        edits.append(lambda d, o=o, f=f, n=n, c=c:
                                     Flows(d.owners[o])[f][n].logic.pop(c))
                    beyond = slots[target].logic.values() if target in slots else ()
                    for b in sorted(set(beyond)):
                        edits.append(lambda d, o=o, f=f, n=n, c=c, b=b:
                                     Flows(d.owners[o])[f][n].logic.__setitem__(c, b))
                if node.inArgs or node.outArgs or node.debugReturn:
                    edits.append(lambda d, o=o, f=f, n=n: Flows(d.owners[o])[f][n].__dict__.update(
                        inArgs=[], outArgs=[], debugReturn=""))
    return edits


def Shrink(document, kind, seed, runs, directory, deadline):
    """The smallest document found before the deadline whose script still
    breaks the property of that kind."""
    best = document
    tried = set([DocumentXml(document)])
    progress = True
    while progress and time.time() < deadline:
        progress = False
        index = 0
        while index < len(Edits(best)) and time.time() < deadline:
            candidate = copy.deepcopy(best)
            Edits(candidate)[index](candidate)
            text = DocumentXml(candidate)
            # Jumping past nodes can come back to a document already seen.
            if text not in tried and kind in Trial(candidate, seed, runs, directory).Kinds():
                best = candidate
                progress = True
            else:
                index += 1
            tried.add(text)
    return best


def Report(document, trial, seed, runs, rerun):
    keep = tempfile.mkdtemp(prefix="zemc-flow-fail-")
    kind = trial.checker.violations[0][0]
    print("FAIL: what the flow checks say (%s) does not hold when the script runs; "
          "again with %s" % (kind, rerun))
    options = " ".join(document.Options() + FLAVOUR_OPTIONS + ["-w", "all"])
    path = os.path.join(keep, "document.xml")
    with open(path, "w") as handle:
        handle.write(DocumentXml(document))
    print("  document: %s (zemc %s)" % (path, options))
    scratch = tempfile.mkdtemp(dir=keep)
    shrunk = Shrink(document, kind, seed, runs, scratch, time.time() + 60)
    smallest = Trial(shrunk, seed, runs, scratch)
    shutil.rmtree(scratch, ignore_errors=True)
    if kind in smallest.Kinds():
        trial = smallest
        path = os.path.join(keep, "smallest.xml")
        with open(path, "w") as handle:
            handle.write(DocumentXml(shrunk))
        print("  smallest document that still fails so: %s" % path)
    for line in trial.checker.warnings.lines:
        print("  said: " + line.split(": warning: ", 1)[1])
    shown = set()
    for violationKind, text, events in trial.checker.violations:
        if violationKind != kind or text in shown or len(shown) == 3:
            continue
        shown.add(text)
        print("  VIOLATION: " + text)
        print("    run: " + " -> ".join(Describe(e) for e in events[-30:]))


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--documents", type=int, default=200)
    parser.add_argument("--index", type=int, help="run only this document of the seed")
    parser.add_argument("--runs", type=int, default=100, help="runs of each trade or component")
    options = parser.parse_args()
    indexes = [options.index] if options.index is not None else range(options.documents)
    started = time.time()
    work = tempfile.mkdtemp(prefix="zemc-flow-")
    failedCompiles = compiled = 0
    refusal = ""
    warned = [0, 0, 0, 0]
    exercised = [0, 0]
    try:
        for index in indexes:
            # Each document has a seed of its own, so that one of them can be
            # run alone with --index.
            seed = options.seed * 1000003 + index
            document = Generator(seed).Document()
            trial = Trial(document, seed, options.runs, work)
            if not trial.Compiled():
                failedCompiles += 1
                refusal = refusal or "document %d: %s" % (index, " / ".join(
                    line for line in trial.output.splitlines() if line.startswith("ERROR")))
                continue
            compiled += 1
            warned = [a + b for a, b in zip(warned, trial.checker.warnings.Count())]
            exercised = [a + b for a, b in zip(exercised, trial.checker.exercised)]
            if trial.Kinds():
                Report(document, trial, seed, options.runs, "--seed %d --index %d --runs %d"
                       % (options.seed, index, options.runs))
                return 1
    finally:
        shutil.rmtree(work, ignore_errors=True)
    total = compiled + failedCompiles
    print("flow property: %d documents compiled, %d refused; warnings W101 %d, W103 %d, W104 %d, "
          "W105 %d; %d node answers and %d step ends met a jump reported missing; %.1f s"
          % ((compiled, failedCompiles) + tuple(warned) + tuple(exercised) +
             (time.time() - started,)))
    if total and failedCompiles > MAX_FAILED_SHARE * total:
        print("FAIL: zemc refused %d of %d generated documents; the generator no longer makes "
              "documents worth checking. The first: %s" % (failedCompiles, total, refusal))
        return 1
    # Too few documents may plant no fault of some kind; a full run that
    # exercises none checks nothing of it.
    if options.index is None and options.documents >= 50 and 0 in warned + exercised:
        print("FAIL: the documents planted too few faults to check every warning")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
