# -*- coding: utf-8 -*-
"""zemtest's command line: tests of compiled trades and components, with
stubs for what they call, exact expectations and flow coverage (Python
2.7 and 3). See zemtest(1) and USAGE below.

Each case file runs in worker interpreters of its own (zemworker): Python
2.7, or Python 3 for scripts compiled with -p3 ($ZEMC_PYTHON overrides).
With --python both its -p3 script runs under each of them, and the runs
are compared case by case. zemc and zemflow are looked for in
$ZEMC_BINARY and $ZEMFLOW_BINARY, beside the launcher, then on PATH.

Exit status: 0 every case passed (explored: no path is faulty), 1 a case
failed or coverage is below --fail-under (explored: a path is faulty), 2
a bad command line, a case file that cannot be used or one that could not
run, 3 (explored) no path is faulty but --max-paths ended the walk, 5 no
case chosen, 130 and 143 ended by SIGINT and SIGTERM.
"""

import json
import os
import shutil
import sys
import tempfile

RUNTIME_DIR = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, RUNTIME_DIR)

if sys.version_info[0] < 3:
    # Paths stay bytes under Python 2 (see zemkit.PathOf) and meet texts
    # in every message: here, and only here (never in the worker, which
    # runs the scripts as production does), they meet as UTF-8.
    reload(sys)  # noqa: F821 (Python 2 only)
    sys.setdefaultencoding("utf-8")

from zemcasefile import CaseFile  # noqa: E402
from zemcommand import Interrupted, Parser, Signalled, WholeNumber  # noqa: E402
from zemchoice import LastFailed, ParseShard, Remember, Shard  # noqa: E402
from zemcompare import BothRuns  # noqa: E402
from zemcoverage import Combine, Coverage, Percent, Report, Totals  # noqa: E402
from zemdispatch import Drive, Parts, Settings, WorkerRun  # noqa: E402
from zemkit import TEXT  # noqa: E402
from zemoutput import (BadInput, EXIT_BAD, EXIT_FAILED, EXIT_NO_CASES, EXIT_PASSED,  # noqa: E402
                       NoCases, Outputs, Say, Write)
from zemreport import Durations, JunitXml, Printer  # noqa: E402
from zemtestexplore import ExploreMain  # noqa: E402
from zemworker import FileRun  # noqa: E402

USAGE = ("usage: zemtest [-k PATTERN] [--junit-xml FILE] [--coverage FILE] "
         "[--fail-under PCT] [--no-coverage] [--python 3|both] [--timeout SECONDS] "
         "[--max-visits N] [-x] [--lf] [--durations N] [-j N] [--shard K/N] [-q|-v] CASEFILE...\n"
         "       zemtest --combine OUT IN... [--allow-versions] [--fail-under PCT]\n"
         "       zemtest --explore DOCUMENT [--trade NAME]... [--component NAME]... "
         "[--real TARGET]... [--reply-builder TARGET]... [--answer NAME]... [--answer-inline] "
         "[--request JSON] [--response JSON] [--send JSON] [--receive JSON] "
         "[--max-paths N] [--max-visits N] [--path DIR]... [-j N] [--shard K/N] "
         "[--record CASEFILE [--force]] [--coverage FILE] [--junit-xml FILE] [--python 3] [-vt]")


def _Parser():
    parser = Parser(prog="zemtest", add_help=False, usage=USAGE[len("usage: "):])
    parser.add_argument("-k", dest="pattern", metavar="PATTERN",
                        help="run only the cases whose name holds PATTERN")
    parser.add_argument("--junit-xml", dest="junit", metavar="FILE",
                        help="write JUnit XML of the cases to FILE")
    parser.add_argument("--coverage", metavar="FILE", help="write the flow coverage to FILE")
    parser.add_argument("--fail-under", dest="failUnder", metavar="PCT",
                        help="fail when jump coverage is under PCT percent")
    parser.add_argument("--no-coverage", dest="noCoverage", action="store_true",
                        help="neither count nor show coverage")
    parser.add_argument("--combine", metavar="OUT",
                        help="add up the coverage files given into OUT")
    parser.add_argument("--allow-versions", dest="allowVersions", action="store_true",
                        help="--combine: keep two versions of one document apart")
    parser.add_argument("--python", metavar="3|both",
                        help="3: compile with -p3; both: run under Python 2.7 and 3 and compare")
    parser.add_argument("-q", "--quiet", dest="verbosity", action="store_const", const=0,
                        default=1, help="show failing cases only")
    parser.add_argument("-v", "--verbose", dest="verbosity", action="store_const", const=2,
                        help="show the path of every case")
    parser.add_argument("--timeout", metavar="SECONDS", default="60",
                        help="fail a case that runs longer (default 60; 0: no bound)")
    parser.add_argument("--max-visits", dest="maxVisits", metavar="N", default="1000",
                        help="fail a case in which a step or node runs more often (default 1000)")
    parser.add_argument("-x", "--exitfirst", dest="exitFirst", action="store_true",
                        help="stop at the first case that fails")
    parser.add_argument("--lf", "--last-failed", dest="lastFailed", action="store_true",
                        help="run the cases that failed last time (from .zemtest_cache)")
    parser.add_argument("--durations", metavar="N", default="0",
                        help="show the N slowest cases")
    parser.add_argument("-j", "--jobs", metavar="N", default="1",
                        help="run case files and cases in N workers at once")
    parser.add_argument("--shard", metavar="K/N", help="run the K-th of N slices of the cases")
    parser.add_argument("-h", "--help", action="store_true", help="show this help")
    return parser


