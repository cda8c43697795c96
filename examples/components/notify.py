# -*- coding: gbk -*-
"""Stub of the SMS notification service, reserved for a later release."""


def SendSms(acctNo, text):
    return [1, None, None, []]
