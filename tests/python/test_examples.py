# -*- coding: utf-8 -*-
"""The bank examples compile, and their trades answer as designed with the
stub components, in normal and in virtual mode: scripts for Python 2.7
under 2.7, and scripts compiled with -p3 under Python 3 and under 2.7."""

import binascii
import json
import os
import re
import unittest

from runtime_support import Execute, FLAVOUR_OPTIONS, Setting, SOURCE_DIR, TempDir, Zemrun

ZEMC = Setting("ZEMC_BINARY")
EXAMPLES = os.path.join(SOURCE_DIR, "examples")
COMPONENTS = os.path.join(EXAMPLES, "components")

def Answered(packet, **fields):
    """A reply packet and a clean global error."""
    return Merge({"__RST__": "N", "__ECD__": "UNDEF", "__MSG__": ""},
                 {"__SNDPCK__": "|".join(packet)}, fields)


def Refused(code, text, relayed, **fields):
    """The error reply: the error as type E and an empty packet; `relayed`
    when a component handed the error back in err_type, err_code, err_msg."""
    error = {"__RST__": "E", "__ECD__": code, "__MSG__": text, "__SNDPCK__": ""}
    if relayed:
        error.update({"err_type": "E", "err_code": code, "err_msg": text})
    return Merge(error, fields)


def Merge(*parts):
    merged = {}
    for part in parts:
        merged.update(part)
    return merged


def Holder(name, status="A"):
    return {"acct_name": name, "acct_status": status}


# (mode, trade, request, expected response): every response written out in
# full from the flows drawn in examples/zbank.xml and examples/bankpkg.xml
# and the stub data in examples/components/acct.py.
TRADE_CASES = [
    ("normal", "Q100", {"acct_no": "6222000000000001"},
     Answered(["Q100", "6222000000000001", "10000.00"], acct_name=u"张三", balance=10000.0)),
    # the balance inquiry refuses: its diagnostic becomes the error reply
    ("normal", "Q100", {"acct_no": "6222000000009999"},
     Refused("ACC0001", u"账户不存在", False)),
    ("normal", "W200", {"acct_no": "6222000000000001", "amount": 1000},
     Answered(["W200", "6222000000000001", "9000.00"], balance=9000.0,
              journal_no="JN000001", **Holder(u"张三"))),
    # large withdrawal: the inline check returns 1 and the review flag is set
    ("normal", "W200", {"acct_no": "6222000000000003", "amount": "60000"},
     Answered(["W200", "6222000000000003", "140000.00"], balance=140000.0,
              journal_no="JN000001", review="Y", **Holder(u"王五"))),
    # the referenced CheckAccount component refuses a frozen account
    ("normal", "W200", {"acct_no": "6222000000000002", "amount": 100},
     Refused("ACC0002", u"账户已冻结或状态异常", True, **Holder(u"李四", "F"))),
    # an unknown account fails inside the component before any status
    ("normal", "W200", {"acct_no": "6222000000000777", "amount": 100},
     Refused("ACC0001", u"账户不存在", True)),
    # the inline amount check answers False
    ("normal", "W200", {"acct_no": "6222000000000001", "amount": -5},
     Refused("W2000001", u"取款金额不合法", False, **Holder(u"张三"))),
    ("normal", "W200", {"acct_no": "6222000000000001"},
     Refused("W2000001", u"取款金额不合法", False, **Holder(u"张三"))),
    # the Debit component (a Type-7 node) answers False
    ("normal", "W200", {"acct_no": "6222000000000004", "amount": 1000},
     Refused("LDG0001", u"余额不足", True, **Holder(u"赵六"))),
    # the ledger answers an unexpected code inside Debit: the component's
    # delegated exception node records it
    ("normal", "W200", {"acct_no": "6222000000000005", "amount": 100},
     Refused("LDG0503", u"记账系统繁忙", True, **Holder(u"孙八"))),
    # after the debit the balance inquiry answers an unexpected code: the
    # trade's delegated exception node records it
    ("normal", "W200", {"acct_no": "6222000000000404", "amount": 100},
     Refused("ACC0504", u"核心系统查询超时", True, balance=4900.0,
             journal_no="JN000001", **Holder(u"钱七"))),
    # virtual mode: the balance inquiry is replaced by canned values
    ("virtual", "Q100", {"acct_no": "6222000000009999"},
     Answered(["Q100", "6222000000009999", "8888.88"], acct_name=u"虚拟客户",
              balance=8888.88, virtual="Y")),
    # virtual mode: the debit is a stub, so the balance stays and no
    # journal entry is written
    ("virtual", "W200", {"acct_no": "6222000000000001", "amount": 1000},
     Answered(["W200", "6222000000000001", "10000.00"], balance=10000.0, virtual="Y",
              **Holder(u"张三"))),
    ("virtual", "W200", {"acct_no": "6222000000000002", "amount": 100},
     Refused("ACC0002", u"账户已冻结或状态异常", True, **Holder(u"李四", "F"))),
]


class ExamplesTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.dir = TempDir()
        cls.scripts = {}
        for mode, options in (("normal", []), ("virtual", ["-vt"])):
            out = os.path.join(cls.dir.path, mode)
            os.makedirs(out)
            cls.Compile("3", "bankpkg.xml", os.path.join(out, "bankpkg.py"), [])
            cls.scripts[mode] = os.path.join(out, "zbank.py")
            cls.Compile("2", "zbank.xml", cls.scripts[mode], options)

    @classmethod
    def tearDownClass(cls):
        cls.dir.Remove()

    @classmethod
    def Compile(cls, mode, document, script, options):
        result = Execute([ZEMC, "-m" + mode] + FLAVOUR_OPTIONS + options +
                         ["-s", os.path.join(EXAMPLES, document), "-d", script])
        if not result.out.endswith("ZEMC:OK!\n") or "ERROR" in result.out:
            raise AssertionError("zemc failed on %s:\n%s" % (document, result.out))

    def Run(self, mode, *args):
        result = Zemrun(self.scripts[mode], "-I", COMPONENTS, *args)
        self.assertEqual(0, result.status, result.err)
        return result.Json()

    def testTradesAnswerAsDesigned(self):
        for mode, trade, request, expected in TRADE_CASES:
            output = self.Run(mode, trade, "--req", json.dumps(request))
            label = "%s %s %s" % (mode, trade, request)
            self.assertIs(True, output["result"], label)
            self.assertEqual(expected, output["response"], label)
            tail = dict((key, expected[key]) for key in ("__RST__", "__ECD__", "__MSG__"))
            self.assertEqual(tail, output["error"], label)

    def testTraceFollowsTheStepsOfTheTrade(self):
        request = json.dumps({"acct_no": "6222000000000001", "amount": 1000})
        cases = [
            ("normal", ["STEP1", "STEP2", "STEP3"], u"节点功能 调用扣款组件"),
            ("virtual", ["STEP1", "STEP2", "STEP3"], u"节点功能 调用扣款组件 DEBUG模式"),
        ]
        for mode, steps, debit in cases:
            trace = self.Run(mode, "W200", "--req", request, "--trace")["trace"]
            ran = [line.split("_")[-2] for line in trace
                   if line.startswith(u"TRACE 调用业务流程步骤 ")]
            self.assertEqual(steps, ran, mode)
            self.assertIn(u"DEBUG " + debit, trace, mode)
            self.assertEqual(u"DEBUG 开始交易 W200:活期账户取款", trace[0], mode)
            self.assertEqual(u"DEBUG 结束交易 W200", trace[-1], mode)

    def testPackageComponentRunsOnItsOwn(self):
        cases = [
            ("6222000000000001", True, Holder(u"张三")),
            ("6222000000000002", False, Merge(Holder(u"李四", "F"), {
                "err_type": "E", "err_code": "ACC0002", "err_msg": u"账户已冻结或状态异常"})),
        ]
        package = os.path.join(os.path.dirname(self.scripts["normal"]), "bankpkg.py")
        for account, result, response in cases:
            output = Zemrun(package, "--component", "CheckAccount", "-I", COMPONENTS,
                            "--req", json.dumps({"acct_no": account}))
            self.assertEqual(0, output.status, output.err)
            self.assertIs(result, output.Json()["result"], account)
            self.assertEqual(response, output.Json()["response"], account)

    def testInlineSourcesMatchTheDocument(self):
        with open(os.path.join(EXAMPLES, "zbank.xml"), "rb") as handle:
            document = handle.read().decode("gbk")
        functions = re.findall(r"<Name>(\w+)</Name>\s*<Desp>[^<]*</Desp>\s*"
                               r"<CreateDate>[^<]*</CreateDate>\s*<ModifyDate>[^<]*</ModifyDate>\s*"
                               r"<Data>([0-9A-Fa-f]*)</Data>", document)
        self.assertEqual(["CheckAmount", "IsLargeAmount"], sorted(name for name, _ in functions))
        for name, data in functions:
            with open(os.path.join(EXAMPLES, "inline", name + ".py"), "rb") as handle:
                self.assertEqual(handle.read(), binascii.unhexlify(data), name)


if __name__ == "__main__":
    unittest.main()
