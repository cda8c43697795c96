# -*- coding: utf-8 -*-
"""The module faults.xml's trade TNM calls, without the function it calls."""


def Balance(request, response, first, second):
    return [1, None, None]
