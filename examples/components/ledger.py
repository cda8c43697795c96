# -*- coding: gbk -*-
"""Stub of the ledger posting service (a list-call function).

Post(__REQ__, __RSP__, values, keys) takes [account, amount, direction]
and stores the new balance under keys[0] of the response itself.
"""

import acct

# Accounts whose postings the ledger refuses with an unexpected code.
BUSY_ACCOUNTS = ("6222000000000005",)


def _Fail(rsp, code, text, result):
    rsp["err_type"] = "E"
    rsp["err_code"] = code
    rsp["err_msg"] = text
    return [result, code, text]


def Post(req, rsp, values, keys):
    acctNo, amount, direction = values[0], float(values[1]), values[2]
    account = acct.ACCOUNTS.get(acctNo)
    if account is None:
        return _Fail(rsp, "LDG0002", "记账账户不存在", 0)
    if acctNo in BUSY_ACCOUNTS:
        return [5, "LDG0503", "记账系统繁忙"]
    if direction == "D":
        if account[2] < amount:
            return _Fail(rsp, "LDG0001", "余额不足", 0)
        account[2] -= amount
    else:
        account[2] += amount
    if keys:
        rsp[keys[0]] = account[2]
    return [1, None, None]
