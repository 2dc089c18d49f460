#!/usr/bin/env python3
"""Runs benchmark programs and prints, for every group, the time of the "kyn"
implementation divided by the time of each other implementation of the same
group and arguments, all measured in the same run; then, when asked, the
whole-process comparisons of the kyn tool with the GNU tools (procbench.py).

Each benchmark is repeated (three times unless KYN_BENCH_REPETITIONS says
otherwise), the repetitions of a program's benchmarks are interleaved in random
order, and the fastest of each benchmark's repetitions is used. On a shared
machine other work only ever adds time, in spells of a few seconds that would
otherwise fall on one side of a ratio; the fastest repetition is the one such
a spell disturbed least, for the library and the baseline alike.

Measures that bench/goals.txt sets a limit for are marked, and a summary of
the goals met, missed and not measured ends the output, with the rows whose
answers differ from the GNU tool's.

Benchmark names: GROUP/IMPL or GROUP/IMPL/ARGS...
Usage: ratios.py [--kyn PATH] [PROGRAM | proc | proc:ROW]...   ratios.py --list | --clean
"""
import json
import os
import re
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from procinputs import human  # noqa: E402


def processor():
    """The processor's model, vendor, core count and the features the fast
    paths choose by, as one line (ratios differ between processors)."""
    info = {}
    try:
        with open("/proc/cpuinfo") as f:
            for line in f:
                key, _, value = line.partition(":")
                info.setdefault(key.strip(), value.strip())
    except OSError:
        return "unknown processor"
    flags = set(info.get("flags", "").split())
    wanted = [("sha_ni", "SHA-NI"), ("avx2", "AVX2"), ("avx512vl", "AVX-512VL"), ("vpclmulqdq", "VPCLMULQDQ")]
    have = [name for flag, name in wanted if flag in flags]
    return (f"{info.get('model name', 'unknown model')} ({info.get('vendor_id', 'unknown vendor')}), "
            f"{os.cpu_count()} cores; " + (", ".join(have) if have else "none of SHA-NI, AVX2, AVX-512VL, VPCLMULQDQ"))


UNITS = {"B": 1, "kB": 1e3, "MB": 1e6, "GB": 1e9, "KiB": 1 << 10, "MiB": 1 << 20, "GiB": 1 << 30}
SIZE_MEASURES = ("peak", "blocks")


class Goal:
    """One line of goals.txt: NAME MEASURE LIMIT (see its header)."""

    def __init__(self, name, measure, limit, where):
        self.name, self.measure, self.text = name, measure, limit
        self.binary = re.search(r"[KMG]iB$", limit) is not None  # values shown in the same units
        size = re.fullmatch(r"([0-9.]+)(" + "|".join(UNITS) + ")", limit)
        relative = re.fullmatch(r"([0-9.]+)\*input", limit)
        try:
            if size:
                self.kind, self.limit = "bytes", float(size.group(1)) * UNITS[size.group(2)]
            elif relative:
                self.kind, self.limit = "input", float(relative.group(1))
            else:
                self.kind, self.limit = "ratio", float(limit)
        except ValueError:
            raise SystemExit(f"{where}: the limit '{limit}' is not a number, a size (64MB) or a factor (1.5*input)")
        if (measure in SIZE_MEASURES) != (self.kind != "ratio"):
            raise SystemExit(f"{where}: {measure} needs " +
                             ("a size or a factor of the input" if measure in SIZE_MEASURES else "a plain ratio"))

    def bound(self, input_size):
        return self.limit * input_size if self.kind == "input" else self.limit

    def show(self, value):
        return f"{value:.2f}" if self.kind == "ratio" else human(value, self.binary)

    def show_limit(self):
        return {"ratio": f"{self.limit:.2f}", "bytes": human(self.limit, self.binary),
                "input": f"{self.limit:g} x input"}[self.kind]


def read_goals():
    """(name, measure) -> Goal, from goals.txt beside this file."""
    goals = {}
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "goals.txt")
    with open(path) as f:
        for number, line in enumerate(f, 1):
            fields = line.split("#", 1)[0].split()
            if not fields:
                continue
            where = f"{path}:{number}"
            if len(fields) != 3:
                raise SystemExit(f"{where}: expected NAME MEASURE LIMIT: {line.strip()}")
            goals[(fields[0], fields[1])] = Goal(*fields, where)
    return goals


