"""Headless Chromium driven through chromedriver (Debian's chromium,
chromium-driver and python3-selenium), and zemflow run as a test runs it:
what the browser tests of zemflow's pages share. Fails, never skips, when
one of them is missing."""
import os
import shutil
import subprocess
import sys
import time

NAME = os.path.splitext(os.path.basename(sys.argv[0]))[0]


def fail(message):
    sys.stderr.write("%s: %s\n" % (NAME, message))
    sys.exit(1)


try:
    from selenium import webdriver
    from selenium.webdriver.chrome.options import Options
    from selenium.webdriver.chrome.service import Service
    from selenium.webdriver.common.action_chains import ActionChains
    from selenium.webdriver.common.actions.action_builder import ActionBuilder
    from selenium.webdriver.common.by import By
    from selenium.webdriver.common.keys import Keys
except ImportError as error:
    fail("no selenium for %s (%s): install Debian's python3-selenium "
         "(.ci/run does)" % (sys.executable, error))

__all__ = ["ActionBuilder", "ActionChains", "Browser", "By", "Keys", "fail",
           "find_program", "report", "zemflow"]


def report(problems, checked):
    """Each problem on a line of its own and a failure, or what was
    checked."""
    for problem in problems:
        sys.stderr.write("%s: %s\n" % (NAME, problem))
    if problems:
        sys.exit(1)
    print("%s: %s" % (NAME, checked))


def find_program(names, package):
    for name in names:
        path = shutil.which(name)
        if path:
            return path
    fail("no %s on PATH: install Debian's %s (.ci/run does)"
         % (" or ".join(names), package))


class Browser:
    """A fresh profile each; Chromium's sandbox is off only for root,
    which it refuses to run as otherwise."""

    def __init__(self, profile, script=True, width=1400, height=900):
        options = Options()
        options.binary_location = find_program(
            ("chromium", "chromium-browser"), "chromium")
        arguments = ["--headless", "--disable-gpu", "--disable-quic",
                     "--no-first-run", "--disable-background-networking",
                     "--disable-component-update", "--disable-sync",
                     "--window-size=%d,%d" % (width, height),
                     "--user-data-dir=" + profile,
                     "--force-device-scale-factor=1"]
        if os.geteuid() == 0:
            arguments.append("--no-sandbox")
        for argument in arguments:
            options.add_argument(argument)
        if not script:
            options.add_argument("--blink-settings=scriptEnabled=false")
        options.set_capability("goog:loggingPrefs", {"browser": "ALL"})
        service = Service(find_program(("chromedriver",), "chromium-driver"))
        self.driver = webdriver.Chrome(service=service, options=options)

    def open(self, page):
        self.driver.get("file://" + page)
        # What a large page draws as it comes into the window.
        time.sleep(0.3)

    def js(self, script, *args):
        return self.driver.execute_script(script, *args)

    def find(self, selector):
        return self.driver.find_element(By.CSS_SELECTOR, selector)

    def find_all(self, selector):
        return self.driver.find_elements(By.CSS_SELECTOR, selector)

    def click(self, element):
        # In the middle of the window, clear of the page's sticky bar.
        self.js("arguments[0].scrollIntoView({block: 'center'})", element)
        element.click()
        time.sleep(0.2)

    def errors(self):
        return [entry["message"] for entry in self.driver.get_log("browser")
                if entry["level"] == "SEVERE"]

    def in_view(self, element):
        """Whether the element is inside the window and inside every frame
        that scrolls it."""
        return self.js("""
            var box = arguments[0].getBoundingClientRect();
            var x = (box.left + box.right) / 2, y = (box.top + box.bottom) / 2;
            if (x < 0 || y < 0 || x > innerWidth || y > innerHeight) return false;
            var frame = arguments[0].closest('figure');
            if (!frame) return true;
            var r = frame.getBoundingClientRect();
            return x >= r.left && x <= r.right && y >= r.top && y <= r.bottom;
        """, element)

    def quit(self):
        self.driver.quit()


def zemflow(*args, **expect):
    """zemflow's standard output; it must succeed, and print nothing else
    unless `warns` names what its standard error says."""
    run = subprocess.run([os.environ["ZEMFLOW_BINARY"]] + list(args),
                         stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    warns = expect.get("warns")
    err = run.stderr.decode()
    if run.returncode != 0 or (err and not (warns and warns in err)):
        fail("zemflow %s failed (%d): %s"
             % (" ".join(args), run.returncode, err))
    if warns and warns not in err:
        fail("zemflow %s did not warn of %r" % (" ".join(args), warns))
    return run.stdout
