"""Whole-process comparisons: kyn against the GNU tools users compare it with,
on the same generated inputs (bench/procinputs.py) in the same run.

Each row runs two command lines, kyn's and the GNU tool's, that answer the
same question. A row goes in two steps:

1. The check run: each command once, under /usr/bin/time -v (its peak
   resident size) with a time limit. The outputs are compared (a copy with its
   source, a count with the tool's count, grep's lines with kyn's), and a line
   says whether they agree. This run also fills the caches for step 2.
2. The timing: hyperfine runs both commands in rounds (KYN_BENCH_REPETITIONS,
   three by default), the order of the two changing from round to round, each
   round with enough runs to last about a second. The fastest run of each
   command counts, as in the in-process benchmarks: on a shared machine other
   work only ever adds time, and the fastest run is the one it disturbed
   least, for kyn and the tool alike. The median is shown beside it.

A command slower than KYN_BENCH_SLOW seconds (default 20) in the check run
is not repeated: its check-run time stands. One still running after
KYN_BENCH_TIMEOUT seconds (default 120) is stopped; its time is then known
only to be longer, which is enough to call a goal missed.

The GNU tools run with LC_ALL=$KYN_BENCH_LOCALE (default C.UTF-8: the texts
are UTF-8, as kyn reads them), kyn with the same environment.
"""
import errno
import hashlib
import json
import os
import re
import shlex
import shutil
import signal
import statistics
import subprocess
import tempfile
import threading
import time
from dataclasses import dataclass, field
from typing import Callable, Optional

from procinputs import MiB, Busy, Inputs, Scratch, Skip, human, remove_tree

TIME = "/usr/bin/time"
SLOW = float(os.environ.get("KYN_BENCH_SLOW", "20"))
TIMEOUT = float(os.environ.get("KYN_BENCH_TIMEOUT", "120"))
ROUND_SECONDS = 1.0  # the runs of one command in one round last about this long
MAX_RUNS = 10        # per command and round


# ---------------------------------------------------------------- outputs

class Keep:
    """Keeps the output (up to 256 MiB) for a comparison of its text."""
    LIMIT = 256 * MiB

    def __init__(self):
        self.parts, self.size, self.cut = [], 0, False

    def feed(self, data):
        if self.size + len(data) > self.LIMIT:
            self.cut = True
            data = data[:self.LIMIT - self.size]
        self.parts.append(data)
        self.size += len(data)

    def finish(self):
        self.data = b"".join(self.parts)
        self.parts = []

    def lines(self):
        return self.data.decode("utf-8", "replace").splitlines()

    def number(self):
        """The first field of the output as a number, or None."""
        fields = self.data.split()
        return int(fields[0]) if fields and fields[0].isdigit() else None


class Hash:
    """A digest of the output, its size and its number of lines."""

    def __init__(self):
        self.h, self.size, self.line_count = hashlib.sha1(), 0, 0

    def put(self, data):
        self.h.update(data)
        self.size += len(data)
        self.line_count += data.count(b"\n")

    feed = put

    def finish(self):
        self.digest = self.h.hexdigest()


class KynGrepHash(Hash):
    """kyn grep's lines LINE:START:END:TEXT digested as LINE:TEXT, the form
    of grep -n, without holding a line (one may be 1 GiB long)."""
    PREFIX = re.compile(rb"^(\d+):\d+:\d+:", re.M)

    def __init__(self):
        super().__init__()
        self.carry, self.inside = b"", False

    def feed(self, data):
        if self.inside:  # the rest of a line whose prefix is done
            end = data.find(b"\n")
            if end < 0:
                self.put(data)
                return
            self.put(data[:end + 1])
            data = data[end + 1:]
            self.inside = False
        data = self.carry + data
        self.carry = b""
        whole = data.rfind(b"\n") + 1
        if whole:
            self.put(self.PREFIX.sub(rb"\1:", data[:whole]))
        rest = data[whole:]
        m = self.PREFIX.match(rest)
        if m:
            self.put(m.group(1) + b":" + rest[m.end():])
            self.inside = True
        elif len(rest) > 64:  # no prefix where one belongs: digested as it is, so it differs
            self.put(rest)
            self.inside = True
        else:
            self.carry = rest

    def finish(self):
        self.put(self.carry)
        super().finish()


# ---------------------------------------------------------------- files and trees

