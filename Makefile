# Thin wrapper over CMake. `make run` starts the program, `make test` runs every test.
BUILD      ?= build
TESTBUILD  ?= build-test
BENCHBUILD ?= build-bench
FUZZBUILD  ?= build-fuzz
RUNDIR     ?= run
GENERATOR  := $(shell command -v ninja >/dev/null 2>&1 && echo -G Ninja)
FUZZ_SECONDS ?= 60
TEST_FUZZ_SECONDS ?= 20
JOBS       ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: all build run test bench fuzz bootstrap clean

all: build

bootstrap:
	@scripts/bootstrap

build:
	cmake -S . -B $(BUILD) $(GENERATOR) -DCMAKE_BUILD_TYPE=Release -DORMA_TESTS=OFF
	cmake --build $(BUILD) -j $(JOBS) --target orma

# Runs the program in $(RUNDIR), which holds the shipped catalogue (a user's DAT1 is never
# overwritten).
run: bootstrap build
	@mkdir -p $(RUNDIR)
	@[ -e $(RUNDIR)/DAT1 ] || cp data/DAT1 $(RUNDIR)/DAT1
	cd $(RUNDIR) && ../$(BUILD)/orma

test: bootstrap
	cmake -S . -B $(TESTBUILD) $(GENERATOR) -DCMAKE_BUILD_TYPE=Debug -DORMA_SANITIZE=ON -DORMA_WERROR=ON
	cmake --build $(TESTBUILD) -j $(JOBS)
	cd $(TESTBUILD) && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
	  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  ctest --output-on-failure -j $(JOBS)
	$(MAKE) --no-print-directory fuzz FUZZ_SECONDS=$(TEST_FUZZ_SECONDS)

bench: bootstrap
	cmake -S . -B $(BENCHBUILD) $(GENERATOR) -DCMAKE_BUILD_TYPE=Release -DORMA_TESTS=OFF -DORMA_BENCHMARKS=ON
	cmake --build $(BENCHBUILD) -j $(JOBS)
	@for b in $(BENCHBUILD)/bench/bench_*; do echo "== $$b"; $$b || exit 1; done
	@echo "== peak memory of a whole run in stream mode (/usr/bin/time -v)"
	@d=$$(mktemp -d) && cp data/DAT1 $$d/ && cd $$d && \
	  printf '\n\n\n1\n0\n.12\n0\n\n0\n' | /usr/bin/time -v $(abspath $(BENCHBUILD))/orma >/dev/null 2>time.txt; \
	  status=$$?; grep -E 'Maximum resident set size' time.txt; cd / && rm -rf $$d; exit $$status

fuzz: bootstrap
	CXX=clang++ cmake -S . -B $(FUZZBUILD) $(GENERATOR) -DCMAKE_BUILD_TYPE=Debug -DORMA_TESTS=OFF -DORMA_FUZZ=ON
	cmake --build $(FUZZBUILD) -j $(JOBS)
	@for f in $(FUZZBUILD)/fuzz/fuzz_*; do \
	  name=$$(basename $$f); corpus=$(CURDIR)/$(FUZZBUILD)/corpus/$$name; mkdir -p $$corpus; \
	  cp fuzz/corpus/$$name/* $$corpus/; [ $$name != fuzz_catalogue ] || cp data/DAT1 $$corpus/; \
	  echo "== $$name for $(FUZZ_SECONDS) s"; \
	  $$f -max_total_time=$(FUZZ_SECONDS) -rss_limit_mb=1024 -max_len=8192 $$corpus || exit 1; done

clean:
	rm -rf $(BUILD) $(TESTBUILD) $(BENCHBUILD) $(FUZZBUILD)
