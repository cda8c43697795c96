#!/usr/bin/env python3
"""The zemflow page of examples/zbank.xml as a real browser sees it.

Runs zemflow on the example, and on a variant of it whose first step holds
a long chain of calls, opens each page in headless Chromium, takes the DOM
the browser built, and checks that every trade of the document is there
as a diagram: a step box or step cluster for each step, a box for each
node, an edge for each jump the document writes (ending at its target, or
at a goto marker naming it where the jump is too long to draw), the True
and False edges between the steps, and the findings list.

Needs ZEMFLOW_BINARY and ZEMC_SOURCE_DIR in the environment (ctest sets
them) and Debian's chromium (or chromium-browser) on PATH.
"""
import os
import shutil
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ElementTree
from html.parser import HTMLParser

from example_variants import with_calls

# The result codes each node Type jumps on, as the node writers emit them.
JUMP_CODES = {1: range(8), 11: range(8), 2: [1], 6: [1], 5: [0, 1], 7: [0, 1]}


def fail(message):
    sys.stderr.write("zbank_page_test: %s\n" % message)
    sys.exit(1)


class Element:
    def __init__(self, tag, attrs, parent):
        self.tag = tag
        self.attrs = dict(attrs)
        self.parent = parent
        self.children = []
        self.text = ""

    def classes(self):
        return self.attrs.get("class", "").split()

    def walk(self):
        yield self
        for child in self.children:
            yield from child.walk()

    def all_text(self):
        return self.text + "".join(child.all_text() for child in self.children)


class DomBuilder(HTMLParser):
    VOID = {"meta", "br", "hr", "img", "input", "link"}

    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.root = Element("#document", [], None)
        self.current = self.root

    def handle_starttag(self, tag, attrs):
        element = Element(tag, attrs, self.current)
        self.current.children.append(element)
        if tag not in self.VOID:
            self.current = element

    def handle_startendtag(self, tag, attrs):
        self.current.children.append(Element(tag, attrs, self.current))

    def handle_endtag(self, tag):
        node = self.current
        while node is not None and node.tag != tag:
            node = node.parent
        if node is not None and node.parent is not None:
            self.current = node.parent

    def handle_data(self, data):
        self.current.text += data


def find_chromium():
    for name in ("chromium", "chromium-browser"):
        path = shutil.which(name)
        if path:
            return path
    fail("no chromium or chromium-browser on PATH: install Debian's chromium "
         "(.ci/run does)")


def render_dom(chromium, page, profile):
    command = [chromium, "--headless", "--no-sandbox", "--disable-gpu",
               "--user-data-dir=" + profile, "--dump-dom", "file://" + page]
    run = subprocess.run(command, stdout=subprocess.PIPE,
                         stderr=subprocess.PIPE, timeout=180)
    if run.returncode != 0 or not run.stdout:
        fail("chromium failed (%d): %s" % (run.returncode,
                                           run.stderr.decode(errors="replace")))
    builder = DomBuilder()
    builder.feed(run.stdout.decode("utf-8"))
    return builder.root


def read_trades(path):
    """Each trade of the document as (name, description, steps); a step is
    (id, description, reference, true, false, nodes), a node (id, type,
    {code: target})."""
    with open(path, "rb") as source:
        text = source.read().decode("gbk")
    text = text[text.index("<Project"):]
    trades = []
    for trade in ElementTree.fromstring(text).iter("Trade"):
        steps = []
        for step in trade.iter("Step"):
            nodes = []
            for node in step.iter("Node"):
                logic = node.find("Logic")
                targets = {}
                for code in range(8):
                    value = logic.find("RET%d" % code) if logic is not None else None
                    if value is not None and value.text and value.text.strip():
                        targets[code] = int(value.text)
                nodes.append((int(node.findtext("Id")), int(node.findtext("Type")),
                              targets))
            steps.append((int(step.findtext("Id")), step.findtext("Desp").strip(),
                          step.findtext("Quote").strip() == "1",
                          int(step.findtext("True")), int(step.findtext("False")),
                          nodes))
        trades.append((trade.findtext("Name").strip(),
                       trade.findtext("Desp").strip(), steps))
    return trades


def drawn_text(group):
    """What a group shows: the text of its SVG text elements."""
    return "".join(e.all_text() for e in group.walk() if e.tag == "text")