def data_extents(fd, size):
    """The (start, end) ranges of a file that hold data, holes left out."""
    ranges, at = [], 0
    while at < size:
        try:
            start = os.lseek(fd, at, os.SEEK_DATA)
        except OSError as e:
            if e.errno == errno.ENXIO:
                break
            raise
        at = os.lseek(fd, start, os.SEEK_HOLE)
        ranges.append((start, at))
    return ranges


def content_difference(a, b):
    """None when the files hold the same bytes, else what differs. Only the
    ranges where either has data are read: a sparse file is compared fast."""
    sa, sb = os.path.getsize(a), os.path.getsize(b)
    if sa != sb:
        return f"{sa} bytes instead of {sb}"
    fa, fb = os.open(a, os.O_RDONLY), os.open(b, os.O_RDONLY)
    try:
        ranges = sorted(data_extents(fa, sa) + data_extents(fb, sb))
        merged = []
        for s, e in ranges:
            if merged and s <= merged[-1][1]:
                merged[-1] = (merged[-1][0], max(merged[-1][1], e))
            else:
                merged.append((s, e))
        for s, e in merged:
            at = s
            while at < e:
                n = min(16 * MiB, e - at)
                if os.pread(fa, n, at) != os.pread(fb, n, at):
                    return f"different bytes in the 16 MiB from offset {at}"
                at += n
    finally:
        os.close(fa)
        os.close(fb)
    return None


def manifest(root):
    """Every entry below root: relative name -> (kind, size, link target or
    content digest)."""
    entries = {}
    for folder, dirs, files in os.walk(root):
        for name in dirs + files:
            path = os.path.join(folder, name)
            rel = os.path.relpath(path, root)
            if os.path.islink(path):
                entries[rel] = ("link", 0, os.readlink(path))
            elif os.path.isdir(path):
                entries[rel] = ("folder", 0, "")
            else:
                with open(path, "rb") as f:
                    entries[rel] = ("file", os.path.getsize(path), hashlib.sha1(f.read()).hexdigest())
    return entries


def tree_difference(copy, source_manifest):
    if not os.path.isdir(copy):
        return "no folder made"
    got = manifest(copy)
    missing = sorted(set(source_manifest) - set(got))
    extra = sorted(set(got) - set(source_manifest))
    changed = sorted(k for k in set(got) & set(source_manifest) if got[k] != source_manifest[k])
    if not (missing or extra or changed):
        return None
    parts = []
    for what, names in (("missing", missing), ("extra", extra), ("different", changed)):
        if names:
            parts.append(f"{len(names)} {what} (first: {names[0]})")
    return ", ".join(parts)


def disk_bytes(path):
    return os.stat(path).st_blocks * 512


# ---------------------------------------------------------------- rows

@dataclass
class Side:
    """One command line of a row."""
    name: str                  # "kyn" or the GNU tool's name
    argv: list
    ok: tuple = (0,)           # exit statuses of a run that did its work
    digest: type = Keep


@dataclass
class Setup:
    kyn: Side
    base: Side
    # (kyn's run, the tool's run) -> (True, False or None for "different
    # questions by design", text)
    agree: Callable
    input_size: int = 0
    dest: Optional[str] = None     # where the commands write; removed before each run
    inspect: Optional[Callable] = None  # dest -> what the check learns of it (after each check run)
    measures: Callable = lambda kyn_run: {}  # further kyn measures for goals: name -> value


@dataclass
class Row:
    name: str
    title: str
    setup: Callable  # Context -> Setup; raises Skip
    needs: tuple = ()


@dataclass
class Run:
    status: Optional[int] = None   # None: stopped at the time limit
    seconds: float = 0.0
    peak: Optional[int] = None     # bytes
    out: object = None
    err: str = ""
    inspected: object = None


def same_number(expected=None):
    def agree(k, b):
        nk, nb = k.out.number(), b.out.number()
        if nk is None or nb is None:
            return False, f"no count in the output (kyn: {k.out.data[:60]!r}, {b.out.data[:60]!r})"
        if nk != nb:
            return False, f"kyn counts {nk}, the tool {nb}"
        if expected is not None and nk != expected:
            return False, f"both count {nk}, the input holds {expected}"
        return True, f"both count {nk:,}"
    return agree


