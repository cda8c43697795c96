#!/usr/bin/env python3
"""The zemflow page of examples/zbank.xml used as a reader uses it.

Drives headless Chromium through chromedriver (Debian's chromium-driver and
python3-selenium) in a 1400 x 900 window:

- clicking a node opens a panel with what the node holds, and for an
  inline call the decoded Python of its function, with line numbers;
- without script, the same click opens the node's <details> where it is;
- a finding leads to its box, and the box's details back to the finding;
- a diagram wider than the window is drawn at its own size in a frame that
  scrolls, not shrunk; the fit toggle, zoom and panning work;
- the search box finds a trade, a node by its target, and text only the
  node's details hold;
- with -o DIR/ the index and the page of each trade link each other;
- with --coverage, a jump the tests took is green with its count, one
  they never took red, and the legend says what the colours mean.

Needs ZEMFLOW_BINARY and ZEMC_SOURCE_DIR in the environment (ctest sets
them). Fails, never skips, when chromium, chromedriver or selenium are
missing.
"""
import json
import os
import shutil
import tempfile
import time

from example_variants import with_calls
from page_browser import (ActionBuilder, ActionChains, Browser, By, Keys, fail,
                          report, zemflow)

WIDTH, HEIGHT = 1400, 900


def coverage(document, path):
    """A coverage file as zemtest writes it, of the first trade's node 2
    in step 1: its first jump taken twice, its second never. Returns the
    two jumps' ids."""
    model = json.loads(zemflow("--format", "json", document).decode())
    trade = model["trades"][0]
    node = trade["steps"][0]["nodes"][1]
    taken, never = node["jumps"][0], node["jumps"][1]
    counted = {"format": "zemtest-coverage", "version": 1, "documents": [{
        "document": "zbank.xml", "kind": "project", "name": model["name"],
        "components": [], "trades": [{
            "id": trade["id"], "name": trade["name"], "hits": 2,
            "summary": {"steps": [1, 3], "nodes": [1, 9], "jumps": [1, 12]},
            "steps": [{"id": trade["steps"][0]["id"], "hits": 2, "jumps": [],
                       "nodes": [{"id": node["id"], "hits": 2, "jumps": [
                           {"id": taken["id"], "hits": 2},
                           {"id": never["id"], "hits": 0}]}]}]}]}]}
    with open(path, "w") as handle:
        json.dump(counted, handle)
    return taken["id"], never["id"]


def variant(source, path, edit):
    with open(source, "rb") as document:
        text = document.read().decode("gbk")
    with open(path, "wb") as document:
        document.write(edit(text).encode("gbk"))


def faulty(text):
    """Node 2 of the first step jumps on 0 to node 77, which is not there:
    a finding about node 2."""
    jump = "<RET0>9</RET0>"
    if jump not in text:
        fail("node 2 of the example no longer jumps as this test expects")
    return text.replace(jump, "<RET0>77</RET0>", 1)


FAN = 8


def wide(text):
    """Node 2 of the first step sends each of its eight result codes to a
    call of its own, side by side, each with a long description: a
    diagram far wider than the window."""
    jumps = "<Total>2</Total><RET0>9</RET0><RET1>8</RET1>"

    def calls(node):
        if jumps not in node:
            fail("node 2 of the example no longer jumps as this test expects")
        fan = "<Total>%d</Total>" % FAN + "".join(
            "<RET%d>%d</RET%d>" % (code, 200 + code, code)
            for code in range(FAN))
        made = [node.replace(jumps, fan)]
        for code in range(FAN):
            made.append(
                node.replace("<Id>2</Id>", "<Id>%d</Id>" % (200 + code))
                .replace("N2@", "N2@\u6309\u8d26\u6237\u7c7b\u578b\u5206"
                         "\u522b\u67e5\u8be2\u8d26\u6237\u4f59\u989d%d" % code))
        return made

    return with_calls(text, calls)


