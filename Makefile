# The two set-up commands: `make run` and `make test`. Both install what is missing first.
BUILD ?= build
JOBS ?= $(shell nproc)
PREFIX ?= /usr/local

.PHONY: run test deps configure build bench asan fuzz fuzz-smoke format screenshots

run: build
	$(BUILD)/src/host/sepal

test: build
	cd $(BUILD) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)

screenshots: build
	QT_QPA_PLATFORM=offscreen $(BUILD)/tests/screenshots $(BUILD)/screenshots

deps:
	@scripts/install-deps

configure: deps
	@[ -f $(BUILD)/build.ninja ] || cmake --preset default -B $(BUILD)

build: configure
	cmake --build $(BUILD) -j $(JOBS)

bench:
	@scripts/install-deps --bench
	cmake --preset release -B build-release
	cmake --build build-release -j $(JOBS) --target benchmarks
	@bench/run-all build-release

asan: deps
	cmake --preset asan -B build-asan
	cmake --build build-asan -j $(JOBS)
	cd build-asan && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)

# The core and terminal tests alone under the sanitizers: the part of `make asan` that CI runs.
ASAN_CORE_TARGETS = $(subst /,_,$(patsubst tests/%.cpp,%,$(wildcard tests/core/test_*.cpp tests/cli/test_*.cpp)))
.PHONY: asan-core
asan-core: deps
	cmake --preset asan -B build-asan
	cmake --build build-asan -j $(JOBS) --target $(ASAN_CORE_TARGETS)
	cd build-asan && ctest --output-on-failure -j $(JOBS) -R '^(core|cli)/'

fuzz: deps
	cmake --preset fuzz -B build-fuzz
	cmake --build build-fuzz -j $(JOBS) --target fuzzers

# Each target for 30 seconds, from the seeds in fuzz/corpus, with a fixed random seed so a
# run can be repeated; what it finds stays in build-fuzz.
FUZZ_TARGETS = $(patsubst fuzz/fuzz_%.cpp,%,$(wildcard fuzz/fuzz_*.cpp))
fuzz-smoke: fuzz
	@for t in $(FUZZ_TARGETS); do \
		mkdir -p build-fuzz/corpus/$$t && \
		echo "fuzz_$$t: 30 s" && \
		build-fuzz/fuzz/fuzz_$$t -max_total_time=30 -seed=1 -artifact_prefix=build-fuzz/ -print_final_stats=1 \
			build-fuzz/corpus/$$t fuzz/corpus/$$t 2>build-fuzz/fuzz_$$t.log && \
		grep -E '^stat::number_of_executed_units' build-fuzz/fuzz_$$t.log || \
		{ tail -40 build-fuzz/fuzz_$$t.log; exit 1; }; \
	done

# The Windows host's Win32 code cross-compiled with mingw-w64, its tests run under Wine.
.PHONY: windows-check
windows-check:
	@scripts/install-deps --windows
	scripts/windows-check build-windows-check $(JOBS)

# The whole sepal for Windows against the libraries of scripts/windows-sdk, built once into a
# cache outside the repository: the program folder, the zip and the installer in
# build-windows-cross/. windows-app-check runs the Qt tests and the real program under Wine.
.PHONY: windows-sdk windows windows-app-check
windows-sdk:
	@scripts/install-deps --windows
	scripts/windows-sdk $(JOBS)

windows: windows-sdk
	scripts/windows-build build-windows-cross $(JOBS)

windows-app-check: windows build
	scripts/windows-app-check build-windows-cross $(JOBS)

format:
	find src tests bench fuzz \( -name '*.cpp' -o -name '*.h' \) -print0 | xargs -0 clang-format -i

# clang-tidy with .clang-tidy over the program's sources, from the default build's compile
# commands. Opt-in: not part of CI.
.PHONY: tidy
tidy: build
	run-clang-tidy-14 -p $(BUILD) -j $(JOBS) -quiet '$(CURDIR)/src/'

.PHONY: format-check
format-check: deps
	find src tests bench fuzz \( -name '*.cpp' -o -name '*.h' \) -print0 | xargs -0 clang-format --dry-run -Werror

.PHONY: install package package-test

install: build
	cmake --install $(BUILD) --prefix $(PREFIX)

# A .deb of a release build under build-release/.
package: deps
	cmake --preset release -B build-release
	cmake --build build-release -j $(JOBS) --target sepal sepal-cli man_pages debian_changelog
	cd build-release && cpack

# Checks that .deb with lintian, installs it on this system, checks it and removes it again: not
# part of `make test`.
package-test: package
	scripts/package-test build-release
