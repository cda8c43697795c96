# -*- coding: gbk -*-
"""Stub of the reply packer (a list-call function).

BuildReply(__REQ__, __RSP__, values, keys) joins the values with '|' and
stores the packet under keys[0] of the response.
"""


def _Text(value):
    if isinstance(value, float):
        return "%.2f" % value
    if value is None:
        return ""
    return str(value)


def BuildReply(req, rsp, values, keys):
    if not keys:
        return [0, "PCK0001", "没有指定返回包字段"]
    rsp[keys[0]] = "|".join([_Text(value) for value in values])
    return [1, None, None]