def check_details(browser, page, problems):
    """A click on the inline call of W200 opens its panel."""
    browser.open(page)
    browser.click(browser.find("#t2_s2_n3 a"))
    panels = browser.driver.find_elements(By.CSS_SELECTOR, "details.panel")
    if len(panels) != 1 or not panels[0].is_displayed():
        problems.append("a click on node 3 of W200 opened %d panels" % len(panels))
        return
    panel = panels[0]
    if panel.get_attribute("data-box") != "t2_s2_n3":
        problems.append("the panel is %s's" % panel.get_attribute("data-box"))
    rows = {row.find_element(By.TAG_NAME, "th").text:
            row.find_element(By.TAG_NAME, "td").text
            for row in panel.find_elements(By.CSS_SELECTOR, "tr")}
    wanted = {"Id": "3", "Type": "5 (inline call)", "Target": "CheckAmount",
              "InArgs": "none", "OutArgs": "none", "IsDebug": "0"}
    for name, value in wanted.items():
        if rows.get(name) != value:
            problems.append("the panel's %s is %r, not %r"
                            % (name, rows.get(name), value))
    if "RET0 \u2192 21" not in rows.get("Logic", ""):
        problems.append("the panel's Logic is %r" % rows.get("Logic"))
    code = panel.find_element(By.CSS_SELECTOR, "pre.code")
    numbers = [e.text for e in code.find_elements(By.CSS_SELECTOR, ".number")]
    lines = code.text.split("\n")
    if numbers != [str(n) for n in range(1, len(numbers) + 1)] or len(numbers) < 5:
        problems.append("the function's lines are numbered %r" % numbers)
    if not lines[0].endswith("def INLINE_CheckAmount(__REQ__,__RSP__):"):
        problems.append("the function starts %r" % lines[0])
    # The comment is GBK in the document.
    if "\u53d6\u6b3e\u91d1\u989d\u5fc5\u987b\u4e3a\u6b63\u6570" not in code.text:
        problems.append("the function's comment is not decoded: %r" % code.text)
    box = browser.find("#t2_s2_n3")
    if "current" not in box.get_attribute("class"):
        problems.append("the node clicked is not marked")
    browser.driver.find_element(By.TAG_NAME, "body").send_keys(Keys.ESCAPE)
    time.sleep(0.2)
    if browser.driver.find_elements(By.CSS_SELECTOR, "details.panel[open]"):
        problems.append("Escape leaves the panel open")
    # An address naming a box's details opens them as a click does.
    browser.open(page + "#details-t2_s1")
    time.sleep(0.2)
    panels = browser.driver.find_elements(By.CSS_SELECTOR, "details.panel")
    if [p.get_attribute("data-box") for p in panels] != ["t2_s1"] or \
            "bankpkg.CheckAccount" not in panels[0].text:
        problems.append("#details-t2_s1 opens %r"
                        % [p.get_attribute("data-box") for p in panels])


def check_without_script(browser, page, problems):
    browser.open(page)
    if browser.driver.find_elements(By.CSS_SELECTOR, "div.searchbar"):
        problems.append("the script ran in a browser without script")
    browser.click(browser.find("#t2_s2_n3 a"))
    details = browser.find("details[data-box='t2_s2_n3']")
    if details.get_attribute("open") is None:
        problems.append("without script a click on a node does not open "
                        "its details")
    elif "INLINE_CheckAmount" not in details.text:
        problems.append("without script the details lack the function")


def check_findings(browser, page, problems):
    """The finding about node 2 leads to its box, and back."""
    browser.open(page)
    finding = browser.find("li.finding")
    link = finding.find_element(By.CSS_SELECTOR, "a.box")
    if link.get_attribute("href").split("#")[1] != "t1_s1_n2":
        problems.append("the finding links %s" % link.get_attribute("href"))
        return
    browser.js("window.scrollTo(0, document.body.scrollHeight)")
    browser.click(link)
    box = browser.find("#t1_s1_n2")
    if not browser.in_view(box):
        problems.append("following the finding leaves its box out of view")
    if "flagged" not in box.get_attribute("class"):
        problems.append("the box of the finding is not flagged")
    browser.click(browser.find("#t1_s1_n2 a"))
    back = browser.find("details.panel ul.box-findings a")
    browser.click(back)
    if not browser.in_view(finding) or "current" not in finding.get_attribute("class"):
        problems.append("the box's finding link does not show the finding")


