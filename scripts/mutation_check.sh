#!/usr/bin/env bash
# Mutation check of the compositing and dab formulas: each mutation below plants one small
# fault in the engine (a changed constant, a flipped comparison, a dropped term), rebuilds
# the test binary, runs the tests that should notice, and records whether they did. The
# file is always put back as it was, whatever happens (a failed build, a crash, Ctrl-C).
#
# Not run by CI: every compositing mutation recompiles the vector kernels (two to three
# minutes each on two cores), so a full run takes about an hour.
#
# How to run, from the repository root, after a Release build of the tests:
#     cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DVELCORE_WERROR=ON -DVELCORE_BUILD_BENCH=OFF
#     cmake --build build --target velcore_tests -j2
#     scripts/mutation_check.sh                  # every mutation
#     scripts/mutation_check.sh --only dab       # the mutations whose name contains "dab"
#     scripts/mutation_check.sh --list           # the table, nothing built
# Options: --build DIR (default: build), --jobs N (default: 2).
# The working tree must be otherwise untouched while it runs (it edits files in src/ in
# place). The summary ends the output; the exit status is 1 when any mutation went
# unnoticed, or did not build, or when its text is no longer found in the source.
set -euo pipefail
cd "$(dirname "$0")/.."
exec python3 - "$@" <<'PYTHON'
import argparse
import os
import signal
import subprocess
import sys
import time

COMPOSE = "BlendFormulas.*:BlendTest.*:*AlphaModeOverEmpty*:MergeTest.*"
DAB = "BrushTest.*:DabArithmetic.*"
F = "src/compose/blend_formulas.h"
B = "src/compose/blend.h"
MIX = "src/brush/dab_mix.cpp"
MIXH = "src/brush/dab_mix.h"
MIXI = "src/brush/dab_mix_impl.h"
DAB_CPP = "src/brush/dab.cpp"
PLAIN = "src/brush/dab_plain.cpp"
PLAINH = "src/brush/dab_plain.h"
VEC = "src/brush/dab_plain_vector.cpp"

