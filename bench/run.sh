#!/bin/sh
# `make bench`: generates the benchmark documents (once per generator
# build) into the build directory and times zemc on them against
# `xmllint --stream --noout`, then zemflow on steps, trades and a
# component of growing size, then zemtest on many cases and a large
# trade, then zembuild on a workspace of 1,000 documents
# (bench/workspace.sh), then zemdoc's edits (bench/zemdoc_bench.sh).
# Usage: sh bench/run.sh BUILD_DIR
set -eu

build=${1:-build}
tools=$build/bench
docs=$build/bench/docs
mkdir -p "$docs"

command -v xmllint >/dev/null 2>&1 || {
  echo "bench: xmllint is missing (package libxml2-utils)" >&2
  exit 1
}

# generate NAME DOCGEN-ARGS...: a document is made again only when the
# generator changed since.
generate() {
  name=$1
  shift
  if [ ! -f "$docs/$name.xml" ] || [ "$tools/docgen" -nt "$docs/$name.xml" ]; then
    echo "generating $name.xml"
    "$tools/docgen" "$@" -o "$docs/$name.xml"
  fi
}

generate project-20mb project --mb 20
generate project-40mb project --mb 40
generate project-200mb project --mb 200
generate package-20mb package --mb 20
generate package-1000 package --components 1000
# A script five times the document: unindented, no debug sections, every
# list and argument call jumping on all eight codes.
generate project-script5x project --mb 10 --nodes 60 --args 1 --jumps 8 \
  --debug 0 --indent 0

results=$docs/results.txt
: >"$results"

# run LABEL RUNS MODE DOC [--virtual]
run() {
  label=$1 runs=$2 mode=$3 doc=$4
  shift 4
  "$tools/benchrun" --zemc "$build/zemc" --xmllint xmllint --label "$label" \
    --runs "$runs" --mode "$mode" --doc "$docs/$doc.xml" \
    --script "$docs/$doc.py" "$@" | tee -a "$results"
}

# Figures from a busy machine say little: the load goes with them.
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "medians of the runs; peak = largest resident set of zemc;"
echo "xdoc = peak / input size; peak max = 2 x input + 16 MB;"
echo "ratio = zemc wall / xmllint wall; floor = cat document + cp script;"
echo "xfloor = zemc wall / floor wall"
"$tools/benchrun" --header-only
run "project 20 MB" 5 2 project-20mb
run "project 20 MB -vt" 5 2 project-20mb --virtual
run "project 20 MB -w all" 9 2 project-20mb --warnings all --versus-plain
run "project 20 MB -p3 -w all" 9 2 project-20mb --p3 --warnings all --versus-plain
run "project 40 MB" 5 2 project-40mb
run "project 200 MB" 3 2 project-200mb
run "package 20 MB" 5 3 package-20mb
run "package 1000 components" 5 3 package-1000
run "project script x5" 5 2 project-script5x

# Doubling the document: how time and memory grow from 20 to 40 MB.
awk '{
  label = substr($0, 1, 24); sub(/ +$/, "", label)
  split(substr($0, 25), f, " ")
  wall[label] = f[3]; peak[label] = f[6]
} END {
  a = "project 20 MB"; b = "project 40 MB"
  if (wall[a] > 0 && peak[a] > 0)
    printf "doubling 20 -> 40 MB: time x%.2f, peak memory x%.2f\n",
           wall[b] / wall[a], peak[b] / peak[a]
}' "$results"

# zemflow: steps of ever more nodes, each call failing to the false exit;
# long trades (every step failing to the last one in the third); a
# component; the 11 MB project above, drawn whole as a page and as a
# directory of a page per trade.
[ -x "$build/zemflow" ] || {
  echo "bench: $build/zemflow is missing" >&2
  exit 1
}
for nodes in 50 100 200 500 1000; do
  generate step-$nodes project --segments 1 --trades 1 --functions 1 \
    --steps 1 --nodes $nodes
done
generate trade-10x30 project --segments 1 --trades 1 --functions 1 \
  --steps 10 --nodes 30
generate trade-126x30 project --segments 1 --trades 1 --functions 1 \
  --steps 126 --nodes 30
generate trade-126x30-false project --segments 1 --trades 1 --functions 1 \
  --steps 126 --nodes 30 --false 126
generate component-1000 package --components 1 --nodes 1000

