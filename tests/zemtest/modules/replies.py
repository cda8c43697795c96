# -*- coding: utf-8 -*-
"""The reply builder reply.xml's trade calls: it answers that it worked
and builds no reply (no __SNDPCK__)."""


def Build(request, response, *names):
    return [1, None, None]
