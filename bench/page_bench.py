#!/usr/bin/env python3
"""`make bench`: zemflow's pages in headless Chromium. For each page, the
time from the start of its loading until its script has set it up (the
search box answers: the page is interactive), and the memory of the
renderer that shows it (resident set of Chromium's renderer processes,
and the DOM's node count).

Usage: bench/page_bench.py NAME=PAGE.html ...  (Debian's python3 with
python3-selenium, chromium and chromium-driver)."""
import os
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                "..", "tests", "browser"))
from page_browser import Browser, fail  # noqa: E402

RUNS = 3


def descendants(pid):
    children = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open("/proc/%s/stat" % entry) as stat:
                fields = stat.read().rsplit(")", 1)[1].split()
        except OSError:
            continue
        children.setdefault(int(fields[1]), []).append(int(entry))
    found, todo = [], [pid]
    while todo:
        for child in children.get(todo.pop(), []):
            found.append(child)
            todo.append(child)
    return found


def renderer_rss(browser):
    """Kilobytes resident in the renderer processes of the browser."""
    total = 0
    for pid in descendants(browser.driver.service.process.pid):
        try:
            with open("/proc/%d/cmdline" % pid, "rb") as cmdline:
                if b"--type=renderer" not in cmdline.read():
                    continue
            with open("/proc/%d/status" % pid) as status:
                for line in status:
                    if line.startswith("VmRSS:"):
                        total += int(line.split()[1])
        except OSError:
            continue
    return total


def measure(page):
    """Seconds to interactive, renderer MB, DOM nodes: the median run."""
    runs = []
    for _ in range(RUNS):
        browser = Browser(tempfile.mkdtemp(prefix="zemflow-bench-"))
        try:
            browser.driver.set_page_load_timeout(300)
            browser.open(page)
            ready = browser.js("""
                var nav = performance.getEntriesByType('navigation')[0];
                var mark = performance.getEntriesByName('zemflow-ready')[0];
                return [mark ? mark.startTime : -1,
                        nav ? nav.domContentLoadedEventEnd : -1,
                        document.getElementsByTagName('*').length];""")
            time.sleep(0.5)
            runs.append((ready[0] / 1000, renderer_rss(browser) / 1024,
                         ready[2]))
        finally:
            browser.quit()
    runs.sort()
    return runs[len(runs) // 2]


def main():
    if len(sys.argv) < 2:
        fail("usage: page_bench.py NAME=PAGE.html ...")
    print("%-28s %8s %10s %12s %10s" % ("page", "MB", "ready s",
                                        "renderer MB", "elements"))
    for word in sys.argv[1:]:
        name, page = word.split("=", 1)
        if not os.path.isfile(page):
            fail("no page %s" % page)
        ready, memory, nodes = measure(os.path.abspath(page))
        print("%-28s %8.1f %10.2f %12.0f %10d" % (
            name, os.path.getsize(page) / 1e6, ready, memory, nodes))
        sys.stdout.flush()


if __name__ == "__main__":
    main()
