// Looking into text files without loading them: the text encoding told by a
// file's first bytes, the four-line header of ASC data files (from a file or
// from a stream), counting lines, finding a text, appending lines, and reading
// a file word by word.
//
// Every function streams through its file and holds at most one line (most
// hold a single character), so files of any size can be inspected.
//
// Files opened by name are read and written as 8-bit Windows-1252 text by
// default; the optional Encoding argument selects UTF-8 instead. Lines may end
// with CR LF, LF or a lone CR; lines written end with CR LF. I/O failures of
// the text-file layer (a missing or unreadable file, a failed write) propagate
// as platform exceptions unless a function says otherwise.
#pragma once

#include <cstdint>

#include "kyn/platform/streams.h"
#include "kyn/platform/string.h"
#include "kyn/platform/stringlist.h"
#include "kyn/platform/textfile.h"

namespace kyn {

enum TTextfileType : uint8_t {
  tftUnicode_le,
  tftUnicode_be,
  tftUnicode4_le,
  tftUnicode4_be,
  tftRTF,
  tftUTF8,
  tftUnknown
};

// The encoding told by the first 4 bytes (a shorter file counts as padded with
// zero bytes), tested in this order: EF BB BF UTF-8; FF FE 00 00 UTF-32 LE;
// 00 00 FE FF UTF-32 BE; FF FE UTF-16 LE; FE FF UTF-16 BE; "{\r" (7B 5C 72)
// RTF; anything else tftUnknown. So a 2-byte file FF FE, and a UTF-16 LE file
// whose first character is U+0000, are tftUnicode4_le.
TTextfileType CheckTextFileType(const String& FileName);

// Reads the ASC header: line 1 the header text; lines 2 and 3 an integer token
// each (the rest of the line is skipped); line 4 four flags, the words TRUE or
// FALSE in any case, with or without blanks or TABs between them. Result:
//    0 header read;
//   -1 line 2 holds no valid 32-bit integer (FirstCount and all later
//      outputs keep their values);
//   -2 the same for line 3 (SecondCount and the flags keep their values);
//   -3 one of the first three flag words is neither TRUE nor FALSE (the flags
//      before it are set, the others false);
//   -4 the header text holds a line feed; it cannot occur here, since lines
//      also end at a lone LF.
// The fourth flag is true when what is left after three words begins with
// TRUE, else false.
int32_t ReadHeaderOfASC(const String& FileName, String& HeaderText, int32_t& FirstCount,
                        int32_t& SecondCount, bool& Flag1, bool& Flag2, bool& Flag3, bool& Flag4,
                        TTextEncoding Encoding = TTextEncoding::Windows1252);

// The same header read from the stream's current position, one byte per
// character; the stream is left after line 4. Lines end at LF; CR and control
// characters other than TAB are dropped. A count line without digits gives 0,
// so the result is 0 or -3. The rest of a count's line is skipped unless the
// number was ended by the line feed itself, so headers with CR LF and with LF
// line ends read alike. TABs in line 4 are not separators here: TRUE<TAB>FALSE
// gives -3.
int32_t ReadHeaderOfASC(TStream& InStream, String& HeaderText, int32_t& FirstCount,
                        int32_t& SecondCount, bool& Flag1, bool& Flag2, bool& Flag3, bool& Flag4);

// Lines of the caller's file, which is reopened for reading at its start and
// left there. A last line without a line end counts; an empty file has none.
// The line ends are counted block by block, so a line costs no memory.
int32_t CountLinesInTextFile(TTextFile& F);
int32_t CountLinesInTextFile(const String& FileName, TTextEncoding Encoding = TTextEncoding::Windows1252);

// The offset of the first occurrence of Text: the characters of the lines
// before it (line ends not counted) plus its position in its line, so a match
// at the start of line 2 after a line of 10 characters gives 11. 0 when Text
// is empty, does not occur, or occurs only beyond the offset Limit; reading
// stops there. IgnoreCase folds only the ASCII letters.
int32_t DetectStringInFile(const String& FileName, StringView Text, bool IgnoreCase, int32_t Limit,
                           TTextEncoding Encoding = TTextEncoding::Windows1252);

// The position of the first occurrence of Text in the first line that holds
// it, with the line itself (in its own case) in Line; 0 and Line empty when no
// line does or Text is empty. IgnoreCase folds with the locale's full case
// rules (ÄRGER matches ärger). The position counts in the line returned, even
// where folding changes the line's length (İ folds to two code units).
// Lines are searched in pieces, so a long line costs memory only for the line
// returned: a line that matches and is too long to keep while it is searched
// is read a second time.
int32_t FindFirstMatchInTextFile(const String& FileName, StringView Text, bool IgnoreCase, String& Line,
                                 TTextEncoding Encoding = TTextEncoding::Windows1252);

// Appends the line (or each string of the list) to the file, each ending with
// CR LF. The file is created when it is missing, and only then: any other
// failure to open it raises and leaves the file as it was.
void AppendToTextFile(const String& FileName, StringView Line,
                      TTextEncoding Encoding = TTextEncoding::Windows1252);
void AppendToTextFile(const String& FileName, const TStringList& Lines,
                      TTextEncoding Encoding = TTextEncoding::Windows1252);

// The next run of characters above code 32 in the caller's file, skipping
// what comes before it; the character that ends the word is consumed. At the
// end of the file the word may be empty.
String ReadNextWordInTextFile(TTextFile& F);

}  // namespace kyn
