# -*- coding: utf-8 -*-
"""`make bench`, zemtest: 1,000 cases of the bank examples in one case
file, and a trade of 100 steps x 30 nodes run with coverage and without;
then zemflow drawing that trade with its coverage painted and without;
--explore of the bank examples and of generated trades of 30 steps x 10,
20 and 40 nodes and of 15, 30, 60 and 120 steps x 10 nodes branching on
every call (time per path, which stays flat when the exploration is
linear), and the replay of each recording (time per kilobyte of the
case file).

    python3 bench/zemtest_bench.py BUILD_DIR

Each figure is the median CPU time of a few runs of the whole zemtest
command (its children included), less
the same command choosing no case (compiling the document and reading its
model, which does not depend on the cases)."""

import json
import os
import subprocess
import sys
import resource
import time

SOURCE_DIR = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
EXAMPLES = os.path.join(SOURCE_DIR, "examples")
ZEMTEST = os.path.join(SOURCE_DIR, "runtime", "zemtest.py")
# An exploration takes a fraction of a second beside the compile it is
# measured against: more runs steady the median.
EXPLORE_RUNS = 7


def Seconds(command, environment, runs=3):
    """The CPU time of the command and its children (a shared machine's
    wall time says more about the other users)."""
    times = []
    for _ in range(runs):
        before = resource.getrusage(resource.RUSAGE_CHILDREN)
        with open(os.devnull, "wb") as null:
            status = subprocess.call(command, stdout=null, stderr=null, env=environment)
        if status not in (0, 1, 3, 5):  # 3: --max-paths ended a walk; 5: no case chosen
            sys.exit("bench: %s ended with status %d" % (" ".join(command), status))
        after = resource.getrusage(resource.RUSAGE_CHILDREN)
        times.append(after.ru_utime + after.ru_stime - before.ru_utime - before.ru_stime)
    return sorted(times)[len(times) // 2]


def WallSeconds(command, environment, runs=3):
    """The wall time of the command: what running cases in parallel saves
    is time waited, not CPU time spent."""
    times = []
    for _ in range(runs):
        started = time.time()
        with open(os.devnull, "wb") as null:
            status = subprocess.call(command, stdout=null, stderr=null, env=environment)
        if status not in (0, 1, 5):
            sys.exit("bench: %s ended with status %d" % (" ".join(command), status))
        times.append(time.time() - started)
    return sorted(times)[len(times) // 2]


def Parallel(docs, environment, python):
    """The bank cases at 500, 1,000 and 2,000 with -j 1 (the time a case
    takes should not grow with their number), and 2,000 with -j 4."""
    print("zemtest -j: wall seconds, medians of 3 runs, less the run choosing no case "
          "(%d cores)" % CpuCount())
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


def CpuCount():
    try:
        return len(os.sched_getaffinity(0))
    except AttributeError:
        import multiprocessing
        return multiprocessing.cpu_count()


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
    Parallel(docs, environment, python)
    Explorations(build, docs, environment, python)
    return 0


def Paths(command, environment):
    """The count of paths an exploration ran, from its last line."""
    output = subprocess.Popen(command, stdout=subprocess.PIPE, env=environment).communicate()[0]
    return int(output.decode("utf-8").splitlines()[-1].split()[0])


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
    Parallel(build, docs, environment, python)


def Wall(command, environment):
    """The wall time of the command: what -j buys is elapsed time."""
    started = time.time()
    with open(os.devnull, "wb") as null:
        subprocess.call(command, stdout=null, stderr=null, env=environment)
    return time.time() - started


def Parallel(build, docs, environment, python):
    """A document of 8 trades explored by 1 and by 4 workers."""
    document = os.path.join(docs, "explore-8-trades.xml")
    subprocess.check_call([os.path.join(build, "bench", "docgen"), "project", "--segments", "1",
                           "--trades", "8", "--functions", "1", "--steps", "30",
                           "--nodes", "20", "--args", "1", "--jumps", "2", "--debug", "0",
                           "-o", document])
    command = [python, ZEMTEST, "--explore", document]
    fixed = sorted(Wall(command + ["--max-paths", "1"], environment) for _ in range(3))[1]
    one = sorted(Wall(command + ["-j", "1"], environment) for _ in range(3))[1] - fixed
    four = sorted(Wall(command + ["-j", "4"], environment) for _ in range(3))[1] - fixed
    print("8 trades of 30 steps x 20 nodes, wall seconds, medians of 3, less the compile and "
          "model (%.2f s): -j 1 %.2f s, -j 4 %.2f s, x%.2f (on %d cores, other users' load "
          "included)" % (fixed, one, four, one / four if four > 0 else 0.0, _Cores()))


def _Cores():
    try:
        return len(os.sched_getaffinity(0))
    except AttributeError:
        return os.cpu_count() or 1


def Exploration(build, docs, environment, python, steps, nodes):
    """One generated trade explored, then explored with --record and the
    recording replayed."""
    document = os.path.join(docs, "explore-%dx%d.xml" % (steps, nodes))
    subprocess.check_call([os.path.join(build, "bench", "docgen"), "project", "--segments", "1",
                           "--trades", "1", "--functions", "1", "--steps", str(steps),
                           "--nodes", str(nodes), "--args", "1", "--jumps", "2", "--debug", "0",
                           "-o", document])
    command = [python, ZEMTEST, "--explore", document]
    fixed = Seconds(command + ["--max-paths", "1"], environment, EXPLORE_RUNS)
    seconds = Seconds(command, environment, EXPLORE_RUNS) - fixed
    paths = Paths(command, environment)
    recording = os.path.join(docs, "explore-%dx%d.cases.json" % (steps, nodes))
    recorded = Seconds(command + ["--record", recording, "--force"], environment, 3) - fixed
    size = os.path.getsize(recording) / 1024.0
    replay = [python, ZEMTEST, "-q", "--no-coverage", recording]
    replayFixed = Seconds(replay + ["-k", "no such case"], environment)
    replayed = Seconds(replay, environment) - replayFixed
    print("trade of %d steps x %d nodes: %d paths in %.2f s, %.2f ms a path; with --record "
          "%.2f s, %.0f KB; its replay %.2f s, %.2f ms a KB"
          % (steps, nodes, paths, seconds, 1000 * seconds / paths, recorded, size, replayed,
             1000 * replayed / size if size else 0.0))


if __name__ == "__main__":
    sys.exit(main(sys.argv))
