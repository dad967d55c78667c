# Front door for the CMake build. `make run` builds and starts the engine (nothing else),
# `make test` installs what the tests need, then builds and runs every test, plain and under
# the sanitizers, and the release binaries for the other systems under wine and qemu.
# `make dist` builds the release binaries.

# The instruction set (CMakeLists.txt): x86-64-v2, x86-64-v3 or native; empty for the
# target's default (x86-64-v2 on x86-64, the compiler's own elsewhere).
ARCH ?=
PREFIX ?= /usr/local
DESTDIR ?=
BINDIR := $(PREFIX)/bin
MANDIR := $(PREFIX)/share/man/man6
PLUGINDIR := $(PREFIX)/share/games/plugins/xboard
VARIANTS := normal,spartan,seirawan,berolina
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
RELEASE_DIR := build/release
SANITIZE_DIR := build/sanitize
TSAN_DIR := build/tsan
# What runs under ThreadSanitizer: the tests of the threaded search and the table, the
# searches of the search tests and the engine's UCI dialogues (in processes of the
# sanitized engine), games on two threads (ThreadsGames), and the input queue and the
# debug log (the reading thread beside the engine's).
TSAN_TESTS := Thread|Search\.|UciLive|TranspositionTable|InputQueue|DebugLog
FUZZ_DIR := build/fuzz
FUZZ_TIME ?= 300
FUZZ_SMOKE_TIME ?= 10
# Warnings are errors in the builds `make test` makes; `make run` keeps them warnings, as a
# newer compiler may find new ones.
WERROR ?= OFF
# One version of clang-format, so that its verdict does not change with the machine.
CLANG_FORMAT ?= clang-format-14
# The release binaries, one build directory each, named by version and target.
VERSION := $(shell sed -n 's/^project(tolvaren VERSION \([^ )]*\).*/\1/p' CMakeLists.txt)
DIST_DIR := dist
DIST_BUILD_DIR := build/dist
DIST_TARGETS := linux-x86-64-v2 linux-x86-64-v3 linux-aarch64 windows-x86-64
DIST_CMAKE_linux-x86-64-v2 := -DARCH=x86-64-v2 -DCMAKE_EXE_LINKER_FLAGS=-static
DIST_CMAKE_linux-x86-64-v3 := -DARCH=x86-64-v3 -DCMAKE_EXE_LINKER_FLAGS=-static
DIST_CMAKE_linux-aarch64 := -DARCH= -DCMAKE_TOOLCHAIN_FILE=$(CURDIR)/cmake/toolchain-aarch64-linux.cmake
DIST_CMAKE_windows-x86-64 := -DARCH=x86-64-v2 -DCMAKE_TOOLCHAIN_FILE=$(CURDIR)/cmake/toolchain-mingw64.cmake
DIST_SUFFIX_windows-x86-64 := .exe
DIST_FILES := $(foreach t,$(DIST_TARGETS),tolvaren-$(VERSION)-$(t)$(DIST_SUFFIX_$(t)))
SOURCES = $(shell git ls-files '*.cpp' '*.h' 2>/dev/null || find src tests tools fuzz -name '*.cpp' -o -name '*.h')

.PHONY: all run engine configure-release prerequisites release sanitize tsan test test-release test-sanitize test-tsan \
	test-platforms dist $(addprefix dist-,$(DIST_TARGETS)) format format-check bench-perft bench-eval bench-nnue install \
	uninstall fuzz-build fuzz fuzz-smoke clean

all: release

configure-release:
	cmake -S . -B $(RELEASE_DIR) -DCMAKE_BUILD_TYPE=Release -DARCH=$(ARCH) -DTOLVAREN_WERROR=$(WERROR)

# The engine alone: needs neither GoogleTest nor any test program.
engine: configure-release
	cmake --build $(RELEASE_DIR) -j $(JOBS) --target tolvaren

release: configure-release
	cmake --build $(RELEASE_DIR) -j $(JOBS)

sanitize:
	cmake -S . -B $(SANITIZE_DIR) -DCMAKE_BUILD_TYPE=Debug -DTOLVAREN_SANITIZE=ON -DARCH=$(ARCH) -DTOLVAREN_WERROR=$(WERROR) \
	  -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g"
	cmake --build $(SANITIZE_DIR) -j $(JOBS)

run: engine
	./$(RELEASE_DIR)/tolvaren

# Debian packages (as root; otherwise the apt-get line to run) and the match runner's npm packages.
prerequisites:
	tools/prerequisites.sh

# The set-up first, then the rest in order. Once it has run nothing may be skipped: an
# empty test list or a missing XBoard fails instead. Warnings are errors here.
test: prerequisites
	$(MAKE) format-check test-release test-platforms test-sanitize test-tsan fuzz-smoke XBOARD_MATCH_NO_SKIP=1 WERROR=ON

CTEST := ctest --output-on-failure --no-tests=error -j $(JOBS)

test-release: release
	cd $(RELEASE_DIR) && XBOARD_MATCH_NO_SKIP=$(XBOARD_MATCH_NO_SKIP) $(CTEST)