class Tally:
    """The goals checked so far, and the answers compared."""

    def __init__(self, goals):
        self.goals = goals
        self.met, self.missed, self.seen = [], [], set()
        self.reasons = {}  # goal key -> why it was not measured
        self.agree, self.differ = [], []
        self.attempted = set()  # the names of the groups and rows this run measured or tried to

    def key(self, label, measure):
        """The goal for a measure of label (GROUP/ARGS falls back to GROUP)."""
        for name in (label, label.split("/")[0]):
            if (name, measure) in self.goals:
                return (name, measure)
        return None

    def check(self, label, measure, value, at_least=False, input_size=None):
        """Records the measure against its goal; the mark for its line ("" when
        it has no goal). at_least: the value is only known to be larger."""
        key = self.key(label, measure)
        if key is None:
            return ""
        self.attempted.add(key[0])
        g = self.goals[key]
        if g.kind == "input" and not input_size:
            self.reasons[key] = "no input size"
            return ""
        limit = g.bound(input_size)
        if at_least and value <= limit:
            self.reasons[key] = "stopped at the time limit"
            return f"   goal <= {g.show_limit()}: not known"
        self.seen.add(key)
        self.reasons.pop(key, None)
        ok = value <= limit
        (self.met if ok else self.missed).append(
            f"{label} / {measure}: {'> ' if at_least else ''}{g.show(value)} (limit {g.show_limit()})")
        return f"   goal <= {g.show_limit()}: " + ("met" if ok else "MISSED")

    def of(self, label):
        self.attempted.add(label)
        return [k for k in self.goals if k[0] == label]

    def skip(self, label, reason):
        for key in self.of(label):
            self.reasons.setdefault(key, reason)

    def skip_goal(self, label, measure, reason):
        key = self.key(label, measure)
        if key is not None:
            self.reasons.setdefault(key, reason)

    def fail(self, label, reason):
        """Every goal of label missed: the kyn command did not do its work."""
        for key in self.of(label):
            self.seen.add(key)
            self.missed.append(f"{label} / {key[1]}: {reason}")

    def partners(self, label):
        """(measure, row) of label's goals that compare with another row."""
        return [(m, m) for (name, m) in self.goals if name == label and m.startswith("proc:")]

    def answer(self, label, agree):
        if agree is not None:
            (self.agree if agree else self.differ).append(label)

    def summary(self):
        unmeasured = [k for k in self.goals if k not in self.seen]
        print(f"== goals: {len(self.met)} met, {len(self.missed)} missed, {len(unmeasured)} not measured in this run")
        for m in self.missed:
            print(f"MISSED {m}")
        not_run = [k for k in unmeasured if k[0] not in self.attempted and k not in self.reasons]
        for key in unmeasured:
            if key not in not_run:
                reason = self.reasons.get(key, "no such benchmark")
                print(f"not measured: {key[0]} / {key[1]} ({reason})")
        if not_run:
            print(f"not measured: {len(not_run)} goals of programs and rows not run this time")
        if self.agree or self.differ:
            print(f"== answers: {len(self.agree)} rows agree with the GNU tool, {len(self.differ)} differ"
                  + (": " + " ".join(self.differ) if self.differ else ""))


def minutes(seconds):
    return f"{int(seconds // 60)} min {int(seconds % 60)} s"


def last_line(text):
    lines = text.strip().splitlines()
    return lines[-1] if lines else "no message"


def run_program(prog, reps, tally):
    args = [prog, "--benchmark_format=json"]
    if reps > 1:
        args += [f"--benchmark_repetitions={reps}", "--benchmark_enable_random_interleaving=true"]
    try:
        p = subprocess.run(args, capture_output=True, text=True)
    except OSError as e:
        print(f"== {prog}: not run: {e.strerror}")
        return
    if p.returncode != 0:
        print(f"== {prog}: failed with exit status {p.returncode}: {last_line(p.stderr)}")
        return
    try:
        data = json.loads(p.stdout)
    except ValueError:
        print(f"== {prog}: its output is not the JSON of a benchmark program: {p.stdout[:80]!r}")
        return
    groups = {}
    for b in data.get("benchmarks", []):
        if b.get("run_type") == "aggregate" or b.get("error_occurred"):
            continue
        parts = b.get("run_name", b["name"]).split("/")
        if len(parts) < 2:
            continue
        key = (parts[0], "/".join(parts[2:]))
        impls = groups.setdefault(key, {})
        impls[parts[1]] = min(impls.get(parts[1], b["real_time"]), b["real_time"])
    print(f"== {prog}" + (f" (fastest of {reps})" if reps > 1 else ""))
    for (group, args_), impls in sorted(groups.items()):
        base = impls.get("kyn")
        label = group + (f"/{args_}" if args_ else "")
        for impl, t in impls.items():
            if impl == "kyn" or base is None:
                continue
            ratio = base / t
            mark = tally.check(label, impl, ratio)
            print(f"{label:40s} kyn time / {impl} time = {ratio:6.2f}{mark}")


def main(argv):
    kyn = "build-bench/tools/kyn/kyn"
    programs, selectors = [], []
    args = iter(argv)
    for a in args:
        if a == "--kyn":
            kyn = next(args, kyn)
        elif a == "--clean":
            import procinputs
            return procinputs.clean(os.environ.get("KYN_BENCH_DIR", "/tmp/kyn-bench"))
        elif a == "--list":
            import procbench
            for row in procbench.ROWS:
                print(f"proc:{row.name:20s} {row.title}")
            return 0
        elif a == "--rows-only":  # checks the row selectors, runs nothing
            import procbench
            try:
                procbench.select([s for s in args])
            except ValueError as e:
                print(f"scripts/bench: {e}", file=sys.stderr)
                return 2
            return 0
        elif a == "proc" or a.startswith("proc:"):
            selectors.append(a)
        else:
            programs.append(a)
    tally = Tally(read_goals())
    if selectors:
        import procbench
        try:
            procbench.select(selectors)
        except ValueError as e:
            print(f"ratios.py: {e}", file=sys.stderr)
            return 2
    reps = int(os.environ.get("KYN_BENCH_REPETITIONS", "3"))
    print(f"CPU: {processor()}")
    took = []
    start = time.monotonic()
    for prog in programs:
        run_program(prog, reps, tally)
    if programs:
        took.append(f"in-process programs {minutes(time.monotonic() - start)}")
    if selectors:
        start = time.monotonic()
        procbench.run(selectors, kyn, tally)
        took.append(f"whole-process rows {minutes(time.monotonic() - start)}")
    tally.summary()
    print("== time taken: " + ", ".join(took))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
