#!/bin/sh
# Quick start: compile the bank examples and run two of their trades.
#
#   sh examples/demo.sh build/zemc        (what `make demo` runs)
#
# The scripts are written to demo/ beside the zemc binary: normal/ holds the
# package and the project as compiled normally, virtual/ the project compiled
# with -vt, where the nodes marked for debugging run canned stubs, and
# python3/ both compiled with -p3, whose trade runs under Python 3. The flow
# diagrams that zemflow (built beside zemc) draws of both examples go to
# demo/ as HTML pages. Last, zemtest runs the examples' case files
# (zbank.tests.json, bankpkg.tests.json), writes their flow coverage to
# demo/coverage.json, and zemflow paints it on the diagrams of both
# examples in demo/zbank.coverage.html and demo/bankpkg.coverage.html.
set -eu

fail() {
    echo "demo: $*" >&2
    exit 1
}

[ $# -eq 1 ] || fail "usage: sh examples/demo.sh path/to/zemc"
zemc=$1
[ -x "$zemc" ] || fail "no zemc binary at $zemc (run make first)"
zemflow=$(dirname "$zemc")/zemflow
[ -x "$zemflow" ] || fail "no zemflow binary beside $zemc (run make first)"

examples=$(cd "$(dirname "$0")" && pwd)
runtime=$(cd "$examples/../runtime" && pwd)
out=$(cd "$(dirname "$zemc")" && pwd)/demo

# Python 2.7 runs the compiled scripts; look where the build looks for it.
is_python27() {
    "$1" -c 'import sys; sys.exit(sys.version_info[:2] != (2, 7))' >/dev/null 2>&1
}
python=
for candidate in ${ZEMC_PYTHON2:-} "$HOME"/.pyenv/versions/2.7*/bin/python2.7 \
        /root/.pyenv/versions/2.7*/bin/python2.7 /opt/python2*/bin/python2.7 \
        python2.7 python2; do
    if is_python27 "$candidate"; then
        python=$candidate
        break
    fi
done
# Without Python 2.7 the demo still compiles everything, runs the trades
# compiled with -p3 and draws the diagrams; the runs of the scripts for 2.7
# and the trade tests (their case files compile for 2.7) need it.
[ -n "$python" ] || echo "demo: Python 2.7 not found (tried ~/.pyenv/versions/2.7*, /opt/python2*, python2.7 and python2 on PATH; or set ZEMC_PYTHON2): skipping the runs of the scripts compiled for it and the trade tests" >&2

# Python 3.8 or later runs the scripts compiled with -p3.
is_python38() {
    "$1" -c 'import sys; sys.exit(sys.version_info < (3, 8))' >/dev/null 2>&1
}
python3=
for candidate in ${ZEMC_PYTHON3:-} python3 "$HOME"/.pyenv/versions/3.*/bin/python3 \
        /root/.pyenv/versions/3.*/bin/python3; do
    if is_python38 "$candidate"; then
        python3=$candidate
        break
    fi
done
[ -n "$python3" ] || fail "Python 3.8 or later not found (tried python3 on PATH and ~/.pyenv/versions/3.*); install it or set ZEMC_PYTHON3"

# zemc prints the documents' GBK texts as they are; show them as UTF-8.
from_gbk() {
    "$python3" -c 'import sys
text = getattr(sys.stdin, "buffer", sys.stdin).read().decode("gbk", "replace")
getattr(sys.stdout, "buffer", sys.stdout).write(text.encode("utf-8"))'
}

compile() {
    mode=$1 document=$2 script=$3
    shift 3
    echo "\$ zemc -m$mode${*:+ $*} -s examples/$document -d $script"
    log=$("$zemc" "-m$mode" "$@" -s "$examples/$document" -d "$out/$script")
    echo "$log" | from_gbk | sed 's/^/    /'
    case "$log" in
        *"ZEMC:OK!") ;;
        *) fail "compiling $document failed" ;;
    esac
}

