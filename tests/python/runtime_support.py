# -*- coding: utf-8 -*-
"""Helpers shared by the Python-side tests (run by ctest under Python 2.7).

ctest passes ZEMC_BINARY, ZEMC_SOURCE_DIR and ZEMC_PYTHON2; a missing one
is an error, never a reason to skip.
"""

import json
import os
import shutil
import subprocess
import tempfile


def Setting(name):
    value = os.environ.get(name)
    if not value:
        raise RuntimeError("%s is not set; run the tests through ctest" % name)
    return value


SOURCE_DIR = Setting("ZEMC_SOURCE_DIR")
PYTHON2 = Setting("ZEMC_PYTHON2")
ZEMRUN = os.path.join(SOURCE_DIR, "runtime", "zemrun.py")
RUNTIME_DIR = os.path.join(SOURCE_DIR, "runtime")


class RunResult(object):
    def __init__(self, status, out, err):
        self.status = status
        self.out = out
        self.err = err

    def Json(self):
        return json.loads(self.out)


def Execute(command, env=None, cwd=None):
    child = subprocess.Popen(command, stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=env,
                             cwd=cwd)
    out, err = child.communicate()
    return RunResult(child.returncode, out, err)


def Zemrun(*args):
    return Execute([PYTHON2, ZEMRUN] + list(args))


class TempDir(object):
    def __init__(self):
        self.path = tempfile.mkdtemp(prefix="zemc-py-")

    def File(self, name, data):
        path = os.path.join(self.path, name)
        directory = os.path.dirname(path)
        if not os.path.isdir(directory):
            os.makedirs(directory)
        with open(path, "wb") as handle:
            handle.write(data)
        return path

    def Remove(self):
        shutil.rmtree(self.path, ignore_errors=True)
