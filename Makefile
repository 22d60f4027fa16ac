# make run    builds Tivvel and starts it (a real window; headless: TIVVEL_DISPLAY=headless)
# make test   builds everything and runs every test
# make bench  builds and runs the benchmarks
# make test-asan  the whole suite under AddressSanitizer + UBSan (build-asan/)
# make fuzz   the fuzz targets under libFuzzer (clang, build-fuzz/), FUZZ_SECONDS each
# make install    installs into PREFIX (default /usr/local), under DESTDIR if given
# make uninstall  removes what the last make install of this build put down
BUILD ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=

.PHONY: run test bench build deps clean test-asan fuzz install uninstall

deps:
	@./tools/setup/install-deps

$(BUILD)/CMakeCache.txt:
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS)

build: deps $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS)

run: build
	@if [ -x $(BUILD)/bin/tivvel ]; then exec $(BUILD)/bin/tivvel; \
	else echo "Tivvel itself is not built yet: only the device and its tools exist."; exit 1; fi

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS) --timeout 300

PREFIX ?= /usr/local
install: build
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix "$(PREFIX)"

uninstall:
	./tools/uninstall $(BUILD)/install_manifest.txt "$(PREFIX)" "$(DESTDIR)"

bench: build
	@set -e; for b in $(BUILD)/bin/bench-*; do [ -x "$$b" ] && "$$b"; done; true

ASAN_BUILD ?= build-asan
test-asan: deps
	cmake -S . -B $(ASAN_BUILD) -DTIVVEL_SANITIZE=ON $(CMAKE_FLAGS)
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	cd $(ASAN_BUILD) && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  ctest --output-on-failure -j $(JOBS) --timeout 600 -E '^SdlDisplay\.'
	@# SDL's X11 back-end loads and unloads X libraries (and keeps a D-Bus
	@# connection) whose allocations LeakSanitizer can neither name nor
	@# suppress: its tests keep ASan and UBSan, without leak detection.
	cd $(ASAN_BUILD) && ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  ctest --output-on-failure -j $(JOBS) --timeout 600 -R '^SdlDisplay\.'

FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 300
FUZZ_FLAGS = -fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer
# New inputs go to $(FUZZ_BUILD)/fuzz-corpus/NAME and crashes to
# $(FUZZ_BUILD)/fuzz-crash-NAME-*; copy a crash into fuzz/corpus/NAME so that
# `make test` runs it from then on.
fuzz: deps
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -DTIVVEL_FUZZ=ON "-DCMAKE_C_FLAGS=$(FUZZ_FLAGS)" \
	  "-DCMAKE_CXX_FLAGS=$(FUZZ_FLAGS)" -DCMAKE_EXE_LINKER_FLAGS=-fsanitize=address,undefined $(CMAKE_FLAGS)
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target fuzz-query fuzz-frames fuzz-resources fuzz-text fuzz-icalendar fuzz-merge fuzz-multistatus
	@set -e; for t in query frames resources text icalendar merge multistatus; do \
	  mkdir -p $(FUZZ_BUILD)/fuzz-corpus/$$t; \
	  echo "fuzz-$$t: $(FUZZ_SECONDS) s"; \
	  $(FUZZ_BUILD)/bin/fuzz-$$t -max_total_time=$(FUZZ_SECONDS) -max_len=4096 -rss_limit_mb=4096 -print_final_stats=1 \
	    -artifact_prefix=$(FUZZ_BUILD)/fuzz-crash-$$t- $(FUZZ_BUILD)/fuzz-corpus/$$t fuzz/corpus/$$t \
	    > $(FUZZ_BUILD)/fuzz-$$t.log 2>&1 || { tail -40 $(FUZZ_BUILD)/fuzz-$$t.log; exit 1; }; \
	  grep -E "^stat::(number_of_executed_units|new_units_added)" $(FUZZ_BUILD)/fuzz-$$t.log; \
	done

clean:
	rm -rf $(BUILD)
