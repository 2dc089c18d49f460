// TGrep's parser: the pattern text read character by character, each item
// handed to the compiler (TTokenBuilder).
#include <algorithm>

#include "kyn/kynbase/numscan.h"
#include "kyn/stringl/regexp_engine.h"

namespace kyn::regexp_engine {

namespace {

// Where the parser stands in the pattern.
enum class ParseState {
  Start,       // at the start of the pattern
  AfterChar,   // after a character, an escaped character, ".", "^", or one of these quantified
  SetOpened,   // right after "["
  InSet,       // inside a set, after its first element
  AfterSet,    // after "]" (or after the quantifier of a set)
  InGroup,     // inside a group
  AfterGroup,  // after ")" (or after the quantifier of a group)
  AfterEol     // after "$"
};

bool IsQuantifier(char16_t c) { return c == u'*' || c == u'+' || c == u'?'; }

TGrepTokenAct QuantifierAction(char16_t c) {
  return c == u'*' ? taMult0 : c == u'+' ? taMult1 : taOpti;
}

class PatternParser {
 public:
  PatternParser(const String& pattern, TTokenBuilder& build) : FPattern(pattern), FBuild(build) {}

  // The error code, 0 when the whole pattern compiled.
  int32_t Run() {
    for (FPos = 0; FPos < FPattern.size() && FBuild.Error() == 0; ++FPos) Step(FPattern[FPos]);
    return FBuild.Error();
  }

 private:
  void Step(char16_t c) {
    switch (FState) {
      case ParseState::Start: AtStart(c); break;
      case ParseState::AfterChar: AfterChar(c); break;
      case ParseState::SetOpened: SetOpened(c); break;
      case ParseState::InSet: InSet(c); break;
      case ParseState::AfterSet: AfterSet(c); break;
      case ParseState::InGroup: InGroup(c); break;
      case ParseState::AfterGroup: AfterGroup(c); break;
      case ParseState::AfterEol: FBuild.Fail(grepErrAfterEol); break;
    }
  }

  void AtStart(char16_t c) {
    if (c == u'$' || IsQuantifier(c)) FBuild.Fail(grepErrBadStart);
    else BeginItem(c);
  }

  void AfterChar(char16_t c) {
    if (c == u'$') AppendEol();
    else if (IsQuantifier(c)) FBuild.QuantifyLastChar(QuantifierAction(c));
    else if (c == u')') FBuild.Fail(grepErrGroupBrackets);
    else if (c == u']') FBuild.Fail(grepErrSetBrackets);
    else if (c == u'^') FBuild.Fail(grepErrCircumflex);
    else if (c == u'(') NewGroup();
    else if (c == u'[') NewSet();
    else if (c == u'.') FBuild.AnyChar();
    else if (c == u'\\') AppendEscaped();
    else FBuild.AppendChar(c, false);
  }

  void SetOpened(char16_t c) {
    if (c == u'-') {
      FBuild.Fail(grepErrMinus);
    } else if (c == u']') {
      FBuild.Fail(grepErrEmptySet);
    } else {
      if (c == u'^') FNegate = true;
      else if (c == u'\\') AddEscapedMember();
      else AddRange(c, c);
      FState = ParseState::InSet;
    }
  }

  void InSet(char16_t c) {
    if (c == u'-') {
      char16_t end;
      if (FRangeStart < 0) FBuild.Fail(grepErrMinus);
      else if (Next(end)) AddRange(FRangeStart, end);
    } else if (c == u'\\') {
      AddEscapedMember();
    } else if (c == u']') {
      FBuild.CloseSet(FNegate);
      FNegate = false;
      FState = ParseState::AfterSet;
    } else if (c == u'^') {
      FBuild.Fail(grepErrSetCircumflex);
    } else {
      AddRange(c, c);
    }
  }

  void AfterSet(char16_t c) {
    if (c == u'$') AppendEol();
    else if (IsQuantifier(c)) FBuild.QuantifyCurrent(taSet, QuantifierAction(c));
    else if (c == u'-') FBuild.Fail(grepErrMinus);
    else if (c == u'^') FBuild.Fail(grepErrCircumflex);
    else BeginItem(c);
  }

  void InGroup(char16_t c) {
    if (c == u')') FState = ParseState::AfterGroup;
    else if (c == u'\\') AppendEscaped(true);
    else if (c == u'^') FBuild.Fail(grepErrCircumflex);
    else FBuild.AppendChar(c, true);
  }

  void AfterGroup(char16_t c) {
    if (c == u'$') AppendEol();
    else if (IsQuantifier(c)) FBuild.QuantifyCurrent(taNormal, QuantifierAction(c));
    else if (c == u'^') FBuild.Fail(grepErrCircumflex);
    else BeginItem(c);
  }

  // The start of a new item where no literal run continues: at the start of
  // the pattern, after a set and after a group.
  void BeginItem(char16_t c) {
    char16_t escaped;
    if (c == u')') {
      FBuild.Fail(grepErrGroupBrackets);
    } else if (c == u']') {
      FBuild.Fail(grepErrSetBrackets);
    } else if (c == u'(') {
      NewGroup();
    } else if (c == u'[') {
      NewSet();
    } else {
      if (c == u'.') FBuild.AnyChar();
      else if (c == u'^') FBuild.Bol();
      else if (c != u'\\') FBuild.NewLiteral(c);
      else if (Next(escaped)) FBuild.NewLiteral(escaped);
      FState = ParseState::AfterChar;
    }
  }

  void NewGroup() {
    FBuild.NewGroup();
    FState = ParseState::InGroup;
  }

  void AppendEol() {
    FBuild.Eol();
    FState = ParseState::AfterEol;
  }

  void AppendEscaped(bool inGroup = false) {
    char16_t c;
    if (Next(c)) FBuild.AppendChar(c, inGroup);
  }

  void NewSet() {
    FBuild.NewSet();
    FRangeStart = -1;
    FState = ParseState::SetOpened;
  }

  void AddRange(int32_t a, int32_t b) {
    FBuild.AddRange(a, b);
    FRangeStart = std::min(a, b);
  }

  void AddEscapedMember() {
    char16_t c;
    if (Next(c)) AddRange(c, c);
  }

  // The character after the current one, consumed with it; a pattern that
  // ends where one is needed is an error.
  bool Next(char16_t& c) {
    if (FPos + 1 >= FPattern.size()) {
      FBuild.Fail(grepErrIncompleteEnd);
      return false;
    }
    c = FPattern[++FPos];
    return true;
  }

  const String& FPattern;
  TTokenBuilder& FBuild;
  size_t FPos = 0;
  ParseState FState = ParseState::Start;
  bool FNegate = false;
  int32_t FRangeStart = -1;  // the element read last in the current set
};

}  // namespace

// The character produced takes part in later searches, so the search resumes
// just before it.
void ResolveHexEscapes(String& s) {
  size_t from = 0;
  for (;;) {
    const size_t pos = s.find(u"\\#", from);
    if (pos == String::npos) return;
    if ((pos > 0 && s[pos - 1] == u'\\') || pos + 4 > s.size()) {
      from = pos + 2;
      continue;
    }
    const String digits = s.substr(pos + 2, 2);
    int32_t scanPos = 1;
    const uint32_t code = ScanHexNum(digits, scanPos);
    s.replace(pos, 4, 1, static_cast<char16_t>(code & 0xFFFFu));
    from = pos > 0 ? pos - 1 : 0;
  }
}

int32_t ParsePattern(const String& Pattern, TTokenBuilder& Builder) { return PatternParser(Pattern, Builder).Run(); }

}  // namespace kyn::regexp_engine
