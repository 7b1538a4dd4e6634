// The literal block loop, one word read, coded and written at a time: the reference for the
// block loops that move runs of words; and a code's runs against its base forms word by word.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "coding/BlockCode.h"
#include "coding/Buffers.h"
#include "platform/Streams.h"

#include "TestSupport.h"

struct TCoded {
  Bytes Output;
  std::string Error;  // the message of the error that ended the loop, if any
};

// The loop into the given stream; the message of the error that ended it, if any.
inline std::string CodeByWordsInto(const Bytes& source, TCode& code, bool encoding, TStream& out) {
  TMemoryStream in(source);
  try {
    const int32_t k = code.GetInfoLength(), n = code.GetCodeLength();
    TWord a(encoding ? k : n), b(encoding ? n : k);
    TInBuf inBuf(&in, CodecBufferSize);
    TOutBuf outBuf(&out, CodecBufferSize);
    while (inBuf.ReadWord(a)) {
      if (encoding)
        code.Encode(a, b);
      else
        code.Decode(a, b);
      outBuf.WriteWord(b);
    }
  } catch (const Exception& e) {
    return e.Message();
  }
  return "";
}

inline TCoded CodeByWords(const Bytes& source, TCode& code, bool encoding) {
  TMemoryStream out;
  TCoded result;
  result.Error = CodeByWordsInto(source, code, encoding, out);
  result.Output = out.Bytes();
  return result;
}

// The code's EncodeRun against the base form, which codes the words one at a time, on count
// information words; each writes into an array one element longer than the run, and that element
// must stay as it was. Returns the code words.
inline std::vector<uint32_t> ExpectEncodeRunAsWords(TCode& code, const std::vector<uint32_t>& info, int32_t count) {
  const auto size = static_cast<size_t>((int64_t{count} * code.GetCodeLength() + 31) / 32);
  std::vector<uint32_t> fast(size + 1, 0xDEADBEEF), literal(fast);
  code.EncodeRun(info.data(), fast.data(), count);
  code.TCode::EncodeRun(info.data(), literal.data(), count);
  EXPECT_EQ(fast, literal);
  literal.pop_back();
  return literal;
}

// The same for DecodeRun on count received words, and the counts each adds to DecodeStats
// (cleared first). Returns the code's counts.
inline TDecodeStats ExpectDecodeRunAsWords(TCode& code, const std::vector<uint32_t>& received, int32_t count) {
  const auto size = static_cast<size_t>((int64_t{count} * code.GetInfoLength() + 31) / 32);
  std::vector<uint32_t> fast(size + 1, 0xDEADBEEF), literal(fast);
  code.DecodeStats = {};
  code.DecodeRun(received.data(), fast.data(), count);
  const TDecodeStats counted = code.DecodeStats;
  code.DecodeStats = {};
  code.TCode::DecodeRun(received.data(), literal.data(), count);
  EXPECT_EQ(fast, literal);
  EXPECT_EQ(counted, code.DecodeStats);
  return counted;
}
