# Two commands are all a fresh Debian machine needs:
#   make demo   installs what is missing, builds, runs the demo
#   make test   installs what is missing, builds, runs every test
# make build and make bench do the build and the benchmarks alone; make
# build-arm cross-compiles the tree for the board (armhf).

JOBS ?= $(shell nproc)
# clang compiles the host trees in two thirds of GCC's time (half, for the
# tests); the board's tree (build-arm) is built by GCC.
CMAKE_FLAGS ?= -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++

.PHONY: all deps build build-arm test test-kernel demo bench assets screenshots clean

all: build

deps:
	@scripts/install-deps.sh

build: deps
	cmake -S . -B build $(CMAKE_FLAGS)
	cmake --build build -j $(JOBS)

# The whole tree cross-compiled for the board (armhf) into build-arm/.
build-arm:
	JOBS=$(JOBS) scripts/build-arm.sh

test: build
	scripts/run-tests.sh

# The product on a real kernel in a virtual machine (scripts/test-kernel.sh).
test-kernel: build
	scripts/test-kernel.sh

demo: build
	scripts/demo.sh

bench: build
	scripts/run-bench.sh

assets:
	tools/assets/generate.sh

screenshots: build
	scripts/screenshots.sh

clean:
	rm -rf build build-asan build-tsan build-fuzz build-arm
