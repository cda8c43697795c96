# -*- coding: gbk -*-
"""Stub of the core banking account service used by the examples.

Functions called by argument-call nodes answer the result list
[code, error code, error text, returned values].
"""

# account number -> [name, status, balance]; status A active, F frozen
ACCOUNTS = {
    "6222000000000001": ["张三", "A", 10000.00],
    "6222000000000002": ["李四", "F", 500.00],
    "6222000000000003": ["王五", "A", 200000.00],
    "6222000000000004": ["赵六", "A", 300.00],
    "6222000000000005": ["孙八", "A", 8000.00],
    "6222000000000404": ["钱七", "A", 5000.00],
}

# Accounts whose balance inquiry times out at the core system.
SLOW_ACCOUNTS = ("6222000000000404",)


def GetAccount(acctNo):
    account = ACCOUNTS.get(acctNo)
    if account is None:
        return [0, "ACC0001", "账户不存在"]
    return [1, None, None, [account[0], account[1]]]


def GetBalance(acctNo):
    account = ACCOUNTS.get(acctNo)
    if account is None:
        return [0, "ACC0001", "账户不存在"]
    if acctNo in SLOW_ACCOUNTS:
        return [3, "ACC0504", "核心系统查询超时"]
    return [1, None, None, [account[0], account[2]]]
