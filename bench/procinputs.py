"""The generated inputs of the whole-process benchmarks (bench/procbench.py).

They live in one scratch folder, $KYN_BENCH_DIR or /tmp/kyn-bench, and are
reused from one run to the next: each input has a stamp beside it saying how
it was made, and is made again when the stamp differs from the recipe of this
version. Inputs are made under a temporary name and renamed when complete, so
an interrupted run never leaves a half-made input that looks finished.

Everything is deterministic: the word texts come from a fixed vocabulary and
a seeded generator, the 200 MB text from the Debian documentation of the
installed packages in a fixed order (its stamp holds a digest of that list,
so installing packages makes it again).
"""
import fcntl
import glob
import gzip
import hashlib
import os
import random
import shutil
import subprocess

KiB, MiB, GiB = 1 << 10, 1 << 20, 1 << 30
# Free space left to the rest of the machine beyond what a row needs.
RESERVE = 2 * GiB
MARKER = ".kyn-bench-scratch"


def human(n, binary=False):
    """Bytes as text in decimal units (MB), or binary ones (MiB)."""
    units = (("GiB", GiB), ("MiB", MiB), ("KiB", KiB)) if binary else (("GB", 1e9), ("MB", 1e6), ("kB", 1e3))
    for unit, size in units:
        if abs(n) >= size:
            return f"{n / size:.2f} {unit}"
    return f"{n:.0f} B"


class Skip(Exception):
    """A row that cannot be measured on this machine; the text says why."""


class NoSpace(Skip):
    """A row that would need more disk space than is free."""


def remove_tree(path):
    """Removes a file or a folder of any depth (the nested chains are deeper
    than Python's recursion allows shutil.rmtree to go)."""
    if os.path.lexists(path):
        subprocess.run(["rm", "-rf", "--", path], check=True)


def lock(root):
    """An exclusive hold on the scratch folder for as long as the returned
    file stays open, or None when another run holds it."""
    f = open(os.path.join(root, MARKER), "a")
    try:
        fcntl.flock(f, fcntl.LOCK_EX | fcntl.LOCK_NB)
    except OSError:
        f.close()
        return None
    return f


class Busy(Exception):
    pass


class Scratch:
    """The scratch folder, held by this run until it ends (a second run, or
    --clean, would change the inputs under it)."""

    def __init__(self, root):
        self.root = os.path.abspath(root)
        self.inputs = os.path.join(self.root, "inputs")
        self.out = os.path.join(self.root, "out")
        os.makedirs(self.inputs, exist_ok=True)
        self.held = lock(self.root)
        if self.held is None:
            raise Busy(f"another scripts/bench run is using {self.root}")
        self.held.truncate(0)
        self.held.write("inputs of kynbasepack's scripts/bench; scripts/bench --clean removes this folder\n")
        self.held.flush()

    def free(self):
        return shutil.disk_usage(self.root).free

    def file_system(self):
        try:
            return subprocess.run(["findmnt", "-n", "-o", "FSTYPE", "-T", self.root], capture_output=True, text=True,
                                  check=True).stdout.strip()
        except (OSError, subprocess.CalledProcessError):
            return "unknown file system"

    def require_free(self, need, what):
        free = self.free()
        if free < need + RESERVE:
            raise NoSpace(f"not enough disk space: {what} needs {human(need)} and {human(RESERVE)} to spare, "
                          f"{human(free)} free in {self.root}")

    def fresh_out(self):
        """An empty folder for the outputs of one row."""
        remove_tree(self.out)
        os.makedirs(self.out)
        return self.out

    def make(self, name, recipe, size, build):
        """The input NAME, made by build(path) when it is missing or was made
        by another recipe; size is the disk space it takes."""
        path = os.path.join(self.inputs, name)
        stamp = path + ".stamp"
        try:
            with open(stamp) as f:
                if f.read() == recipe and os.path.lexists(path):
                    return path
        except OSError:
            pass
        for old in (stamp, path):
            remove_tree(old)
        self.require_free(size, name)
        partial = path + ".partial"
        remove_tree(partial)
        print(f"   making {name} ({human(size)}) in {self.inputs}", flush=True)
        build(partial)
        os.rename(partial, path)
        with open(stamp, "w") as f:
            f.write(recipe)
        return path


def clean(root):
    """Removes the scratch folder; refuses a folder this harness did not make."""
    root = os.path.abspath(root)
    if not os.path.exists(root):
        print(f"nothing to remove: {root} does not exist")
        return 0
    if not os.path.exists(os.path.join(root, MARKER)):
        print(f"not removing {root}: it has no {MARKER} file, so scripts/bench did not make it")
        return 2
    held = lock(root)
    if held is None:
        print(f"not removing {root}: a scripts/bench run is using it")
        return 2
    try:
        remove_tree(root)
    except subprocess.CalledProcessError:
        print(f"could not remove all of {root}")
        return 2
    finally:
        held.close()
    print(f"removed {root}")
    return 0


