# Longshot developer entry points.
#   make             -> build (release, RelWithDebInfo)
#   make play ARGS="--stage 0"
#   make test        -> release tests + sanitizer (ASan/UBSan) tests
#   make test-fast   -> release tests only

CMAKE ?= cmake
CTEST ?= ctest
JOBS  ?= $(shell nproc 2>/dev/null || echo 4)
ARGS  ?=

RELEASE_DIR  := build/release
SANITIZE_DIR := build/sanitize

SANITIZE_ENV := ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
                UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1

.DEFAULT_GOAL := build

.PHONY: deps build play test test-fast bench check-scenes clean

deps:
	bash scripts/install-deps.sh

build: deps
	test -f $(RELEASE_DIR)/CMakeCache.txt || \
		$(CMAKE) -S . -B $(RELEASE_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo
	$(CMAKE) --build $(RELEASE_DIR) -j$(JOBS)

play: build
	./$(RELEASE_DIR)/app/longshot $(ARGS)

test: build
	$(CTEST) --test-dir $(RELEASE_DIR) --output-on-failure -j$(JOBS)
	test -f $(SANITIZE_DIR)/CMakeCache.txt || \
		$(CMAKE) -S . -B $(SANITIZE_DIR) -DCMAKE_BUILD_TYPE=Debug -DLONGSHOT_SANITIZE=ON
	$(CMAKE) --build $(SANITIZE_DIR) -j$(JOBS)
	$(SANITIZE_ENV) $(CTEST) --test-dir $(SANITIZE_DIR) --output-on-failure -j$(JOBS)

test-fast: build
	$(CTEST) --test-dir $(RELEASE_DIR) --output-on-failure -j$(JOBS)

bench: build
	./$(RELEASE_DIR)/bench/longshot_bench

check-scenes: build
	./$(RELEASE_DIR)/app/longshot --check-scenes

clean:
	rm -rf build
