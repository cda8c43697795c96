# -*- coding: utf-8 -*-
"""Helpers of the install tests: the tree installed from the build into a
temporary prefix, and what ctest passes about the build."""

import os
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))),
                                "python"))

from runtime_support import Execute, Setting, SOURCE_DIR, TempDir  # noqa: E402

CMAKE = Setting("ZEMC_CMAKE")
BUILD_DIR = Setting("ZEMC_BUILD_DIR")
EXAMPLES = os.path.join(SOURCE_DIR, "examples")
W200_REQUEST = '{"acct_no": "6222000000000001", "amount": 1000}'


class InstalledTree(object):
    """`cmake --install` of the build into a fresh prefix."""

    def __init__(self):
        self.temp = TempDir()
        self.prefix = os.path.join(self.temp.path, "prefix")
        result = Execute([CMAKE, "--install", BUILD_DIR, "--prefix", self.prefix])
        if result.status != 0:
            raise RuntimeError("cmake --install failed:\n" + result.out + result.err)
        self.examples = self.Path("share", "doc", "zemc", "examples")
        self.components = os.path.join(self.examples, "components")

    def Path(self, *parts):
        return os.path.join(self.prefix, *parts)

    def Program(self, name):
        return self.Path("bin", name)

    def Remove(self):
        self.temp.Remove()


class InstalledTreeCase(unittest.TestCase):
    """Tests that share one installed tree, self.tree."""

    @classmethod
    def setUpClass(cls):
        cls.tree = InstalledTree()

    @classmethod
    def tearDownClass(cls):
        cls.tree.Remove()