def same_hash(what):
    def agree(k, b):
        if (k.out.digest, k.out.line_count) == (b.out.digest, b.out.line_count) and k.status == b.status:
            return True, f"the same {b.out.line_count:,} {what} ({human(b.out.size)})"
        return False, (f"kyn gives {k.out.line_count} {what} ({human(k.out.size)}, exit {k.status}), "
                       f"the tool {b.out.line_count} ({human(b.out.size)}, exit {b.status})")
    return agree


def both_inspected(what):
    def agree(k, b):
        if k.inspected is None and b.inspected is None:
            return True, what
        return False, f"kyn: {k.inspected or 'same'}; the tool: {b.inspected or 'same'}"
    return agree


class Context:
    def __init__(self, kyn, scratch, env):
        self.kyn, self.scratch, self.env = kyn, scratch, env
        self.inputs = Inputs(scratch)


def copy_row(source, tree=False):
    """kyn copy [--tree] SOURCE DEST against cp [-r]."""
    def setup(ctx):
        src = source(ctx)
        if tree:
            if not os.path.isdir(src):
                raise Skip(f"{src} is not a folder here")
            src_manifest = manifest(src)
            size = sum(e[1] for e in src_manifest.values()) + 4096 * len(src_manifest)
            inspect = lambda dest: tree_difference(dest, src_manifest)
            what = f"copies equal to the source ({sum(e[0] == 'file' for e in src_manifest.values()):,} files)"
        else:
            size = os.path.getsize(src)
            inspect = lambda dest: content_difference(dest, src) if os.path.isfile(dest) else "no file made"
            what = "copies byte for byte equal to the source"
        ctx.scratch.require_free(size, "the copy")
        dest = os.path.join(ctx.scratch.out, "copy")
        return Setup(Side("kyn", [ctx.kyn, "copy"] + (["--tree"] if tree else []) + [src, dest]),
                     Side("cp", ["cp"] + (["-r"] if tree else []) + [src, dest]),
                     both_inspected(what), dest=dest, inspect=inspect)
    return setup


def sparse_setup(ctx):
    src = ctx.inputs.sparse_5g()
    # A copy that does not keep the holes writes the whole size.
    ctx.scratch.require_free(os.path.getsize(src), "the copy of the sparse file")
    dest = os.path.join(ctx.scratch.out, "copy")

    def inspect(d):
        if not os.path.isfile(d):
            return {"text": "no file made"}
        return {"text": content_difference(d, src), "beyond": disk_bytes(d) - disk_bytes(src)}

    def agree(k, b):
        texts = [r.inspected["text"] for r in (k, b)]
        if texts == [None, None]:
            return True, (f"copies equal to the source; on disk beyond the source's {human(disk_bytes(src))}: "
                          f"kyn's {human(k.inspected['beyond'])}, cp's {human(b.inspected['beyond'])}")
        return False, f"kyn: {texts[0] or 'same'}; cp: {texts[1] or 'same'}"

    return Setup(Side("kyn", [ctx.kyn, "copy", src, dest]), Side("cp", ["cp", src, dest]), agree,
                 input_size=os.path.getsize(src), dest=dest, inspect=inspect,
                 measures=lambda k: {"blocks": k.inspected["beyond"]} if "beyond" in k.inspected else {})


def chain_setup(depth):
    def setup(ctx):
        chain = ctx.inputs.chain(depth)
        return Setup(Side("kyn", [ctx.kyn, "count", os.path.join(chain, "*"), "-r"]),
                     Side("find", ["sh", "-c", f"find {shlex.quote(chain)} -type f | wc -l"]),
                     same_number(depth))
    return setup


NO_SUCH_NAME = "kyn-bench-no-such-file.none"


def find_setup(ctx):
    def agree(k, b):
        if not k.out.data.strip() and not b.out.data.strip():
            return True, f"neither finds {NO_SUCH_NAME}"
        return False, f"kyn prints {k.out.data[:80]!r}, find {b.out.data[:80]!r}"
    return Setup(Side("kyn", [ctx.kyn, "find", "/usr/" + NO_SUCH_NAME], ok=(1,)),
                 Side("find", ["find", "/usr", "-name", NO_SUCH_NAME], ok=(0, 1)), agree)


