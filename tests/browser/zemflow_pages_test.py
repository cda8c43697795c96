#!/usr/bin/env python3
"""zemflow's pages navigated, zoomed, searched, printed and downloaded as a
reader does, in headless Chromium at 1280 x 720, on the example and on
generated documents of every size:

- a step of 1,000 nodes: Fit leaves it readable, a goto marker leads to
  its target and Back returns; the panel's jump lines and "reached from"
  lead on; selecting a box marks its arrows;
- a trade of 100 steps: Fit is readable, "-" after Fit zooms out;
- ten small pinch events zoom a little, not ten steps; the keyboard zooms
  and pans; "/" goes to the search box;
- history: finding -> box -> panel, and Back through each;
- search: "Step 3" lands on Step 3, several words, whole words, a failed
  search leaves nothing marked;
- printed: no controls, every step of every trade of zbank whole;
- downloads: the SVG and the PNG of a diagram;
- coverage: never-taken jumps are dashed, the legend says so by shape,
  "Next never taken" walks them, the panel gives the counts;
- the details are grouped by step and the panel names trade and step;
- -o DIR/: the index searches every box of every page;
- a trade of 120 steps in -o DIR/: its page lists its steps with links, a
  step's page is drawn, a jump to another step leads to that step's page,
  and the index's search finds a box on a step's page; on one page zemflow
  warns and tells how;
- an oversized page: zemflow warns and tells how, and the page draws its
  lower diagrams when scrolled to.

Needs ZEMFLOW_BINARY, DOCGEN_BINARY and ZEMC_SOURCE_DIR in the
environment (ctest sets them). Fails, never skips, when chromium,
chromedriver or selenium are missing.
"""
import os
import shutil
import subprocess
import sys
import tempfile
import time

from page_browser import Browser, Keys, fail, report, zemflow
from zbank_details_test import coverage, faulty, variant

WIDTH, HEIGHT = 1280, 720


def docgen(path, *args):
    run = subprocess.run([os.environ["DOCGEN_BINARY"]] + list(args) +
                         ["-o", path], stdout=subprocess.PIPE,
                         stderr=subprocess.PIPE)
    if run.returncode != 0:
        fail("docgen %s failed: %s" % (" ".join(args), run.stderr.decode()))


def scale(browser, section):
    text = browser.find(section + " div.tools .scale").text
    return float(text.rstrip("%")) / 100


def tool(browser, section, name):
    return browser.find(section + " div.tools button." + name)


def press(browser, *keys):
    for key in keys:
        browser.driver.switch_to.active_element.send_keys(key)
    time.sleep(0.2)


def current(browser):
    return browser.js(
        "var c = document.querySelector('.current'); return c ? c.id : null;")


def back(browser):
    browser.driver.back()
    time.sleep(0.4)


def fit(browser, section, what, problems):
    """Fits the diagram to the window: its text stays readable."""
    browser.click(tool(browser, section, "fit"))
    fitted = scale(browser, section)
    if fitted < 0.6:
        problems.append("Fit leaves %s at %d%%" % (what, fitted * 100))
    return fitted


def check_large_step(browser, page, problems):
    browser.open(page)
    section = "#diagram-t1"
    fit(browser, section, "the 1,000-node step", problems)
    browser.click(tool(browser, section, "fit"))
    marker = browser.find(section + " g.goto a")
    target = marker.get_attribute("href") or browser.js(
        "return arguments[0].getAttribute('xlink:href')", marker)
    browser.js("arguments[0].scrollIntoView({block: 'center', "
               "inline: 'center'})", marker)
    before = browser.js("return location.hash")
    browser.js("arguments[0].dispatchEvent(new MouseEvent('click', "
               "{bubbles: true}))", marker)
    time.sleep(0.3)
    landed = browser.find(target)
    if current(browser) != target[1:] or not browser.in_view(landed):
        problems.append("the goto marker to %s leaves %s marked" %
                        (target, current(browser)))
    if browser.js("return location.hash") != target:
        problems.append("following a goto marker does not change the address")
    back(browser)
    if browser.js("return location.hash") != before:
        problems.append("Back after a goto marker goes to %r, not %r"
                        % (browser.js("return location.hash"), before))
    # The panel of the target: its "reached from" leads back to a node
    # that jumps here, its jump lines lead on, its arrows are marked.
    browser.js("location.hash = arguments[0]", "#details-" + target[1:])
    time.sleep(0.3)
    reached = browser.find_all("details.panel ul.reached a.jump")
    if not reached:
        problems.append("the panel of %s lists nothing it is reached from"
                        % target)
    linked = browser.js("return document.querySelectorAll("
                        "'g.edge.linked.in').length")
    if linked < 1:
        problems.append("opening %s marks none of its incoming arrows"
                        % target)
    if reached:
        source = reached[0].get_attribute("href").split("#")[1]
        browser.click(reached[0])
        if browser.js("return location.hash") != "#details-" + source:
            problems.append("a \"reached from\" link does not open %s" % source)