# Runs one trade under the interpreter given; prints the response and the
# step and node descriptions that the logger saw.
run() {
    interpreter=$1 label=$2 script=$3 trade=$4 request=$5
    echo
    echo "== $label"
    echo "\$ $(basename "$interpreter") zemrun.py $script $trade --req '$request'"
    "$interpreter" "$runtime/zemrun.py" "$out/$script" "$trade" -I "$examples/components" \
        --req "$request" --trace --encoding utf-8 | "$interpreter" -c '
import json, sys
run = json.loads(getattr(sys.stdin, "buffer", sys.stdin).read().decode("utf-8"))
show = lambda text: getattr(sys.stdout, "buffer", sys.stdout).write((text + u"\n").encode("utf-8"))
show(u"    trace (debug lines):")
for line in run["trace"]:
    if line.startswith(u"DEBUG "):
        show(u"      " + line[6:])
show(u"    response:")
for key in sorted(run["response"]):
    show(u"      %s = %s" % (key, json.dumps(run["response"][key], ensure_ascii=False)))
error = run["error"]
show(u"    global error: %s %s %s" % (error["__RST__"], error["__ECD__"], error["__MSG__"]))
'
}

rm -rf "$out"
mkdir -p "$out/normal" "$out/virtual" "$out/python3"
echo "Python: ${python:-(no 2.7)}, and $python3 for the scripts compiled with -p3"
echo "Scripts: $out"
echo
compile 3 bankpkg.xml normal/bankpkg.py
compile 2 zbank.xml normal/zbank.py
compile 2 zbank.xml virtual/zbank.py -vt
cp "$out/normal/bankpkg.py" "$out/virtual/bankpkg.py"
compile 3 bankpkg.xml python3/bankpkg.py -p3
compile 2 zbank.xml python3/zbank.py -p3

if [ -n "$python" ]; then
run "$python" "Q100 balance inquiry" normal/zbank.py Q100 '{"acct_no": "6222000000000001"}'
run "$python" "W200 withdrawal of 1000" normal/zbank.py W200 \
    '{"acct_no": "6222000000000001", "amount": 1000}'
run "$python" "W200 withdrawal from a frozen account" normal/zbank.py W200 \
    '{"acct_no": "6222000000000002", "amount": 1000}'
run "$python" "W200 withdrawal of 1000, virtual mode (the debit is a stub)" virtual/zbank.py W200 \
    '{"acct_no": "6222000000000001", "amount": 1000}'
fi
run "$python3" "W200 withdrawal of 1000, compiled with -p3, under Python 3" python3/zbank.py W200 \
    '{"acct_no": "6222000000000001", "amount": 1000}'

echo
echo "== Flow diagrams (open in a browser)"
for document in zbank bankpkg; do
    "$zemflow" "$examples/$document.xml" -o "$out/$document.html" ||
        fail "drawing $document.xml failed"
    echo "    $out/$document.html"
done

[ -n "$python" ] || exit 0
echo
echo "== Trade tests: zemtest examples/bankpkg.tests.json examples/zbank.tests.json"
status=0
report=$(ZEMC_BINARY=$zemc ZEMFLOW_BINARY=$zemflow ZEMC_PYTHON2=$python \
    "$python3" "$runtime/zemtest.py" --coverage "$out/coverage.json" --fail-under 90 \
    "$examples/bankpkg.tests.json" "$examples/zbank.tests.json" 2>&1) || status=$?
echo "$report" | sed 's/^/    /'
[ "$status" -eq 0 ] || fail "the trade tests failed"
echo "    coverage: $out/coverage.json"
for document in zbank bankpkg; do
    "$zemflow" --coverage "$out/coverage.json" "$examples/$document.xml" \
        -o "$out/$document.coverage.html" || fail "painting the coverage of $document.xml failed"
    echo "    $out/$document.coverage.html"
done