def expected_jumps(prefix, nodes):
    """(edge id, code) for each jump: a code the Type jumps on whose value
    names a node of the step (0 only when a node 0 exists)."""
    ids = {node_id for node_id, _, _ in nodes}
    jumps = []
    for node_id, node_type, targets in nodes:
        for code in JUMP_CODES.get(node_type, []):
            target = targets.get(code, 0)
            if (target != 0 or 0 in ids) and target in ids:
                jumps.append(("%sn%d__jump__%sn%d" % (prefix, node_id, prefix, target),
                              str(code)))
    return jumps


def check_goto(name, edge_id, groups, problems, gotos):
    """A jump too long to draw across its step ends in a goto marker beside
    its node, whose id is the edge's with "__goto" and which names the
    target node: "-> 9 failed"."""
    marker = groups.get(edge_id + "__goto")
    if marker is None:
        return
    gotos.append(edge_id)
    target = edge_id.rsplit("_n", 1)[1]
    words = drawn_text(marker).split()
    if "goto" not in marker.classes() or "node" not in marker.classes():
        problems.append("%s: goto marker of %s has classes %r"
                        % (name, edge_id, marker.classes()))
    elif words[:2] != ["\u2192", target]:
        problems.append("%s: goto marker of %s reads %r, not node %s"
                        % (name, edge_id, " ".join(words), target))
    elif not any(e.tag in ("polygon", "path") for e in marker.walk()):
        problems.append("%s: goto marker of %s has no shape" % (name, edge_id))


def check_trade(number, trade, sections, problems, gotos):
    name, description, steps = trade
    diagram = "t%d" % number
    section = sections.get("diagram-" + diagram)
    if section is None:
        problems.append("no section for trade %s" % name)
        return
    if section.attrs.get("data-name") != name:
        problems.append("section %s names %r" % (diagram, section.attrs.get("data-name")))
    heading = next(e for e in section.walk() if e.tag == "h2")
    if description not in heading.all_text():
        problems.append("%s: heading lacks the description" % name)
    svgs = [e for e in section.walk() if e.tag == "svg"]
    if len(svgs) != 1:
        problems.append("%s: %d svg elements" % (name, len(svgs)))
        return
    groups = {e.attrs.get("id"): e for e in svgs[0].walk() if e.tag == "g"}
    step_ids = {step[0] for step in steps}
    for step_id, step_description, reference, on_true, on_false, nodes in steps:
        step = "%s_s%d" % (diagram, step_id)
        group = groups.get(step)
        kind = "reference_step" if reference else "step"
        if group is None or kind not in group.classes():
            problems.append("%s: no %s for step %d" % (name, kind, step_id))
            continue
        if step_description not in group.all_text():
            problems.append("%s: step %d lacks its description" % (name, step_id))
        for node_id, _, _ in nodes:
            box = groups.get("%s_n%d" % (step, node_id))
            if box is None or "node" not in box.classes():
                problems.append("%s: no box for node %d of step %d" % (name, node_id, step_id))
            elif not any(e.tag in ("polygon", "ellipse", "path") for e in box.walk()):
                problems.append("%s: node %d of step %d has no shape" % (name, node_id, step_id))
        for edge_id, code in expected_jumps(step + "_", nodes):
            edge = groups.get(edge_id)
            if edge is None or "edge" not in edge.classes():
                problems.append("%s: no edge %s" % (name, edge_id))
            elif code not in drawn_text(edge).split(","):
                problems.append("%s: edge %s lacks code %s" % (name, edge_id, code))
            elif not any(e.tag == "path" for e in edge.walk()):
                problems.append("%s: edge %s is not drawn" % (name, edge_id))
            else:
                check_goto(name, edge_id, groups, problems, gotos)
        for kind, target in (("true", on_true), ("false", on_false)):
            if on_true == 0 and on_false == 0:
                break
            if target in step_ids:
                edge_id = "%s__%s__%s_s%d" % (step, kind, diagram, target)
                if edge_id not in groups or kind not in groups[edge_id].classes():
                    problems.append("%s: no %s edge %s" % (name, kind, edge_id))
    findings = [e for e in section.walk()
                if e.tag == "section" and "findings" in e.classes()]
    if len(findings) != 1:
        problems.append("%s: %d findings sections" % (name, len(findings)))
        return
    listed = [e for e in findings[0].walk() if e.tag == "li" and "finding" in e.classes()]
    empty = [e for e in findings[0].walk() if e.tag == "p" and "none" in e.classes()]
    if bool(listed) == bool(empty):
        problems.append("%s: the findings section has neither a list nor "
                        "'No findings'" % name)
    for item in listed:
        if not item.all_text().startswith("W"):
            problems.append("%s: finding %r has no code" % (name, item.all_text()))