# ---------------------------------------------------------------- word texts

# Words of two letters or more, none holding "abc" or the texts the searches
# look for, so that kyn words and wc -w count the same and the one "abc" of
# the 1 GiB line is the only match.
VOCABULARY = """
about above across after again against along also always among another answer around away back
because been before began being below between both bring build built came carry cause change
children city close come common could country cover cross current day deep different does done
down draw during each early earth east enough even every example eye face fact fall family far
farm fast father feet field figure find fire first fish five follow food foot force form found
four free friend from front full gave general give good great green ground group grow half hand
hard have head hear heard heat help here high hold home horse hour house idea important inch
into island just keep kind king know land large last later learn leave left letter life light
like line list little live long look made main make many mark measure might mile mind miss
money moon more morning most mother mountain move much music must name near need never next
night north note notice number object often once only open order other over page paper part
pass people perhaps picture piece place plain plan plant play point port pose possible power
press problem produce product pull question quick rain ran reach read ready real record region
remember rest right river road rock room round rule same saw science second seem self sentence
serve several shape ship short should show side simple since sing size slow small snow some
song soon sound south space special spell stand star start state stay step still stood stop
story street strong study such sun sure surface table tail take talk teach tell test than that
their them then there these thing think those though thought three through time together told
took toward town travel tree true try turn under unit until upon usual very voice vowel wait
walk want warm watch water wave well went were west what wheel where which while white whole
why wind with wonder wood word work world would write year young
""".split()


def word_block(seed, size=MiB):
    """size bytes of words separated by single blanks, ending in blanks."""
    rng = random.Random(seed)
    words, total = [], 0
    while True:
        w = rng.choice(VOCABULARY)
        if total + len(w) + 1 > size:
            break
        words.append(w)
        total += len(w) + 1
    return (" ".join(words) + " " * (size - total + 1)).encode()


def make_line(path, size, needle_at=None):
    """A text of size bytes without a line end: 1 MiB blocks of words, the
    block at needle_at starting with the word "abc"."""
    block = word_block(25)
    with open(path, "wb") as f:
        done = 0
        while done < size:
            part = block
            if needle_at is not None and done <= needle_at < done + len(block):
                first = block.index(b" ") + 1  # the first word and its blank become "abc" and blanks
                part = b"abc" + b" " * (first - 3) + block[first:]
            part = part[:size - done]
            f.write(part)
            done += len(part)


# ---------------------------------------------------------------- file trees

