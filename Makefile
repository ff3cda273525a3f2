# Thin wrapper over CMake. `make run` starts the program, `make test` runs every test.
# Every folder may be relative or absolute and may hold blanks; nothing is written outside the
# clone and these folders.
BUILD      ?= build
TESTBUILD  ?= build-test
BENCHBUILD ?= build-bench
FUZZBUILD  ?= build-fuzz
DEBBUILD   ?= build-deb
WEBBUILD   ?= build-web
WEBTESTBUILD ?= build-web-test
RUNDIR     ?= run
FUZZ_SECONDS ?= 60
TEST_FUZZ_SECONDS ?= 20
JOBS       ?= $(shell nproc 2>/dev/null || echo 2)

# Configures the build folder $(1). Its first configuration picks Ninja, which bootstrap has
# installed by then; later ones keep the generator the folder was made with.
configure = cmake -S . -B "$(1)" $$([ -f "$(1)/CMakeCache.txt" ] || echo -G Ninja)

.PHONY: all build run test bench fuzz format format-check install deb web bootstrap clean

all: build

bootstrap:
	@scripts/bootstrap test

build:
	@scripts/bootstrap run
	$(call configure,$(BUILD)) -DCMAKE_BUILD_TYPE=Release -DORMA_TESTS=OFF
	cmake --build "$(BUILD)" -j $(JOBS) --target orma

# Runs the program in $(RUNDIR), which holds the shipped catalogue (a user's DAT1 is never
# overwritten).
run: build
	@mkdir -p "$(RUNDIR)"
	@[ -e "$(RUNDIR)/DAT1" ] || cp data/DAT1 "$(RUNDIR)/DAT1"
	@program="$$(cd "$(BUILD)" && pwd)/orma" && cd "$(RUNDIR)" && exec "$$program"

test:
	@scripts/bootstrap test
	@$(MAKE) --no-print-directory format-check
	$(call configure,$(TESTBUILD)) -DCMAKE_BUILD_TYPE=Debug -DORMA_SANITIZE=ON -DORMA_WERROR=ON
	cmake --build "$(TESTBUILD)" -j $(JOBS)
	ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  ctest --test-dir "$(TESTBUILD)" --output-on-failure -j $(JOBS)
	@$(MAKE) --no-print-directory fuzz FUZZ_SECONDS=$(TEST_FUZZ_SECONDS)
	JOBS=$(JOBS) web/build --tests "$(WEBTESTBUILD)"
	ctest --test-dir "$(WEBTESTBUILD)" --output-on-failure -j $(JOBS)
	JOBS=$(JOBS) web/build "$(WEBBUILD)"
	web/page-tests "$(WEBBUILD)" "$(TESTBUILD)"

bench:
	@scripts/bootstrap bench
	$(call configure,$(BENCHBUILD)) -DCMAKE_BUILD_TYPE=Release -DORMA_TESTS=OFF \
	  -DORMA_BENCHMARKS=ON
	cmake --build "$(BENCHBUILD)" -j $(JOBS)
	@for b in "$(BENCHBUILD)"/bench/bench_*; do echo "== $$b"; "$$b" || exit 1; done
	@echo "== peak memory of a whole run in stream mode (/usr/bin/time -v)"
	@program="$$(cd "$(BENCHBUILD)" && pwd)/orma" && d=$$(mktemp -d) && cp data/DAT1 "$$d/" && \
	  (cd "$$d" && printf '\n\n\n1\n0\n.12\n0\n\n0\n' | /usr/bin/time -v "$$program" \
	    >/dev/null 2>time.txt; status=$$?; grep -E 'Maximum resident set size' time.txt; \
	    exit $$status); status=$$?; rm -rf "$$d"; exit $$status
	JOBS=$(JOBS) web/build "$(WEBBUILD)"
	web/bench "$(WEBBUILD)" "$(BENCHBUILD)/bench/bench_dialog"

# The program for a browser: $(WEBBUILD)/orma.html (one file, opens from disk) and index.html
# with orma.js and orma.wasm for a web server.
web:
	@scripts/bootstrap web
	JOBS=$(JOBS) web/build "$(WEBBUILD)"

# Runs every libFuzzer target for $(FUZZ_SECONDS) s on a corpus kept in the fuzz build folder,
# seeded from fuzz/corpus; findings land in that folder too.
fuzz:
	@scripts/bootstrap test
	CXX=clang++ $(call configure,$(FUZZBUILD)) -DCMAKE_BUILD_TYPE=Debug -DORMA_TESTS=OFF \
	  -DORMA_FUZZ=ON
	cmake --build "$(FUZZBUILD)" -j $(JOBS)
	@top="$$(cd "$(FUZZBUILD)" && pwd)" && for f in "$$top"/fuzz/fuzz_*; do \
	  [ -f "$$f" ] && [ -x "$$f" ] || continue; \
	  name=$$(basename "$$f"); corpus="$$top/corpus/$$name"; mkdir -p "$$corpus"; \
	  if [ -d "fuzz/corpus/$$name" ]; then cp "fuzz/corpus/$$name"/* "$$corpus/"; fi; \
	  [ "$$name" != fuzz_catalogue ] || cp data/DAT1 "$$corpus/"; \
	  echo "== $$name for $(FUZZ_SECONDS) s"; \
	  "$$f" -max_total_time=$(FUZZ_SECONDS) -rss_limit_mb=1024 -max_len=8192 \
	    -artifact_prefix="$$top/" "$$corpus" || exit 1; done

# Formats every C++ file of the project with .clang-format; format-check only looks.
format:
	git ls-files -z '*.cpp' '*.hpp' | xargs -0 clang-format -i

format-check:
	@scripts/bootstrap format
	git ls-files -z '*.cpp' '*.hpp' | xargs -0 clang-format --dry-run -Werror

# Installs the release build under PREFIX (default /usr/local): bin/orma, share/orma/DAT1,
# the documentation in share/doc/orma.
PREFIX ?= /usr/local
install: build
	cmake --install "$(BUILD)" --prefix "$(PREFIX)"

# Builds the Debian package $(DEBBUILD)/orma_VERSION_ARCH.deb of the release build; its
# dependencies are the packages of the libraries the program links.
deb: build
	@scripts/bootstrap deb
	@mkdir -p "$(DEBBUILD)"
	out="$$(cd "$(DEBBUILD)" && pwd)" && cd "$(BUILD)" && cpack -G DEB -B "$$out"

clean:
	rm -rf "$(BUILD)" "$(TESTBUILD)" "$(BENCHBUILD)" "$(FUZZBUILD)" "$(DEBBUILD)" \
	  "$(WEBBUILD)" "$(WEBTESTBUILD)"