flows=$docs/flow-results.txt
: >"$flows"

# flow LABEL RUNS DOC OUT
flow() {
  "$tools/benchrun" --zemflow "$build/zemflow" --label "$1" --runs "$2" \
    --doc "$docs/$3.xml" --out "$docs/$4" | tee -a "$flows"
}

echo
echo "zemflow: medians; cpu ms/n = cpu time per node of the document;"
echo "picture = size of the SVG drawn"
"$tools/benchrun" --flow-header-only
for nodes in 50 100 200 500 1000; do
  flow "step $nodes nodes" 3 step-$nodes step-$nodes.svg
done
flow "trade 10 x 30" 3 trade-10x30 trade-10x30.svg
flow "trade 126 x 30" 3 trade-126x30 trade-126x30.svg
flow "trade 126 x 30, False" 3 trade-126x30-false trade-126x30-false.svg
flow "component 1000 nodes" 3 component-1000 component-1000.svg
flow "project script x5 page" 1 project-script5x project-script5x.html
flow "project script x5 pages" 1 project-script5x project-script5x-pages/

# Growth with the nodes of one step: flat time per node is linear.
awk '{
  label = substr($0, 1, 24); sub(/ +$/, "", label)
  split(substr($0, 25), f, " ")
  cpu[label] = f[5]; peak[label] = f[6]; per[label] = f[7]
} END {
  a = "step 500 nodes"; b = "step 1000 nodes"
  if (cpu[a] > 0 && peak[a] > 0)
    printf "doubling a step 500 -> 1000 nodes: cpu x%.2f, peak memory x%.2f\n",
           cpu[b] / cpu[a], peak[b] / peak[a]
  printf "cpu ms per node, steps of 50 to 1000 nodes:"
  split("50 100 200 500 1000", n, " ")
  for (i = 1; i <= 5; ++i) printf " %s", per["step " n[i] " nodes"]
  printf "\n"
}' "$flows"

# zemflow's pages in headless Chromium: time until each page answers and
# the renderer's memory, for the example, a step of 1,000 nodes, a trade
# of 100 steps, and the 20 MB project as one page (the lower diagrams
# drawn when scrolled to) and as the largest page of -o DIR/.
generate trade-100x12 project --segments 1 --trades 1 --functions 1 \
  --steps 100 --nodes 12
selenium_python=
for candidate in $(which -a python3); do
  if "$candidate" -c "import selenium" 2>/dev/null; then
    selenium_python=$candidate
    break
  fi
done
[ -n "$selenium_python" ] || {
  echo "bench: no python3 with selenium (Debian's python3-selenium)" >&2
  exit 1
}
pages=$docs/pages
rm -rf "$pages"
mkdir -p "$pages"
"$build/zemflow" "$(dirname "$0")/../examples/zbank.xml" -o "$pages/zbank.html"
for doc in step-1000 trade-100x12 project-20mb; do
  "$build/zemflow" "$docs/$doc.xml" -o "$pages/$doc.html" 2>/dev/null
done
"$build/zemflow" "$docs/project-20mb.xml" -o "$pages/project-20mb/"
largest=$(ls -S "$pages/project-20mb" | head -n 1)
echo
"$selenium_python" "$(dirname "$0")/page_bench.py" \
  "example=$pages/zbank.html" "step 1000 nodes=$pages/step-1000.html" \
  "trade 100 x 12=$pages/trade-100x12.html" \
  "project 20 MB page=$pages/project-20mb.html" \
  "project 20 MB, largest=$pages/project-20mb/$largest" |
  tee "$docs/page-results.txt"

# zemtest: 1,000 cases of the bank examples, and coverage on against off
# on a trade of 100 steps x 30 nodes.
echo
python3 "$(dirname "$0")/zemtest_bench.py" "$build" | tee "$docs/zemtest-results.txt"

# zembuild on a workspace of generated documents (bench/workspace.sh).
sh "$(dirname "$0")/workspace.sh" "$build"

# zemdoc's edits on growing projects (bench/zemdoc_bench.sh).
sh "$(dirname "$0")/zemdoc_bench.sh" "$build"

# zemls: diagnostics after one-character edits, definition and hover, a
# workspace of 1,000 documents, memory per open document
# (bench/zemls_bench.py).
echo
python3 "$(dirname "$0")/zemls_bench.py" "$build" | tee "$docs/zemls-results.txt"
