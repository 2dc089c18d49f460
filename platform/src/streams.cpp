/*
 * Byte streams over memory and over file descriptors. The TStream helpers turn short transfers
 * into exceptions and copy between streams in 64 KiB chunks. TFileStream keeps one read buffer and
 * one write buffer over a descriptor: every read flushes pending writes first, and every write
 * drops the read buffer. It uses positioned pread and pwrite unless the descriptor cannot seek.
 * Created and appended files go through replace and append helpers, which Close commits and a
 * failure discards.
 */
#include "kyn/platform/streams.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <exception>
#include <string>
#include <typeinfo>
#include <vector>

#include "kyn/platform/path.h"
#include "kyn/platform/replacefile.h"

namespace kyn {

namespace {
constexpr int64_t kFileBufSize = 64 * 1024;

std::string ErrnoText() { return std::strerror(errno); }
}  // namespace

// ---------------------------------------------------------------- TStream

int64_t TStream::Size() {
  // Finds the end by seeking there, then restores the old position, so the stream must be able to
  // seek.
  const int64_t pos = Seek(0, TSeekOrigin::soCurrent);
  const int64_t size = Seek(0, TSeekOrigin::soEnd);
  Seek(pos, TSeekOrigin::soBeginning);
  return size;
}

void TStream::ReadBuffer(void* Buffer, int64_t Count) {
  // A short read is an error, not an end: asking for 10 bytes with 6 left throws EReadError.
  if (Count < 0 || Read(Buffer, Count) != Count) throw EReadError("Stream read error");
}

void TStream::WriteBuffer(const void* Buffer, int64_t Count) {
  if (Count < 0 || Write(Buffer, Count) != Count) throw EWriteError("Stream write error");
}

int64_t TStream::CopyFrom(TStream& Source, int64_t Count) {
  if (Count < 0) throw EReadError("Stream read error");
  if (Count == 0) {
    // All of it: read to the end, since a stream that cannot seek (a pipe)
    // does not know its size.
    Source.SetPosition(0);
    std::vector<uint8_t> buf(static_cast<size_t>(kFileBufSize));
    int64_t total = 0;
    for (int64_t n; (n = Source.Read(buf.data(), kFileBufSize)) > 0; total += n) WriteBuffer(buf.data(), n);
    return total;
  }
  // With a known count the buffer is never larger than the count. ReadBuffer throws if the source
  // ends before Count bytes, so the return value is always Count.
  std::vector<uint8_t> buf(static_cast<size_t>(std::min<int64_t>(Count, kFileBufSize)));
  int64_t left = Count;
  while (left > 0) {
    const int64_t n = std::min<int64_t>(left, static_cast<int64_t>(buf.size()));
    Source.ReadBuffer(buf.data(), n);
    WriteBuffer(buf.data(), n);
    left -= n;
  }
  return Count;
}

// ---------------------------------------------------------- TMemoryStream

int64_t TMemoryStream::Read(void* Buffer, int64_t Count) {
  const int64_t avail = static_cast<int64_t>(FData.size()) - FPos;
  // After a seek FPos may lie past the end, which makes avail negative; the max turns that into a
  // read of 0 bytes.
  const int64_t n = std::max<int64_t>(0, std::min(Count, avail));
  if (n > 0) std::memcpy(Buffer, FData.data() + FPos, static_cast<size_t>(n));
  FPos += n;
  return n;
}

int64_t TMemoryStream::Write(const void* Buffer, int64_t Count) {
  if (Count <= 0) return 0;
  int64_t end = 0;
  if (__builtin_add_overflow(FPos, Count, &end)) throw EWriteError("Stream write error: beyond the largest position");
  // Writing past the end grows the data to FPos + Count. For a size of 4, FPos 10 and 2 bytes, the
  // new size is 12, and bytes 4 to 9 come from the resize.
  if (static_cast<uint64_t>(end) > FData.size()) {
    try {
      FData.resize(static_cast<size_t>(end));
    } catch (const std::exception&) {  // bad_alloc or length_error
      throw EWriteError("Stream write error: no memory for " + std::to_string(end) + " bytes");
    }
  }
  std::memcpy(FData.data() + FPos, Buffer, static_cast<size_t>(Count));
  FPos += Count;
  return Count;
}

int64_t TMemoryStream::Seek(int64_t Offset, TSeekOrigin Origin) {
  int64_t base = 0;
  if (Origin == TSeekOrigin::soCurrent) base = FPos;
  else if (Origin == TSeekOrigin::soEnd) base = static_cast<int64_t>(FData.size());
  int64_t p = 0;
  // Unlike a file stream that cannot seek, a memory stream may seek past its end; only overflow
  // and negative positions fail.
  if (__builtin_add_overflow(base, Offset, &p)) throw EStreamError("Seek beyond the largest position");
  if (p < 0) throw EStreamError("Seek before the start of the stream");
  FPos = p;
  return FPos;
}

void TMemoryStream::SetSize(int64_t NewSize) {
  if (NewSize < 0) throw EStreamError("Negative stream size");
  FData.resize(static_cast<size_t>(NewSize));
  if (FPos > NewSize) FPos = NewSize;
}

void TMemoryStream::LoadFromFile(const String& FileName) {
  TFileStream f(FileName, fmOpenRead);
  LoadFromStream(f);
}

void TMemoryStream::SaveToFile(const String& FileName) {
  TFileStream f(FileName, fmCreate);
  SaveToStream(f);
  f.Close();
}

void TMemoryStream::LoadFromStream(TStream& Source) {
  // Read to the end rather than trust Size: a stream that cannot seek (a
  // pipe) reports 0.
  TMemoryStream data;
  // Loading into a separate stream and swapping at the end leaves this stream unchanged when the
  // copy throws.
  data.CopyFrom(Source, 0);
  FData.swap(data.FData);
  FPos = 0;
}

void TMemoryStream::SaveToStream(TStream& Dest) {
  if (!FData.empty()) Dest.WriteBuffer(FData.data(), static_cast<int64_t>(FData.size()));
}

// ---------------------------------------------------------- TStringStream

TStringStream::TStringStream(std::string_view Bytes) : TMemoryStream() {
  FData.assign(Bytes.begin(), Bytes.end());
}

// The text is stored as Windows-1252 bytes through StringToAnsi; characters with no such byte take
// its replacement.
TStringStream::TStringStream(const String& Text) : TStringStream(StringToAnsi(Text)) {}

String TStringStream::DataText() const {
  return AnsiToString(std::string_view(reinterpret_cast<const char*>(FData.data()), FData.size()));
}

void TStringStream::WriteString(const String& Text) {
  const AnsiString a = StringToAnsi(Text);
  Write(a.data(), static_cast<int64_t>(a.size()));
}

// ------------------------------------------------------------ TFileStream

TFileStream::TFileStream(const String& FileName, uint32_t Mode)
    : FFileName(FileName), FUncaught(std::uncaught_exceptions()) {
  // fmCreate and fmAppend are whole mode values, checked before the access bits. The replace or
  // append helper owns the descriptor, and FHandle only borrows it.
  if (Mode == fmCreate) {
    FReplace = std::make_unique<TReplaceFile>(FileName);
    FHandle = FReplace->Handle();
    FWritable = true;
    // lseek fails with ESPIPE on a pipe, FIFO or socket; such a stream reads and writes in order
    // and cannot seek.
    FSequential = ::lseek(FHandle, 0, SEEK_CUR) < 0 && errno == ESPIPE;
    return;
  }
  if (Mode == fmAppend) {
    FAppend = std::make_unique<TAppendFile>(FileName);
    FHandle = FAppend->Handle();
    FWritable = true;
    FSequential = ::lseek(FHandle, 0, SEEK_CUR) < 0 && errno == ESPIPE;
    // An append starts at the old length. FWriteFloor stops both writes and SetSize from reaching
    // below it.
    if (!FSequential) FPos = FWriteFloor = FAppend->OldLength();
    return;
  }
  const std::string path = ResolvePath(FileName);
  int flags = O_CLOEXEC;
  // The low two bits of Mode choose the access; any value other than write or read-write opens for
  // reading.
  if ((Mode & 3) == fmOpenWrite) flags |= O_WRONLY;
  else if ((Mode & 3) == fmOpenReadWrite) flags |= O_RDWR;
  else flags |= O_RDONLY;
  FWritable = (Mode & 3) == fmOpenWrite || (Mode & 3) == fmOpenReadWrite;
  FHandle = ::open(path.c_str(), flags, 0666);
  if (FHandle < 0) throw EFOpenError("Cannot open file \"" + path + "\": " + ErrnoText());
  struct stat st;
  // open succeeds on a directory opened for reading, so fstat is what rejects it.
  if (::fstat(FHandle, &st) == 0 && S_ISDIR(st.st_mode)) {
    ::close(FHandle);
    FHandle = -1;
    throw EFOpenError("Cannot open file \"" + path + "\": Is a directory");
  }
  FSequential = ::lseek(FHandle, 0, SEEK_CUR) < 0 && errno == ESPIPE;
}

TFileStream::~TFileStream() {
  // A new version abandoned by an exception must not replace the old file.
  if ((FReplace || FAppend) && (FFailed || std::uncaught_exceptions() > FUncaught)) {
    Discard();
    return;
  }
  try {
    Close();
  } catch (...) {
    // A destructor cannot report; callers who care call Close first.
  }
}

void TFileStream::RequireOpen() const {
  if (FHandle < 0) throw EStreamError("File \"" + StringToUtf8(FFileName) + "\" is closed");
}

void TFileStream::Flush() {
  if (FWBuf.empty()) return;
  RequireOpen();
  size_t done = 0;
  while (done < FWBuf.size()) {
    // Partial writes loop. pwrite places each piece at FWriteStart plus the bytes already done,
    // independent of the descriptor's offset.
    const ssize_t n =
        FSequential ? ::write(FHandle, FWBuf.data() + done, FWBuf.size() - done)
                    : ::pwrite(FHandle, FWBuf.data() + done, FWBuf.size() - done,
                               static_cast<off_t>(FWriteStart + static_cast<int64_t>(done)));
    if (n < 0) {
      if (errno == EINTR) continue;
      FWBuf.clear();
      // After a failed write the pending bytes are gone. FFailed makes Close refuse to commit and
      // makes the destructor discard.
      FFailed = true;
      throw EWriteError("Write error on \"" + StringToUtf8(FFileName) + "\": " + ErrnoText());
    }
    done += static_cast<size_t>(n);
  }
  FWBuf.clear();
}

void TFileStream::Close() {
  if (FHandle < 0) return;
  try {
    // Fails at once after any earlier write error, so a file that is missing bytes is discarded,
    // not committed.
    if (FFailed)
      throw EWriteError("Write error on \"" + StringToUtf8(FFileName) + "\": an earlier write failed");
    Flush();
    if (FReplace) {
      FReplace->Commit();
      FReplace.reset();
      FHandle = -1;
    } else if (FAppend) {
      FAppend->Commit();
      FAppend.reset();
      FHandle = -1;
    } else {
      // FHandle is cleared before close, so the Discard in the catch below does not close the
      // descriptor a second time.
      const int fd = FHandle;
      FHandle = -1;
      if (::close(fd) != 0)
        throw EWriteError("Write error on \"" + StringToUtf8(FFileName) + "\": " + ErrnoText());
    }
  } catch (...) {
    // Any failure in the flush, commit or close discards and rethrows, so the stream ends closed
    // either way.
    Discard();
    throw;
  }
  DropReadBuffer();
}

void TFileStream::Discard() noexcept {
  FWBuf.clear();
  DropReadBuffer();
  if (FReplace) FReplace->Discard();
  else if (FAppend) FAppend->Discard();
  else if (FHandle >= 0) ::close(FHandle);
  FReplace.reset();
  FAppend.reset();
  FHandle = -1;
}

void TFileStream::DropReadBuffer() { FBufLen = 0; }

// Reads at Pos, or at the file's own position when it cannot seek (the
// stream then keeps Pos equal to it).
ssize_t TFileStream::ReadAt(void* Buffer, size_t Count, int64_t Pos) {
  return FSequential ? ::read(FHandle, Buffer, Count) : ::pread(FHandle, Buffer, Count, static_cast<off_t>(Pos));
}

int64_t TFileStream::Read(void* Buffer, int64_t Count) {
  if (Count <= 0) return 0;
  RequireOpen();
  Flush();
  auto* out = static_cast<uint8_t*>(Buffer);
  int64_t got = 0;
  while (got < Count) {
    // The read buffer covers file bytes from FBufStart up to FBufStart + FBufLen; a position
    // inside that range is served by memcpy.
    if (FPos >= FBufStart && FPos < FBufStart + FBufLen) {
      const int64_t n = std::min(Count - got, FBufStart + FBufLen - FPos);
      std::memcpy(out + got, FBuf.data() + (FPos - FBufStart), static_cast<size_t>(n));
      got += n;
      FPos += n;
      continue;
    }
    const int64_t want = Count - got;
    // Requests of 64 KiB or more go straight into the caller's buffer. For 100 bytes at position
    // 0, the buffer is filled from 0 and the next pass copies the 100 bytes.
    if (want >= kFileBufSize) {
      const ssize_t n = ReadAt(out + got, static_cast<size_t>(want), FPos);
      if (n < 0) {
        if (errno == EINTR) continue;
        throw EReadError("Read error on \"" + StringToUtf8(FFileName) + "\": " + ErrnoText());
      }
      if (n == 0) break;
      got += n;
      FPos += n;
      continue;
    }
    FBuf.resize(kFileBufSize);
    const ssize_t n = ReadAt(FBuf.data(), FBuf.size(), FPos);
    if (n < 0) {
      if (errno == EINTR) continue;
      throw EReadError("Read error on \"" + StringToUtf8(FFileName) + "\": " + ErrnoText());
    }
    FBufStart = FPos;
    FBufLen = n;
    if (n == 0) break;
  }
  return got;
}

int64_t TFileStream::ReadSome(void* Buffer, int64_t Count) {
  if (Count <= 0) return 0;
  RequireOpen();
  Flush();
  // Does at most one transfer: whatever the buffer holds at the position, or else a single read
  // straight into Buffer, which may be short. A result of 0 means the end.
  if (FPos >= FBufStart && FPos < FBufStart + FBufLen) {
    const int64_t n = std::min(Count, FBufStart + FBufLen - FPos);
    std::memcpy(Buffer, FBuf.data() + (FPos - FBufStart), static_cast<size_t>(n));
    FPos += n;
    return n;
  }
  for (;;) {
    const ssize_t n = ReadAt(Buffer, static_cast<size_t>(Count), FPos);
    if (n >= 0) {
      FPos += n;
      return n;
    }
    if (errno != EINTR) throw EReadError("Read error on \"" + StringToUtf8(FFileName) + "\": " + ErrnoText());
  }
}

int64_t TFileStream::Write(const void* Buffer, int64_t Count) {
  if (Count <= 0) return 0;
  RequireOpen();
  if (!FWritable) throw EWriteError("File \"" + StringToUtf8(FFileName) + "\" is open for reading only");
  int64_t end = 0;
  if (__builtin_add_overflow(FPos, Count, &end))
    throw EWriteError("Write error on \"" + StringToUtf8(FFileName) + "\": beyond the largest position");
  // An append cannot overwrite old contents, because FWriteFloor is the old length.
  if (FPos < FWriteFloor)
    throw EWriteError("Write error on \"" + StringToUtf8(FFileName) + "\": an append writes only past the old end");
  // The read buffer may hold bytes that this write changes, so it is dropped.
  DropReadBuffer();
  const auto* in = static_cast<const uint8_t*>(Buffer);
  // The write buffer holds one contiguous run starting at FWriteStart, and a write elsewhere
  // flushes it first. With 10 bytes pending from 0, a write at 20 flushes them and starts a new
  // run at 20.
  if (!FWBuf.empty() && FWriteStart + static_cast<int64_t>(FWBuf.size()) != FPos) Flush();
  if (static_cast<int64_t>(FWBuf.size()) + Count > kFileBufSize) Flush();
  if (FWBuf.empty()) FWriteStart = FPos;
  FWBuf.insert(FWBuf.end(), in, in + Count);
  FPos += Count;
  // A single write larger than 64 KiB is buffered whole and then flushed at once.
  if (static_cast<int64_t>(FWBuf.size()) >= kFileBufSize) Flush();
  return Count;
}

int64_t TFileStream::Seek(int64_t Offset, TSeekOrigin Origin) {
  int64_t base = 0;
  if (Origin == TSeekOrigin::soCurrent) base = FPos;
  else if (Origin == TSeekOrigin::soEnd) base = Size();
  int64_t p = 0;
  if (__builtin_add_overflow(base, Offset, &p)) throw EStreamError("Seek beyond the largest position");
  if (p < 0) throw EStreamError("Seek before the start of the stream");
  // Without seeking, only a seek that lands on the current position is allowed, such as Seek(0,
  // soCurrent).
  if (FSequential && p != FPos)
    throw EStreamError("File \"" + StringToUtf8(FFileName) + "\" cannot seek");
  FPos = p;
  return FPos;
}

int64_t TFileStream::Size() {
  RequireOpen();
  struct stat st;
  if (::fstat(FHandle, &st) != 0)
    throw EReadError("Cannot read the size of \"" + StringToUtf8(FFileName) + "\": " + ErrnoText());
  // Bytes still in the write buffer are not on disk yet, so their end can exceed st_size.
  return std::max<int64_t>(st.st_size, FWBuf.empty() ? 0 : FWriteStart + static_cast<int64_t>(FWBuf.size()));
}

void TFileStream::SetSize(int64_t NewSize) {
  RequireOpen();
  // Pending writes go out first, so none of them lands past the new size afterwards.
  Flush();
  DropReadBuffer();
  if (NewSize < FWriteFloor || ::ftruncate(FHandle, static_cast<off_t>(NewSize)) != 0)
    throw EWriteError("Cannot set the size of \"" + StringToUtf8(FFileName) + "\"");
  if (FPos > NewSize) FPos = NewSize;
}

bool CanSeekBack(TStream& Stream) {
  const std::type_info& t = typeid(Stream);
  // typeid gives the exact dynamic type, so a class derived from one of these reports false.
  if (t == typeid(TMemoryStream) || t == typeid(TStringStream)) return true;
  return t == typeid(TFileStream) && !static_cast<TFileStream&>(Stream).Sequential();
}

}  // namespace kyn