def ls_setup(ctx):
    def agree(k, b):
        # kyn ls lists every entry that is not a folder (links too, but not
        # links to folders) and does not enter hidden folders; find -type f
        # lists regular files everywhere. Other differences are faults.
        kl, bl = set(k.out.lines()), set(b.out.lines())
        extra, missing = kl - bl, bl - kl
        links = {n for n in extra if os.path.islink(n) and not os.path.isdir(n)}
        hidden = {n for n in missing if any(p.startswith(".") for p in n.split("/")[:-1])}
        odd_extra, odd_missing = sorted(extra - links), sorted(missing - hidden)
        text = (f"{len(kl & bl):,} files listed by both; kyn lists {len(links):,} links that find -type f leaves out, "
                f"find {len(hidden):,} files in hidden folders that kyn ls does not enter")
        if k.out.cut or b.out.cut:
            return False, "the lists are too long to compare"
        if odd_extra or odd_missing:
            return False, (text + f"; otherwise kyn lists {len(odd_extra)} more "
                           f"({odd_extra[:2]}) and {len(odd_missing)} fewer ({odd_missing[:2]})")
        return True, text
    return Setup(Side("kyn", [ctx.kyn, "ls", "-r", "/usr/*"]), Side("find", ["find", "/usr", "-type", "f"], ok=(0, 1)),
                 agree)


def grep_setup(pattern, input_name, kyn_opts=(), grep_opts=()):
    """kyn grep against grep -n: both give the numbers of the matching lines."""
    def setup(ctx):
        text = getattr(ctx.inputs, input_name)()
        return Setup(Side("kyn", [ctx.kyn, "grep", *kyn_opts, pattern, text], ok=(0, 1), digest=KynGrepHash),
                     Side("grep", ["grep", "-n", *grep_opts, pattern, text], ok=(0, 1), digest=Hash),
                     same_hash("matching lines"), input_size=os.path.getsize(text))
    return setup


def count_setup(kyn_args, tool_args, input_name, same=True):
    def setup(ctx):
        text = getattr(ctx.inputs, input_name)()
        if same:
            agree = same_number()
        else:
            def agree(k, b):
                return None, (f"kyn words counts {k.out.number():,} (runs of two or more word characters), "
                              f"wc -w {b.out.number():,} (runs between blanks): different questions by design; "
                              f"proc:words_1gline compares them on a text where they agree")
        return Setup(Side("kyn", [ctx.kyn, *kyn_args, text]), Side(tool_args[0], [*tool_args, text]), agree,
                     input_size=os.path.getsize(text))
    return setup


def sort_setup(ctx):
    table = ctx.inputs.table()
    return Setup(Side("kyn", [ctx.kyn, "table", "sort", table, "--col", "2"], digest=Hash),
                 Side("sort", ["sort", "-t", ",", "-k2,2", "-f", table], digest=Hash),
                 same_hash("sorted rows"), input_size=os.path.getsize(table))


SOUGHT = "static inline"  # not in the words of the line


def findfirst_setup(ctx):
    line = ctx.inputs.line_100m()

    def agree(k, b):
        if k.status == 1 and b.status == 1:
            return True, f"neither finds '{SOUGHT}'"
        return False, f"kyn: exit {k.status} {k.out.data[:60]!r}; grep: exit {b.status} {b.out.data[:60]!r}"
    return Setup(Side("kyn", [ctx.kyn, "textfile", "find", line, SOUGHT, "-i"], ok=(0, 1)),
                 Side("grep", ["grep", "-n", "-i", "-F", SOUGHT, line], ok=(0, 1)), agree,
                 input_size=os.path.getsize(line))


