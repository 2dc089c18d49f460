#!/usr/bin/env python3
"""Runs benchmark programs and prints, for every group, the time of the "kyn"
implementation divided by the time of each other implementation of the same
group and arguments, all measured in the same run.

Each benchmark is repeated (three times unless KYN_BENCH_REPETITIONS says
otherwise), the repetitions of a program's benchmarks are interleaved in random
order, and the fastest of each benchmark's repetitions is used. On a shared
machine other work only ever adds time, in spells of a few seconds that would
otherwise fall on one side of a ratio; the fastest repetition is the one such
a spell disturbed least, for the library and the baseline alike.

Ratios that bench/goals.txt sets a limit for are marked, and a summary of
the goals met, missed and not measured ends the output.

Benchmark names: GROUP/IMPL or GROUP/IMPL/ARGS...  Usage: ratios.py PROGRAM...
"""
import json
import os
import subprocess
import sys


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


def read_goals():
    """(group, args or None, baseline) -> limit, from goals.txt beside this file."""
    goals = {}
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "goals.txt")
    with open(path) as f:
        for line in f:
            fields = line.split("#", 1)[0].split()
            if not fields:
                continue
            if len(fields) != 3:
                raise SystemExit(f"{path}: expected GROUP[/ARGS] BASELINE LIMIT: {line.strip()}")
            group, _, args_ = fields[0].partition("/")
            goals[(group, args_ or None, fields[1])] = float(fields[2])
    return goals


def main(programs):
    goals = read_goals()
    met, missed, seen = [], [], set()
    reps = int(os.environ.get("KYN_BENCH_REPETITIONS", "3"))
    print(f"CPU: {processor()}")
    for prog in programs:
        args = [prog, "--benchmark_format=json"]
        if reps > 1:
            args += [f"--benchmark_repetitions={reps}", "--benchmark_enable_random_interleaving=true"]
        out = subprocess.run(args, check=True, capture_output=True, text=True).stdout
        data = json.loads(out)
        groups = {}
        for b in data["benchmarks"]:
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
                key = (group, args_, impl) if (group, args_, impl) in goals else (group, None, impl)
                limit = goals.get(key)
                mark = ""
                if limit is not None:
                    seen.add(key)
                    ok = ratio <= limit
                    (met if ok else missed).append(f"{label} / {impl}: {ratio:.2f} (limit {limit:.2f})")
                    mark = f"   goal <= {limit:.2f}: " + ("met" if ok else "MISSED")
                print(f"{label:40s} kyn time / {impl} time = {ratio:6.2f}{mark}")
    unmeasured = [f"{g}{'/' + a if a else ''} / {b}" for (g, a, b) in goals if (g, a, b) not in seen]
    print(f"== goals: {len(met)} met, {len(missed)} missed, {len(unmeasured)} not measured in this run")
    for m in missed:
        print(f"MISSED {m}")
    for u in unmeasured:
        print(f"not measured: {u}")


if __name__ == "__main__":
    main(sys.argv[1:])
