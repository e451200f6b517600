# The two everyday commands are `make run` and `make test`; see README.md.
BUILD ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZANDREL_WERROR=ON
# The second build of `make test`: the unit and render tests under AddressSanitizer and UBSan.
ASAN_BUILD ?= build-asan
SANITIZE ?= -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer
# Line tables are enough for the sanitizers' reports, and much quicker to build than full debug info.
SANITIZE_OPTIMIZE ?= -O2 -g1
SANITIZER_ENV = LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan_suppressions.txt

.PHONY: all deps configure build run test bench bench-check clean web fuzz package solver-long solver-gnugo \
  library library-check

all: build

deps:
	@scripts/install-deps

configure:
	@cmake -S . -B $(BUILD) $(CMAKE_FLAGS) > /dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

run: deps build
	./$(BUILD)/zandrel

# Everything, then the unit and render tests again with the sanitizers (the end-to-end cases,
# which test the desktop program, run once). The sanitizer build takes the generated sources from
# $(BUILD) and builds only what those tests run (the target sanitizer_tests).
test: deps build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)
	@cmake -S . -B $(ASAN_BUILD) $(CMAKE_FLAGS) "-DCMAKE_CXX_FLAGS=$(SANITIZE)" \
	  "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=$(SANITIZE_OPTIMIZE)" \
	  -DZANDREL_GENERATED_FROM=$(abspath $(BUILD)) > /dev/null
	@$(SANITIZER_ENV) cmake --build $(ASAN_BUILD) -j $(JOBS) --target sanitizer_tests
	cd $(ASAN_BUILD) && $(SANITIZER_ENV) ctest --output-on-failure -j $(JOBS) -L 'unit|render'

bench: deps build
	@if ls $(BUILD)/bench_* >/dev/null 2>&1; then for b in $(BUILD)/bench_*; do $$b; done; \
	else echo "no benchmarks yet"; fi

# Fails, naming each budget missed, when a benchmark's median exceeds bench/budgets.txt.
bench-check: deps build
	@cmake -DBUILD_DIR=$(BUILD) -P bench/bench_check.cmake

# The Debian package, $(BUILD)/zandrel_<version>_<architecture>.deb (CPack), which lintian must
# pass without errors.
package: deps build
	@rm -f $(BUILD)/zandrel_*.deb
	@cd $(BUILD) && cpack -G DEB
	lintian --fail-on error --display-info $(BUILD)/zandrel_*.deb

# The browser program: build-web/index.html, with its service worker, manifest and icons beside it
# (emscripten; the generated sources and the icons come from $(BUILD)).

# The solver against the exhaustive search on larger corners (about a minute), then over the four
# classical collections (beside the repository): how many problems it decides within 1, 10 and
# 60 s and the sizes of the trees it writes (docs/performance.md). Long: SOLVER_SECONDS limits
# each search, SOLVER_EVERY=N takes every Nth problem.
SOLVER_SECONDS ?= 60
SOLVER_EVERY ?= 1
LIBRARY_SOURCES ?= $(CURDIR)/../shared/library-sources
solver-long: build
	./$(BUILD)/test_solver --gtest_also_run_disabled_tests --gtest_filter='SolverOracle.DISABLED_*'
	./$(BUILD)/zandrel-solver-survey --seconds $(SOLVER_SECONDS) --every $(SOLVER_EVERY) --trees \
	  $(addprefix $(LIBRARY_SOURCES)/,xuanxuan-qijing.sgf guanzi-pu.sgf gokyo-shumyo.sgf gokyo-seimyo.sgf)

# The library of proven classical problems, problems/library/, rebuilt from the four books:
# every problem the solver proves within LIBRARY_NODES nodes a search, on LIBRARY_JOBS threads.
# The output depends on the sources, the budget and the solver only (a budget of nodes, not of
# time), so a stronger solver grows it by running this again. Progress goes to stderr.
LIBRARY_NODES ?= 40000
LIBRARY_JOBS ?= 2
LIBRARY_BOOKS = xuanxuan-qijing guanzi-pu gokyo-shumyo gokyo-seimyo
library: configure
	@cmake --build $(BUILD) -j $(JOBS) --target zandrel-library
	./$(BUILD)/zandrel-library --nodes $(LIBRARY_NODES) --jobs $(LIBRARY_JOBS) --out problems/library \
	  $(foreach b,$(LIBRARY_BOOKS),$(LIBRARY_SOURCES)/$(b).sgf)

# Every tree of the library proved again by the solver (every Black move, every first move).
library-check: configure
	@cmake --build $(BUILD) -j $(JOBS) --target zandrel-record
	bash tests/library/check_library.sh $(BUILD)/zandrel-record problems/library 1

# GNU Go's life-and-death reader as a second opinion on the built-in problems' first moves.
solver-gnugo: deps build
	scripts/gnugo-second-opinion $(BUILD)/zandrel-record problems/sgf/*.sgf

# The browser program: build-web/index.html (emscripten; the generated sources come from $(BUILD)).
web: deps configure
	@cmake --build $(BUILD) -j $(JOBS) --target zandrel_resources zandrel_icons
	@JOBS=$(JOBS) platform/web/build.sh $(BUILD) build-web

# The fuzz targets as libFuzzer programs, $(BUILD)/fuzz/fuzz_{record,sgf,settings,events}, built by
# clang in a configuration of their own; see fuzz/CMakeLists.txt for running them.
fuzz: deps
	@cmake -S . -B $(BUILD)/fuzz-cmake -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DZANDREL_FUZZ=ON -DZANDREL_FUZZ_OUTPUT_DIR=$(abspath $(BUILD))/fuzz > /dev/null
	@cmake --build $(BUILD)/fuzz-cmake -j $(JOBS) --target fuzz_targets

clean:
	rm -rf $(BUILD) $(ASAN_BUILD)
