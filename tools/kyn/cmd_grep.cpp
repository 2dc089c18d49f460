// kyn grep / kyn regex: searching text with the TGrep component.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <memory>
#include <new>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "cli.h"
#include "kyn/platform/bytescan.h"
#include "kyn/platform/path.h"
#include "kyn/platform/streams.h"
#include "kyn/stringl.h"
#include "kyn/stringl/utf8grep.h"

namespace {

using kyn::cli::Name16;
using kyn::cli::U16;
using kyn::cli::U8;

struct GrepOptions {
  bool ignoreCase = false;
  int32_t start = 1;
  std::string pattern;
  std::vector<std::string> files;
};

// A grep set up for the pattern; a bad pattern is a usage error carrying the
// library's error text.
std::unique_ptr<kyn::TGrep> Compile(const std::string& pattern, bool ignoreCase) {
  auto g = std::make_unique<kyn::TGrep>(nullptr);
  g->SetStopOnError(false);
  g->SetIgnoreCase(ignoreCase);
  g->SetRegExp(U16(pattern));
  return g;
}

void RequireNoError(const kyn::TGrep& g) {
  if (g.LastError() != 0)
    throw kyn::cli::UsageError("error in regular expression - " + U8(kyn::TGrep::ErrorText(g.LastError())));
}

// Matching lines go out through a buffer, written when it fills, before
// waiting for more input from a pipe or a terminal, and at the end, so that
// a bulk search costs few writes while a reader at the other end of a pipe
// still sees each match as soon as no more input is at hand. To a terminal
// each line is written at once. A failed write is an I/O failure.
class Output {
 public:
  Output() : lineByLine_(::isatty(1) == 1) { buf_.reserve(kSize); }

  void Match(const std::string& prefix, uint64_t lineNo, int32_t start, int32_t end, std::string_view line) {
    buf_ += prefix;
    Number(lineNo);
    Number(start);
    Number(end);
    if (line.size() >= kSize) {
      // A long line goes out from where it is.
      Flush();
      Write(line.data(), line.size());
      buf_ += '\n';
    } else {
      buf_.append(line);
      buf_ += '\n';
    }
    if (lineByLine_ || buf_.size() >= kSize) Flush();
  }

  void Flush() {
    if (!buf_.empty()) Write(buf_.data(), buf_.size());
    buf_.clear();
    std::cout.flush();
    Check();
  }

 private:
  static constexpr size_t kSize = 1 << 17;

  // A number and a colon.
  template <typename T>
  void Number(T v) {
    char digits[24];
    buf_.append(digits, std::to_chars(digits, digits + sizeof digits, v).ptr);
    buf_ += ':';
  }

  void Write(const char* data, size_t n) {
    std::cout.write(data, static_cast<std::streamsize>(n));
    Check();
  }
  static void Check() {
    if (!std::cout) {
      const int err = errno;
      throw kyn::cli::Failure(std::string("cannot write to standard output: ") + std::strerror(err), 2);
    }
  }

  std::string buf_;
  bool lineByLine_;
};

// The bytes of one source, read in blocks into a buffer that holds the lines
// not yet searched: at most one line beyond a block, however long it is.
// The buffer grows with realloc, which moves large blocks without copying
// their pages.
class LineBuffer {
 public:
  LineBuffer() = default;
  LineBuffer(const LineBuffer&) = delete;
  LineBuffer& operator=(const LineBuffer&) = delete;
  ~LineBuffer() { std::free(data_); }

  const char* begin() const { return data_ + start_; }
  const char* end() const { return data_ + size_; }
  // Marks the bytes before p as searched.
  void Consume(const char* p) { start_ = static_cast<size_t>(p - data_); }
  // The end of the last complete line (after its LF), or begin() when the
  // buffer holds none.
  const char* CompleteEnd() {
    const char* from = data_ + std::max(scanned_, start_);
    const void* lf = ::memrchr(from, '\n', static_cast<size_t>(end() - from));
    // No LF follows the one found: later calls need to look at new bytes only.
    scanned_ = size_;
    return lf ? static_cast<const char*>(lf) + 1 : begin();
  }
  // Reads more bytes after those not yet searched; false at the end.
  bool Fill(kyn::TFileStream& in) {
    if (start_ > 0) {
      std::memmove(data_, data_ + start_, size_ - start_);
      size_ -= start_;
      scanned_ = scanned_ > start_ ? scanned_ - start_ : 0;
      start_ = 0;
    }
    if (cap_ - size_ < kBlock) {
      const size_t cap = std::max(cap_ * 2, size_ + kBlock);
      void* p = std::realloc(data_, cap);
      if (p == nullptr) throw std::bad_alloc();
      data_ = static_cast<char*>(p);
      cap_ = cap;
    }
    const int64_t n = in.ReadSome(data_ + size_, static_cast<int64_t>(cap_ - size_));
    size_ += static_cast<size_t>(n);
    return n > 0;
  }

