# The two commands of the README: `make run` and `make test`.
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
GENERATOR := -G Ninja

.PHONY: run test deps deps32 deps-clang release test-build static32 fuzz ubsan-clang clean

deps:
	@bash scripts/install-deps

deps32:
	@bash scripts/install-deps --static32

deps-clang:
	@bash scripts/install-deps --clang

build/release/build.ninja: | deps
	cmake -S . -B build/release $(GENERATOR) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g" -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 -g"

# The sanitizer tree compiles with -Og: a third less compile time than -O1,
# and the optimisations it keeps are the ones that leave code debuggable.
# Line tables only (-g1): every sanitizer report and backtrace names the
# function and line as with -g, for a sixth less CPU in a clean build and a
# fifth less disk; debug a variable in the release tree, which keeps -g.
build/test/build.ninja: | deps
	cmake -S . -B build/test $(GENERATOR) -DCMAKE_BUILD_TYPE=Debug \
	  -DCMAKE_CXX_FLAGS_DEBUG="-Og -g1" -DCMAKE_C_FLAGS_DEBUG="-Og -g1" -DTESK_SANITIZE=ON -DTESK_WERROR=ON

# The statically linked 32-bit executable, build/static32/tesk (optimised,
# assertions on), with the numbers table driver its tests compare and the
# empty program that tells whether the kernel runs them (tests/drivers/run32). -O1, not
# -O2: 424 CPU-seconds to build instead of 570, and its tests run as fast.
build/static32/build.ninja: | deps32
	cmake -S . -B build/static32 $(GENERATOR) -DCMAKE_BUILD_TYPE=Release \
	  -DCMAKE_C_FLAGS=-m32 -DCMAKE_CXX_FLAGS=-m32 \
	  -DCMAKE_CXX_FLAGS_RELEASE="-O1" -DCMAKE_C_FLAGS_RELEASE="-O1" -DTESK_STATIC32=ON

static32: deps32 build/static32/build.ninja
	cmake --build build/static32 -j $(JOBS) --target tesk numtable probe32

release: deps build/release/build.ninja
	cmake --build build/release -j $(JOBS) --target tesk

test-build: deps build/test/build.ninja
	cmake --build build/test -j $(JOBS)

run: release
	cd examples && ../build/release/tesk -quiet -tesk-discrete-time -source refinement.cmd
	cd examples && ../build/release/tesk -quiet -source hybrid.cmd

# `make test` ends with `make ubsan-clang` (below), which installs clang
# where it is missing; TEST_UBSAN_CLANG=0 leaves it out of a local run.
TEST_UBSAN_CLANG ?= 1

# The end-to-end tests also run the 32-bit executable. The default time
# limit only catches hangs: the differential tests that take 20-40 s alone
# run three times as long when every core is busy with the sanitizer build,
# and a limit of 60 s failed them there. Tests that are slow by design set
# their own TIMEOUT in tests/CMakeLists.txt.
test: test-build static32
	cd build/test && ctest -j $(JOBS) --output-on-failure --timeout 180
ifeq ($(TEST_UBSAN_CLANG),1)
	@$(MAKE) --no-print-directory ubsan-clang
endif

# Fuzz targets linked with libFuzzer (clang), for fuzzing campaigns; not
# part of `make test`, which replays their corpus instead.
FUZZ_TARGETS := dimacs aiger smv names psl cmd smt2 xmltrace kyv zemo
build/fuzz/build.ninja: | deps deps-clang
	CC=clang CXX=clang++ cmake -S . -B build/fuzz $(GENERATOR) -DCMAKE_BUILD_TYPE=Debug \
	  -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g" -DCMAKE_C_FLAGS_DEBUG="-O1 -g" -DTESK_FUZZ=ON

fuzz: deps-clang build/fuzz/build.ninja
	cmake --build build/fuzz -j $(JOBS) $(addprefix --target fuzz-,$(FUZZ_TARGETS))

# The end-to-end SMV and kyv cases (regress, corebatch, smvflat) on a clang
# tree with the two undefined-behaviour checks the sanitizer tree cannot
# make: a function called through a pointer of another type (gcc has no
# such check) and an object aligned above malloc's guarantee (the address
# sanitizer's allocator aligns every block, so gcc's alignment check never
# fires there). Every other check is the sanitizer tree's already; these two
# alone, without debug information and in unity batches, cost about 515
# CPU-seconds to build and 30 to run at -O1, against 775 for all of clang's
# checks. Unoptimised, the build takes 270 and the run 250, the SMT solver's
# search a dozen times slower; so all but the solver's hot packages
# (TESK_SMTSOLVER_HOT, cmake/Components.cmake) compile at -O0 (the two checks
# fire there as at -O1), those at -O1: about 315 to build, 60 to run.
# The goldens are gcc's, so the run also catches output that depends on the
# compiler (an order of evaluating arguments that makes terms or names).
UBSAN_CASES := ^(regress/|corebatch/|smvflat/)
UBSAN_CHECKS := function,alignment
build/ubsan/build.ninja: | deps deps-clang
	CC=clang CXX=clang++ cmake -S . -B build/ubsan $(GENERATOR) -DCMAKE_BUILD_TYPE=Debug \
	  -DCMAKE_CXX_FLAGS_DEBUG="-O0 -g0" -DCMAKE_C_FLAGS_DEBUG="-O0 -g0" -DTESK_UNITY=ON \
	  -DTESK_SMTSOLVER_FLAGS=-O1 \
	  -DCMAKE_CXX_FLAGS="-fsanitize=$(UBSAN_CHECKS) -fno-sanitize-recover=$(UBSAN_CHECKS)" \
	  -DCMAKE_C_FLAGS="-fsanitize=$(UBSAN_CHECKS) -fno-sanitize-recover=$(UBSAN_CHECKS)" \
	  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=$(UBSAN_CHECKS)"

ubsan-clang: deps-clang build/ubsan/build.ninja
	cmake --build build/ubsan -j $(JOBS) --target tesk corebatch smvflat hasdelrun
	cd build/ubsan && UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
	  ctest -j $(JOBS) --output-on-failure --timeout 120 -R '$(UBSAN_CASES)'

clean:
	rm -rf build
