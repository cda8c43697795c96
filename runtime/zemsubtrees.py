# -*- coding: utf-8 -*-
"""One walk of the explorer split across processes (Python 2.7 and 3).

After the walk's first path, the subtrees beside it are dealt in parts,
ranges of neighbouring subtrees in the walk's order, to processes forked
from this one, which explore them ahead as this process would: the parts
nearest where the walk is first, a process far ahead handing its part
back for a nearer one, a busy one giving the far half of its range to an
idle one. The runs are taken in the walk's order, each only where
everything that decided it is as one process would have had it: it makes
the choices that come next, no state it looked up at a step was entered
by a run taken before it (it would have joined that run there), and the
state where it joined was first entered by the run it joined. Where a
run does not fit, the walk sets its worker right: from the prefix the
walk has come to, with all the walk has noted, so that its runs from
there on are the walk's; where no worker can, the run is made here. So
the paths, their order, the hits and the contexts that decide which
request variants are walked are those of one process, however the walk
was split: the other processes only run ahead.

A state that holds an object made after the split, which a state names
by identity, cannot be compared across processes: the walk is then run
again here alone, from its start."""

import bisect
import errno
import fcntl
import gc
import heapq
import os
import select
import signal
import struct
import sys
import time

try:
    import cPickle as pickle
except ImportError:
    import pickle

from zemexplore import ENDING, NextPrefix

# A forked process numbers its own runs from here: a run it joined that
# the walk has not taken yet is not one of the walk's.
LOCAL = 1 << 40
_HEADER = struct.Struct(">Q")
# The fewest options a process gives away: a part starts with a run from
# the entry (or the nearest step it saved) to where the part starts.
GIVEN_AT_LEAST = 4
# Runs a worker keeps before it sends them, ahead of where the walk is.
BATCH = 32
# Seconds of silence after which the walk asks the busy workers how far
# they are, and after which one that does not answer is taken as stuck.
BEAT = 1.0
STUCK = 30.0
# Seconds a worker that had nothing to give is not asked again.
PAUSE = 0.05


def SplitPaths(walk, request, maxPaths, processes):
    """Every path under the request as walk.Walked gives them, up to
    maxPaths, explored by up to `processes` forked processes; None when
    the walk must run in this process alone (the caller then does)."""
    watch = walk.watch
    hitsBefore = dict(walk.hits)
    contextsBefore = dict((call, len(kept)) for call, kept in walk.contexts.seen.items())
    paths = [walk.Run(request, [], lambda run: paths[run], 0)]
    first = list(watch.chooser.trail)
    parts = Parts(first, processes)
    if not parts:
        return paths, False
    merge = _Merge(walk, request, maxPaths, paths, parts, first)
    # the runs the workers send are many small objects: collecting cycles
    # while they come would scan all the walk holds, again and again
    collecting = gc.isenabled()
    gc.disable()
    try:
        watch.Share()
        merge.Fork(processes)
        done = merge.Walk()
    finally:
        merge.Finish()
        if collecting:
            gc.enable()
        watch.stable = None
        watch.known = {}
    if done is not None:
        return done
    # a state held what only one process had: what ran goes, this process walks alone
    watch.unstable = False
    walk.hits = hitsBefore
    for call, count in contextsBefore.items():
        del walk.contexts.seen[call][count:]
    return None


class _Part(object):
    """A range of the walk: the paths from the prefix `root` on, up to
    the prefix `end` (None: to the walk's end), and what its worker has
    sent of it."""
    __slots__ = ("root", "end", "worker", "done", "unstable", "candidates", "epoch",
                 "position", "streaming")

    def __init__(self, root, end):
        self.root = root
        self.end = end
        self.worker = None      # the worker exploring it
        self.done = False       # its worker finished it, or was lost
        self.unstable = False   # a state in it held what only its worker made
        self.candidates = {}    # prefix -> a run the worker made
        self.epoch = 0          # how often the worker was set right in it
        self.position = None    # the prefix the worker said it runs next
        self.streaming = False  # the worker sends each run as it ends