ROWS = [
    Row("copy_1g", "kyn copy of a 1 GiB file vs cp", copy_row(lambda c: c.inputs.line_1g())),
    Row("copy_include", "kyn copy --tree /usr/include vs cp -r", copy_row(lambda c: "/usr/include", tree=True)),
    Row("copy_10k", "kyn copy --tree of 10,000 one-byte files vs cp -r",
        copy_row(lambda c: c.inputs.flat_tree(10000), tree=True)),
    Row("copy_20k", "the same with 20,000 files (linearity)", copy_row(lambda c: c.inputs.flat_tree(20000), tree=True),
        needs=("copy_10k",)),
    Row("copy_sparse", "kyn copy of a 5 GiB sparse file vs cp: blocks on disk", sparse_setup),
    Row("count_chain1250", "kyn count -r on 1,250 nested folders vs find | wc -l", chain_setup(1250)),
    Row("count_chain2500", "the same on 2,500 nested folders", chain_setup(2500), needs=("count_chain1250",)),
    Row("find_usr", "kyn find of a name not in /usr vs find -name", find_setup),
    Row("ls_usr", "kyn ls -r '/usr/*' vs find /usr -type f", ls_setup),
    Row("grep_digits", "kyn grep 'x[0-9]+_t' on 200 MB of text vs grep -n -E",
        grep_setup("x[0-9]+_t", "doc_text", grep_opts=("-E",))),
    Row("grep_icase", "kyn grep -i STATIC.INLINE on 200 MB vs grep -n -i",
        grep_setup("STATIC.INLINE", "doc_text", ("-i",), ("-i",))),
    Row("grep_e", "kyn grep e on 200 MB vs grep -n", grep_setup("e", "doc_text")),
    Row("lines", "kyn textfile lines on 200 MB vs wc -l", count_setup(["textfile", "lines"], ["wc", "-l"], "doc_text")),
    Row("words", "kyn words on 200 MB vs wc -w", count_setup(["words"], ["wc", "-w"], "doc_text", same=False)),
    Row("table_sort", "kyn table sort of 1 M rows vs sort -t, -k2,2 -f", sort_setup),
    Row("words_1gline", "kyn words on a 1 GiB line vs wc -w; peak memory",
        count_setup(["words"], ["wc", "-w"], "line_1g")),
    Row("grep_1gline", "kyn grep abc on the 1 GiB line vs grep -n; peak memory", grep_setup("abc", "line_1g")),
    Row("findfirst_100mline", "FindFirstMatchInTextFile ignoring case (kyn textfile find -i) on a 100 MB line; "
        "peak memory", findfirst_setup),
]


def select(selectors):
    """The rows the selectors name ("proc": all; "proc:NAME": the row NAME,
    or the rows starting with NAME), with the rows their goals compare with,
    in table order. Raises ValueError for a selector that names none."""
    chosen = set()
    for sel in selectors:
        want = sel.partition(":")[2]
        names = [r.name for r in ROWS] if not want else (
            [want] if any(r.name == want for r in ROWS) else [r.name for r in ROWS if r.name.startswith(want)])
        if not names:
            raise ValueError(f"no whole-process row '{want}'; the rows: " + " ".join(r.name for r in ROWS))
        chosen.update(names)
    for r in ROWS:
        if r.name in chosen:
            chosen.update(r.needs)
    return [r for r in ROWS if r.name in chosen]


# ---------------------------------------------------------------- running

class Failed(Exception):
    pass


def peak_of(report):
    m = re.search(r"Maximum resident set size \(kbytes\): (\d+)", report)
    return int(m.group(1)) * 1024 if m else None


def check_run(ctx, setup, side):
    """One run of a command under /usr/bin/time -v, its output digested."""
    if setup.dest:
        remove_tree(setup.dest)
    run = Run(out=side.digest())
    with tempfile.NamedTemporaryFile(dir=ctx.scratch.root, prefix="time-") as report, \
            tempfile.TemporaryFile(dir=ctx.scratch.root) as err:
        start = time.monotonic()
        p = subprocess.Popen([TIME, "-v", "-o", report.name] + side.argv, stdout=subprocess.PIPE, stderr=err,
                             stdin=subprocess.DEVNULL, env=ctx.env, start_new_session=True)
        stopped = threading.Event()

        def stop():
            stopped.set()
            os.killpg(p.pid, signal.SIGKILL)  # the group of this run only: time and the command
        timer = threading.Timer(TIMEOUT, stop)
        timer.start()
        try:
            while chunk := os.read(p.stdout.fileno(), 1 << 20):
                run.out.feed(chunk)
            p.wait()
        finally:
            timer.cancel()
            p.stdout.close()
        run.seconds = time.monotonic() - start
        run.out.finish()
        err.seek(0)
        run.err = err.read().decode("utf-8", "replace").strip()
        run.status = None if stopped.is_set() else p.returncode
        run.peak = peak_of(open(report.name).read())
    if setup.inspect and run.status is not None:
        run.inspected = setup.inspect(setup.dest)
    if setup.dest:
        remove_tree(setup.dest)
    return run


def failure_text(run):
    if run.status is None:
        return f"stopped after {TIMEOUT:g} s (KYN_BENCH_TIMEOUT)"
    last = run.err.splitlines()[-1] if run.err else "no message"
    return f"exit status {run.status}: {last}"


