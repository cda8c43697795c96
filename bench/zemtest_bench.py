# -*- coding: utf-8 -*-
"""`make bench`, zemtest: 1,000 cases of the bank examples in one case
file, and a trade of 100 steps x 30 nodes run with coverage and without;
then zemflow drawing that trade with its coverage painted and without;
--explore of the bank examples and of generated trades of 30 steps x 10,
20 and 40 nodes and of 15, 30, 60 and 120 steps x 10 nodes branching on
every call (time per path, which stays flat when the exploration is
linear), and the replay of each recording (time per kilobyte of the
case file); 8 trades and then one trade explored by 1 and by 4 workers;
last, choosing the paths a recording keeps among 2,000 to 16,000
synthetic paths (time per path, flat when the choice is linear).

    python3 bench/zemtest_bench.py BUILD_DIR

Each figure is the median CPU time of a few runs of the whole zemtest
command (its children included), less
the same command choosing no case (compiling the document and reading its
model, which does not depend on the cases)."""

import json
import os
import random
import subprocess
import sys
import resource
import time

SOURCE_DIR = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
EXAMPLES = os.path.join(SOURCE_DIR, "examples")
RUNTIME = os.path.join(SOURCE_DIR, "runtime")
ZEMTEST = os.path.join(RUNTIME, "zemtest.py")
# An exploration takes a fraction of a second beside the compile it is
# measured against: more runs steady the median.
EXPLORE_RUNS = 7


def Output(command, environment):
    """The standard output of the command, which must end as zemtest ends
    a run (1: a case failed or a path is faulty; 3: --max-paths ended a
    walk; 5: no case chosen)."""
    with open(os.devnull, "wb") as null:
        child = subprocess.Popen(command, stdout=subprocess.PIPE, stderr=null, env=environment)
        output = child.communicate()[0]
    if child.returncode not in (0, 1, 3, 5):
        sys.exit("bench: %s ended with status %d" % (" ".join(command), child.returncode))
    return output