# (name, file, exact text, replacement, test filter). The text must occur exactly once.
MUTATIONS = [
    # ---- compositing modes ----
    ("compose normal: D'(1 - ab) for D'(1 - as)", F,
     "return S + D * (1.0f - as);", "return S + D * (1.0f - ab);", COMPOSE),
    ("compose multiply: S'(1 - ab) dropped from the base", F,
     "const V base = S * (1.0f - ab) + D * (1.0f - as);\n            return base + S * D;",
     "const V base = D * (1.0f - as);\n            return base + S * D;", COMPOSE),
    ("compose screen: S + D - 0.5 S D", F,
     "return S + D - S * D;", "return S + D - 0.5f * S * D;", COMPOSE),
    ("compose darken: comparison flipped", F,
     "select(D * as > S * ab,", "select(D * as < S * ab,", COMPOSE),
    ("compose exclusion: factor 2 dropped", F,
     "return S + D - 2.0f * S * D;", "return S + D - S * D;", COMPOSE),
    ("compose overlay: tested against as", F,
     "select(2.0f * D < ab,", "select(2.0f * D < as,", COMPOSE),
    ("compose soft light: square root dropped", F,
     "ab * lane_sqrt(q) - D", "ab * q - D", COMPOSE),
    ("compose dodge: >= as >", F,
     "select(T >= full, base + full,", "select(T > full, base + full,", COMPOSE),
    ("compose burn: <= as <", F,
     "select(T <= full, base,", "select(T < full, base,", COMPOSE),
    ("compose add: alpha as normal", F,
     "case 15:  // Add\n            a = ab + as;",
     "case 15:  // Add\n            a = ab + (1.0f - ab) * as;", COMPOSE),
    ("compose texturize: mean over 2", F,
     "lane_sum3(f) / 3.0f", "lane_sum3(f) / 2.0f", COMPOSE),
    ("compose alpha cut A: threshold 0x0FFF", B,
     "return u < 0x1FFF ? 0 : 65535;", "return u < 0x0FFF ? 0 : 65535;", COMPOSE),
    ("compose luminance alpha invert: not inverted", B,
     "u = 65535 - lum;", "u = lum;", COMPOSE),
    # ---- dab mix modes 34..48 ----
    ("dab mix weights swapped", MIXH,
     "return ((((256 - a) * p) >> 4) + ((a * q) >> 4)) >> 4;",
     "return ((((256 - a) * q) >> 4) + ((a * p) >> 4)) >> 4;", DAB),
    ("dab screen: >> 15", MIX,
     "return 65535 - (((65535 - d) * (65535 - s)) >> 16);",
     "return 65535 - (((65535 - d) * (65535 - s)) >> 15);", DAB),
    ("dab darken: picks the larger", MIX,
     "return d < s ? d : s;", "return d < s ? s : d;", DAB),
    ("dab difference: max(d - s, 0)", MIX,
     "return std::llabs(d - s);", "return std::max<int64_t>(d - s, 0);", DAB),
    ("dab exclusion: >> 16", MIX,
     "return d + s - ((d * s) >> 15);", "return d + s - ((d * s) >> 16);", DAB),
    ("dab hard light: tested on d", MIX,
     "return s < 0x7fff ? (d * s) >> 15", "return d < 0x7fff ? (d * s) >> 15", DAB),
    ("dab soft light: square root dropped", MIX,
     "std::sqrt(fd) * (2.0 * fs - 1.0)", "fd * (2.0 * fs - 1.0)", DAB),
    ("dab dodge: capped at 65280", MIX,
     "std::min<int64_t>((d * 65536) / (65535 - s), 65535)",
     "std::min<int64_t>((d * 65536) / (65535 - s), 65280)", DAB),
    ("dab burn: black source gives white", MIX,
     "return s == 0 ? 0 :", "return s == 0 ? 65535 :", DAB),
    ("dab glow: white destination gives black", MIX,
     "return d >= 65535 ? 65535 :", "return d >= 65535 ? 0 :", DAB),
    ("dab subtract: d - s", MIX,
     "std::max<int64_t>(d + s - 65535, 0)", "std::max<int64_t>(d - s, 0)", DAB),
    # ---- dab bank, threshold, posterize and relief modes ----
    ("dab 249: < as <=", MIXI,
     "paint_bank(o, in, lum < 0x7fff ? 0 : 1);", "paint_bank(o, in, lum <= 0x7fff ? 0 : 1);", DAB),
    ("dab 252: upper gradient from bank 0", MIXI,
     "lo = 1;", "lo = 0;", DAB),
    ("dab 255: > as >=", MIXI,
     "else if (lum > 0xbfff)", "else if (lum >= 0xbfff)", DAB),
    ("dab 259: <= as <", MIXI,
     "lum <= 0x2fff ?", "lum < 0x2fff ?", DAB),
    ("dab 262: < as <=", MIXI,
     "s < 0xaaaa ? 0x7fff", "s <= 0xaaaa ? 0x7fff", DAB),
    ("dab keep: alpha not kept", MIXI,
     "o.out[2] = in.d[2];\n    o.alpha = in.ad;", "o.out[2] = in.d[2];", DAB),
    ("dab posterize: shift modulo 16", MIXI,
     "in.posterize_shift & 31", "in.posterize_shift & 15", DAB),
    ("dab relief: destination not grey", DAB_CPP,
     "if (m.dest_grey) d[0] = d[1] = d[2] = 0x7fff;", "", DAB),
    # ---- dab direct rules, coverage and destination adjustment ----
    ("dab mix partial coverage: + 1 dropped", DAB_CPP,
     ">> 8)) >> 8) + 1, 65535);", ">> 8)) >> 8), 65535);", DAB),
    ("dab translucent destination: t x 2", DAB_CPP,
     "* v) >> 16) * 3, 65535);", "* v) >> 16) * 2, 65535);", DAB),
    ("dab normal kernel: destination weight 65535 - k", PLAINH,
     "const uint32_t n = d * (na - k) + s * k;", "const uint32_t n = d * (65535 - k) + s * k;",
     DAB),
    ("dab multiply: product term dropped", DAB_CPP,
     "(65535 - ad) * sp + dp * sp) / na;", "(65535 - ad) * sp) / na;", DAB),
    # ---- colour lock, in the general loop and in each of the four kernels ----
    ("dab colour lock ignored: general loop", DAB_CPP,
     "if (!s.color_locked) {", "if (true) {", DAB),
    ("dab colour lock ignored: plain scalar kernel", PLAIN,
     "if (c.write_color) {", "if (true) {", DAB),
    ("dab colour lock ignored: carried scalar kernel", PLAIN,
     "if (pc.write_color) {", "if (true) {", DAB),
    ("dab colour lock ignored: plain vector kernel", VEC,
     "if (c.write_color) {", "if (true) {", DAB),
    ("dab colour lock ignored: carried vector kernel", VEC,
     "if (pc.write_color) {", "if (true) {", DAB),
]