def hyperfine(ctx, setup, sides, rounds, runs, warmup, ignore):
    """Times of every run of each side, from rounds of hyperfine with the
    order of the sides changing from round to round."""
    times = {s.name: [] for s in sides}
    prepare = ["sh", "-c", f"rm -rf -- {shlex.quote(setup.dest)} && sync"] if setup.dest else None
    with tempfile.NamedTemporaryFile(dir=ctx.scratch.root, prefix="hyperfine-", suffix=".json") as out:
        for k in range(rounds):
            cmd = ["hyperfine", "-N", "--style", "none", "--output=pipe", "--export-json", out.name,
                   "--runs", str(runs), "--warmup", str(warmup)]
            if ignore:
                cmd.append("-i")
            if prepare:
                cmd += ["--prepare", shlex.join(prepare)]
            for s in (sides if k % 2 == 0 else sides[::-1]):
                cmd += ["-n", s.name, shlex.join(s.argv)]
            p = subprocess.run(cmd, capture_output=True, text=True, env=ctx.env)
            if p.returncode != 0:
                lines = (p.stderr or p.stdout).strip().splitlines()
                raise Failed("hyperfine failed: " + (lines[-1] if lines else f"exit status {p.returncode}"))
            for r in json.load(open(out.name))["results"]:
                times[r["command"]] += r["times"]
    if setup.dest:
        remove_tree(setup.dest)
    return times


@dataclass
class Timing:
    seconds: float
    at_least: bool = False  # stopped at the time limit: the time is longer
    runs: int = 1
    median: float = 0.0

    def text(self):
        if self.at_least:
            return f"> {self.seconds:.1f} s (stopped)"
        more = f", median {self.median:.3f}" if self.runs > 1 else ""
        return f"{self.seconds:.3f} s ({self.runs} run{'s' if self.runs > 1 else ''}{more})"


def measure(ctx, row, tally, kyn_times):
    """Runs one row and reports its lines; kyn_times collects kyn's Timing
    per row for the goals that compare two rows."""
    label = f"proc:{row.name}"
    tally.attempted.add(label)
    try:
        setup = row.setup(ctx)
    except Skip as e:
        tally.skip(label, str(e))
        print(f"{label:40s} not measured: {e}")
        return
    for side in (setup.kyn, setup.base):
        if shutil.which(side.argv[0]) is None:
            reason = f"{side.argv[0]} is not installed"
            tally.skip(label, reason)
            print(f"{label:40s} not measured: {reason}")
            return
    try:
        k = check_run(ctx, setup, setup.kyn)
        b = check_run(ctx, setup, setup.base)
    except OSError as e:
        remove_tree(ctx.scratch.out)
        tally.skip(label, f"cannot run: {e}")
        print(f"{label:40s} not measured: cannot run: {e}")
        return
    base_cmd = shlex.join(setup.base.argv).replace(ctx.scratch.inputs + "/", "")
    if b.status not in setup.base.ok:
        reason = f"the tool's command failed ({base_cmd}): {failure_text(b)}"
        tally.skip(label, reason)
        print(f"{label:40s} not measured: {reason}")
        return
    if k.status is not None and k.status not in setup.kyn.ok:
        reason = f"kyn failed, {failure_text(k)}"
        tally.fail(label, reason)
        print(f"{label:40s} FAILED: {reason}")
        return
    if k.status is not None:
        agree, text = setup.agree(k, b)
        tally.answer(label, agree)
        print(f"   answers: {'agree' if agree else 'DIFFER' if agree is False else 'not compared'}: {text}")
    else:
        print(f"   answers: not compared: kyn was {failure_text(k)}")

    # Timing: the sides fast enough to repeat go through hyperfine.
    timings = {}
    if k.status is None:
        timings["kyn"] = Timing(k.seconds, at_least=True)
    repeat = []
    for side, run in ((setup.kyn, k), (setup.base, b)):
        if run.status is not None and run.seconds > SLOW:
            timings[side.name] = Timing(run.seconds)
        elif run.status is not None:
            repeat.append(side)
    if repeat:
        slowest = max(r.seconds for s, r in ((setup.kyn, k), (setup.base, b)) if s in repeat)
        runs = max(1, min(MAX_RUNS, int(ROUND_SECONDS / max(slowest, 1e-3))))
        rounds = int(os.environ.get("KYN_BENCH_REPETITIONS", "3"))
        ignore = any(s.ok != (0,) for s in repeat)
        try:
            times = hyperfine(ctx, setup, repeat, rounds, runs, 1 if slowest < 1 else 0, ignore)
        except Failed as e:
            tally.skip(label, str(e))
            print(f"{label:40s} not measured: {e}")
            return
        for name, ts in times.items():
            timings[name] = Timing(min(ts), runs=len(ts), median=statistics.median(ts))

    tk, tb = timings["kyn"], timings[setup.base.name]
    kyn_times[row.name] = tk
    ratio = tk.seconds / tb.seconds
    mark = tally.check(label, setup.base.name, ratio, at_least=tk.at_least)
    shown = f"> {ratio:.2f}" if tk.at_least else f"{ratio:6.2f}"
    print(f"{label:40s} kyn time / {setup.base.name} time = {shown}{mark}")
    peak = lambda run: human(run.peak) if run.peak is not None and run.status is not None else "unknown"
    print(f"   kyn {tk.text()}, {setup.base.name} {tb.text()}; peak kyn {peak(k)}, {setup.base.name} {peak(b)}")
    for measure_name, partner in tally.partners(label):
        other = kyn_times.get(partner.partition(":")[2])
        if other is None or other.at_least:
            tally.skip_goal(label, measure_name, f"{partner} has no kyn time")
            continue
        r = tk.seconds / other.seconds
        mark = tally.check(label, measure_name, r, at_least=tk.at_least)
        print(f"{label:40s} kyn time / {partner}'s kyn time = {'> ' if tk.at_least else ''}{r:.2f}{mark}")
    if k.status is None:
        tally.skip_goal(label, "peak", "kyn was stopped before its peak was known")
    elif k.peak is not None:
        mark = tally.check(label, "peak", k.peak, input_size=setup.input_size)
        if mark:
            rel = f" = {k.peak / setup.input_size:.2f} x input" if setup.input_size else ""
            print(f"{label:40s} kyn peak resident size = {human(k.peak)}{rel}{mark}")
    if k.status is not None:
        for measure_name, value in setup.measures(k).items():
            mark = tally.check(label, measure_name, value)
            print(f"{label:40s} kyn's {measure_name} beyond the source's = {human(value, binary=True)}{mark}")


