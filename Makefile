# The two commands of the quick start.
.PHONY: run test

# Installs what is needed, builds, and starts Verdalis on a fresh data folder.
run:
	bash scripts/run.sh

# The same set-up, then every test: formatting, logic and window tests under
# two locales, whole-program tests, the sanitizer build and the fuzzers.
test:
	bash scripts/test.sh