def make_sparse(path, size, data=MiB):
    """A file of size bytes holding data bytes at its start, middle and end,
    and holes elsewhere."""
    rng = random.Random(5)
    with open(path, "wb") as f:
        f.truncate(size)
        for at in (0, size // 2, size - data):
            f.seek(at)
            f.write(rng.randbytes(data))


def make_flat_tree(path, count):
    """A folder of count one-byte files."""
    os.mkdir(path)
    for i in range(count):
        with open(os.path.join(path, f"f{i:05d}"), "wb") as f:
            f.write(b"x")


def make_chain(path, depth):
    """depth nested folders named "d", each holding a one-byte file "f". The
    paths grow beyond the system's path limit, so each folder is made
    relative to the one above it."""
    os.mkdir(path)
    fd = os.open(path, os.O_RDONLY | os.O_DIRECTORY)
    try:
        for _ in range(depth):
            os.mkdir("d", dir_fd=fd)
            sub = os.open("d", os.O_RDONLY | os.O_DIRECTORY, dir_fd=fd)
            os.close(fd)
            fd = sub
            f = os.open("f", os.O_WRONLY | os.O_CREAT | os.O_EXCL, 0o644, dir_fd=fd)
            os.write(f, b"x")
            os.close(f)
    finally:
        os.close(fd)


# ---------------------------------------------------------------- documentation text

def doc_sources():
    """The changelogs and copyright files of /usr/share/doc, in byte order of
    their names, each file once (package folders may be links to others)."""
    names = glob.glob("/usr/share/doc/*/changelog*") + glob.glob("/usr/share/doc/*/copyright")
    seen, files = set(), []
    for name in sorted(names, key=os.fsencode):
        real = os.path.realpath(name)
        if os.path.isfile(real) and real not in seen:
            seen.add(real)
            files.append(name)
    return files


def doc_digest(files):
    h = hashlib.sha1()
    for name in files:
        h.update(f"{name} {os.path.getsize(name)}\n".encode())
    return h.hexdigest()


def doc_text(name):
    """One documentation file as UTF-8 text with LF line ends: gzip is
    undone, a file that is not UTF-8 is read as Latin-1, CR LF and lone CR
    become LF, NUL bytes are dropped (GNU grep would call the text binary)."""
    with open(name, "rb") as f:
        data = f.read()
    if name.endswith(".gz"):
        try:
            data = gzip.decompress(data)
        except (OSError, EOFError):
            return b""
    try:
        text = data.decode("utf-8")
    except UnicodeDecodeError:
        text = data.decode("latin-1")
    text = text.replace("\r\n", "\n").replace("\r", "\n").replace("\0", "")
    if text and not text.endswith("\n"):
        text += "\n"
    return text.encode("utf-8")


def make_doc_text(path, files, size):
    """The documentation files one after the other, again from the first
    until size bytes, cut after the last whole line."""
    texts = [t for t in (doc_text(n) for n in files) if t]
    if not texts:
        raise Skip("no documentation found in /usr/share/doc to make the text from")
    done = 0
    with open(path, "wb") as f:
        while done < size:
            for t in texts:
                if done + len(t) > size:
                    cut = t.rfind(b"\n", 0, size - done) + 1
                    f.write(t[:cut])
                    done = size
                    break
                f.write(t)
                done += len(t)


# ---------------------------------------------------------------- table

def make_table(path, rows):
    """A CSV of rows records "N,KEY,WORD,AMOUNT". KEY is a word and seven
    letters in mixed case, unique even when case is ignored, so that every
    sort by it has one answer."""
    rng = random.Random(7)
    with open(path, "w", newline="\n") as f:
        lines = []
        for i in range(1, rows + 1):
            n = (i * 0x9E3779B1) % (1 << 32)  # a permutation of the row numbers
            code = []
            for _ in range(7):
                n, d = divmod(n, 26)
                c = chr(97 + d)
                code.append(c.upper() if rng.random() < 0.5 else c)
            key = rng.choice(VOCABULARY).capitalize() + "".join(code)
            lines.append(f"{i},{key},{rng.choice(VOCABULARY)},{rng.randrange(100000) / 100:.2f}\n")
            if len(lines) == 10000:
                f.writelines(lines)
                lines = []
        f.writelines(lines)


# ---------------------------------------------------------------- the inputs

TEXT_BYTES = 200_000_000
LINE_1G = GiB
LINE_100M = 100_000_000
SPARSE_BYTES = 5 * GiB
TABLE_ROWS = 1_000_000


class Inputs:
    """Each method returns the path of one input, making it when needed; it
    raises NoSpace when the disk has no room for it."""

    def __init__(self, scratch):
        self.s = scratch

    def line_1g(self):
        return self.s.make("line-1g.txt", "v1: 1 MiB word blocks (seed 25) to 1 GiB, no line end, 'abc' at 512 MiB\n",
                           LINE_1G, lambda p: make_line(p, LINE_1G, needle_at=LINE_1G // 2))

    def line_100m(self):
        return self.s.make("line-100m.txt", "v1: 1 MiB word blocks (seed 25) to 100 MB, no line end\n",
                           LINE_100M, lambda p: make_line(p, LINE_100M))

    def sparse_5g(self):
        return self.s.make("sparse-5g.bin", "v1: 5 GiB, 1 MiB of data (seed 5) at start, middle and end\n",
                           3 * MiB, lambda p: make_sparse(p, SPARSE_BYTES))

    def flat_tree(self, count):
        return self.s.make(f"tree-{count}", f"v1: {count} one-byte files in one folder\n",
                           count * 4 * KiB, lambda p: make_flat_tree(p, count))

    def chain(self, depth):
        return self.s.make(f"chain-{depth}", f"v1: {depth} nested folders d, each with a one-byte file f\n",
                           depth * 8 * KiB, lambda p: make_chain(p, depth))

    def doc_text(self):
        files = doc_sources()
        recipe = (f"v1: {len(files)} changelogs and copyright files of /usr/share/doc (list {doc_digest(files)}), "
                  f"UTF-8, LF, repeated to {TEXT_BYTES} bytes\n")
        return self.s.make("text-200m.txt", recipe, TEXT_BYTES, lambda p: make_doc_text(p, files, TEXT_BYTES))

    def table(self):
        return self.s.make("table-1m.csv", f"v1: {TABLE_ROWS} rows N,KEY,WORD,AMOUNT (seed 7)\n",
                           45 * MiB, lambda p: make_table(p, TABLE_ROWS))
