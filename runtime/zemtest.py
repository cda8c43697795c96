# -*- coding: utf-8 -*-
"""Tests of compiled trades and components, with stubs for what they call,
exact expectations and flow coverage (Python 2.7 and 3). See zemtest(1).

    zemtest [-k PATTERN] [--junit-xml FILE] [--coverage FILE]
            [--fail-under PCT] [--no-coverage] [--python 3|both] [-q|-v] CASEFILE...
    zemtest --combine OUT IN... [--fail-under PCT]
    zemtest --explore DOCUMENT [--trade NAME]... [--component NAME]...
            [--real TARGET]... [--reply-builder TARGET]... [--answer NAME]...
            [--answer-inline] [--request JSON] [--response JSON] [--send JSON]
            [--receive JSON] [--max-paths N] [--max-visits N] [--path DIR]...
            [-j N] [--shard K/N] [--record CASEFILE] [--coverage FILE]
            [--junit-xml FILE] [--python 3]

Each case file runs in one interpreter of its own: Python 2.7, or Python 3
for scripts compiled with -p3 ($ZEMC_PYTHON overrides). With --python both
its -p3 script runs under each of them, and the runs are compared case by
case. zemc and zemflow
are looked for in $ZEMC_BINARY and $ZEMFLOW_BINARY, beside the launcher,
then on PATH.

Exit status: 0 every case passed (explored: no path is faulty), 1 a case
failed or coverage is below --fail-under (explored: a path is faulty), 2
a bad command line, a case file that cannot be used or one that could not
run, 3 (explored) no path is faulty but --max-paths ended the walk.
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
from zemcompare import RunBoth  # noqa: E402
from zemcoverage import Combine, Coverage, Percent, Report, Totals  # noqa: E402
from zemdispatch import RunFile, Settings  # noqa: E402
from zemkit import TEXT  # noqa: E402
from zemoutput import (BadInput, EXIT_BAD, EXIT_FAILED, EXIT_NO_CASES, EXIT_PASSED,  # noqa: E402
                       NoCases, Outputs, Say, Write)
from zemreport import JunitXml, PrintCase  # noqa: E402
from zemtestexplore import ExploreMain  # noqa: E402

USAGE = ("usage: zemtest [-k PATTERN] [--junit-xml FILE] [--coverage FILE] "
         "[--fail-under PCT] [--no-coverage] [--python 3|both] [-q|-v] CASEFILE...\n"
         "       zemtest --combine OUT IN... [--fail-under PCT]\n"
         "       zemtest --explore DOCUMENT [--trade NAME]... [--component NAME]... "
         "[--real TARGET]... [--reply-builder TARGET]... [--answer NAME]... [--answer-inline] "
         "[--request JSON] [--response JSON] [--send JSON] [--receive JSON] "
         "[--max-paths N] [--max-visits N] [--path DIR]... [-j N] [--shard K/N] "
         "[--record CASEFILE] [--coverage FILE] [--junit-xml FILE] [--python 3]")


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
    if not sum(len(caseFile.Cases(options["pattern"])) for caseFile in caseFiles):
        Say("0 passed, 0 failed")
        raise NoCases("-k %s selects no case of %s" % (options["pattern"], ", ".join(
            caseFile.name for caseFile in caseFiles)))
    settings = Settings(options["timeout"], options["maxVisits"])
    results = []
    models = []
    identities = []
    hits = {}
    passed = failed = errors = 0
    for caseFile in caseFiles:
        def Ended(case):
            PrintCase(case, options["verbosity"])
        if options["python"] == "both":
            output = RunBoth(caseFile, options["pattern"], work, settings)
            for case in output.cases:
                Ended(case)
        else:
            output = RunFile(caseFile, options["pattern"], work, settings, onCase=Ended)
        results.append((os.path.basename(caseFile.name), output))
        for case in output.cases:
            failed += 1 if case["differences"] else 0
            passed += 0 if case["differences"] else 1
        if output.error:
            errors += 1
            Say("ERROR %s: %s" % (caseFile.name, output.error))
        offset = len(models)
        models.extend(caseFile.models)
        identities.extend(caseFile.identities)
        for key, count in output.hits.items():
            index, _, element = key.partition(":")
            shifted = "%d:%s" % (int(index) + offset, element)
            hits[shifted] = hits.get(shifted, 0) + count
    coverage = Coverage(models, hits, identities)
    shown = models and options["verbosity"] > 0 and not options["noCoverage"]
    if shown or options["coverage"]:
        Report(coverage)
    if options["coverage"]:
        Write(options["coverage"], json.dumps(coverage, indent=1, sort_keys=True) + "\n")
    if options["junit"]:
        Write(options["junit"], JunitXml(results))
    standIns = sorted(set(module for _, output in results for module in output.standIns))
    if standIns:
        Say("Stand-ins for modules found on no path: %s" % ", ".join(standIns))
    status = _Under(coverage, options)
    Say("%d passed, %d failed%s" % (passed, failed, ", %d errors" % errors if errors else ""))
    if errors:
        return EXIT_BAD
    return EXIT_FAILED if failed else status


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
