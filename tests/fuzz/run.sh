#!/bin/sh
# Runs the libFuzzer targets of BUILD_DIR for SECONDS: first every saved
# crash of tests/fuzz/regressions once, then fuzzing the compile from the
# seeds (each fixture document in the three modes, plain and with -p3 -w
# all) and the corpus that earlier runs grew in BUILD_DIR/fuzz-corpus, then
# for a quarter of the time the readers of coverage and state files
# (BUILD_DIR/fuzz-corpus-files). A finding stops the run with a nonzero
# status and leaves the input in BUILD_DIR/fuzz-artifacts; keep it as a
# regression file once it is fixed.
set -eu
if [ $# -ne 2 ]; then
  echo "usage: $0 BUILD_DIR SECONDS" >&2
  exit 2
fi
build=$1
seconds=$2
root=$(cd "$(dirname "$0")/../.." && pwd)
fuzzer=$build/compile_fuzzer
corpus=$build/fuzz-corpus
seeds=$build/fuzz-seeds
artifacts=$build/fuzz-artifacts

mkdir -p "$corpus" "$seeds" "$artifacts"
# A seed is a selector byte (0 project, 1 virtual project, 2 package, and
# 9 to 11 the same with -p3 -w all; see fuzz_input.h) and a document. They
# are made afresh from the fixtures on every run, so the tree holds no
# copies of them.
for doc in "$root"/tests/cases/*/source.xml "$root"/examples/*.xml; do
  [ -f "$doc" ] || continue
  case $doc in
    */source.xml) name=$(basename "$(dirname "$doc")") ;;
    *) name=$(basename "$doc" .xml) ;;
  esac
  for mode in 00 01 02 11 12 13; do
    { printf "\\0$mode"; cat "$doc"; } >"$seeds/$name-$mode"
  done
done

regressions=$(find "$root/tests/fuzz/regressions" -type f ! -name '*.md' | sort)
if [ -n "$regressions" ]; then
  echo "compile_fuzzer: replaying $(echo "$regressions" | wc -l) saved findings"
  # shellcheck disable=SC2086
  "$fuzzer" -runs=1 $regressions 2>"$artifacts/replay.log" || {
    cat "$artifacts/replay.log" >&2
    exit 1
  }
fi

# The readers of coverage and state files get a quarter of the time: they
# are small and quick.
reader_seconds=$((seconds / 4))
[ "$reader_seconds" -ge 1 ] || reader_seconds=1
compile_seconds=$((seconds - reader_seconds))
[ "$compile_seconds" -ge 1 ] || compile_seconds=1

echo "compile_fuzzer: fuzzing for $compile_seconds seconds"
"$fuzzer" -max_total_time="$compile_seconds" -dict="$root/tests/fuzz/zemc.dict" \
  -artifact_prefix="$artifacts/" -timeout=30 -rss_limit_mb=3072 \
  -max_len=65536 -print_final_stats=1 "$corpus" "$seeds"

# Seeds of the second target: a selector byte (0 a coverage file of the
# bank example, 1 a state file) and the file.
reader=$build/file_reader_fuzzer
reader_corpus=$build/fuzz-corpus-files
reader_seeds=$build/fuzz-seeds-files
mkdir -p "$reader_corpus" "$reader_seeds"
{ printf '\000'; cat <<'EOF'
{"format": "zemtest-coverage", "version": 1, "documents": [{
  "document": "zbank.xml", "kind": "project", "name": "ZBANK",
  "components": [], "trades": [{
    "id": "t1", "name": "Q100", "hits": 2,
    "summary": {"steps": [1, 3], "nodes": [1, 9], "jumps": [1, 12]},
    "steps": [{"id": "t1_s1", "hits": 2, "jumps": [],
      "nodes": [{"id": "t1_s1_n2", "hits": 2, "jumps": [
        {"id": "t1_s1_n2__jump__t1_s1_n9", "hits": 2},
        {"id": "t1_s1_n2__jump__t1_s1_n8", "hits": 0}]}]}]}]}]}
EOF
} >"$reader_seeds/coverage"
{ printf '\001'; printf 'zembuild-state 1 000000000000\n'
  printf 'S\ta.py\t/w/a.xml\t120\t1234567890123456789\t2\t/bin/zemc 1 2 3\t-vt\t-w\tall\n'
  printf 'D\ta.py\nS\tb\\tc.py\t/w/b.xml\t7\t-1\t3\t/bin/zemc 1 2 3\n'
} >"$reader_seeds/state"

echo "file_reader_fuzzer: fuzzing for $reader_seconds seconds"
exec "$reader" -max_total_time="$reader_seconds" \
  -artifact_prefix="$artifacts/" -timeout=30 -rss_limit_mb=3072 \
  -max_len=65536 -print_final_stats=1 "$reader_corpus" "$reader_seeds"
