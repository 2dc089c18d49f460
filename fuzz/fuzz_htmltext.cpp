// The HTML body functions on ASCII input. Selector byte bit 0 clear: the rest
// (bytes masked to 7 bits) is counted with CountWordsHTML, whole and in two
// pieces, against a model that first drops what lies inside tags and then
// splits the visible text at the separators; ConvertHTMLBodyToText of it
// never starts or ends with a blank or a break nor holds two blanks in a row.
// Bit 0 set: the rest builds a document from pieces (words, white space,
// inline, block and cell tags, comments, scripts, references, a lone "<"),
// with or without a head and body around it; ExtractHTMLBody gives the pieces
// back and ConvertHTMLBodyToText the text the pieces stand for.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz_helpers.h"
#include "latin1.h"
#include "kyn/htmlsupport.h"

namespace {

bool IsSep(char16_t c) {
  static const std::u16string kSeps = u"\n\r \"#%'()*+,-./:;<=>[\\]{}";
  return c == 0 || kSeps.find(c) != std::u16string::npos;
}

int32_t ModelWords(const kyn::String& text, bool skipNumbers, bool& inside) {
  kyn::String visible;
  for (char16_t c : text) {
    if (c == u'<') inside = true;
    if (c == u'>') inside = false;
    if (!inside) visible += c;
  }
  int32_t words = 0;
  size_t start = 0;
  for (size_t i = 0; i < visible.size(); ++i) {
    if (!IsSep(visible[i])) continue;
    const kyn::String run = visible.substr(start, i - start);
    if (run.size() >= 2 && !(skipNumbers && run[0] >= u'0' && run[0] <= u'9')) ++words;
    start = i + 1;
  }
  return words;
}

// The visible result of a document: characters, and places where white space
// or a break stands.
struct Expect {
  kyn::String out;
  bool space = false, brk = false;
  void Char(char16_t c) {
    if (!out.empty()) {
      if (brk) out += u'\n';
      else if (space) out += u' ';
    }
    space = brk = false;
    out += c;
  }
  void Text(const char* s) {
    for (; *s; ++s) Char(static_cast<unsigned char>(*s));
  }
};

void Pieces(kynfuzz::Input& in) {
  static const char* const kSpace[] = {" ", "\n", "\t ", "\r\n  "};
  static const char* const kInline[] = {"<b>", "</b>", "<span class=\"a>b\">", "<i/>", "<a href='x>y'>", "</A>"};
  static const char* const kBlock[] = {"<p>", "</p>", "<div id=1>", "<br>", "<BR/>", "</li>", "<h2 class=x>", "<tr>"};
  static const char* const kCell[] = {"<td>", "<TH align=left>", "</td>"};
  static const char* const kHidden[] = {"<!-- x <p> y -->", "<script>if (a<b) x='</p>';</script>",
                                        "<STYLE>p > b {}</style >", "<!DOCTYPE html>"};
  struct Ref { const char* text; char16_t c; };
  static const Ref kRefs[] = {{"&amp;", u'&'}, {"&lt;", u'<'}, {"&#65;", u'A'}, {"&eacute;", 0xE9},
                              {"&nbsp;", 0xA0}, {"&#x3e;", u'>'}};
  std::string doc;
  Expect want;
  for (int n = 0; !in.empty() && n < 64; ++n) {
    const uint8_t op = in.take<uint8_t>();
    const uint8_t k = in.take<uint8_t>();
    switch (op % 8) {
      case 0: {
        static const char kWord[] = "abcXYZ019";
        std::string w;
        for (int i = 0; i <= k % 6; ++i) w += kWord[in.take<uint8_t>() % 9];
        doc += w;
        want.Text(w.c_str());
        break;
      }
      case 1: doc += kSpace[k % 4]; want.space = true; break;
      case 2: doc += kInline[k % 6]; break;
      case 3: doc += kBlock[k % 8]; want.brk = true; break;
      case 4: doc += kCell[k % 3]; want.space = true; break;
      case 5: doc += kHidden[k % 4]; break;
      case 6: doc += kRefs[k % 6].text; want.Char(kRefs[k % 6].c); break;
      default: doc += "x<1"; want.Text("x<1"); break;
    }
  }
  const bool wrapped = in.take<uint8_t>() & 1;
  const std::string page = wrapped ? "<html><head><title>T</title></head>\r\n<BODY class=\"a>b\">" + doc +
                                         "</body >\r\n</html>"
                                   : doc;
  KYN_FUZZ_FAIL_IF(kyn::ExtractHTMLBody(kynfuzz::Latin1(page)) != kynfuzz::Latin1(doc));
  KYN_FUZZ_FAIL_IF(kyn::ConvertHTMLBodyToText(kynfuzz::Latin1(page), u'\n') != want.out);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  kynfuzz::Input in(data, size);
  const uint8_t sel = in.take<uint8_t>();
  if (sel & 1) {
    Pieces(in);
    return 0;
  }
  std::string bytes = in.rest();
  for (char& c : bytes) c = static_cast<char>(c & 0x7F);
  const kyn::String text = kynfuzz::Latin1(bytes);
  for (const bool skip : {false, true}) {
    bool inside = sel & 2, modelInside = inside;
    KYN_FUZZ_FAIL_IF(kyn::CountWordsHTML(text, skip, inside) != ModelWords(text, skip, modelInside));
    KYN_FUZZ_FAIL_IF(inside != modelInside);
  }
  const kyn::String plain = kyn::ConvertHTMLBodyToText(text, u'\n');
  if (!plain.empty()) {
    KYN_FUZZ_FAIL_IF(plain.front() == u' ' || plain.front() == u'\n' || plain.back() == u' ' || plain.back() == u'\n');
    KYN_FUZZ_FAIL_IF(plain.find(u"  ") != kyn::String::npos);
  }
  return 0;
}
