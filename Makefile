# Longshot developer entry points.
#   make                -> build build/release (RelWithDebInfo: optimised, asserts kept)
#   make play ARGS="--stage 0"
#   make test           -> everything below, in this order; `make -k test` goes on past a failure
#     check-includes    -> no #include against the layer order
#     check-format      -> every C++ file formatted with the committed .clang-format
#     test-release      -> build/release with warnings as errors, its tests
#     test-shuffle      -> the unit tests in one process, shuffled with SHUFFLE_SEED
#     test-ndebug       -> build/ndebug (Release: asserts compiled out), its tests
#     test-sanitize     -> build/sanitize (Debug, ASan and UBSan), its tests
#     test-fuzz         -> build/fuzz (clang, libFuzzer), each fuzz target for FUZZ_TEST_SECONDS
#     test-soak         -> SOAK_CI_MISSIONS missions of the random player on build/sanitize
#   make test-fast      -> test-release only
#   make format         -> format every C++ file
#   make install PREFIX=DIR -> build/release installed under DIR (default /usr/local)
#   make fuzz           -> build/fuzz, each fuzz target for FUZZ_SECONDS (default 60): runs, crashes
#   make soak           -> SOAK_MISSIONS missions of the random player on build/sanitize, then
#                          SOAK_KILLS runs killed at random moments and SOAK_HOUR seconds of
#                          game time in one run, on build/release; each prints its figures
#   make bench          -> the benchmarks (the window's under xvfb-run when there is no display)

CMAKE        ?= cmake
CTEST        ?= ctest
CLANG_FORMAT ?= clang-format
JOBS         ?= $(shell nproc 2>/dev/null || echo 4)
ARGS         ?=
PREFIX       ?= /usr/local
SHUFFLE_SEED ?= 20261224
FUZZ_SECONDS ?= 60
# make test's share: short enough for CI's two cores, long enough to get past the seeds.
FUZZ_TEST_SECONDS ?= 20
FUZZ_TEST_SEED    ?= 20261224
SOAK_MISSIONS    ?= 10000
SOAK_CI_MISSIONS ?= 200
SOAK_KILLS       ?= 1000
SOAK_HOUR        ?= 3600

RELEASE_DIR  := build/release
NDEBUG_DIR   := build/ndebug
SANITIZE_DIR := build/sanitize
FUZZ_DIR     := build/fuzz

# Passed on every configure of a tree the tests use, so a tree configured earlier with other
# values is set back rather than silently keeping them.
TEST_OPTIONS := -DLONGSHOT_WERROR=ON -DLONGSHOT_BUILD_TESTS=ON -DLONGSHOT_BUILD_BENCH=ON

SANITIZE_ENV := ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
                UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1

export CLANG_FORMAT

.DEFAULT_GOAL := build
# The steps of make test run one after the other, each build using JOBS cores.
.NOTPARALLEL:

.PHONY: deps build play test test-fast test-release test-shuffle test-ndebug test-sanitize \
        test-fuzz fuzz fuzz-tree test-soak soak sanitize-tree install release-tree check-includes \
        check-format format bench check-scenes clean

# $(call configure-and-build,DIR,BUILD_TYPE,SANITIZE,EXTRA_OPTIONS)
define configure-and-build
	$(CMAKE) -S . -B $(1) -DCMAKE_BUILD_TYPE=$(2) -DLONGSHOT_SANITIZE=$(3) $(4)
	$(CMAKE) --build $(1) -j$(JOBS)
endef

deps:
	bash scripts/install-deps.sh

# Warnings stay whatever the tree has (off unless a test run turned them on), so that a newer
# compiler's new warning does not keep anyone from playing.
build: deps
	$(call configure-and-build,$(RELEASE_DIR),RelWithDebInfo,OFF)

play: build
	./$(RELEASE_DIR)/app/longshot $(ARGS)

# DESTDIR, when set, is read by cmake --install as by any CMake install.
install: build
	$(CMAKE) --install $(RELEASE_DIR) --prefix $(PREFIX)

test: deps check-includes check-format test-release test-shuffle test-ndebug test-sanitize \
      test-fuzz test-soak
	@echo "make test: all checks passed"

test-fast: test-release

