# -*- coding: utf-8 -*-
"""Trades that end badly, as a hand-written script: one that spins, one
that will not be stopped, one that exits the interpreter, one that forks,
one that prints on every channel it has. zemtest must end each case and
go on with the next."""

import os
import sys
import time


def MSPIN_ENTRY(request, response):
    if request.get("pidfile"):
        with open(request["pidfile"], "w") as handle:
            handle.write("%d\n" % os.getpid())
    while True:
        pass


def MSTUBBORN_ENTRY(request, response):
    while True:
        try:
            time.sleep(10)
        except BaseException:
            pass


def MEXIT_ENTRY(request, response):
    os._exit(7)


def MFORK_ENTRY(request, response):
    child = os.fork()
    if child:
        os.waitpid(child, 0)
    return 1


def MPRINT_ENTRY(request, response):
    print("printed by the trade")
    sys.stdout.write('{"cases": []}\n')
    sys.stderr.write("written to standard error\n")
    os.write(1, b"written to descriptor 1\n")
    return 1
