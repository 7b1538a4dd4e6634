// The literal block loop, one word read, coded and written at a time: the reference for the
// block loops that move runs of words.
#pragma once

#include <string>

#include "coding/Code.h"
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