def Median(times):
    return sorted(times)[len(times) // 2]


def CpuTime():
    """The CPU time the children waited for so far have spent."""
    usage = resource.getrusage(resource.RUSAGE_CHILDREN)
    return usage.ru_utime + usage.ru_stime


def Seconds(command, environment, runs=3, clock=CpuTime):
    """The median time of the command: by default its CPU time and its
    children's (a shared machine's wall time says more about the other
    users); with clock=time.time its wall time, as what workers in
    parallel save is time waited, not CPU time spent."""
    times = []
    for _ in range(runs):
        before = clock()
        Output(command, environment)
        times.append(clock() - before)
    return Median(times)


def WallSeconds(command, environment, runs=3):
    return Seconds(command, environment, runs, clock=time.time)


def Cores():
    try:
        return len(os.sched_getaffinity(0))
    except AttributeError:
        return os.cpu_count() or 1


def Generated(build, docs, trades, steps, nodes, jumps=2):
    """A generated document of trades branching on every call, each
    node with `jumps` jumps."""
    document = os.path.join(docs, "explore-%d-trades-%dx%dx%d.xml" % (trades, steps, nodes, jumps))
    subprocess.check_call([os.path.join(build, "bench", "docgen"), "project", "--segments", "1",
                           "--trades", str(trades), "--functions", "1", "--steps", str(steps),
                           "--nodes", str(nodes), "--args", "1", "--jumps", str(jumps),
                           "--debug", "0", "-o", document])
    return document


def ParallelCases(docs, environment, python):
    """The bank cases at 500, 1,000 and 2,000 with -j 1 (the time a case
    takes should not grow with their number), and 2,000 with -j 4."""
    print("zemtest -j: wall seconds, medians of 3 runs, less the run choosing no case "
          "(%d cores)" % Cores())
    fixed = None
    for count in (500, 1000, 2000):
        bank = BankCases(docs, count)
        if fixed is None:
            fixed = WallSeconds([python, ZEMTEST, "-q", "-k", "no such case", bank], environment)
        one = WallSeconds([python, ZEMTEST, "-q", bank], environment) - fixed
        print("bank examples, %d cases, -j 1: %.2f s (%.2f ms a case)"
              % (count, one, 1000 * one / count))
    four = WallSeconds([python, ZEMTEST, "-q", "-j", "4", bank], environment) - fixed
    print("bank examples, 2000 cases, -j 4: %.2f s, x%.2f faster than -j 1"
          % (four, one / four if four > 0 else 0.0))


def BankCases(docs, count):
    """The examples' own cases, repeated under new names."""
    with open(os.path.join(EXAMPLES, "zbank.tests.json"), "rb") as handle:
        data = json.loads(handle.read().decode("utf-8"))
    cases = data["cases"]
    data["cases"] = [dict(cases[i % len(cases)], name="case %d" % i) for i in range(count)]
    data["document"] = os.path.join(EXAMPLES, "zbank.xml")
    data["packages"] = [os.path.join(EXAMPLES, "bankpkg.xml")]
    data["path"] = [os.path.join(EXAMPLES, "components")]
    path = os.path.join(docs, "zemtest-bank-%d.json" % count)
    with open(path, "wb") as handle:
        handle.write(json.dumps(data).encode("utf-8"))
    return path


def LargeTradeCases(build, docs, count):
    """Cases of the one trade of a generated document of 100 steps of 30
    nodes, every call answering success, so that the whole trade runs."""
    document = os.path.join(docs, "trade-100x30.xml")
    subprocess.check_call([os.path.join(build, "bench", "docgen"), "project", "--segments", "1",
                           "--trades", "1", "--functions", "1", "--steps", "100",
                           "--nodes", "30", "--args", "1", "--debug", "0", "-o", document])
    model = json.loads(subprocess.check_output(
        [os.path.join(build, "zemflow"), document, "--format", "json"]).decode("utf-8"))
    trade = model["trades"][0]
    stubs = {}
    for step in trade["steps"]:
        if step.get("component"):
            stubs[step["component"]] = {"answer": True}
        for node in step["nodes"]:
            if node.get("import") and node["type"] == 7:
                stubs[node["target"]] = {"answer": True}
            elif node.get("import"):
                stubs[node["target"]] = {"answer": [1, None, None, [0]]}
    case = {"name": "whole trade", "trade": trade["name"], "request": {}, "stubs": stubs}
    data = {"document": document,
            "cases": [dict(case, name="case %d" % i) for i in range(count)]}
    path = os.path.join(docs, "zemtest-trade-100x30.json")
    with open(path, "wb") as handle:
        handle.write(json.dumps(data).encode("utf-8"))
    return path, sum(len(step["nodes"]) for step in trade["steps"])


def main(argv):
    build = os.path.abspath(argv[1] if len(argv) > 1 else "build")
    docs = os.path.join(build, "bench", "docs")
    if not os.path.isdir(docs):
        os.makedirs(docs)
    environment = dict(os.environ, ZEMC_BINARY=os.path.join(build, "zemc"),
                       ZEMFLOW_BINARY=os.path.join(build, "zemflow"))
    python = sys.executable
    print("zemtest: CPU seconds, medians of 3 runs, less the run choosing no case")

    bank = BankCases(docs, 1000)
    fixed = Seconds([python, ZEMTEST, "-q", "-k", "no such case", bank], environment)
    on = Seconds([python, ZEMTEST, "-q", bank], environment) - fixed
    off = Seconds([python, ZEMTEST, "-q", "--no-coverage", bank], environment) - fixed
    # coverage here counts the lines of the examples' inline Python too
    print("bank examples, 1,000 cases in one file: %.2f s with coverage (%.2f ms a case), "
          "%.2f s without: coverage costs x%.2f; compile and model %.2f s"
          % (on, 1000 * on / 1000, off, on / off if off > 0 else 0.0, fixed))

    trade, nodes = LargeTradeCases(build, docs, 50)
    fixed = Seconds([python, ZEMTEST, "-q", "-k", "no such case", trade], environment)
    on = Seconds([python, ZEMTEST, "-q", trade], environment) - fixed
    off = Seconds([python, ZEMTEST, "-q", "--no-coverage", trade], environment) - fixed
    print("trade of 100 steps x 30 nodes (%d nodes), 50 cases: %.2f s with coverage, %.2f s "
          "without: coverage costs x%.2f" % (nodes, on, off, on / off if off > 0 else 0.0))

    counted = os.path.join(docs, "zemtest-trade-100x30.coverage.json")
    Seconds([python, ZEMTEST, "-q", "-k", "case 0", "--coverage", counted, trade], environment,
            runs=1)
    document = os.path.join(docs, "trade-100x30.xml")
    picture = os.path.join(docs, "trade-100x30.svg")
    zemflow = os.path.join(build, "zemflow")
    plain = Seconds([zemflow, document, "-o", picture], environment)
    painted = Seconds([zemflow, "--coverage", counted, document, "-o", picture], environment)
    print("zemflow, the same trade drawn: %.2f s with its coverage painted, %.2f s without: "
          "painting costs x%.2f" % (painted, plain, painted / plain if plain > 0 else 0.0))
    ParallelCases(docs, environment, python)
    Explorations(build, docs, environment, python)
    Choosing()
    return 0


def Paths(command, environment):
    """The count of paths an exploration ran, from its last line."""
    return int(Output(command, environment).decode("utf-8").splitlines()[-1].split()[0])


def Explorations(build, docs, environment, python):
    print("zemtest --explore: CPU seconds, medians of %d runs, less the run stopping after "
          "one path" % EXPLORE_RUNS)
    for name in ("zbank.xml", "bankpkg.xml"):
        command = [python, ZEMTEST, "--explore", os.path.join(EXAMPLES, name)]
        fixed = Seconds(command + ["--max-paths", "1"], environment, EXPLORE_RUNS)
        seconds = Seconds(command, environment, EXPLORE_RUNS) - fixed
        paths = Paths(command, environment)
        print("%s: %d paths in %.2f s, %.0f paths/s" % (name, paths, seconds,
                                                       paths / seconds if seconds > 0 else 0.0))
    for steps, nodes in ((30, 10), (30, 20), (30, 40), (15, 10), (60, 10), (120, 10)):
        Exploration(build, docs, environment, python, steps, nodes)
    ParallelTrades(build, docs, environment, python, 8, 30, 20)
    # one trade, its walk split: one whose paths follow one chain of
    # choices, and one whose calls branch three ways (10,000 paths)
    ParallelTrades(build, docs, environment, python, 1, 120, 10)
    ParallelTrades(build, docs, environment, python, 1, 30, 20, 3)


def ParallelTrades(build, docs, environment, python, trades, steps, nodes, jumps=2):
    """A generated document explored by 1 and by 4 workers, which must
    report the same."""
    command = [python, ZEMTEST, "--explore", Generated(build, docs, trades, steps, nodes, jumps)]
    fixed = WallSeconds(command + ["--max-paths", "1"], environment)
    one = WallSeconds(command + ["-j", "1"], environment) - fixed
    four = WallSeconds(command + ["-j", "4"], environment) - fixed
    same = Output(command + ["-j", "1"], environment) == Output(command + ["-j", "4"], environment)
    print("%d trade%s of %d steps x %d nodes (%d jumps a node), wall seconds, medians of 3, "
          "less the compile and model (%.2f s): -j 1 %.2f s, -j 4 %.2f s, x%.2f (on %d cores, "
          "other users' load included); the reports %s"
          % (trades, "s" if trades > 1 else "", steps, nodes, jumps, fixed, one, four,
             one / four if four > 0 else 0.0, Cores(), "are the same" if same else "DIFFER"))


def Exploration(build, docs, environment, python, steps, nodes):
    """One generated trade explored, then explored with --record and the
    recording replayed."""
    document = Generated(build, docs, 1, steps, nodes)
    command = [python, ZEMTEST, "--explore", document]
    fixed = Seconds(command + ["--max-paths", "1"], environment, EXPLORE_RUNS)
    seconds = Seconds(command, environment, EXPLORE_RUNS) - fixed
    paths = Paths(command, environment)
    # a longer path runs more nodes: the time a node run shows whether a
    # path costs what it runs
    counted = os.path.join(docs, "explore-%dx%d.coverage.json" % (steps, nodes))
    Output(command + ["--coverage", counted], environment)
    run = NodesRun(counted)
    recording = os.path.join(docs, "explore-%dx%d.cases.json" % (steps, nodes))
    recorded = Seconds(command + ["--record", recording, "--force"], environment, 3) - fixed
    size = os.path.getsize(recording) / 1024.0
    replay = [python, ZEMTEST, "-q", "--no-coverage", recording]
    replayFixed = Seconds(replay + ["-k", "no such case"], environment)
    replayed = Seconds(replay, environment) - replayFixed
    print("trade of %d steps x %d nodes: %d paths in %.2f s, %.2f ms a path, %.0f us a node "
          "run (%.1f a path); with --record %.2f s, %.0f KB; its replay %.2f s, %.2f ms a KB"
          % (steps, nodes, paths, seconds, 1000 * seconds / paths,
             1e6 * seconds / run if run else 0.0, run / float(paths), recorded, size, replayed,
             1000 * replayed / size if size else 0.0))


def NodesRun(coverage):
    """How many times the explored paths ran a node, from the coverage."""
    with open(coverage) as handle:
        data = json.load(handle)
    return sum(node["hits"] for document in data["documents"]
               for owner in document["trades"] + document["components"]
               for step in owner.get("steps", []) + [owner]
               for node in step.get("nodes", []))


def SyntheticPaths(count, draw):
    """Explored paths as a walk of 8 trades leaves them: each takes 20 of
    a pool of jumps that grows with the paths, one in a hundred faulty."""
    pool = count // 2
    paths = []
    for index in range(count):
        path = {"kind": "trade", "name": "T%d" % (index % 8), "case": {},
                "taken": sorted("j%d" % jump for jump in draw.sample(range(pool), 20))}
        if index % 100 == 7:
            path["fault"] = "ZEMC0E001"
        paths.append(path)
    return paths


def Choosing():
    """How choosing the paths a recording keeps grows with the paths."""
    sys.path.insert(0, RUNTIME)
    from zemtestexplore import ChosenPaths
    clock = getattr(time, "process_time", time.time)
    print("zemtest --explore --record, choosing the paths to keep: CPU seconds, medians of 3")
    for count in (2000, 4000, 8000, 16000):
        paths = SyntheticPaths(count, random.Random(count))
        times = []
        for _ in range(3):
            started = clock()
            kept = ChosenPaths(paths)
            times.append(clock() - started)
        seconds = Median(times)
        print("%d paths of 20 jumps each: %d kept in %.3f s, %.1f us a path"
              % (count, len(kept), seconds, 1e6 * seconds / count))


if __name__ == "__main__":
    sys.exit(main(sys.argv))
