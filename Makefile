# The two commands of the quick start: `make demo` and `make check`.
BUILD      ?= build
PREFIX     ?= /usr/local
ASAN_BUILD ?= build-asan
FUZZ_BUILD ?= build-libfuzzer
JOBS       ?= $(shell nproc)
# How long `make fuzz` runs the fuzzer; `make check` runs it for a minute.
FUZZ_SECONDS ?= 600
CHECK_FUZZ_SECONDS ?= 60

.PHONY: all configure configure-programs build programs fuzz-lsp check demo deps-demo deps-check install test asan fuzz bench pictures clean

all: build

configure:
	@cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZEMC_TESTS=ON >/dev/null

# The programs alone need none of the tests' packages (GoogleTest, Python
# 2.7), so the quick start's first command configures without the tests.
configure-programs:
	@cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZEMC_TESTS=OFF >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

# Only the programs a user runs (zemc, zemflow where it is built), not the
# tests: the quick start and an install need no more.
programs: configure-programs
	@cmake --build $(BUILD) -j $(JOBS) --target zemc_programs

asan:
	@cmake -S . -B $(ASAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DZEMC_SANITIZE=ON >/dev/null
	@cmake --build $(ASAN_BUILD) -j $(JOBS)

test: build
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# Every test, in the normal build and again under the sanitizers, then a
# short fuzzing run.
check: deps-check
	@$(MAKE) --no-print-directory test asan
	@cd $(ASAN_BUILD) && ctest --output-on-failure -j $(JOBS)
	@$(MAKE) --no-print-directory fuzz FUZZ_SECONDS=$(CHECK_FUZZ_SECONDS)

# The libFuzzer target, built with clang in its own directory, run on the
# seeds and the corpus it has grown so far (see tests/fuzz/run.sh).
fuzz:
	@cmake -S . -B $(FUZZ_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DCMAKE_CXX_COMPILER=clang++ -DZEMC_FUZZ=ON -DZEMC_TESTS=OFF >/dev/null
	@cmake --build $(FUZZ_BUILD) -j $(JOBS) --target compile_fuzzer file_reader_fuzzer
	@sh tests/fuzz/run.sh $(FUZZ_BUILD) $(FUZZ_SECONDS)

# The language server's message reader and dispatch under libFuzzer.
fuzz-lsp:
	@cmake -S . -B $(FUZZ_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DCMAKE_CXX_COMPILER=clang++ -DZEMC_FUZZ=ON -DZEMC_TESTS=OFF >/dev/null
	@cmake --build $(FUZZ_BUILD) -j $(JOBS) --target lsp_fuzzer
	@sh tests/fuzz/run_lsp.sh $(FUZZ_BUILD) $(FUZZ_SECONDS)

demo: deps-demo
	@$(MAKE) --no-print-directory programs
	@sh examples/demo.sh $(BUILD)/zemc

# The packages each of the two quick-start commands needs, installed where
# missing (tools/install-deps; ZEMC_NO_DEPS=1 skips it).
deps-demo:
	@tools/install-deps demo

deps-check:
	@tools/install-deps check

# make install PREFIX=/opt/zemc
install: programs
	@cmake --install $(BUILD) --prefix $(PREFIX)

# Compile time and memory on large generated documents, zemflow on large
# flows and zembuild on a workspace (see bench/README.md).
bench: build
	@sh bench/run.sh $(BUILD)

# The README's picture of a zemflow page (docs/zbank-flow.png).
pictures: build
	@sh tools/make_pictures.sh $(BUILD)

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(FUZZ_BUILD)