def ParseArguments(argv):
    args, files = _Parser().Parse(argv)
    options = vars(args)
    options["files"] = files
    if options["help"]:
        return options
    if options["python"] not in (None, "3", "both"):
        raise BadInput("--python takes 3 (documents compiled with -p3 as well) or both "
                       "(compiled with -p3, run under Python 2.7 and 3, compared), not %s"
                       % options["python"])
    if options["noCoverage"] and (options["coverage"] or options["failUnder"] is not None):
        raise BadInput("--no-coverage excludes --coverage and --fail-under")
    if options["failUnder"] is not None:
        try:
            percent = float(options["failUnder"])
        except ValueError:
            percent = -1.0
        if not 0 <= percent <= 100:
            raise BadInput("--fail-under takes a percentage from 0 to 100, not %s"
                           % options["failUnder"])
        options["failUnder"] = percent
    options["maxVisits"] = WholeNumber("--max-visits", options["maxVisits"], 1)
    options["durations"] = WholeNumber("--durations", options["durations"], 0)
    options["jobs"] = WholeNumber("-j", options["jobs"], 1)
    options["shard"] = None if options["shard"] is None else ParseShard(options["shard"])
    options["timeout"] = _Seconds(options["timeout"])
    if not options["files"]:
        raise BadInput("no CASEFILE given" if options["combine"] is None else "no coverage file to combine")
    return options


def _Seconds(value):
    try:
        seconds = float(value)
    except ValueError:
        seconds = -1.0
    if not 0 <= seconds < float("inf"):
        raise BadInput("--timeout takes seconds, 0 or more (0: no bound), not %s" % value)
    return seconds


def Main(argv):
    if "--explore" in argv and not set(argv) & set(["-h", "--help"]):
        work = tempfile.mkdtemp(prefix="zemtest-")
        try:
            return ExploreMain(argv, work)
        finally:
            shutil.rmtree(work, ignore_errors=True)
    options = ParseArguments(argv)
    if options["help"]:
        Say(_Parser().format_help().rstrip("\n"))
        return EXIT_PASSED
    if options["combine"] is not None:
        coverage = Combine(options["files"], options["allowVersions"])
        outputs = Outputs()
        for path in options["files"]:
            outputs.Input("the coverage input", path)
        for document in coverage["documents"]:
            if isinstance(document.get("path"), TEXT):
                outputs.Input("the document", document["path"])
        outputs.Output("--combine", options["combine"])
        Write(options["combine"], json.dumps(coverage, indent=1, sort_keys=True) + "\n")
        Report(coverage)
        return _Under(coverage, options)
    work = tempfile.mkdtemp(prefix="zemtest-")
    try:
        return _RunFiles(options, work)
    finally:
        shutil.rmtree(work, ignore_errors=True)


# How the command line names the options that write a file.
OPTION_NAMES = {"coverage": "--coverage", "junit": "--junit-xml", "combine": "--combine",
                "record": "--record"}


def _RunFiles(options, work):
    extra = ["-p3"] if options["python"] in ("3", "both") else []
    caseFiles = [CaseFile(path, work, extra) for path in options["files"]]
    for caseFile in caseFiles:
        if options["python"] == "both" and not caseFile.python3:
            raise BadInput("%s: --python both runs scripts compiled with -p3, and %s is not"
                           % (caseFile.name, caseFile.data["script"]))
    outputs = Outputs()
    for caseFile in caseFiles:
        caseFile.AddInputs(outputs)
    for option in ("coverage", "junit"):
        if options[option]:
            outputs.Output(OPTION_NAMES[option], options[option])
    chosen = _Chosen(caseFiles, options)
    printer = Printer(options["verbosity"])
    stop = []  # holds a case once -x stops the run at it

    def Ended(case):
        if options["exitFirst"] and case["differences"]:
            stop.append(case)
        printer.Flush()
    settings = Settings(options["timeout"], options["maxVisits"], not options["noCoverage"])
    units, workers = [], []
    for caseFile, cases in zip(caseFiles, chosen):
        if options["python"] == "both":
            sources = [BothRuns(caseFile, cases, work, settings, Ended)]
            workers.extend(sources[0].runs)
        else:
            sources = [WorkerRun(caseFile, part, work, settings, onCase=Ended)
                       for part in Parts(cases, options["jobs"])]
            workers.extend(sources)
        for source in sources:
            printer.Add(source)
        units.append((caseFile, cases, sources))
    Drive(workers, options["jobs"], lambda: bool(stop))
    printer.Flush(final=True)
    return _Summary(options, units, outputs, stop)


