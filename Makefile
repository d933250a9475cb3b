# The two commands of the README: `make run` and `make test`.
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
GENERATOR := -G Ninja

.PHONY: run test deps release test-build fuzz clean

deps:
	@bash scripts/install-deps

build/release/build.ninja: | deps
	cmake -S . -B build/release $(GENERATOR) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g" -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 -g"

build/test/build.ninja: | deps
	cmake -S . -B build/test $(GENERATOR) -DCMAKE_BUILD_TYPE=Debug \
	  -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g" -DCMAKE_C_FLAGS_DEBUG="-O1 -g" -DTESK_SANITIZE=ON -DTESK_WERROR=ON

release: deps build/release/build.ninja
	cmake --build build/release -j $(JOBS) --target tesk

test-build: deps build/test/build.ninja
	cmake --build build/test -j $(JOBS)

run: release
	cd examples && ../build/release/tesk -quiet -tesk-discrete-time -source refinement.cmd

test: test-build
	cd build/test && ctest -j $(JOBS) --output-on-failure --timeout 60

# Fuzz targets linked with libFuzzer (clang), for fuzzing campaigns; not
# part of `make test`, which replays their corpus instead.
FUZZ_TARGETS := dimacs aiger smv names psl cmd smt2
build/fuzz/build.ninja: | deps
	CC=clang CXX=clang++ cmake -S . -B build/fuzz $(GENERATOR) -DCMAKE_BUILD_TYPE=Debug \
	  -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g" -DCMAKE_C_FLAGS_DEBUG="-O1 -g" -DTESK_FUZZ=ON

fuzz: build/fuzz/build.ninja
	cmake --build build/fuzz -j $(JOBS) $(addprefix --target fuzz-,$(FUZZ_TARGETS))

clean:
	rm -rf build