def check_long_trade(browser, page, problems):
    browser.open(page)
    section = "#diagram-t1"
    fitted = fit(browser, section, "the 100-step trade", problems)
    minus = [b for b in browser.find_all(section + " div.tools button")
             if b.get_attribute("title").startswith("Zoom out")][0]
    browser.click(minus)
    if not scale(browser, section) < fitted:
        problems.append("- after Fit goes from %s to %s"
                        % (fitted, scale(browser, section)))
    # Beside it a strip of the whole, a mark per step that leads to it.
    marks = browser.find_all(section + " div.overview a.step-mark")
    if len(marks) != 100:
        problems.append("the overview strip has %d marks for 100 steps"
                        % len(marks))
    else:
        browser.js("arguments[0].click()", marks[49])
        time.sleep(0.3)
        if current(browser) != "t1_s50" or \
                not browser.in_view(browser.find("#t1_s50")):
            problems.append("the overview's mark of step 50 shows %s"
                            % current(browser))
    # Ten small pinch events zoom in proportion to their deltas.
    browser.click(tool(browser, section, "fit"))
    browser.click(tool(browser, section, "fit"))
    start = scale(browser, section)
    browser.js("""
        var frame = document.querySelector(arguments[0] + ' figure');
        for (var i = 0; i < 10; ++i) {
          frame.dispatchEvent(new WheelEvent('wheel', {deltaY: -2,
              ctrlKey: true, bubbles: true, cancelable: true,
              clientX: 200, clientY: 200}));
        }""", section)
    pinched = scale(browser, section) / start
    if not 1.02 < pinched < 1.1:
        problems.append("ten pinch events of 2px zoom by %.2f" % pinched)
    # The keyboard, once the diagram has the focus.
    frame = browser.find(section + " figure")
    browser.js("arguments[0].focus()", frame)
    press(browser, "+")
    if abs(scale(browser, section) - pinched * start * 1.25) > 0.02:
        problems.append("+ zooms to %s" % scale(browser, section))
    press(browser, "0")
    if scale(browser, section) != 1:
        problems.append("0 leaves the scale at %s" % scale(browser, section))
    left = browser.js("return arguments[0].scrollTop", frame)
    press(browser, Keys.ARROW_DOWN, Keys.ARROW_DOWN)
    if browser.js("return arguments[0].scrollTop", frame) <= left:
        problems.append("the down arrow does not pan the diagram")
    browser.find("body").click()
    browser.js("document.activeElement.blur()")
    press(browser, "/")
    if browser.js("return document.activeElement.id") != "search":
        problems.append("/ does not go to the search box")


def check_history(browser, page, problems):
    """Finding -> box -> its panel, then Back through each."""
    browser.open(page)
    start = browser.js("return location.href")
    link = browser.find("li.finding a.box")
    box = link.get_attribute("href").split("#")[1]
    browser.click(link)
    if current(browser) != box or browser.js("return location.hash") != \
            "#" + box:
        problems.append("a finding's link leaves %s marked at %s"
                        % (current(browser), browser.js("return location.hash")))
    browser.js("""document.getElementById(arguments[0]).querySelector('a')
                  .dispatchEvent(new MouseEvent('click', {bubbles: true}))""",
               box)
    time.sleep(0.3)
    if browser.js("return location.hash") != "#details-" + box or not \
            browser.find_all("details.panel"):
        problems.append("clicking the box does not open its panel at "
                        "#details-" + box)
    back(browser)
    if browser.find_all("details.panel") or current(browser) != box:
        problems.append("Back from the panel leaves %s panels open, %s marked"
                        % (len(browser.find_all("details.panel")),
                           current(browser)))
    back(browser)
    if browser.js("return location.href") != start:
        problems.append("Back from the box goes to %s"
                        % browser.js("return location.href"))
    # A heading reached by a link stands below the sticky search bar.
    browser.click(browser.find("nav.contents a[href='#diagram-t2']"))
    heading = browser.find("#diagram-t2 h2").rect["y"] - \
        browser.js("return scrollY")
    bar = browser.find("div.searchbar").rect["height"]
    if heading < bar:
        problems.append("the trade's heading is %dpx from the top, under the "
                        "%dpx search bar" % (heading, bar))


