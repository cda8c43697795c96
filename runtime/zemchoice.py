# -*- coding: utf-8 -*-
"""Which cases a run chooses (Python 2.7 and 3): those whose name holds
-k's pattern, with --lf those that failed last time (the cache beside the
case file), with --shard K/N the K-th of N slices of all of them."""

import json
import os
import re

from zeminput import ReadJson
from zemoutput import BadInput, Write

CACHE_NAME = ".zemtest_cache"
CACHE_FORMAT = "zemtest-cache"
CACHE_VERSION = 1


def ParseShard(value):
    """--shard K/N as (K, N), 1 <= K <= N."""
    match = re.match(r"^(\d+)/(\d+)$", value or "")
    if not match or not 1 <= int(match.group(1)) <= int(match.group(2)):
        raise BadInput("--shard takes K/N, the K-th of N slices (1 <= K <= N), not %s" % value)
    return int(match.group(1)), int(match.group(2))


def Shard(chosen, shard):
    """The K-th of N slices of the cases of all files in their order: the
    i-th case of the run goes to slice i mod N, so that each slice gets its
    share and a slice holds the same cases from run to run."""
    if shard is None:
        return chosen
    index, count = shard
    sliced = []
    position = 0
    for cases in chosen:
        mine = []
        for case in cases:
            if position % count == index - 1:
                mine.append(case)
            position += 1
        sliced.append(mine)
    return sliced


def CachePath(caseFile):
    return os.path.join(os.path.dirname(os.path.abspath(caseFile)), CACHE_NAME)


def LastFailed(caseFile):
    """The names of the file's cases that failed when it last ran."""
    path = CachePath(caseFile)
    if not os.path.exists(path):
        return []
    cache = ReadJson(path)
    if not isinstance(cache, dict) or cache.get("format") != CACHE_FORMAT or \
            not isinstance(cache.get("failed"), dict):
        raise BadInput("%s: not a cache zemtest wrote; remove it" % path)
    names = cache["failed"].get(os.path.basename(caseFile), [])
    return names if isinstance(names, list) else []


def Remember(caseFile, ran, failed, outputs):
    """Keeps in the cache which cases failed: those of this run, and of the
    cases it did not run, those that failed before. Written only when
    there is something to keep or to forget, never onto an input."""
    path = CachePath(caseFile)
    before = LastFailed(caseFile)
    now = sorted(set(name for name in before if name not in ran) | set(failed))
    if now == sorted(before):
        return
    cache = {"format": CACHE_FORMAT, "version": CACHE_VERSION, "failed": {}}
    if os.path.exists(path):
        cache["failed"] = ReadJson(path)["failed"]
    cache["failed"][os.path.basename(caseFile)] = now
    try:
        outputs.Check("the cache", path)
        Write(path, json.dumps(cache, indent=1, sort_keys=True, ensure_ascii=False) + "\n")
    except BadInput:
        pass  # a folder zemtest may not write keeps no cache: the run is what counts