def version(cmd):
    try:
        return subprocess.run(cmd, capture_output=True, text=True).stdout.split("\n")[0].strip()
    except OSError:
        return None


def run(selectors, kyn, tally):
    """Measures the selected rows; every goal of a row that cannot be
    measured is reported as such."""
    rows = select(selectors)
    root = os.environ.get("KYN_BENCH_DIR", "/tmp/kyn-bench")
    missing = [what for what, ok in (
        (f"kyn is not built ({kyn})", os.access(kyn, os.X_OK)),
        (f"{TIME} is not installed (Debian package time; scripts/install-deps)", os.access(TIME, os.X_OK)),
        ("hyperfine is not installed (scripts/install-deps)", shutil.which("hyperfine") is not None)) if not ok]
    print("== whole processes: kyn against the GNU tools (fastest run of each, hyperfine; peak from /usr/bin/time -v)")
    if missing:
        for row in rows:
            tally.skip(f"proc:{row.name}", "; ".join(missing))
        print("   not measured: " + "; ".join(missing))
        return
    locale = os.environ.get("KYN_BENCH_LOCALE", "C.UTF-8")
    env = dict(os.environ, LC_ALL=locale)
    try:
        scratch = Scratch(root)
    except Busy as e:
        for row in rows:
            tally.skip(f"proc:{row.name}", str(e))
        print(f"   not measured: {e}")
        return
    except OSError as e:
        for row in rows:
            tally.skip(f"proc:{row.name}", f"no scratch folder: {e}")
        print(f"   not measured: cannot make the scratch folder {root}: {e}")
        return
    print(f"   {version(['hyperfine', '--version'])}; LC_ALL={locale}; inputs in {scratch.root} "
          f"({scratch.file_system()}, {human(scratch.free())} free); rounds of runs alternating kyn and the tool")
    kyn_times = {}
    for row in rows:
        scratch.fresh_out()
        measure(Context(os.path.abspath(kyn), scratch, env), row, tally, kyn_times)
    remove_tree(scratch.out)