# The release binaries where users run them: the .exe under wine, the aarch64 binary under
# qemu, against the Linux x86-64 build (tests/platforms-test.sh).
test-platforms: dist configure-release
	cmake --build $(RELEASE_DIR) -j $(JOBS) --target random_network
	timeout 1800 tests/platforms-test.sh $(DIST_DIR) $(VERSION) $(RELEASE_DIR)/random_network

test-sanitize: sanitize
	cd $(SANITIZE_DIR) && $(CTEST)

# ThreadSanitizer: any report ends the process with a failure.
tsan:
	cmake -S . -B $(TSAN_DIR) -DCMAKE_BUILD_TYPE=Debug -DTOLVAREN_SANITIZE_THREAD=ON -DARCH=$(ARCH) -DTOLVAREN_WERROR=$(WERROR) \
	  -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g"
	cmake --build $(TSAN_DIR) -j $(JOBS) --target tolvaren threads_test search_test uci_test hash_test reader_test

test-tsan: tsan
	cd $(TSAN_DIR) && TSAN_OPTIONS="halt_on_error=1 exitcode=66 second_deadlock_stack=1" $(CTEST) -R '$(TSAN_TESTS)'

# libFuzzer targets under AddressSanitizer and UndefinedBehaviorSanitizer (clang).
fuzz-build:
	cmake -S . -B $(FUZZ_DIR) -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Debug \
	  -DTOLVAREN_FUZZ=ON -DTOLVAREN_TESTS=OFF -DARCH=$(ARCH) -DTOLVAREN_WERROR=$(WERROR)
	cmake --build $(FUZZ_DIR) -j $(JOBS) --target fuzz_targets

# Every target FUZZ_TIME seconds, one after the other, after replaying fuzz/crashes.
fuzz: fuzz-build
	fuzz/run.sh $(FUZZ_DIR) $(FUZZ_TIME)

# Each target FUZZ_SMOKE_TIME seconds with a fixed seed, and the saved crash inputs.
fuzz-smoke: fuzz-build
	fuzz/run.sh --smoke $(FUZZ_DIR) $(FUZZ_SMOKE_TIME)

format:
	$(CLANG_FORMAT) -i $(SOURCES)

# Every source file as clang-format writes it.
format-check:
	$(CLANG_FORMAT) --dry-run --Werror $(SOURCES)

bench-perft: engine
	tools/bench-perft.sh $(RELEASE_DIR)/tolvaren

bench-eval: configure-release
	cmake --build $(RELEASE_DIR) --target bench_eval
	./$(RELEASE_DIR)/bench_eval tests/data/perft

bench-nnue: configure-release
	cmake --build $(RELEASE_DIR) --target bench_nnue
	./$(RELEASE_DIR)/bench_nnue

# XBoard's engine plugin file: its format line (a fixed text XBoard looks for), the command,
# the variants.
install: engine
	install -d -m0755 $(DESTDIR)$(BINDIR) $(DESTDIR)$(MANDIR) $(DESTDIR)$(PLUGINDIR)
	install -m0755 $(RELEASE_DIR)/tolvaren $(DESTDIR)$(BINDIR)/tolvaren
	install -m0644 docs/tolvaren.6 $(DESTDIR)$(MANDIR)/tolvaren.6
	printf 'plugin spec 0.0\n%s\n%s\n' '$(BINDIR)/tolvaren' '$(VARIANTS)' > $(RELEASE_DIR)/tolvaren.eng
	install -m0644 $(RELEASE_DIR)/tolvaren.eng $(DESTDIR)$(PLUGINDIR)/tolvaren.eng

uninstall:
	rm -f $(DESTDIR)$(BINDIR)/tolvaren $(DESTDIR)$(MANDIR)/tolvaren.6 $(DESTDIR)$(PLUGINDIR)/tolvaren.eng

# The engine alone for each target, statically linked and stripped, and the checksums.
dist: $(addprefix dist-,$(DIST_TARGETS))
	cd $(DIST_DIR) && sha256sum $(DIST_FILES) > SHA256SUMS
	@echo "dist: $(DIST_FILES) SHA256SUMS in $(DIST_DIR)/"

$(addprefix dist-,$(DIST_TARGETS)): dist-%:
	cmake -S . -B $(DIST_BUILD_DIR)/$* -DCMAKE_BUILD_TYPE=Release -DTOLVAREN_TESTS=OFF -DTOLVAREN_WERROR=$(WERROR) \
	  -DCMAKE_EXE_LINKER_FLAGS_RELEASE=-s $(DIST_CMAKE_$*)
	cmake --build $(DIST_BUILD_DIR)/$* -j $(JOBS) --target tolvaren
	mkdir -p $(DIST_DIR)
	cp $(DIST_BUILD_DIR)/$*/tolvaren$(DIST_SUFFIX_$*) $(DIST_DIR)/tolvaren-$(VERSION)-$*$(DIST_SUFFIX_$*)

clean:
	rm -rf build $(DIST_DIR)
