// Re-wrapping the library's XML output for the fuzz targets of its readers.
#pragma once

#include <iterator>
#include <string>

#include "fuzz_helpers.h"

namespace kynfuzz {

// Rewrites XML as the library writes it (one element per line, attribute
// values in double quotes) with other white space inside tags, around "="
// and between elements, and with single quotes where a value holds none, as
// an editor or a pretty-printer might; the text of "cell" elements stays.
inline std::string ReWrapXml(const std::string& file, Input& in) {
  static const char* const spaces[] = {" ", "\n", "\r\n\t", "  \t ", "\t", "\r\n    "};
  auto space = [&](bool mayBeEmpty) -> std::string {
    const uint8_t b = in.take<uint8_t>();
    if (mayBeEmpty && b % 7 == 0) return "";
    return spaces[b % std::size(spaces)];
  };
  std::string out;
  bool inTag = false, inCell = false;
  size_t tagStart = 0;
  for (size_t i = 0; i < file.size(); ++i) {
    const char c = file[i];
    if (!inTag) {
      if (c == '<') {
        inTag = true;
        tagStart = i;
        out += c;
      } else if (!inCell && (c == ' ' || c == '\r' || c == '\n')) {
        // White space between elements: replace the whole run.
        while (i + 1 < file.size() && (file[i + 1] == ' ' || file[i + 1] == '\r' || file[i + 1] == '\n')) ++i;
        out += space(true);
      } else {
        out += c;
      }
      continue;
    }
    if (c == '>') {
      inTag = false;
      inCell = file.compare(tagStart, 6, "<cell ") == 0;
      out += c;
    } else if (c == ' ') {
      out += space(false);
    } else if (c == '=') {
      out += space(true) == "" ? "=" : " = ";
    } else if (c == '"') {
      const size_t close = file.find('"', i + 1);
      if (close == std::string::npos) {  // an unpaired quote: the rest as it is
        out += file.substr(i);
        break;
      }
      const std::string value = file.substr(i + 1, close - i - 1);
      const char q = value.find('\'') == std::string::npos && in.take<uint8_t>() % 2 ? '\'' : '"';
      out += q + value + q;
      i = close;
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace kynfuzz