 private:
  static constexpr size_t kBlock = 1 << 18;
  char* data_ = nullptr;
  size_t start_ = 0, size_ = 0, cap_ = 0;
  size_t scanned_ = 0;  // no LF between start_ and this
};

// Searches the complete lines in [p, end): each line that holds the
// pattern's required bytes is matched, the others are only counted. LF ends
// a line and a CR right before it is dropped; at the end of the input the
// last line needs no LF (and keeps a CR at its end). lineNo counts the lines
// before p.
bool SearchLines(kyn::TUtf8Grep& g, const char* p, const char* end, bool atEof, uint64_t& lineNo,
                 const std::string& prefix, Output& out, bool firstOnly) {
  bool any = false;
  while (p < end) {
    const char* hit = g.FindCandidate(p, end);
    if (hit == end) break;
    const void* lf = ::memrchr(p, '\n', static_cast<size_t>(hit - p));
    const char* first = lf ? static_cast<const char*>(lf) + 1 : p;
    const void* next = std::memchr(hit, '\n', static_cast<size_t>(end - hit));
    const char* last = next ? static_cast<const char*>(next) : end;
    lineNo += kyn::CountByte(p, static_cast<size_t>(first - p), '\n') + 1;
    std::string_view line(first, static_cast<size_t>(last - first));
    if (next && !line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (g.MatchLine(line)) {
      any = true;
      out.Match(prefix, lineNo, g.MatchStartPos(), g.MatchEndPos(), line);
      if (firstOnly) return true;
    }
    p = next ? last + 1 : end;
  }
  if (p < end) lineNo += kyn::CountByte(p, static_cast<size_t>(end - p), '\n') + (atEof && end[-1] != '\n' ? 1 : 0);
  return any;
}

// Prints the matching lines of one source; true when one matched. With
// firstOnly the search ends at the first match.
bool GrepStream(kyn::TUtf8Grep& g, kyn::TFileStream& in, const std::string& prefix, Output& out, bool firstOnly) {
  bool any = false;
  LineBuffer buf;
  uint64_t lineNo = 0;
  for (bool more = true; more;) {
    // Nothing to do until more input comes: the matches so far go out.
    if (in.Sequential()) out.Flush();
    more = buf.Fill(in);
    const char* end = more ? buf.CompleteEnd() : buf.end();
    if (SearchLines(g, buf.begin(), end, !more, lineNo, prefix, out, firstOnly)) {
      any = true;
      if (firstOnly) break;
    }
    buf.Consume(end);
  }
  return any;
}

bool GrepFile(kyn::TUtf8Grep& g, const std::string& name, const std::string& prefix, Output& out, bool firstOnly) {
  if (name != "-") {
    std::error_code ec;
    if (std::filesystem::is_directory(kyn::ResolvePath(Name16(name)), ec))
      throw kyn::cli::Failure("\"" + name + "\" is a folder", 2);
  }
  try {
    kyn::TFileStream in(kyn::cli::InputName(name), kyn::fmOpenRead);
    return GrepStream(g, in, prefix, out, firstOnly);
  } catch (const kyn::Exception& e) {
    throw kyn::cli::Failure(e.what(), 2);
  }
}

// True when standard output is /dev/null: nobody reads the matching lines,
// so, as GNU grep does, each file is searched up to its first match only.
bool OutputDiscarded() {
  struct stat out {}, null {};
  return ::fstat(1, &out) == 0 && S_ISCHR(out.st_mode) && ::stat("/dev/null", &null) == 0 &&
         out.st_dev == null.st_dev && out.st_ino == null.st_ino;
}

void RunGrep(const GrepOptions& o) {
  auto g = Compile(o.pattern, o.ignoreCase);
  RequireNoError(*g);
  g->SetSearchStartPos(o.start);
  kyn::TUtf8Grep lines(*g);
  Output out;
  const bool firstOnly = OutputDiscarded();
  const std::vector<std::string> files = o.files.empty() ? std::vector<std::string>{"-"} : o.files;
  bool any = false;
  int failed = 0;
  // A file that cannot be read is reported and the others are still
  // searched; the run then ends with status 2.
  for (const std::string& name : files) {
    const std::string prefix = files.size() > 1 ? name + ":" : "";
    try {
      any = GrepFile(lines, name, prefix, out, firstOnly) || any;
    } catch (const kyn::cli::Failure& e) {
      out.Flush();
      std::cerr << "kyn: " << e.what() << '\n';
      ++failed;
    }
  }
  out.Flush();
  if (failed) throw kyn::cli::ExitStatus{kyn::cli::kExitError};
  if (!any) throw kyn::cli::ExitStatus{1};
}

void RunRegexPrint(const std::string& pattern, bool ignoreCase) {
  auto g = Compile(pattern, ignoreCase);
  for (const kyn::String& line : g->RegExpListing()) std::cout << U8(line) << '\n';
  RequireNoError(*g);
}

const bool registered = kyn::cli::RegisterFamily("grep", [](CLI::App& app) {
  auto o = std::make_shared<GrepOptions>();
  auto* grep = app.add_subcommand(
      "grep",
      "Print the lines that match a regular expression as LINE:START:END:text (positions count UTF-16 "
      "code units from 1; with several files each line starts with FILE:). Lines end at LF (a CR "
      "before it is dropped). Matches are written in blocks, and whenever the search waits for input "
      "from a pipe or a terminal (to a terminal line by line). Exit status 0 when a line matched, 1 "
      "when none did, 2 on a bad pattern or an I/O failure");
  grep->add_flag("-i,--ignore-case", o->ignoreCase, "Fold A-Z to lower case in pattern and text");
  grep->add_option("--start", o->start, "Position in each line where the search starts")->capture_default_str();
  grep->add_option("PATTERN", o->pattern, "The regular expression")->required();
  grep->add_option("FILE", o->files, "UTF-8 text files, - for standard input (the default)");
  grep->callback([o] { RunGrep(*o); });

  auto pattern = std::make_shared<std::string>();
  auto ignoreCase = std::make_shared<bool>(false);
  auto* regex = app.add_subcommand("regex", "Show how a regular expression compiles");
  auto print = std::make_shared<bool>(false);
  regex->add_flag("--print", *print, "Write the token listing (one line per token, then the error text)")
      ->required();
  regex->add_flag("-i,--ignore-case", *ignoreCase, "Fold A-Z to lower case");
  regex->add_option("PATTERN", *pattern, "The regular expression")->required();
  // The callback owns the option targets, CLI11 writes them while parsing.
  regex->callback([pattern, ignoreCase, print] { RunRegexPrint(*pattern, *ignoreCase); });
});

void Demo(kyn::cli::DemoContext& ctx) {
  struct Example {
    const char* pattern;
    const char* text;
  } examples[] = {
      {"abc", "xxabcxx"},         {"a.*b", "a1b2b"},   {"ab*", "abbbc"},  {"x[0-9]+", "x123y"},
      {"(ab)+", "ababx"},         {"b*$", "a"},        {"^key=.*", "key=value"},
      {"[^a-z ]+", "find 42 here"},
  };
  kyn::TGrep g(nullptr);
  g.SetStopOnError(false);
  ctx.out << "pattern      text           match\n";
  for (const Example& e : examples) {
    g.SetRegExp(U16(e.pattern));
    int32_t pos = 0;
    const kyn::String text = U16(e.text);
    std::string result = "none";
    if (g.MatchString(text, pos)) {
      const int32_t len = g.MatchEndPos() - pos + 1;
      result = std::to_string(pos) + ".." + std::to_string(g.MatchEndPos()) + " \"" +
               U8(text.substr(static_cast<size_t>(pos - 1), static_cast<size_t>(len))) + "\"";
    }
    std::string p = e.pattern, t = e.text;
    p.resize(12, ' ');
    t.resize(14, ' ');
    ctx.out << p << ' ' << t << ' ' << result << '\n';
  }
  g.SetRegExp(u"ab*[0-9]");
  ctx.out << "tokens of ab*[0-9]:\n";
  for (const kyn::String& line : g.RegExpListing()) ctx.out << "  " << U8(line) << '\n';
  g.SetRegExp(u"[]");
  ctx.out << "[] gives error " << g.LastError() << ": " << U8(kyn::TGrep::ErrorText(g.LastError())) << '\n';
}

const bool demo = kyn::cli::RegisterDemo(35, "Regular expressions", Demo);

}  // namespace
