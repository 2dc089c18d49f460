// Byte streams: TStream and its memory, file and string kinds.
//
// Read/Write move up to Count bytes and return how many moved; ReadBuffer and
// WriteBuffer move exactly Count bytes or raise EReadError/EWriteError.
// TFileStream is buffered (several readers of the library take one byte per
// call); open failures raise EFOpenError/EFCreateError, I/O failures
// EReadError/EWriteError. Files are opened by name through ResolvePath.
//
// A TFileStream created with fmCreate writes a new version of the file beside
// it (TReplaceFile) and puts it in place when closed: Close, or destruction
// while no exception is propagating through the stream's scope. A write that
// failed, Discard, or destruction during such an exception leave the old file
// byte for byte as it was. A TFileStream created with fmAppend writes at the
// end of the file in place (TAppendFile): the same failures, and Discard, cut
// the file back to the length it had, and only Close keeps the new bytes; it
// writes nothing before that old end. Destruction cannot report: call Close
// when the outcome matters. A file that cannot seek (a FIFO, a pipe such as
// /dev/stdin, a terminal) is read from start to end; only reads and seeks to
// the current position work on it.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "kyn/platform/classes.h"
#include "kyn/platform/exceptions.h"
#include "kyn/platform/string.h"

namespace kyn {

enum class TSeekOrigin { soBeginning, soCurrent, soEnd };

class TStream : public TObject {
 public:
  String ClassName() const override { return u"TStream"; }
  virtual int64_t Read(void* Buffer, int64_t Count) = 0;
  virtual int64_t Write(const void* Buffer, int64_t Count) = 0;
  // Returns the new position. Seeking before the start raises EStreamError;
  // seeking past the end is allowed (a later write fills the gap with zeros).
  virtual int64_t Seek(int64_t Offset, TSeekOrigin Origin) = 0;
  virtual int64_t Size();
  virtual void SetSize(int64_t NewSize) = 0;

  int64_t Position() { return Seek(0, TSeekOrigin::soCurrent); }
  void SetPosition(int64_t Pos) { Seek(Pos, TSeekOrigin::soBeginning); }
  void ReadBuffer(void* Buffer, int64_t Count);
  void WriteBuffer(const void* Buffer, int64_t Count);
  // Copies Count bytes from Source (all of it from its start when Count is 0).
  int64_t CopyFrom(TStream& Source, int64_t Count);
};

// True for the library's own streams that can go back over bytes they have
// delivered: memory and string streams, and file streams on files that can
// seek. A reader that reads ahead and gives back the rest asks this first;
// any other stream is read only as far as it is used.
bool CanSeekBack(TStream& Stream);

class TMemoryStream : public TStream {
 public:
  String ClassName() const override { return u"TMemoryStream"; }
  int64_t Read(void* Buffer, int64_t Count) override;
  int64_t Write(const void* Buffer, int64_t Count) override;
  int64_t Seek(int64_t Offset, TSeekOrigin Origin) override;
  int64_t Size() override { return static_cast<int64_t>(FData.size()); }
  void SetSize(int64_t NewSize) override;

  void Clear() { FData.clear(); FPos = 0; }
  uint8_t* Memory() { return FData.data(); }
  const std::vector<uint8_t>& Bytes() const { return FData; }
  void LoadFromFile(const String& FileName);
  void SaveToFile(const String& FileName);
  void LoadFromStream(TStream& Source);
  void SaveToStream(TStream& Dest);

 protected:
  std::vector<uint8_t> FData;
  int64_t FPos = 0;
};

// A memory stream holding text one byte per character.
class TStringStream : public TMemoryStream {
 public:
  TStringStream() = default;
  explicit TStringStream(std::string_view Bytes);
  // The text narrowed to Windows-1252 ("?" for characters outside it).
  explicit TStringStream(const String& Text);
  String ClassName() const override { return u"TStringStream"; }
  std::string DataString() const { return std::string(FData.begin(), FData.end()); }
  // The bytes widened from Windows-1252.
  String DataText() const;
  void WriteString(const String& Text);
};

enum TFileMode : uint32_t {
  fmOpenRead = 0x0000,
  fmOpenWrite = 0x0001,
  fmOpenReadWrite = 0x0002,
  fmCreate = 0xFF00,  // create or replace (on Close), then read and write
  fmAppend = 0xFE00,  // write only, at the end (created when missing); kept on Close
};

class TReplaceFile;
class TAppendFile;

class TFileStream : public TStream {
 public:
  TFileStream(const String& FileName, uint32_t Mode);
  ~TFileStream() override;
  TFileStream(const TFileStream&) = delete;
  TFileStream& operator=(const TFileStream&) = delete;
  String ClassName() const override { return u"TFileStream"; }
  int64_t Read(void* Buffer, int64_t Count) override;
  // Reads at most Count bytes, those the file has ready: from a pipe or a
  // terminal it returns what has arrived instead of waiting for Count bytes.
  // 0 only at the end of the file; a read error raises EReadError.
  int64_t ReadSome(void* Buffer, int64_t Count);
  int64_t Write(const void* Buffer, int64_t Count) override;
  int64_t Seek(int64_t Offset, TSeekOrigin Origin) override;
  int64_t Size() override;
  void SetSize(int64_t NewSize) override;
  // Writes pending bytes to the file. The destructor flushes too but cannot
  // report a failure: call Flush when the outcome matters.
  void Flush();
  // Writes pending bytes and closes the file; with fmCreate the new content
  // then replaces the old file, with fmAppend the appended bytes are kept. A
  // failure raises EWriteError, and with fmCreate or fmAppend leaves the old
  // file unchanged. Later reads and writes raise EStreamError; closing again
  // does nothing.
  void Close();
  // Closes without writing pending bytes; with fmCreate or fmAppend the old
  // file stays as it was.
  void Discard() noexcept;
  const String& FileName() const { return FFileName; }
  // True for a file that cannot seek (read from start to end only).
  bool Sequential() const { return FSequential; }

 private:
  void DropReadBuffer();
  void RequireOpen() const;
  ssize_t ReadAt(void* Buffer, size_t Count, int64_t Pos);
  String FFileName;
  int FHandle = -1;
  bool FWritable = false;
  bool FSequential = false;  // the file cannot seek: read() instead of pread()
  std::unique_ptr<TReplaceFile> FReplace;  // fmCreate: the new content
  std::unique_ptr<TAppendFile> FAppend;    // fmAppend: the file appended to
  int64_t FWriteFloor = 0;   // no write before this position (fmAppend: the old end)
  bool FFailed = false;      // a write failed: the new content is incomplete
  int FUncaught = 0;         // exceptions in flight when the stream was opened
  int64_t FPos = 0;  // logical position
  // Read buffer: bytes of the file from FBufStart, FBufLen of them valid.
  std::vector<uint8_t> FBuf;
  int64_t FBufStart = 0;
  int64_t FBufLen = 0;
  // Write buffer: pending bytes that belong at FWriteStart.
  std::vector<uint8_t> FWBuf;
  int64_t FWriteStart = 0;
};

}  // namespace kyn
