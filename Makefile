# Convenience wrapper around CMake. Each target configures its own build folder under build/.
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_FLAGS ?=

.PHONY: all run test sanitize bench bench-quick bench-build fuzz install consumer package man format clean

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

# Whole-process and component benchmarks on generated maximum-size inputs; bench-quick is the
# same with 3 rounds and without the input ten times the maximum size.
bench: bench-build
	python3 bench/run.py --build build/bench

bench-quick: bench-build
	python3 bench/run.py --build build/bench --quick

bench-build:
	cmake -S . -B build/bench -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
	  -DDISC_COUNT_BENCHMARKS=ON -DDISC_COUNT_TOOLS=ON $(CMAKE_FLAGS)
	cmake --build build/bench -j $(JOBS)

# The fuzz targets, built with clang's libFuzzer, each run for FUZZ_SECONDS.
FUZZ_SECONDS ?= 60
fuzz:
	bash fuzz/run.sh build/fuzz $(FUZZ_SECONDS)

# Install the program, its manual page, the library and its CMake package under PREFIX.
PREFIX ?= /usr/local
install: all
	cmake --install build/release --prefix $(PREFIX)

# Install into a temporary prefix and build tests/consumer against it, then through
# add_subdirectory.
consumer: all
	JOBS=$(JOBS) bash tests/consumer/run.sh build/release

# Debian packages disc-count and disc-count-dev, in build/package/packages.
package:
	cmake -S . -B build/package -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
	  -DCMAKE_INSTALL_PREFIX=/usr $(CMAKE_FLAGS)
	cmake --build build/package -j $(JOBS)
	cd build/package && cpack

# Check the manual page (groff warnings, and its diagnostics against the README's).
man:
	bash man/check.sh

format:
	clang-format -i $$(git ls-files '*.cpp' '*.hpp')

clean:
	rm -rf build
