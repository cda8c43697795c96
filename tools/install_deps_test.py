"""tools/install-deps against stand-ins of dpkg, apt-get, id and sudo: what
it installs, what it asks for, and what it says, on each kind of machine."""
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
SCRIPT = os.path.join(HERE, "install-deps")
# What the script itself runs besides the stand-ins.
UTILITIES = ["bash", "env", "mktemp", "cat", "rm", "dirname", "grep", "true", "mkdir", "basename"]

FAKE_DPKG = """#!/bin/sh
# dpkg -s PKG: installed unless named in FAKE_MISSING
for p in $FAKE_MISSING; do [ "$p" = "$2" ] && exit 1; done
exit 0
"""
FAKE_APT = """#!/bin/sh
echo "apt-get $*" >> "$FAKE_LOG"
"""
FAKE_NPM = """#!/bin/sh
echo "npm $1 in $(basename "$PWD")" >> "$FAKE_LOG"
mkdir -p node_modules && : > node_modules/.package-lock.json
"""
FAKE_ID = """#!/bin/sh
echo "$FAKE_UID"
"""
FAKE_SUDO = """#!/bin/sh
[ "$FAKE_SUDO_OK" = 1 ] || exit 1
shift
exec "$@"
"""
PRESENT = "#!/bin/sh\nexit 0\n"


def write(path, text):
    with open(path, "w") as out:
        out.write(text)
    os.chmod(path, 0o755)


class InstallDepsTest(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.mkdtemp()
        self.bin = os.path.join(self.tmp, "bin")
        os.mkdir(self.bin)
        for name in UTILITIES:
            found = shutil.which(name) if hasattr(shutil, "which") else "/bin/" + name
            os.symlink(found, os.path.join(self.bin, name))
        write(os.path.join(self.bin, "dpkg"), FAKE_DPKG)
        write(os.path.join(self.bin, "apt-get"), FAKE_APT)
        write(os.path.join(self.bin, "id"), FAKE_ID)
        write(os.path.join(self.bin, "sudo"), FAKE_SUDO)
        write(os.path.join(self.bin, "npm"), FAKE_NPM)
        for name in ("python3", "node", "python2.7"):
            write(os.path.join(self.bin, name), PRESENT)
        self.log = os.path.join(self.tmp, "apt.log")
        # A tree of its own, so that the lock files of the real one stay out.
        self.repo = os.path.join(self.tmp, "repo")
        os.makedirs(os.path.join(self.repo, "tools"))
        shutil.copy(SCRIPT, os.path.join(self.repo, "tools", "install-deps"))

    def tearDown(self):
        shutil.rmtree(self.tmp)

    def run_script(self, group, missing="", uid="0", sudo_ok="0", **extra):
        env = {"PATH": self.bin, "HOME": self.tmp, "FAKE_MISSING": missing,
               "FAKE_LOG": self.log, "FAKE_UID": uid, "FAKE_SUDO_OK": sudo_ok}
        env.update(extra)
        script = os.path.join(self.repo, "tools", "install-deps")
        proc = subprocess.Popen([os.path.join(self.bin, "bash"), script, group], env=env,
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        out, err = proc.communicate()
        return proc.returncode, out.decode(), err.decode()

    def apt_calls(self):
        if not os.path.exists(self.log):
            return []
        with open(self.log) as log:
            return log.read().splitlines()

    def test_nothing_missing_costs_no_apt_get(self):
        for group in ("demo", "check"):
            self.assertEqual(self.run_script(group), (0, "", ""))
        self.assertEqual(self.apt_calls(), [])

    def test_installs_exactly_what_is_missing_after_one_update(self):
        status, _, err = self.run_script("check", missing="libgraphviz-dev libgtest-dev")
        self.assertEqual(status, 0)
        self.assertEqual(self.apt_calls(), ["apt-get update -qq",
                                            "apt-get install -y -qq libgraphviz-dev libgtest-dev"])
        self.assertEqual(err.splitlines(), ["install-deps: installed for make demo: libgraphviz-dev",
                                            "install-deps: installed for make check: libgtest-dev"])

    def test_demo_leaves_the_test_packages_alone(self):
        status, _, err = self.run_script("demo", missing="libgtest-dev")
        self.assertEqual((status, err), (0, ""))
        self.assertEqual(self.apt_calls(), [])

    def test_through_passwordless_sudo(self):
        status, _, _ = self.run_script("demo", missing="cmake", uid="1000", sudo_ok="1")
        self.assertEqual(status, 0)
        self.assertEqual(self.apt_calls()[-1], "apt-get install -y -qq cmake")

    def test_without_root_prints_the_one_line_to_run(self):
        status, _, err = self.run_script("check", missing="cmake neovim", uid="1000")
        self.assertEqual(status, 3)
        self.assertEqual(self.apt_calls(), [])
        self.assertIn("  sudo apt-get install -y cmake neovim", err.splitlines())

    def test_missing_node_asks_for_debian_node(self):
        os.remove(os.path.join(self.bin, "npm"))
        self.run_script("check")
        self.assertEqual(self.apt_calls()[-1], "apt-get install -y -qq nodejs npm")

    def test_npm_ci_once_per_lock_file(self):
        tests = os.path.join(self.repo, "tests", "client")
        os.makedirs(tests)
        write(os.path.join(tests, "package-lock.json"), "{}")
        self.assertEqual(self.run_script("demo")[0], 0)
        self.assertEqual(self.apt_calls(), [])
        self.assertEqual(self.run_script("check")[0], 0)
        self.assertEqual(self.run_script("check")[0], 0)
        self.assertEqual(self.apt_calls(), ["npm ci in client"])

    def test_not_debian_names_the_packages_and_goes_on(self):
        os.remove(os.path.join(self.bin, "dpkg"))
        status, _, err = self.run_script("demo")
        self.assertEqual(status, 0)
        self.assertEqual(len(err.splitlines()), 1)
        self.assertIn("libgraphviz-dev", err)

    def test_skipped_when_asked(self):
        self.assertEqual(self.run_script("check", missing="cmake", ZEMC_NO_DEPS="1"), (0, "", ""))
        self.assertEqual(self.apt_calls(), [])

    def test_python27_needed_by_check_only(self):
        os.remove(os.path.join(self.bin, "python2.7"))
        status, _, err = self.run_script("demo")
        self.assertEqual(status, 0)
        self.assertIn("make demo runs only the parts compiled with -p3", err)
        status, _, err = self.run_script("check")
        self.assertEqual(status, 4)
        self.assertEqual(len(err.splitlines()), 1)
        self.assertIn("make check runs every script compiled for Python 2.7", err)

    def test_wrong_group(self):
        self.assertEqual(self.run_script("everything")[0], 2)


if __name__ == "__main__":
    unittest.main()
