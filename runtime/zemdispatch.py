# -*- coding: utf-8 -*-
"""zemtest's side of the workers (Python 2.7 and 3). Each worker is a
process of its own session running the cases of one job: its results come
on a pipe of their own, a line per case as the case ends, and what the
scripts print goes to a file of the run, cut per case. Every wait has a
bound: a worker that outlives --timeout by GRACE is killed, and one that a
case ended (os._exit, a crash, the kill) starts again with the cases after
it. However zemtest ends, no worker or process of its session outlives it.
"""

import errno
import json
import os
import select
import signal
import subprocess
import time

from zemkit import FindPython, FindVersion, PYTHON3, PythonWanted
from zemworker import FileRun

WORKER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "zemworker.py")
# How long past --timeout a worker may take to stop a case itself, and to
# end once it said it has.
GRACE = 5.0
# What a case printed is shown up to this many bytes (its end).
SHOWN_OUTPUT = 64 * 1024


class Settings(object):
    """What bounds each case: --timeout (0: none) and --max-visits; and
    whether the lines of the inline Python are counted."""

    def __init__(self, timeout=60.0, maxVisits=1000, lines=False):
        self.timeout = timeout
        self.maxVisits = maxVisits
        self.lines = lines


class WorkerRun(object):
    """The cases of one case file in one interpreter: the one of its script,
    or (python3 True or False) that version, its runs recorded to be
    compared. `onCase` sees each case's result as it ends."""

    def __init__(self, caseFile, cases, work, settings, python3=None, explore=None,
                 onCase=None):
        self.caseFile = caseFile
        self.work = work
        self.settings = settings
        self.compare = python3 is not None
        self.explore = explore
        self.onCase = onCase
        wanted = caseFile.python3 if python3 is None else python3
        self.python = FindPython(wanted) if python3 is None else FindVersion(python3)
        self.output = FileRun(None if self.python else PythonWanted(wanted))
        self.pending = list(cases)
        self.done = self.python is None or (not cases and explore is None)
        self.process = None
        self.reader = None
        self.halted = lambda: False  # whether the run as a whole has ended (-x)

    # -- the worker's life --

    def Start(self):
        if self.done:
            return
        number = len(os.listdir(self.work))
        job = {"script": self.caseFile.script, "document": self.caseFile.model is not None,
               "models": self.caseFile.models,
               "packages": [script for script, _ in self.caseFile.packages],
               "path": self.caseFile.paths, "cases": self.pending, "compare": self.compare,
               "timeout": self.settings.timeout, "maxVisits": self.settings.maxVisits,
               "lines": self.settings.lines}
        if self.explore is not None:
            job["explore"] = self.explore
            job["timeout"] = 0  # an exploration is bounded by --max-paths
        jobPath = os.path.join(self.work, "job-%d.json" % number)
        with open(jobPath, "wb") as handle:
            handle.write(json.dumps(job).encode("utf-8"))
        self.capture = os.path.join(self.work, "printed-%d" % number)
        self.running = list(self.pending)
        self.current = None      # (index in running, when it started, where its print began)
        self.startedAt = time.time()
        self.buffer = b""
        self.ended = False
        reader, writer = os.pipe()
        try:
            with open(self.capture, "ab") as printed:
                with open(os.devnull, "rb") as nothing:
                    self.process = _Spawn([self.python, WORKER, jobPath, str(writer)],
                                          nothing, printed, writer)
        except OSError as error:
            os.close(reader)
            self._Finish("cannot run %s: %s" % (self.python, error.strerror))
            return
        finally:
            os.close(writer)
        self.reader = reader

    def fileno(self):
        return self.reader

    def Deadline(self):
        """When the worker is killed unless it sends something first."""
        if self.done or not self.settings.timeout or self.explore is not None:
            return None
        since = self.current[1] if self.current else self.startedAt
        return since + self.settings.timeout + GRACE

    def Read(self):
        try:
            data = os.read(self.reader, 65536)
        except OSError as error:
            if error.errno == errno.EINTR:
                return
            raise
        if not data:
            self._Lost()
            return
        self.buffer += data
        while b"\n" in self.buffer and not self.done and not self.halted():
            line, self.buffer = self.buffer.split(b"\n", 1)
            self._Event(json.loads(line.decode("ascii")))

    def Expire(self):
        """The worker did not stop a case by --timeout: it is killed."""
        self._Kill()
        if self.current is None:
            self._Finish("importing %s took more than %g s (--timeout)"
                         % (self.caseFile.script, self.settings.timeout))
            return
        self._CaseLost("timed out after %g s (--timeout); the worker did not stop it and "
                       "was killed" % self.settings.timeout)

    def Kill(self):
        if self.process is not None:
            self._Kill()
        self._Close()

    # -- what it sends --

    def _Event(self, event):
        if "start" in event:
            self.current = (event["start"], time.time(), event["printed"])
        elif "case" in event:
            result = event["case"]
            start, end = result.pop("output")
            result["output"] = self._Printed(start, end)
            self._Case(result)
        elif "end" in event:
            ended = FileRun.FromData(event["end"])
            self.output.AddHits(ended.hits)
            self.output.AddLines(ended.lines)
            for field in ("error", "syntax", "paths", "budget", "absent", "standIns",
                          "owners"):
                setattr(self.output, field, getattr(ended, field))
            self.ended = True
            self._Reap()
            self._Finish(self.output.error)

    def _Case(self, result):
        self.output.AddHits(result.pop("hits"))
        self.output.cases.append(result)
        index = self.current[0] if self.current else len(self.output.cases) - 1
        self.pending = self.running[index + 1:]
        self.current = None
        if self.onCase is not None:
            self.onCase(result)

    def _Lost(self):
        """The channel closed before the worker said it had ended."""
        status = self._Reap()
        if self.current is not None:
            self._CaseLost("the worker under %s ended during the case (%s)"
                           % (self.python, _Status(status)))
            return
        lines = self._Printed(0, None).strip().splitlines()
        self._Finish("the run under %s stopped: %s"
                     % (self.python, lines[-1] if lines else _Status(status)))

    def _CaseLost(self, why):
        index, started, printed = self.current
        case = self.running[index]
        self._Case({"name": case["name"], "time": time.time() - started, "differences": [why],
                    "path": [], "traceback": [], "hits": {},
                    "output": self._Printed(printed, None)})
        self._Close()
        if self.pending:
            self.Start()
        else:
            self._Finish(None)

    def _Printed(self, start, end):
        try:
            with open(self.capture, "rb") as handle:
                handle.seek(start)
                data = handle.read() if end is None else handle.read(end - start)
        except (IOError, OSError):
            return u""
        text = data[-SHOWN_OUTPUT:]
        for encoding in ("utf-8", "gbk"):
            try:
                return text.decode(encoding)
            except UnicodeDecodeError:
                pass
        return text.decode("utf-8", "replace")

    def _Finish(self, error):
        self.output.error = error
        self.done = True
        self._Close()
        _Locate(self.caseFile, self.output)

    def _Close(self):
        if self.reader is not None:
            os.close(self.reader)
            self.reader = None

    def _Reap(self):
        """The worker's exit status, once it has ended (within GRACE); what
        it started in its session ends with it."""
        process, self.process = self.process, None
        if process is None:
            return None
        deadline = time.time() + GRACE
        while process.poll() is None and time.time() < deadline:
            time.sleep(0.01)
        _KillGroup(process)
        return process.wait()

    def _Kill(self):
        process = self.process
        if process is None:
            return
        _KillGroup(process)
        self.process = None
        process.wait()