release-tree: deps
	$(call configure-and-build,$(RELEASE_DIR),RelWithDebInfo,OFF,$(TEST_OPTIONS))

test-release: release-tree
	$(CTEST) --test-dir $(RELEASE_DIR) --output-on-failure -j$(JOBS)

# ctest runs every test in a process of its own; this one run shares a process between all of
# them, in an order of the seed's choosing, so a test that leans on another's leftovers fails.
# The autoplay's runs of the game (Seeds/*) are processes of their own that no order here can
# touch, and ctest has just run them.
test-shuffle: release-tree
	@echo "make test: unit tests shuffled with SHUFFLE_SEED=$(SHUFFLE_SEED)"
	./$(RELEASE_DIR)/tests/longshot_tests --gtest_shuffle --gtest_random_seed=$(SHUFFLE_SEED) \
		--gtest_brief=1 --gtest_filter='-Seeds/*'

test-ndebug: deps
	$(call configure-and-build,$(NDEBUG_DIR),Release,OFF,$(TEST_OPTIONS))
	$(CTEST) --test-dir $(NDEBUG_DIR) --output-on-failure -j$(JOBS)

sanitize-tree: deps
	$(call configure-and-build,$(SANITIZE_DIR),Debug,ON,$(TEST_OPTIONS))

test-sanitize: sanitize-tree
	$(SANITIZE_ENV) $(CTEST) --test-dir $(SANITIZE_DIR) --output-on-failure -j$(JOBS)

# Clang for libFuzzer; the engine and the game only, at -O1 with line tables, so the tree stays
# small. Its own tree: the compiler of a tree cannot change once configured.
fuzz-tree: deps
	$(CMAKE) -S . -B $(FUZZ_DIR) -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-gline-tables-only \
		-DCMAKE_CXX_COMPILER=clang++ -DLONGSHOT_FUZZ=ON -DLONGSHOT_WERROR=ON
	$(CMAKE) --build $(FUZZ_DIR) -j$(JOBS)

fuzz: fuzz-tree
	bash scripts/fuzz.sh $(FUZZ_DIR) $(FUZZ_SECONDS)

test-fuzz: fuzz-tree
	bash scripts/fuzz.sh $(FUZZ_DIR) $(FUZZ_TEST_SECONDS) $(FUZZ_TEST_SEED)

SOAK := python3 scripts/soak.py

test-soak: sanitize-tree
	$(SANITIZE_ENV) $(SOAK) missions --binary $(SANITIZE_DIR)/app/longshot \
		--missions $(SOAK_CI_MISSIONS) --jobs $(JOBS)

# All three run, whatever the first finds; make fails after them if any found a fault.
soak: sanitize-tree release-tree
	status=0; \
	$(SANITIZE_ENV) $(SOAK) missions --binary $(SANITIZE_DIR)/app/longshot \
		--missions $(SOAK_MISSIONS) --jobs $(JOBS) || status=1; \
	$(SOAK) kills --binary $(RELEASE_DIR)/app/longshot --kills $(SOAK_KILLS) --jobs $(JOBS) \
		|| status=1; \
	$(SOAK) memory --binary $(RELEASE_DIR)/app/longshot --seconds $(SOAK_HOUR) || status=1; \
	exit $$status

check-includes:
	bash scripts/check-includes.sh

check-format: deps
	bash scripts/format.sh --check

format: deps
	bash scripts/format.sh

# The window's benchmarks need a display: without one they run under xvfb-run where it is
# installed (and skip, saying so, where it is not). They run again with two of llvmpipe's
# rasterizer threads, which it counts once, at the start of a process.
BENCH_DISPLAY := $(if $(DISPLAY),,$(if $(shell command -v xvfb-run),xvfb-run -a -s "-screen 0 1280x720x24"))

bench: build
	$(BENCH_DISPLAY) ./$(RELEASE_DIR)/bench/longshot_bench
	LP_NUM_THREADS=2 $(BENCH_DISPLAY) ./$(RELEASE_DIR)/bench/longshot_bench \
		--benchmark_filter='FullZoomFrame|ExecToFirstMenuFrame'

check-scenes: build
	./$(RELEASE_DIR)/app/longshot --check-scenes

clean:
	rm -rf build