def search(browser, query):
    box = browser.find("#search")
    box.clear()
    box.send_keys(query)
    time.sleep(0.3)


def check_search(browser, page, problems):
    browser.open(page)
    for query, expected in (("Step 3", "t2_s3"), ("step 2", "t1_s2"),
                            ("账户 检查", "t2_s1"),
                            ("checkamount", "t2_s2_n3")):
        search(browser, query)
        if current(browser) != expected:
            problems.append("searching %r lands on %s, not %s"
                            % (query, current(browser), expected))
    # Whole words: "Step 1" is not Step 10, "amount" is not CheckAmount.
    search(browser, "step 1")
    if current(browser) not in ("t1_s1", "t2_s1"):
        problems.append("searching 'step 1' lands on %s" % current(browser))
    search(browser, "nosuchwordanywhere")
    marked = browser.js("return document.querySelectorAll('.current, .hit')"
                        ".length")
    if marked or browser.find("div.searchbar .matches").text != "no match":
        problems.append("a failed search leaves %d marks" % marked)


def check_print(browser, page, problems):
    browser.open(page)
    browser.driver.execute_cdp_cmd("Emulation.setEmulatedMedia",
                                   {"media": "print"})
    time.sleep(0.3)
    shown = browser.js("""
        return Array.prototype.filter.call(
            document.querySelectorAll('div.searchbar, div.tools'),
            function (e) { return e.offsetParent !== null; }).length;""")
    if shown:
        problems.append("%d controls are printed" % shown)
    cut = browser.js("""
        var cut = [];
        document.querySelectorAll('figure').forEach(function (figure) {
          var frame = figure.getBoundingClientRect();
          var page = document.body.getBoundingClientRect();
          figure.querySelectorAll('g.step, g.reference_step, g.empty_step')
              .forEach(function (g) {
            var r = g.getBoundingClientRect();
            if (r.bottom > frame.bottom + 1 || r.right > frame.right + 1 ||
                r.right > page.right + 1) cut.push(g.id);
          });
        });
        return cut;""")
    if cut:
        problems.append("printed, these steps are cut: %s" % ", ".join(cut))
    steps = browser.js("return document.querySelectorAll('figure g.step, "
                       "figure g.reference_step').length")
    if steps < 7:
        problems.append("printed, only %d steps are drawn" % steps)
    browser.driver.execute_cdp_cmd("Emulation.setEmulatedMedia",
                                   {"media": ""})


def check_downloads(browser, page, problems):
    browser.open(page)
    svg = browser.find("#diagram-t2 div.tools a.download.svg")
    png = browser.find("#diagram-t2 div.tools a.download.png")
    browser.js("""
        // The test reads what would be saved, and saves nothing.
        window.saved = [];
        HTMLAnchorElement.prototype.click = function () {
          window.saved.push(this.href); };""")
    browser.click(svg)
    browser.js("arguments[0].click = HTMLAnchorElement.prototype.click",
               png)
    png.click()
    time.sleep(1.5)
    kinds = browser.driver.execute_async_script("""
        var done = arguments[arguments.length - 1];
        var links = [arguments[0].href, arguments[1].href];
        Promise.all(links.map(function (href) {
          return fetch(href).then(function (r) { return r.blob(); })
              .then(function (b) {
                return b.text().then(function (t) {
                  return [b.type, b.size, t.slice(0, 200)]; }); });
        })).then(done, function (e) { done(String(e)); });""", svg, png)
    if not isinstance(kinds, list) or "<svg" not in kinds[0][2] or \
            kinds[1][0] != "image/png" or kinds[1][1] < 1000:
        problems.append("the downloads are %r" % (kinds,))
    if svg.get_attribute("download") != "W200.svg":
        problems.append("the SVG is saved as %r"
                        % svg.get_attribute("download"))


