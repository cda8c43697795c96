# -*- coding: gbk -*-
"""Stub of a separately compiled journal component (entry-function form)."""

_journal = []


def COMP_WriteJournal_ENTRY(__REQ__, __RSP__, __SND__, __RCV__):
    _journal.append((__REQ__.get("acct_no"), __REQ__.get("amount")))
    __RSP__["journal_no"] = "JN%06d" % len(_journal)
    return True
