# The two set-up commands of the README: `make test` and `make demo`.
BUILD ?= build
SAN_BUILD ?= build-sanitize
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 20
FUZZERS := picture dib rle layer_compressed effect_script tablet openraster webp text \
	lua_script scan_frames movie_bitmap clipboard
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=

.PHONY: all deps configure build test demo test-sanitize test-tsan fuzz bench clean

all: build

deps:
	@bash scripts/install-deps.sh

configure: deps
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release $(CMAKE_FLAGS) >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

test: build
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# The main job: paint a page stroke by stroke with several tools and save it as PNG.
demo: build
	@$(BUILD)/tools/velpaint/velpaint demo $(BUILD)/velpaint-demo.png \
		--geometry $(BUILD)/velpaint-demo-geometry.png

# The test suite under AddressSanitizer and UndefinedBehaviorSanitizer.
test-sanitize: deps
	@cmake -S . -B $(SAN_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELCORE_SANITIZE=ON \
	    -DVELCORE_WERROR=ON -DVELCORE_BUILD_BENCH=OFF $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(SAN_BUILD) -j $(JOBS)
	@cd $(SAN_BUILD) && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
	    ctest --output-on-failure -j $(JOBS)

# The worker-pool and band-split tests under ThreadSanitizer: only their program and the
# library it links are built. halt_on_error makes a reported race fail the run.
TSAN_BUILD ?= build-tsan
test-tsan: deps
	@cmake -S . -B $(TSAN_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELCORE_TSAN=ON \
	    -DVELCORE_WERROR=ON -DVELCORE_BUILD_BENCH=OFF $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(TSAN_BUILD) -j $(JOBS) --target velcore_tsan_tests
	@TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" \
	    $(TSAN_BUILD)/tests/velcore_tsan_tests

# The libFuzzer harnesses (clang), each run for FUZZ_SECONDS on its committed corpus.
# New inputs go to $(FUZZ_BUILD)/corpus, crashes to $(FUZZ_BUILD)/artifacts (fuzz/README.md).
fuzz: deps
	@cmake -S . -B $(FUZZ_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang \
	    -DCMAKE_CXX_COMPILER=clang++ -DVELCORE_FUZZ=ON -DVELCORE_BUILD_TESTS=OFF \
	    -DVELCORE_BUILD_BENCH=OFF $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(FUZZ_BUILD) -j $(JOBS) --target fuzzers
	@for f in $(FUZZERS); do \
	  mkdir -p $(FUZZ_BUILD)/corpus/$$f $(FUZZ_BUILD)/artifacts/$$f; \
	  echo "== fuzz_$$f for $(FUZZ_SECONDS) s"; \
	  $(FUZZ_BUILD)/fuzz/fuzz_$$f -max_total_time=$(FUZZ_SECONDS) -print_final_stats=1 \
	      -artifact_prefix=$(FUZZ_BUILD)/artifacts/$$f/ $(FUZZ_BUILD)/corpus/$$f fuzz/corpus/$$f \
	      >$(FUZZ_BUILD)/fuzz_$$f.log 2>&1 \
	    || { tail -n 60 $(FUZZ_BUILD)/fuzz_$$f.log; exit 1; }; \
	  grep -E '^(stat::number_of_executed_units|stat::new_units_added)|cov: ' \
	      $(FUZZ_BUILD)/fuzz_$$f.log | tail -n 3; \
	done

bench: build
	@for b in $(BUILD)/bench/*_bench; do echo "== $$b"; $$b; done

clean:
	rm -rf $(BUILD) $(SAN_BUILD) $(FUZZ_BUILD) $(TSAN_BUILD)