def Parts(trail, wanted):
    """The subtrees beside the first path, whose choices are `trail`, in
    the walk's order, in up to `wanted` parts of neighbouring ones."""
    choices = [chosen for _, chosen in trail]
    roots = [(index, option) for index in range(len(trail) - 1, -1, -1)
             for option in range(trail[index][1] + 1, trail[index][0])]
    count = min(wanted, len(roots))
    starts = [len(roots) * part // count for part in range(count)]
    prefixes = [choices[:roots[start][0]] + [roots[start][1]] for start in starts] + [None]
    return [_Part(prefixes[index], prefixes[index + 1]) for index in range(count)]


def GivenAway(trail, end):
    """The far end of what is left of a range once the path of `trail`
    ran in it, to give to another process: about half of the options
    left at its choices (the shallowest, which the walk takes last), from
    the one it starts at on to `end`; None when nothing is left."""
    choices = [chosen for _, chosen in trail]
    # a choice above where the path parts from `end` changed leads past it
    first = 0
    if end is not None:
        while first < min(len(end), len(choices)) and choices[first] == end[first]:
            first += 1
        if first >= len(end):
            return None  # the path is past the range: nothing of it is left
        if first < len(choices) and not choices[:first] + [choices[first] + 1] < end:
            first += 1  # the next option there is where `end` starts
    levels = [(index, trail[index][0] - trail[index][1] - 1) for index in range(first, len(trail))
              if trail[index][1] + 1 < trail[index][0]]
    left = sum(options for _, options in levels)
    if left < GIVEN_AT_LEAST * 2:
        return None  # what another process would take longer to set out for than to run
    given = 0
    for index, options in levels:
        given += options
        if 2 * given >= left:
            return choices[:index] + [choices[index] + 1]
    return None


class _Worker(object):
    """A forked process and the two pipes to it."""
    __slots__ = ("pid", "tasks", "results", "part", "dealt", "asked", "refused", "yielding",
                 "out", "sentEntries", "sentPaths")

    def __init__(self, pid, tasks, results):
        self.pid = pid
        self.tasks = tasks
        self.results = results
        self.part = None        # the part it explores
        self.dealt = 0          # when it was dealt that part, in deals
        self.asked = None       # when it was asked to give part of its range away
        self.refused = 0.0      # when it last had nothing to give
        self.yielding = False   # it was asked to give its part back
        self.out = b""          # what is queued for it, not yet written
        self.sentEntries = 0    # how much of the walk's table it was sent
        self.sentPaths = 0


class _Merge(object):
    """The walk as one process would run it, from the parts the forked
    processes explored ahead and, where a run of theirs does not fit,
    from runs here."""

    def __init__(self, walk, request, maxPaths, paths, parts, first):
        self.walk = walk
        self.request = request
        self.maxPaths = maxPaths
        self.paths = paths
        self.parts = parts
        self.roots = [part.root for part in parts]  # in the walk's order, as the parts
        self.waiting = []                           # the parts no worker has, by root
        self.queued = 0
        for part in parts:
            self._Waiting(part)
        self.trail = first
        self.table = walk.watch.entered          # the walk's: (step key, digest) -> run
        self.entries = list(self.table.items())  # in the order the walk noted them
        self.workers = []
        self.sated = False
        self.deals = 0
        self.pid = os.getpid()

    def Fork(self, count):
        for _ in range(count):
            tasks = os.pipe()
            results = os.pipe()
            for stream in (sys.stdout, sys.stderr):
                try:
                    stream.flush()  # a child must not print again what this process buffered
                except Exception:  # noqa: BLE001 - a stream the scripts closed or replaced
                    pass
            pid = os.fork()
            if pid == 0:
                os.close(tasks[1])
                os.close(results[0])
                for worker in self.workers:
                    os.close(worker.tasks)
                    os.close(worker.results)
                try:
                    _Serve(self.walk, self.request, self.maxPaths, tasks[0], results[1])
                finally:
                    os._exit(0)
            os.close(tasks[0])
            os.close(results[1])
            flags = fcntl.fcntl(tasks[1], fcntl.F_GETFL)
            fcntl.fcntl(tasks[1], fcntl.F_SETFL, flags | os.O_NONBLOCK)
            self.workers.append(_Worker(pid, tasks[1], results[0]))
        for worker in list(self.workers):
            self._Deal(worker)

    def Finish(self):
        if os.getpid() != self.pid:
            os._exit(0)  # a process the scripts forked ends where it would
        for worker in list(self.workers):
            self._End(worker)

    def _End(self, worker):
        if worker not in self.workers:
            return  # lost already
        self.workers.remove(worker)
        for descriptor in (worker.tasks, worker.results):
            try:
                os.close(descriptor)
            except OSError:
                pass
        try:
            os.kill(worker.pid, signal.SIGKILL)
        except OSError:
            pass
        try:
            os.waitpid(worker.pid, 0)
        except OSError:
            pass

    def _Deal(self, worker):
        """Hands the worker the first part in the walk's order no one
        explores, with what the walk has noted since it was last sent
        any; else asks a busy worker to give part of its range away."""
        worker.part = None
        if not self.waiting:
            # the one that has explored its part longest has likely most left;
            # one that had nothing to give is let be a while
            now = time.time()
            busy = [other for other in self.workers if other.part is not None and not other.asked
                    and now - other.refused > PAUSE]
            if busy:
                self._Ask(min(busy, key=lambda other: other.dealt))
            return
        part = heapq.heappop(self.waiting)[2]
        worker.part, part.worker = part, worker
        self.deals += 1
        worker.dealt = self.deals
        self._Tell(worker, ("part", part.root, part.end))

    def _Tell(self, worker, message):
        """Sends the worker the message with what the walk has noted since
        it was last sent any."""
        entries = self.entries[worker.sentEntries:]
        ended = dict((run, dict((key, self.paths[run][key]) for key in ENDING))
                     for run in range(worker.sentPaths, len(self.paths)))
        if not self._Post(worker, message + (entries, ended)):
            self._Lost(worker)
            return
        worker.sentEntries = len(self.entries)
        worker.sentPaths = len(self.paths)

    def _Resync(self, part, prefix):
        """Sets the part's worker to go on from the prefix the walk has come
        to, with all the walk has noted: from there on its runs are the
        walk's, and it sends each as it ends."""
        part.epoch += 1
        part.position = prefix
        part.streaming = True
        part.candidates.clear()
        self._Tell(part.worker, ("resync", part.epoch, prefix))

    def _Ask(self, worker):
        """Asks the worker to give part of its range away; its answer, after
        the run it is in, also says it is not stuck in that run."""
        worker.asked = time.time()
        if not self._Post(worker, ("give",)):
            self._Lost(worker)

    def _Waiting(self, part):
        self.queued += 1
        heapq.heappush(self.waiting, (part.root, self.queued, part))

    def _Post(self, worker, value):
        """Queues the value for the worker and writes what the pipe takes
        now: this process never waits on a worker, which may itself wait
        until this one reads what it sent."""
        worker.out += _Framed(value)
        return self._Flush(worker)

    def _Flush(self, worker):
        """Writes what the worker's pipe takes of what is queued for it;
        False when the worker is gone."""
        try:
            while worker.out:
                worker.out = worker.out[os.write(worker.tasks, worker.out):]
        except OSError as error:
            if error.errno in (errno.EAGAIN, errno.EWOULDBLOCK):
                return True
            return False
        return True

    def _Lost(self, worker):
        """A worker that died, or is stuck in a run: its part is walked here."""
        part = worker.part
        if part is not None:
            part.done = True
            part.worker = None
        self._End(worker)

    def _Listen(self):
        """Hears from the workers, what the first to speak says. A worker
        that has not answered for STUCK seconds is stuck in a run (one the
        walk may never make, as the worker knew less than it): it is ended
        and its part walked here."""
        busy = [worker for worker in self.workers if worker.part is not None]
        if not busy:
            return
        queued = [worker for worker in self.workers if worker.out]
        ready, writable, _ = select.select([worker.results for worker in busy],
                                           [worker.tasks for worker in queued], [], BEAT)
        for worker in queued:
            if worker.tasks in writable and worker in self.workers and not self._Flush(worker):
                self._Lost(worker)
        for worker in busy:
            if worker.results in ready and worker in self.workers:
                self._Heard(worker)
        if ready or writable:
            return
        for worker in busy:
            if not worker.asked:
                self._Ask(worker)
            elif time.time() - worker.asked > STUCK:
                self._Lost(worker)

    def _Heard(self, worker):
        message = _Receive(worker.results)
        if message is False:
            self._Lost(worker)
            return
        worker.asked = None
        if message[0] == "given":
            start = message[1]
            if start is None:
                worker.refused = time.time()
            else:
                self._Split(worker.part, start)
                self._Nearer()
        else:
            _, epoch, runs, position, done = message
            part = worker.part
            if runs is None:
                part.unstable = True
            else:
                part.candidates.update((tuple(run["prefix"]), run) for run in runs)
            if epoch == part.epoch:
                part.position = position
            if done:
                if position is not None and (part.end is None or position < part.end):
                    self._Split(part, position)  # it gave the rest back
                part.done, part.worker, worker.part = True, None, None
                worker.yielding = False
        for idle in [other for other in self.workers if other.part is None]:
            self._Deal(idle)

    def Walk(self):
        """(paths, whether the budget ended first), or None."""
        paths = self.paths
        prefix = NextPrefix(self.trail)
        here = False  # the last run taken ran here: its saved states are this process's
        index = 0
        while index < len(self.parts):
            part = self.parts[index]
            taken = {}  # the worker's number of a run -> the walk's
            while prefix is not None and (part.end is None or prefix < part.end):
                if part.unstable:
                    return None
                if len(paths) >= self.maxPaths:
                    return paths, True
                run = part.candidates.pop(tuple(prefix), None)
                if run is not None and _Fits(run, self.table, taken):
                    trail = self._Take(run, taken)
                    here = False
                elif self._Helped(part, prefix, run is not None):
                    continue
                else:
                    trail = self._Run(prefix, here)
                    if trail is None:
                        return None
                    here = True
                prefix = NextPrefix(trail)
            index += 1
        return paths, False

    def _Split(self, part, start):
        """The part from `start` on becomes a part of its own, to deal."""
        rest = _Part(start, part.end)
        # right after the part it came from: the roots keep the walk's order
        at = bisect.bisect(self.roots, start)
        self.parts.insert(at, rest)
        self.roots.insert(at, start)
        part.end = start
        self._Waiting(rest)

    def _Nearer(self):
        """With parts nearer where the walk is waiting and no worker idle,
        the worker furthest ahead gives its part back to take one."""
        if not self.waiting or any(worker.part is None for worker in self.workers):
            return
        nearest = self.waiting[0][0]
        ahead = [worker for worker in self.workers
                 if worker.part is not None and not worker.yielding and worker.part.root > nearest]
        if ahead:
            furthest = max(ahead, key=lambda worker: worker.part.root)
            furthest.yielding = True
            if not self._Post(furthest, ("yield",)):
                self._Lost(furthest)

    def _Helped(self, part, prefix, rejected):
        """Whether a worker will send the run of the prefix: then, having
        set it right where it went astray, this hears from the workers;
        else the walk runs it here."""
        worker = part.worker
        if worker is None:
            if part.done or not self.workers:
                return False
            self._Listen()  # the part waits for a worker
            return True
        if not worker.asked and time.time() - worker.refused > PAUSE:
            self._Ask(worker)  # others may help with what it has left
        if rejected or (part.position is not None and part.position != prefix):
            self._Resync(part, prefix)
        elif not part.streaming:
            # the walk has come to the part: from now on its worker sends each run
            part.streaming = True
            if not self._Post(worker, ("stream",)):
                self._Lost(worker)
        self._Listen()
        return True

    def _Take(self, run, taken):
        """The worker's run, as the walk's next; its trail."""
        number = len(self.paths)
        path = run["path"]
        if run["joined"] is not None:
            path["joined"]["path"] = _Number(run["joined"], taken) + 1
        self.walk.Count(run["hits"])
        self.walk.contexts.Take(run["contexts"])
        self._Sated()
        taken[run["number"]] = number
        self._Note(_Looked(run["checks"], run["joined"]), number)
        self.paths.append(path)
        return run["trail"]

    def _Run(self, prefix, here):
        """The walk's next run, run here; its trail, None when unstable."""
        watch = self.walk.watch
        number = len(self.paths)
        path = self.walk.Run(self.request, prefix, self.paths.__getitem__, number,
                             priming=not here)
        if watch.unstable:
            return None
        self._Note(_Looked(watch.checks, watch.joined), number)
        self.paths.append(path)
        self._Sated()
        return watch.chooser.trail

    def _Sated(self):
        """Once the walk keeps all the contexts it keeps, the workers copy
        no more of them."""
        if self.sated or not self.walk.contexts.Full():
            return
        self.sated = True
        for worker in list(self.workers):
            if not self._Post(worker, ("sated",)):
                self._Lost(worker)

    def _Note(self, looked, number):
        """The states the run entered first, for the workers dealt parts
        later."""
        noted = set()
        for key in looked:
            if self.table.setdefault(key, number) == number and key not in noted:
                noted.add(key)
                self.entries.append((key, number))


def _Looked(checks, joined):
    """The states a run looked up without joining there."""
    return checks[:-1] if joined is not None else checks


def _Number(run, taken):
    """The walk's number of a run a worker joined, None when the walk did
    not take that run."""
    return run if run < LOCAL else taken.get(run - LOCAL)


def _Fits(run, table, taken):
    """Whether the worker's run is the walk's: no state it looked up was
    entered before (it would have joined there), and where it joined is
    where the walk had that state first."""
    if any(key in table for key in _Looked(run["checks"], run["joined"])):
        return False
    if run["joined"] is None:
        return True
    number = _Number(run["joined"], taken)
    return number is not None and table.get(run["checks"][-1]) == number


def _Serve(walk, request, maxPaths, tasks, results):
    """A forked process: explores each part it is handed and sends back
    its runs, until the pipe closes."""
    gc.enable()  # the scripts run here as they would anywhere
    watch = walk.watch
    ended = {}
    pid = os.getpid()
    while True:
        message = _Receive(tasks)
        if not message:
            return
        if message[0] == "sated":
            walk.contexts.sated = True
        if message[0] != "part":
            continue  # meant for a part it has finished
        _, root, end, entries, endings = message
        watch.known.update(entries)
        ended.update(endings)
        try:
            _Explore(walk, request, maxPaths, root, end, ended, tasks, results)
        except Exception:  # noqa: BLE001 - the walk runs what is left of the part itself
            _Send(results, ("runs", -1, [], None, True))
        if os.getpid() != pid:
            os._exit(0)  # a process the scripts forked ends where it would


def _Explore(walk, request, maxPaths, root, end, ended, tasks, results):
    """Explores the part from `root` up to `end` as this process walks
    it, sending its runs a batch at a time (each as it ends once the walk
    has set it right), with the prefix it runs next."""
    watch = walk.watch
    watch.entered = {}  # what runs of other parts noted here is no part of the walk
    own, pending = [], []
    epoch, streaming, priming = 0, False, True
    prefix = root

    def Joined(number):
        return own[number - LOCAL] if number >= LOCAL else ended[number]
    while prefix is not None and len(own) < maxPaths:
        walk.contexts.collected = {}
        path = walk.Run(request, prefix, Joined, LOCAL + len(own), priming=priming)
        priming = False
        if watch.unstable:
            _Send(results, ("runs", epoch, None, None, True))
            return
        trail = list(watch.chooser.trail)
        pending.append({"prefix": prefix, "number": len(own), "trail": trail,
                        "checks": list(watch.checks), "path": path, "hits": walk.gained,
                        "joined": watch.joined[0] if watch.joined is not None else None,
                        "contexts": walk.contexts.collected})
        own.append(path)
        prefix = NextPrefix(trail)
        flush = streaming or len(pending) >= BATCH
        for message in _Messages(tasks):
            if message[0] == "give":
                given = GivenAway(trail, end)
                _Send(results, ("given", given))
                end = given or end
            elif message[0] == "stream":
                flush = streaming = True
            elif message[0] == "sated":
                walk.contexts.sated = True
            elif message[0] == "yield":
                # the walk wants this process nearer where it is: the rest goes back
                _Send(results, ("runs", epoch, pending, prefix, True))
                return
            elif message[0] == "resync":
                _, epoch, prefix, entries, endings = message
                watch.known.update(entries)
                ended.update(endings)
                watch.entered = {}  # what its own runs noted may not be the walk's
                pending, streaming, priming = [], True, True
        if prefix is not None and end is not None and prefix >= end:
            prefix = None
        if flush and prefix is not None:
            _Send(results, ("runs", epoch, pending, prefix, False))
            pending = []
    _Send(results, ("runs", epoch, pending, None, True))


def _Messages(tasks):
    """What the walk has sent and this process not read yet."""
    messages = []
    while select.select([tasks], [], [], 0)[0]:
        message = _Receive(tasks)
        if message is False:
            os._exit(0)  # the walk is gone
        messages.append(message)
    return messages


def _Framed(value):
    """The value as it crosses a pipe. A value that cannot be pickled
    (what the scripts put in a request) crosses as None: the walk then
    runs alone."""
    try:
        data = pickle.dumps(value, 2)
    except Exception:  # noqa: BLE001 - whatever the scripts hold
        data = pickle.dumps((value[0], None), 2)
    return _HEADER.pack(len(data)) + data


def _Send(descriptor, value):
    """Writes the value whole; False when the other end is gone."""
    data = _Framed(value)
    try:
        while data:
            data = data[os.write(descriptor, data):]
    except OSError:
        return False
    return True


def _Receive(descriptor):
    """The next value, False at the end of the pipe."""
    header = _Read(descriptor, _HEADER.size)
    if header is None:
        return False
    data = _Read(descriptor, _HEADER.unpack(header)[0])
    if data is None:
        return False
    return pickle.loads(data)


def _Read(descriptor, size):
    chunks, left = [], size
    while left:
        try:
            chunk = os.read(descriptor, min(left, 1 << 20))
        except OSError:
            return None
        if not chunk:
            return None
        chunks.append(chunk)
        left -= len(chunk)
    return b"".join(chunks)