# Calls added to the first step of the long variant of the example.
LONG_CALLS = 40


def long_variant(source, path):
    """The example with LONG_CALLS calls more in its first step, chained
    after node 2 and each failing to node 9 like node 2: jumps too long to
    draw across the step."""
    with open(source, "rb") as document:
        text = document.read().decode("gbk")
    jumps = "<RET0>9</RET0><RET1>8</RET1>"

    def calls(node):
        if jumps not in node:
            fail("node 2 of the example no longer jumps as this test expects")
        first = 100
        made = [node.replace(jumps, "<RET0>9</RET0><RET1>%d</RET1>" % first)]
        for i in range(LONG_CALLS):
            following = first + i + 1 if i + 1 < LONG_CALLS else 8
            made.append(node.replace("<Id>2</Id>", "<Id>%d</Id>" % (first + i))
                        .replace(jumps, "<RET0>9</RET0><RET1>%d</RET1>" % following))
        return made

    text = with_calls(text, calls)
    with open(path, "wb") as document:
        document.write(text.encode("gbk"))


def check_page(zemflow, chromium, document, work, problems, gotos):
    """The page of one document: its diagrams checked against it. Returns
    the number of trades."""
    page = os.path.join(work, "page.html")
    run = subprocess.run([zemflow, document, "-o", page],
                         stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    if run.returncode != 0 or run.stderr:
        fail("zemflow failed (%d): %s" % (run.returncode, run.stderr.decode()))
    dom = render_dom(chromium, page, os.path.join(work, "profile"))
    elements = list(dom.walk())
    # The page's own script only: nothing fetched.
    if any(e.tag == "script" and "src" in e.attrs for e in elements):
        fail("the page loads a script")
    if any(e.tag in ("link", "img", "iframe") for e in elements):
        fail("the page loads a file")
    sections = {e.attrs.get("id"): e for e in elements
                if e.tag == "section" and "diagram" in e.classes()}
    trades = read_trades(document)
    if len(sections) != len(trades):
        problems.append("%d diagrams for %d trades" % (len(sections), len(trades)))
    contents = [e for e in elements if e.tag == "nav"]
    links = [e.attrs.get("href") for e in contents[0].walk() if e.tag == "a"] if contents else []
    for number, trade in enumerate(trades, 1):
        if "#diagram-t%d" % number not in links:
            problems.append("the contents do not link trade %s" % trade[0])
        check_trade(number, trade, sections, problems, gotos)
    return len(trades)


def main():
    zemflow = os.environ.get("ZEMFLOW_BINARY")
    source = os.environ.get("ZEMC_SOURCE_DIR")
    if not zemflow or not source:
        fail("ZEMFLOW_BINARY and ZEMC_SOURCE_DIR must be set")
    chromium = find_chromium()
    document = os.path.join(source, "examples", "zbank.xml")
    work = tempfile.mkdtemp(prefix="zemflow-browser-")
    problems = []
    gotos = []
    try:
        count = check_page(zemflow, chromium, document, work, problems, gotos)
        if gotos:
            problems.append("the example drew goto markers: %s" % gotos)
        long_document = os.path.join(work, "long.xml")
        long_variant(document, long_document)
        check_page(zemflow, chromium, long_document, work, problems, gotos)
        if len(gotos) < LONG_CALLS - 2:
            problems.append("the long variant drew %d goto markers" % len(gotos))
    finally:
        shutil.rmtree(work, ignore_errors=True)
    for problem in problems:
        sys.stderr.write("zbank_page_test: %s\n" % problem)
    if problems:
        sys.exit(1)
    print("zbank_page_test: %d trades checked in the browser's DOM, and a "
          "long variant with %d goto markers" % (count, len(gotos)))


if __name__ == "__main__":
    main()