def _Spawn(command, stdin, printed, writer):
    """The worker in a session of its own, so that a terminal's ^C reaches
    zemtest only and zemtest ends it and all it started."""
    if PYTHON3:
        return subprocess.Popen(command, stdin=stdin, stdout=printed, stderr=printed,
                                pass_fds=(writer,), start_new_session=True)
    return subprocess.Popen(command, stdin=stdin, stdout=printed, stderr=printed,
                            close_fds=False, preexec_fn=os.setsid)


def _KillGroup(process):
    try:
        os.killpg(process.pid, signal.SIGKILL)
    except OSError as error:
        if error.errno not in (errno.ESRCH, errno.EPERM):
            raise


def _Status(status):
    if status is None:
        return "no exit status"
    if status < 0:
        return "killed by signal %d" % -status
    return "exit status %d" % status


def _Locate(caseFile, output):
    """A script Python could not read is named at the line of the document
    the failing line comes from."""
    syntax = output.syntax
    if not syntax:
        return
    from zemorigin import ScriptPlace
    for (script, document), (shown, model) in zip(caseFile.sources, caseFile.models):
        if os.path.abspath(script) != syntax["script"]:
            continue
        place = ScriptPlace(script, syntax["line"], document, shown, model)
        if place is not None:
            output.error = "%s: %s: %s (%s does not import)" % (
                place, syntax["type"], syntax["text"], os.path.basename(script))


def Drive(runs, jobs=1, stopped=None):
    """Runs the workers, at most `jobs` at once, until each is done or
    `stopped()` says the run ends (-x): then those running are ended and
    the others never start."""
    waiting = list(runs)
    active = []
    try:
        while waiting or active:
            if stopped is not None and stopped():
                break
            while waiting and len(active) < jobs:
                run = waiting.pop(0)
                if stopped is not None:
                    run.halted = stopped
                run.Start()
                active.append(run)
            active = [run for run in active if not run.done]
            if not active:
                continue
            deadlines = [run.Deadline() for run in active if run.Deadline() is not None]
            wait = max(0.0, min(deadlines) - time.time()) if deadlines else None
            try:
                ready = select.select(active, [], [], wait)[0]
            except (select.error, OSError) as error:
                if error.args[0] == errno.EINTR:
                    continue
                raise
            for run in ready:
                if not run.done:
                    run.Read()
            now = time.time()
            for run in active:
                deadline = run.Deadline()
                if deadline is not None and now >= deadline:
                    run.Expire()
    finally:
        for run in active:
            run.Kill()


def Parts(cases, jobs):
    """The cases in at most `jobs` runs of neighbouring cases."""
    if not cases:
        return [cases]
    count = min(jobs, len(cases))
    size = -(-len(cases) // count)
    return [cases[start:start + size] for start in range(0, len(cases), size)]


def RunFile(caseFile, pattern, work, settings=None, explore=None, python3=None, onCase=None):
    """The file's chosen cases run by one worker, to their end."""
    run = WorkerRun(caseFile, caseFile.Cases(pattern), work, settings or Settings(),
                    python3, explore, onCase)
    Drive([run])
    return run.output