def check_size(browser, page, problems):
    """The wide diagram keeps its own size in a frame that scrolls."""
    browser.open(page)
    svg = browser.find("#diagram-t1 figure svg")
    size = browser.js("""
        var svg = arguments[0], frame = svg.parentNode;
        return [svg.getBoundingClientRect().width, svg.width.baseVal.value,
                frame.clientWidth, frame.scrollWidth, innerWidth];""", svg)
    shown, natural, frame, scrolled, window = size
    if not (shown > window and abs(shown - natural) < 1):
        problems.append("the wide diagram is %dpx wide in a %dpx window, its "
                        "own width %dpx" % (shown, window, natural))
    if not scrolled > frame:
        problems.append("the wide diagram's frame does not scroll")
    fit = browser.find("#diagram-t1 div.tools button.fit")
    browser.click(fit)
    # Fit fits the width, but no smaller than text stays legible.
    fitted = svg.rect["width"]
    scale = browser.find("#diagram-t1 div.tools .scale").text
    if not (fitted <= frame or (scale == "60%" and
                                abs(fitted - natural * 0.6) < 2)) or \
            fit.get_attribute("aria-pressed") != "true":
        problems.append("fit to window leaves the diagram %dpx wide at %s"
                        % (fitted, scale))
    browser.click(fit)
    if abs(svg.rect["width"] - natural) > 1:
        problems.append("fit toggled off leaves it %dpx" % svg.rect["width"])
    buttons = browser.driver.find_elements(By.CSS_SELECTOR,
                                           "#diagram-t1 div.tools button")
    browser.click([b for b in buttons if b.text == "+"][0])
    if abs(svg.rect["width"] - natural * 1.25) > 2:
        problems.append("zooming in makes it %dpx" % svg.rect["width"])
    frame_element = browser.find("#diagram-t1 figure")
    before = browser.js("return arguments[0].scrollLeft", frame_element)
    # Held near the frame's top left corner, on the diagram's margin
    # rather than on a box's link.
    x, y = browser.js("""
        arguments[0].scrollIntoView({block: 'start'});
        var r = arguments[0].getBoundingClientRect();
        return [Math.round(r.left + 6), Math.round(r.top + 6)];""",
                      frame_element)
    drag = ActionBuilder(browser.driver)
    drag.pointer_action.move_to_location(x + 300, y)
    drag.pointer_action.click_and_hold()
    drag.pointer_action.move_to_location(x, y)
    drag.pointer_action.release()
    drag.perform()
    after = browser.js("return arguments[0].scrollLeft", frame_element)
    if after < before + 250:
        problems.append("dragging the diagram pans it from %d to %d"
                        % (before, after))


def check_search(browser, page, problems):
    browser.open(page)
    search = browser.find("#search")
    cases = (("CheckAmount", "t2_s2_n3"),      # a target
             ("W200", "diagram-t2"),           # a trade
             ("500000", "t2_s2_n3"),           # only in its function
             ("\u7ec4\u5305\u5e94\u7b54", "t1_s2"))  # a step, by its Desp
    for query, wanted in cases:
        search.clear()
        search.send_keys(query)
        time.sleep(0.2)
        current = browser.driver.find_elements(By.CSS_SELECTOR, ".current")
        ids = [e.get_attribute("id") for e in current]
        if ids != [wanted]:
            problems.append("searching %r shows %r, not %s" % (query, ids, wanted))
        elif not browser.in_view(current[0]) and wanted.startswith("t"):
            problems.append("searching %r leaves %s out of view" % (query, wanted))
    search.clear()
    search.send_keys("no such thing anywhere")
    time.sleep(0.2)
    if browser.find("div.searchbar .matches").text != "no match":
        problems.append("a search without match does not say so")