def _Chosen(caseFiles, options):
    """The cases of each file the run chooses: -k, --lf, --shard."""
    chosen = [caseFile.Cases(options["pattern"]) for caseFile in caseFiles]
    if options["lastFailed"]:
        failed = [set(LastFailed(caseFile.path)) for caseFile in caseFiles]
        if any(failed):
            chosen = [[case for case in cases if case["name"] in names]
                      for cases, names in zip(chosen, failed)]
        else:
            Say("--lf: no case failed last time; running them all")
    chosen = Shard(chosen, options["shard"])
    if not any(chosen):
        Say("0 passed, 0 failed")
        files = ", ".join(caseFile.name for caseFile in caseFiles)
        if options["shard"] is not None and any(caseFile.Cases(options["pattern"])
                                                for caseFile in caseFiles):
            raise NoCases("--shard %d/%d holds no case of %s" % (options["shard"] + (files,)))
        raise NoCases("-k %s selects no case of %s" % (options["pattern"], files))
    return chosen


def _Summary(options, units, outputs, stop):
    results = []
    models = []
    identities = []
    hits = {}
    lines = {}
    passed = failed = errors = 0
    for caseFile, cases, sources in units:
        output = FileRun.Joined([source.output for source in sources])
        results.append((os.path.basename(caseFile.name), output))
        for case in output.cases:
            failed += 1 if case["differences"] else 0
            passed += 0 if case["differences"] else 1
        if output.error:
            errors += 1
            Say("ERROR %s: %s" % (caseFile.name, output.error))
        elif not stop:
            Remember(caseFile.path, [case["name"] for case in cases],
                     [case["name"] for case in output.cases if case["differences"]], outputs)
        offset = len(models)
        models.extend(caseFile.models)
        identities.extend(caseFile.identities)
        for key, count in output.hits.items():
            hits[_Shifted(key, offset)] = hits.get(_Shifted(key, offset), 0) + count
        for key, counted in output.lines.items():
            lines[_Shifted(key, offset)] = counted
    coverage = Coverage(models, hits, identities, lines)
    shown = models and options["verbosity"] > 0 and not options["noCoverage"]
    if shown or options["coverage"]:
        Report(coverage)
    if options["coverage"]:
        Write(options["coverage"], json.dumps(coverage, indent=1, sort_keys=True) + "\n")
    if options["junit"]:
        Write(options["junit"], JunitXml(results))
    if options["durations"]:
        Durations(results, options["durations"])
    standIns = sorted(set(module for _, output in results for module in output.standIns))
    if standIns:
        Say("Stand-ins for modules found on no path: %s" % ", ".join(standIns))
    if stop:
        Say("Stopped at the first failure (-x): %s" % stop[0]["name"])
    status = _Under(coverage, options)
    Say("%d passed, %d failed%s" % (passed, failed, ", %d errors" % errors if errors else ""))
    if errors:
        return EXIT_BAD
    return EXIT_FAILED if failed else status


def _Shifted(key, offset):
    """A key of a file's run ("<model index>:<id>") in the run of all files."""
    index, _, rest = key.partition(":")
    return "%d:%s" % (int(index) + offset, rest)


def _Under(coverage, options):
    if options["failUnder"] is None:
        return EXIT_PASSED
    percent = Percent(Totals(coverage)["jumps"])
    if percent < options["failUnder"]:
        Say("jump coverage %.1f%% is under --fail-under %g%%" % (percent, options["failUnder"]))
        return EXIT_FAILED
    return EXIT_PASSED


def _Refuse(error):
    sys.stdout.flush()
    data = (u"zemtest: %s\n" % (error.args[0],)).encode("utf-8")
    getattr(sys.stderr, "buffer", sys.stderr).write(data)
    sys.stderr.flush()


def main(argv):
    try:
        with Signalled():
            return Main(argv)
    except NoCases as error:
        _Refuse(error)
        return EXIT_NO_CASES
    except BadInput as error:
        _Refuse(error)
        return EXIT_BAD
    except Interrupted as interrupted:
        return interrupted.status


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
