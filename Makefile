# Makefile — the build that engine-testing frameworks call: `make [EXE=name] [CXX=compiler]` builds the
# optimised, profile-guided engine through CMake and leaves it in this folder under the name EXE.
# Developers use CMake directly (see README); this file only wraps it.
EXE ?= mirvane
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
# One build folder per compiler: CMake fixes the compiler of a folder when it first configures it.
MAKE_BUILD_DIR ?= build-make/$(notdir $(firstword $(CXX)))

.PHONY: all clean
all:
	cmake -S . -B "$(MAKE_BUILD_DIR)" -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_COMPILER="$(CXX)" -DMIRVANE_TESTS=OFF
	cmake --build "$(MAKE_BUILD_DIR)" --target mirvane --parallel $(JOBS)
	cp "$(MAKE_BUILD_DIR)/mirvane" "$(EXE)"

clean:
	rm -rf build-make
