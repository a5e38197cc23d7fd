# Thin wrapper around CMake, so that a newcomer needs only `make run` and `make test`.
BUILD ?= build
SANITIZE_BUILD ?= build-sanitize
TSAN_BUILD ?= build-tsan
BENCH_BUILD ?= build-bench
PREFIX ?= /usr/local
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
# Further CMake settings for a first configuration, e.g. -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON.
CMAKE_FLAGS ?=
# Installs whatever the build and the tests need and the machine lacks, before any build.
ENSURE_TOOLS = sh scripts/ensure-tools
ENSURE_BUILD_TOOLS = sh scripts/ensure-tools build

.PHONY: all build test test-sanitize test-tsan run install clean bench bench-diskettes \
  bench-archives bench-catalogue

all: build

# The two programs and the example folder only: no test program, no GoogleTest. What the
# build needs is installed first, and the build folder configured once.
build:
	$(ENSURE_BUILD_TOOLS)
	test -f $(BUILD)/CMakeCache.txt || \
	  cmake -S . -B $(BUILD) -DCMAKE_INSTALL_PREFIX=$(PREFIX) $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j $(JOBS) --target merv merv-catalogue example_catalogue

# The test programs are configured here only, so the programs build without GoogleTest.
test:
	$(ENSURE_TOOLS)
	cmake -S . -B $(BUILD) -DCMAKE_INSTALL_PREFIX=$(PREFIX) -DMERV_TESTS=ON $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j $(JOBS)
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

test-sanitize:
	$(ENSURE_TOOLS)
	cmake -S . -B $(SANITIZE_BUILD) -DMERV_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug -DMERV_TESTS=ON \
	  $(CMAKE_FLAGS)
	cmake --build $(SANITIZE_BUILD) -j $(JOBS)
	ctest --test-dir $(SANITIZE_BUILD) --output-on-failure -j $(JOBS)

# The tests under ThreadSanitizer (the address-space sweep left out, as under the other sanitizers).
test-tsan:
	$(ENSURE_TOOLS)
	cmake -S . -B $(TSAN_BUILD) -DMERV_TSAN=ON -DCMAKE_BUILD_TYPE=Debug -DMERV_TESTS=ON $(CMAKE_FLAGS)
	cmake --build $(TSAN_BUILD) -j $(JOBS)
	ctest --test-dir $(TSAN_BUILD) --output-on-failure -j $(JOBS)

# merv against the mawk hash join, the floor and limit B on an archive workload (bench/run.sh);
# a Release build. BASELINE=path/to/older/merv times that one too, in turns with this one.
bench:
	cmake -S . -B $(BENCH_BUILD) -DCMAKE_BUILD_TYPE=Release -DMERV_TESTS=OFF
	cmake --build $(BENCH_BUILD) -j $(JOBS) --target merv limit_b
	BASELINE="$(BASELINE)" sh bench/run.sh $(CURDIR)/$(BENCH_BUILD)/merv $(CURDIR)/$(BENCH_BUILD)/workload \
	  $(CURDIR)/$(BENCH_BUILD)/bench/limit_b

# One scripted run over 1,000 diskette images (bench/diskettes.sh); a Release build.
bench-diskettes:
	cmake -S . -B $(BENCH_BUILD) -DCMAKE_BUILD_TYPE=Release -DMERV_TESTS=OFF
	cmake --build $(BENCH_BUILD) -j $(JOBS) --target merv merv-catalogue example_catalogue
	sh bench/diskettes.sh $(CURDIR)/$(BENCH_BUILD)/merv $(CURDIR)/$(BENCH_BUILD)/merv-catalogue \
	  $(CURDIR)/examples $(CURDIR)/$(BENCH_BUILD)/diskettes

# One scripted run over a CD-ROM image of 10,000 files and 1,000 ZIPs (bench/archives.sh).
bench-archives:
	cmake -S . -B $(BENCH_BUILD) -DCMAKE_BUILD_TYPE=Release -DMERV_TESTS=OFF
	cmake --build $(BENCH_BUILD) -j $(JOBS) --target merv merv-catalogue example_catalogue
	sh bench/archives.sh $(CURDIR)/$(BENCH_BUILD)/merv $(CURDIR)/$(BENCH_BUILD)/merv-catalogue \
	  $(CURDIR)/examples $(CURDIR)/$(BENCH_BUILD)/archives

# merv-catalogue build on a CD-ROM-wide index and on lists up to its 64 MiB limit; Release.
bench-catalogue:
	cmake -S . -B $(BENCH_BUILD) -DCMAKE_BUILD_TYPE=Release -DMERV_TESTS=OFF
	cmake --build $(BENCH_BUILD) -j $(JOBS) --target merv-catalogue
	sh bench/catalogue_build.sh $(CURDIR)/$(BENCH_BUILD)/merv-catalogue \
	  $(CURDIR)/$(BENCH_BUILD)/catalogue-workload

# merv on the copy of the example folder in the build folder, where its report lands too.
run: build
	cd $(BUILD)/examples && ../merv || true

install: build
	cmake --install $(BUILD) --prefix $(PREFIX)

clean:
	rm -rf $(BUILD) $(SANITIZE_BUILD) $(TSAN_BUILD)
