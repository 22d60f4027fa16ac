# make run    builds Tivvel and starts it (a real window; headless: TIVVEL_DISPLAY=headless)
# make test   builds everything and runs every test
# make bench  builds and runs the benchmarks
BUILD ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=

.PHONY: run test bench build deps clean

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

bench: build
	@set -e; for b in $(BUILD)/bin/bench-*; do [ -x "$$b" ] && "$$b"; done; true

clean:
	rm -rf $(BUILD)
