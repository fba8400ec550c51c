# The commands of the quick start.
.PHONY: run demo test deb

# Installs what is needed, builds, and starts Verdalis on the user's data
# folder ($XDG_DATA_HOME/verdalis; VERDALIS_DATA_HOME=DIR for DIR/verdalis).
# Quitting Verdalis ends this without an error.
run:
	bash scripts/run.sh

# The same, on a throw-away data folder removed at the end.
demo:
	bash scripts/run.sh --demo

# The same set-up, then every test: formatting, logic and window tests under
# two locales, whole-program tests, the sanitizer build and the fuzzers.
test:
	bash scripts/test.sh

# The Debian package: build/verdalis_<version>_amd64.deb, to install with
# `sudo apt install ./build/verdalis_<version>_amd64.deb`.
deb:
	bash scripts/setup.sh
	cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	cmake --build build -j"$$(nproc)" --target deb