def check_coverage(browser, page, problems):
    browser.open(page)
    browser.js("document.documentElement.style.filter = 'grayscale(1)'")
    dashes = browser.js("""
        function dash(selector) {
          return Array.prototype.map.call(document.querySelectorAll(selector),
              function (g) {
                var p = g.querySelector('path');
                return p ? p.getAttribute('stroke-dasharray') || '' : '';
              });
        }
        return [dash('g.edge.covered'), dash('g.edge.uncovered')];""")
    covered, uncovered = dashes
    if not uncovered or not all(uncovered) or any(covered):
        problems.append("in greyscale, never-taken edges are dashed %r, "
                        "taken ones %r" % (uncovered[:3], covered[:3]))
    # A count stands clear of its own arrow.
    crossed = browser.js("""
        var crossed = [];
        document.querySelectorAll('g.edge.covered, g.edge.uncovered')
            .forEach(function (g) {
          var path = g.querySelector('path'), text = g.querySelector('text');
          if (!path || !text) return;
          var box = text.getBBox(), length = path.getTotalLength();
          for (var at = 0; at <= length; at += 2) {
            var p = path.getPointAtLength(at);
            if (p.x > box.x && p.x < box.x + box.width &&
                p.y > box.y && p.y < box.y + box.height) {
              crossed.push(g.id + ' ' + text.textContent);
              return;
            }
          }
        });
        return crossed;""")
    if crossed:
        problems.append("counts crossed by their own arrows: %s"
                        % ", ".join(crossed))
    legend = browser.js("""
        return Array.prototype.map.call(
            document.querySelectorAll('ul.legend li'), function (li) {
              return [li.textContent.trim(),
                      !!li.querySelector('[stroke-dasharray]')]; });""")
    never = [dashed for text, dashed in legend if "never taken" in text]
    taken = [dashed for text, dashed in legend
             if text.startswith("taken by the tests")]
    if never != [True] or taken != [False]:
        problems.append("the legend tells coverage apart by %r" % legend)
    # It walks every never-taken box, step and jump, then starts again.
    walk = browser.find("#diagram-t1 div.tools button.never")
    never = browser.js("return Array.prototype.map.call(document"
                       ".querySelectorAll('#diagram-t1 g.uncovered'), "
                       "function (g) { return g.id; })")
    seen = []
    for _ in range(len(never) + 1):
        browser.js("arguments[0].click()", walk)
        time.sleep(0.2)
        seen.append(current(browser))
    if not never or seen != never + never[:1]:
        problems.append("Next never taken walks %r of %r" % (seen, never))
    browser.js("location.hash = '#details-t1_s1_n2'")
    time.sleep(0.3)
    hits = browser.find_all("details.panel p.hits")
    if not hits or "\u00d72" not in hits[0].text:
        problems.append("the panel gives the count as %r"
                        % (hits[0].text if hits else None))


def check_lists(browser, page, problems):
    browser.open(page)
    steps = browser.js("""
        return Array.prototype.map.call(
            document.querySelectorAll('#diagram-t2 div.boxes h4.step'),
            function (h) { return h.textContent.split(' ')[1]; });""")
    if steps != ["1", "2", "3", "9"]:
        problems.append("the details of W200 are grouped as steps %r" % steps)
    browser.js("location.hash = '#details-t2_s2_n3'")
    time.sleep(0.3)
    title = browser.find("details.panel > summary").text
    if "W200" not in title or "Step 2" not in title or "Node 3" not in title:
        problems.append("the panel's title is %r" % title)


def check_directory(browser, directory, problems):
    browser.open(os.path.join(directory, "index.html"))
    search(browser, "CheckAmount")
    results = browser.find_all("div.searchbar ul.results a")
    hrefs = [a.get_attribute("href") for a in results]
    if not any(h.endswith("t2.html#details-t2_s2_n3") for h in hrefs):
        problems.append("the index finds CheckAmount at %r" % hrefs)
        return
    browser.find("#search").send_keys(Keys.ENTER)
    time.sleep(0.6)
    if browser.js("return location.href") != hrefs[0] or \
            not browser.find_all("details.panel"):
        problems.append("Enter in the index's search goes to %s"
                        % browser.js("return location.href"))


def check_step_pages(browser, directory, problems):
    browser.open(os.path.join(directory, "t1.html"))
    links = browser.find_all("ol.step-pages a")
    hrefs = [a.get_attribute("href") for a in links]
    expected = ["t1_s%d.html" % n for n in range(1, 121)]
    if [h.rsplit("/", 1)[-1] for h in hrefs] != expected:
        problems.append("the trade's page lists %d steps: %r"
                        % (len(hrefs), hrefs[:3]))
        return
    browser.click(links[2])
    time.sleep(0.6)
    drawn = browser.js("return document.querySelectorAll("
                       "'section.diagram figure svg [id^=t1_s3_n]').length")
    if not browser.js("return location.href").endswith("/t1_s3.html") or \
            drawn < 12:
        problems.append("Step 3's page %s draws %d of its boxes"
                        % (browser.js("return location.href"), drawn))
    jump = browser.find_all("a.jump[href='t1_s4.html#t1_s4']")
    if not jump:
        problems.append("Step 3's page has no link to Step 4's page")
    else:
        browser.js("arguments[0].click()", jump[0])
        time.sleep(0.6)
        if not browser.js("return location.href").endswith(
                "/t1_s4.html#t1_s4") or \
                not browser.js("return !!document.getElementById('t1_s4')"):
            problems.append("the jump to Step 4 goes to %s"
                            % browser.js("return location.href"))
    browser.open(os.path.join(directory, "index.html"))
    search(browser, "step 57 node 3")
    found = [a.get_attribute("href") for a in
             browser.find_all("div.searchbar ul.results a")]
    if not any(h.endswith("/t1_s57.html#details-t1_s57_n3") for h in found):
        problems.append("the index finds 'step 57 node 3' at %r" % found[:3])