parser = argparse.ArgumentParser(description="Plants each formula mutation and runs the tests.")
parser.add_argument("--build", default="build")
parser.add_argument("--jobs", default="2")
parser.add_argument("--only", default="", help="run the mutations whose name contains this")
parser.add_argument("--list", action="store_true")
args = parser.parse_args()

chosen = [m for m in MUTATIONS if args.only in m[0]]
if args.list:
    for i, m in enumerate(chosen, 1):
        print(f"{i:3}  {m[1]:34}  {m[0]}")
    sys.exit(0)

binary = os.path.join(args.build, "tests", "velcore_tests")


def build():
    r = subprocess.run(["cmake", "--build", args.build, "--target", "velcore_tests", "-j", args.jobs],
                       stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    return r.returncode == 0, r.stdout


def run_tests(pattern):
    try:
        r = subprocess.run([binary, f"--gtest_filter={pattern}", "--gtest_brief=1"],
                           stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True,
                           timeout=900)
        return r.returncode, r.stdout
    except subprocess.TimeoutExpired:
        return -1, "timed out"


# SIGTERM and SIGHUP end the run through the finally clause below, like Ctrl-C.
def stop(signum, _frame):
    raise KeyboardInterrupt(f"signal {signum}")


signal.signal(signal.SIGTERM, stop)
signal.signal(signal.SIGHUP, stop)

print("baseline: building and running the filters on the unchanged tree", flush=True)
ok, log = build()
if not ok:
    print(log[-4000:])
    sys.exit("the unchanged tree does not build")
for pattern in sorted({m[4] for m in chosen}):
    code, out = run_tests(pattern)
    if code != 0:
        print(out[-4000:])
        sys.exit(f"the unchanged tree fails {pattern}")

results = []
for index, (name, path, find, replace, pattern) in enumerate(chosen, 1):
    with open(path, encoding="utf-8") as f:
        original = f.read()
    count = original.count(find)
    if count != 1:
        results.append((name, f"text found {count} times"))
        print(f"[{index}/{len(chosen)}] {name}: text found {count} times", flush=True)
        continue
    started = time.time()
    try:
        with open(path, "w", encoding="utf-8") as f:
            f.write(original.replace(find, replace))
        ok, log = build()
        if not ok:
            verdict = "did not build"
            print(log[-2000:])
        else:
            code, out = run_tests(pattern)
            verdict = "caught" if code != 0 else "MISSED"
            if code != 0:
                failed = [l for l in out.splitlines() if l.startswith("[  FAILED  ]")]
                verdict += f" ({failed[0][13:].split(',')[0].strip() if failed else 'exit %d' % code})"
    finally:
        with open(path, "w", encoding="utf-8") as f:
            f.write(original)
    results.append((name, verdict))
    print(f"[{index}/{len(chosen)}] {name}: {verdict} ({time.time() - started:.0f} s)", flush=True)

width = max(len(n) for n, _ in results)
print()
print(f"{'mutation':{width}}  result")
print(f"{'-' * width}  {'-' * 40}")
for name, verdict in results:
    print(f"{name:{width}}  {verdict}")
bad = [r for r in results if not r[1].startswith("caught")]
print()
print(f"{len(results) - len(bad)} of {len(results)} mutations caught")
sys.exit(1 if bad else 0)
PYTHON
