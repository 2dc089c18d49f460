// Reading a stream ahead of its readers. The readers of this module take one
// byte at a time, and a stream must be left just after the bytes they took.
// Where the stream can be repositioned (memory and string streams, files
// that can seek) TReadAhead reads it in blocks and on Finish seeks back over
// the bytes not taken; elsewhere it reads single bytes, so nothing is ever
// read that must be given back.
#pragma once

#include <cstddef>
#include <cstdint>

#include "kyn/platform/streams.h"

namespace kyn {

class TReadAhead {
 public:
  explicit TReadAhead(TStream& s) : FStream(s), FMaxBlock(CanSeekBack(s) ? kMaxBlock : 1) {
    FBlock = FMaxBlock < kFirstBlock ? FMaxBlock : kFirstBlock;
  }
  // Repositions as Finish does; a failure here cannot be reported.
  ~TReadAhead() {
    try {
      Finish();
    } catch (...) {
    }
  }
  TReadAhead(const TReadAhead&) = delete;
  TReadAhead& operator=(const TReadAhead&) = delete;

  // The next byte; false when the stream delivers no more.
  bool Next(uint8_t& b) {
    if (FCur == FEnd && !Fill()) return false;
    b = *FCur++;
    return true;
  }
  // Reads the next block; the bytes are [Cur(), End()). False when the
  // stream delivered none. Called only when the block before is used up.
  bool Fill() {
    const int64_t n = FStream.Read(FBuf, FBlock);
    FCur = FBuf;
    FEnd = FBuf + (n > 0 ? n : 0);
    if (FBlock < FMaxBlock) FBlock *= 2;  // a short reading reads little ahead
    return n > 0;
  }
  const uint8_t* Cur() const { return FCur; }
  const uint8_t* End() const { return FEnd; }
  void Take(size_t n) { FCur += n; }
  // Leaves the stream just after the bytes taken.
  void Finish() {
    if (FCur == FEnd) return;
    const int64_t back = FEnd - FCur;
    FCur = FEnd;
    FStream.Seek(-back, TSeekOrigin::soCurrent);
  }

  static constexpr int64_t kMaxBlock = 8192;

 private:
  static constexpr int64_t kFirstBlock = 64;
  TStream& FStream;
  int64_t FMaxBlock;
  int64_t FBlock;
  uint8_t FBuf[kMaxBlock];
  const uint8_t* FCur = FBuf;
  const uint8_t* FEnd = FBuf;
};

}  // namespace kyn
