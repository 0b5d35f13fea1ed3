# Convenience wrapper around CMake. Each target configures its own build folder under build/.
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_FLAGS ?=

.PHONY: all run test sanitize bench fuzz format clean

all:
	cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF $(CMAKE_FLAGS)
	cmake --build build/release -j $(JOBS)

# Build the program alone and run it on the bundled example.
run: all
	cd examples/smallest && ../../build/release/disc-count

# Build everything and run every test.
test:
	cmake -S . -B build/dev -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS)
	cmake --build build/dev -j $(JOBS)
	ctest --test-dir build/dev --output-on-failure -j $(JOBS)

# The tests again under AddressSanitizer and UndefinedBehaviorSanitizer.
sanitize:
	cmake -S . -B build/sanitize -DCMAKE_BUILD_TYPE=Debug -DDISC_COUNT_SANITIZE=address,undefined \
	  -DDISC_COUNT_BENCHMARKS=OFF $(CMAKE_FLAGS)
	cmake --build build/sanitize -j $(JOBS)
	ctest --test-dir build/sanitize --output-on-failure -j $(JOBS)

# Whole-process and component benchmarks on generated maximum-size inputs.
bench:
	cmake -S . -B build/bench -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
	  -DDISC_COUNT_BENCHMARKS=ON -DDISC_COUNT_TOOLS=ON $(CMAKE_FLAGS)
	cmake --build build/bench -j $(JOBS)
	python3 bench/run.py --build build/bench

# The fuzz targets, built with clang's libFuzzer, each run for FUZZ_SECONDS.
FUZZ_SECONDS ?= 60
fuzz:
	bash fuzz/run.sh build/fuzz $(FUZZ_SECONDS)

format:
	clang-format -i $$(git ls-files '*.cpp' '*.hpp')

clean:
	rm -rf build
