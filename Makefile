# make run  — install what is needed, build the editor and the stand-in compiler, and start the
#             editor in the demo workspace (build/workspace, made from demo/ the first time; your
#             scripts there are kept).
# make test — install what is needed, build everything, and run every test (unit tests under
#             ASan and UBSan).
JOBS ?= $(shell nproc)
BUILD_TYPE ?= RelWithDebInfo

.PHONY: run test deps deps-test build build-test fuzz bench package package-check screenshots clean

deps:
	./scripts/install-deps

deps-test:
	./scripts/install-deps test

# The editor and the stand-in compiler only: no test or benchmark.
build: deps
	cmake -S . -B build/release -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) >/dev/null
	cmake --build build/release -j $(JOBS) --target velk_ide velk_compiler

# The workspace keeps what the user saved in it (see scripts/prepare-workspace).
run: build
	./scripts/prepare-workspace build/release/tools/velk_compiler build/workspace
	cd build/workspace && ../release/src/velk_ide

build-test: deps-test
	cmake -S . -B build/asan -DCMAKE_BUILD_TYPE=Debug -DVELK_SANITIZE=ON >/dev/null
	cmake --build build/asan -j $(JOBS)

fuzz: deps-test
	cmake -S . -B build/fuzz -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Debug -DVELK_FUZZ=ON >/dev/null
	cmake --build build/fuzz -j $(JOBS)
	@for fuzzer in build/fuzz/tests/fuzz/fuzz_*; do \
	  [ -f "$$fuzzer" ] && [ -x "$$fuzzer" ] || continue; \
	  echo "fuzzing $$fuzzer"; \
	  corpus="build/fuzz/corpus/$$(basename $$fuzzer)"; mkdir -p "$$corpus"; \
	  "$$fuzzer" -max_total_time=5 "$$corpus" tests/fuzz/corpus >"$$corpus.log" 2>&1 \
	    || { tail -n 40 "$$corpus.log"; exit 1; }; \
	done

# Every test passes at its first run or fails the run: a test that passes only when run again
# hides a fault, of the program or of the test.
test: fuzz build-test
	cd build/asan && ctest --output-on-failure -j $(JOBS)

bench: deps-test build
	cmake --build build/release -j $(JOBS)
	@for b in build/release/bench/bench_*; do \
	  case "$$b" in *bench_x11_*) continue;; esac; \
	  if [ -f "$$b" ] && [ -x "$$b" ]; then QT_QPA_PLATFORM=offscreen "$$b" || exit 1; fi; \
	done
	bench/run_x11_benches.sh build/release/bench/bench_x11_large_scripts build

# A Debian package of a release build: build/package/velk-ide_*.deb
package:
	./scripts/install-deps package
	cmake -S . -B build/package -DCMAKE_BUILD_TYPE=Release >/dev/null
	cmake --build build/package -j $(JOBS) --target velk_ide velk_compiler
	cd build/package && cpack
	@ls build/package/*.deb

# lintian, then `apt install` of the package on this system, and `apt remove` (as root).
package-check: package
	tests/scripts/check_package.sh build/package/velk-ide_*_amd64.deb

# The README's pictures, taken from the real program on a private Xvfb display.
screenshots: deps-test build
	./scripts/screenshots build/release/src/velk_ide build/release/tools/velk_compiler docs/screenshots

clean:
	rm -rf build