def check_oversized(browser, page, problems):
    started = time.time()
    browser.open(page)
    ready = browser.js("return !!document.getElementById('search')")
    lazy = browser.js("return document.querySelectorAll('div.lazy')"
                      ".length")
    if not ready or not lazy:
        problems.append("the oversized page has %d diagrams waiting" % lazy)
        return
    last = browser.find_all("section.diagram")[-1]
    browser.js("arguments[0].scrollIntoView()", last)
    time.sleep(1)
    drawn = browser.js("return !!arguments[0].querySelector('figure svg')",
                       last)
    if not drawn:
        problems.append("the last diagram is not drawn when scrolled to")
    sys.stdout.write("zemflow_pages_test: the oversized page (%d MB) opened "
                     "in %.1f s\n" % (os.path.getsize(page) >> 20,
                                      time.time() - started))


def main():
    for name in ("ZEMFLOW_BINARY", "DOCGEN_BINARY", "ZEMC_SOURCE_DIR"):
        if not os.environ.get(name):
            fail("%s must be set" % name)
    document = os.path.join(os.environ["ZEMC_SOURCE_DIR"], "examples",
                            "zbank.xml")
    work = tempfile.mkdtemp(prefix="zemflow-pages-")
    problems = []
    browser = None
    try:
        page = os.path.join(work, "zbank.html")
        zemflow(document, "-o", page)
        variant(document, os.path.join(work, "faulty.xml"), faulty)
        zemflow(os.path.join(work, "faulty.xml"), "-o",
                os.path.join(work, "faulty.html"))
        counted = os.path.join(work, "coverage.json")
        coverage(document, counted)
        zemflow("--coverage", counted, document, "-o",
                os.path.join(work, "coverage.html"))
        zemflow(document, "-o", os.path.join(work, "pages") + "/")
        docgen(os.path.join(work, "step.xml"), "project", "--segments", "1",
               "--trades", "1", "--steps", "1", "--nodes", "1000")
        zemflow(os.path.join(work, "step.xml"), "-o",
                os.path.join(work, "step.html"))
        docgen(os.path.join(work, "trade.xml"), "project", "--segments", "1",
               "--trades", "1", "--steps", "100", "--nodes", "12")
        zemflow(os.path.join(work, "trade.xml"), "-o",
                os.path.join(work, "trade.html"))
        docgen(os.path.join(work, "steps.xml"), "project", "--segments",
               "1", "--trades", "1", "--steps", "120", "--nodes", "12")
        zemflow(os.path.join(work, "steps.xml"), "-o",
                os.path.join(work, "steps") + "/")
        zemflow(os.path.join(work, "steps.xml"), "-o",
                os.path.join(work, "steps.html"), warns="a page per step")
        docgen(os.path.join(work, "big.xml"), "project", "--segments", "1",
               "--trades", "6", "--steps", "12", "--nodes", "40")
        zemflow(os.path.join(work, "big.xml"), "-o",
                os.path.join(work, "big.html"), warns="-o DIR/")
        browser = Browser(os.path.join(work, "profile"), width=WIDTH,
                          height=HEIGHT)
        check_large_step(browser, os.path.join(work, "step.html"), problems)
        check_long_trade(browser, os.path.join(work, "trade.html"), problems)
        check_history(browser, os.path.join(work, "faulty.html"), problems)
        check_search(browser, page, problems)
        check_print(browser, page, problems)
        check_downloads(browser, page, problems)
        check_coverage(browser, os.path.join(work, "coverage.html"), problems)
        check_lists(browser, page, problems)
        check_directory(browser, os.path.join(work, "pages"), problems)
        check_step_pages(browser, os.path.join(work, "steps"), problems)
        check_oversized(browser, os.path.join(work, "big.html"), problems)
        problems.extend("the page's script failed: " + error
                        for error in browser.errors())
    finally:
        if browser:
            browser.quit()
        shutil.rmtree(work, ignore_errors=True)
    report(problems, "navigation, zoom, history, search, print, "
           "downloads, coverage, lists, cross-page search, a page per step "
           "and an oversized page checked in Chromium at %dx%d"
           % (WIDTH, HEIGHT))


if __name__ == "__main__":
    main()
