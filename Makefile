# Vexo: build and test entry points. `make test` is what CI runs.
JOBS ?= $(shell nproc)
FUZZ_SECONDS ?= 30

.PHONY: all deps release test test-linux test-asan test-tsan test-windows fuzz-smoke fuzz-long run bench bench-windows bench-startup soak chaos clean

all: deps
	cmake --preset linux && cmake --build --preset linux -j$(JOBS)
	cmake --preset windows && cmake --build --preset windows -j$(JOBS)

deps:
	@tools/deps/install.sh

# Every build and every test: native, sanitizers, Windows under Wine, fuzz smoke.
# All suites run even when one fails; the exit status says whether all passed.
test: deps
	@status=0; \
	$(MAKE) --no-print-directory test-linux || status=1; \
	$(MAKE) --no-print-directory test-asan || status=1; \
	$(MAKE) --no-print-directory test-windows || status=1; \
	$(MAKE) --no-print-directory fuzz-smoke || status=1; \
	if [ $$status -eq 0 ]; then echo "all test suites passed"; else echo "some test suites FAILED"; fi; \
	exit $$status

test-linux:
	cmake --preset linux >/dev/null && cmake --build --preset linux -j$(JOBS)
	ctest --preset linux -j$(JOBS)

test-asan:
	cmake --preset asan >/dev/null && cmake --build --preset asan -j$(JOBS)
	ctest --preset asan -j$(JOBS)

# ThreadSanitizer over the programs whose jobs overlap (two searches, list
# reloads during deletes, two adds, the login while a list loads, the request
# routine's hostile servers). Not part of `make test`: a third native build.
TSAN_TESTS = cloud_scenarios_test search_page_test login_flow_test http_curl_test shared_text_test
test-tsan: deps
	cmake --preset tsan >/dev/null && cmake --build --preset tsan -j$(JOBS) --target $(TSAN_TESTS)
	ctest --preset tsan -j$(JOBS)

test-windows:
	cmake --preset windows >/dev/null && cmake --build --preset windows -j$(JOBS)
	tools/wine/test.sh -j$(JOBS)

fuzz-smoke:
	cmake --preset fuzz >/dev/null && cmake --build --preset fuzz -j$(JOBS) --target $$(cat build/fuzz/fuzz-targets.txt)
	tools/fuzz-smoke.sh build/fuzz $(FUZZ_SECONDS)

# Every fuzz target for 10 million runs or 20 minutes, whichever comes first;
# ends with a table (target, runs, runs/s, edges, crashes), logs in build/fuzz/<target>.log.
fuzz-long:
	cmake --preset fuzz >/dev/null && cmake --build --preset fuzz -j$(JOBS) --target $$(cat build/fuzz/fuzz-targets.txt)
	VEXO_FUZZ_RUNS=10000000 tools/fuzz-smoke.sh build/fuzz 1200

# The real vexo.exe under Wine through ROUNDS rounds of use against the
# sandbox, with its memory, threads, files, sockets, windows and its own GDI,
# USER, WinINet and COM counts read every 25 rounds: the table and the chart
# in build/soak/ (soak.txt, soak.png).
ROUNDS ?= 300
soak: deps
	cmake --preset linux >/dev/null && cmake --build --preset linux -j$(JOBS) --target vexo-sandbox
	cmake --preset windows >/dev/null && cmake --build --preset windows -j$(JOBS) --target vexo soak_e2e_test http_trust_ca
	VEXO_SOAK_ROUNDS=$(ROUNDS) VEXO_SOAK_EVERY=25 tools/wine/test.sh -R '^soak_e2e_test$$' -V

# The same rounds with a seeded fifth of every service's answers faulty and
# the client killed every 20 rounds (chaos_test.cpp): a row a round in
# build/chaos/chaos.txt, the chart in chaos.png, and the sum as the last line.
# `make test` runs 16 rounds of it with two kills (a round of faults takes
# several times a plain one: the silences wait out the deadlines).
SEED ?= 1
chaos: deps
	cmake --preset linux >/dev/null && cmake --build --preset linux -j$(JOBS) --target vexo-sandbox
	cmake --preset windows >/dev/null && cmake --build --preset windows -j$(JOBS) --target vexo chaos_e2e_test http_trust_ca
	@status=0; VEXO_CHAOS_ROUNDS=$(ROUNDS) VEXO_CHAOS_SEED=$(SEED) VEXO_CHAOS_KILL_EVERY=20 VEXO_CHAOS_STRICT_MS=250 \
	  tools/wine/test.sh -R '^chaos_e2e_test$$' -V || status=1; \
	tail -n 1 build/chaos/chaos.txt; exit $$status

# Builds vexo.exe for the sandbox profile, starts the sandbox services and the
# client under Wine (on Xvfb when there is no display); screenshot in build/.
run: deps
	@JOBS=$(JOBS) tools/run/run-client.sh

bench: deps
	cmake --preset linux >/dev/null && cmake --build --preset linux -j$(JOBS)
	@for b in build/linux/bench/bench_*; do [ -x "$$b" ] && "$$b"; done

# The Windows-only benchmark programs (the real controls), under Wine.
bench-windows: deps
	@JOBS=$(JOBS) bench/run-windows.sh

# Only the start-up of vexo.exe against a bare window (part of bench-windows).
bench-startup: deps
	@JOBS=$(JOBS) VEXO_BENCH_ONLY=bench_startup bench/run-windows.sh

# The Windows programs for a user: stripped, signed, reproducible, in dist/
# with their SHA-256 sums and the update bulletin. HOSTS=<hosts file>,
# SIGN_CERT=<pem> SIGN_KEY=<pem> (default: the sandbox's hosts, the test keys).
release: deps
	@HOSTS="$(HOSTS)" SIGN_CERT="$(SIGN_CERT)" SIGN_KEY="$(SIGN_KEY)" JOBS=$(JOBS) tools/release/release.sh

clean:
	rm -rf build dist