def check_directory(browser, directory, problems):
    browser.open(os.path.join(directory, "index.html"))
    links = [a.get_attribute("href") for a in
             browser.driver.find_elements(By.CSS_SELECTOR, "nav.contents a")]
    if [link.split("/")[-1] for link in links] != ["t1.html#diagram-t1",
                                                   "t2.html#diagram-t2"]:
        problems.append("the index links %r" % links)
        return
    browser.click(browser.driver.find_elements(By.CSS_SELECTOR, "nav.contents a")[1])
    sections = browser.driver.find_elements(By.CSS_SELECTOR, "section.diagram")
    if [s.get_attribute("id") for s in sections] != ["diagram-t2"]:
        problems.append("the page of W200 holds %r"
                        % [s.get_attribute("id") for s in sections])
    browser.click(browser.find("nav.pages a"))
    if not browser.driver.current_url.endswith("/index.html"):
        problems.append("the page of W200 leads to %s" % browser.driver.current_url)


GREEN, RED = "rgb(46, 125, 50)", "rgb(213, 0, 0)"


def check_coverage(browser, page, jumps, problems):
    browser.open(page)
    for jump, colour, count in zip(jumps, (GREEN, RED), ("\u00d72", "\u00d70")):
        edge = browser.find("#" + jump)
        line = edge.find_element(By.CSS_SELECTOR, "path")
        ActionChains(browser.driver).scroll_to_element(edge).perform()
        shown = browser.js("return getComputedStyle(arguments[0]).stroke", line)
        label = edge.find_element(By.CSS_SELECTOR, "text").text
        if shown != colour or not label.endswith(count):
            problems.append("jump %s is drawn %s labelled %r, not %s and %s"
                            % (jump, shown, label, colour, count))
        if not browser.in_view(line):
            problems.append("jump %s cannot be brought into view" % jump)
    legend = browser.find("section.legend").text
    for words in ("taken by the tests", "never taken by the tests"):
        if words not in legend:
            problems.append("the coverage page's legend lacks %r" % words)
    heading = [t.text for t in browser.driver.find_elements(
        By.CSS_SELECTOR, "section.diagram svg > g > text")]
    if not any(text.startswith("Coverage: steps 1/3") for text in heading):
        problems.append("no coverage heading above the trade: %r" % heading[:3])


def check_no_coverage_legend(browser, page, problems):
    browser.open(page)
    if "taken by the tests" in browser.find("section.legend").text:
        problems.append("the page without coverage speaks of it in the legend")


def main():
    if not os.environ.get("ZEMFLOW_BINARY") or not os.environ.get("ZEMC_SOURCE_DIR"):
        fail("ZEMFLOW_BINARY and ZEMC_SOURCE_DIR must be set")
    document = os.path.join(os.environ["ZEMC_SOURCE_DIR"], "examples", "zbank.xml")
    work = tempfile.mkdtemp(prefix="zemflow-details-")
    problems = []
    browsers = []
    try:
        page = os.path.join(work, "zbank.html")
        zemflow(document, "-o", page)
        for name, edit in (("faulty", faulty), ("wide", wide)):
            variant(document, os.path.join(work, name + ".xml"), edit)
            zemflow(os.path.join(work, name + ".xml"), "-o",
                    os.path.join(work, name + ".html"))
        zemflow(document, "-o", os.path.join(work, "pages") + "/")
        counted = os.path.join(work, "coverage.json")
        jumps = coverage(document, counted)
        zemflow("--coverage", counted, document, "-o",
                os.path.join(work, "coverage.html"))
        browser = Browser(os.path.join(work, "profile"))
        browsers.append(browser)
        check_details(browser, page, problems)
        check_findings(browser, os.path.join(work, "faulty.html"), problems)
        check_size(browser, os.path.join(work, "wide.html"), problems)
        check_search(browser, page, problems)
        check_directory(browser, os.path.join(work, "pages"), problems)
        check_coverage(browser, os.path.join(work, "coverage.html"), jumps,
                       problems)
        check_no_coverage_legend(browser, page, problems)
        problems.extend("the page's script failed: " + error
                        for error in browser.errors())
        plain = Browser(os.path.join(work, "plain"), script=False)
        browsers.append(plain)
        check_without_script(plain, page, problems)
    finally:
        for browser in browsers:
            browser.quit()
        shutil.rmtree(work, ignore_errors=True)
    report(problems, "details, findings, size, search, pages and "
           "coverage checked in Chromium at %dx%d" % (WIDTH, HEIGHT))


if __name__ == "__main__":
    main()
