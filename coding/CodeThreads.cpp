#include "coding/CodeThreads.h"

#include <cstdlib>

#include "platform/ScopeExit.h"
#include "platform/Streams.h"

TCustomCodecThread::TCustomCodecThread(bool encoding) : TThread(true) { SetEncoding(encoding); }

TCustomCodecThread::~TCustomCodecThread() { StopAndWait(); }

void TCustomCodecThread::SetCode(TCode* code) {
  if (!Running) CurrentCode = code;
}

void TCustomCodecThread::SetInputStream(TStream* stream) {
  if (!Running) InputStream = stream;
}

void TCustomCodecThread::SetOutputStream(TStream* stream) {
  if (!Running) OutputStream = stream;
}

void TCustomCodecThread::SetEncoding(bool encoding) {
  if (!Running) Encoding = encoding;
}

void TCustomCodecThread::CheckEncodeParams() { CheckEncodeArgs(InputStream, OutputStream, CurrentCode); }

void TCustomCodecThread::CheckDecodeParams() { CheckDecodeArgs(InputStream, OutputStream, true); }

void TCustomCodecThread::WriteHeader() {
  WriteCodecHeader(*InputStream, *OutputStream);
  WriteCode(*OutputStream, *CurrentCode);
}

void TCustomCodecThread::ReadHeader() {
  Header = ReadCodecHeader(*InputStream);
  CheckCodecVersion(Header);
  DecodedCode = ReadCode(*InputStream);
  Synchronize([this] { DoCodeRead(); });
}

void TCustomCodecThread::BlockDone(int64_t bits, uint32_t& start) {
  Processed += bits;
  const uint32_t now = TickCounter();
  // Unsigned difference: a wrap of the 32-bit counter still yields the time elapsed.
  if (now - start >= ProgressInterval) {
    start = now;
    Synchronize([this] { DoProgress(); });
  }
}

void TCustomCodecThread::EncodeData() {
  uint32_t start = TickCounter();
  Completed = EncodeBlocks(*InputStream, *OutputStream, *CurrentCode, [this] { return Terminated(); },
                           [this, &start](int64_t bits) { BlockDone(bits, start); });
  if (Completed) EncodedOutputComplete();
}

void TCustomCodecThread::DecodeData() {
  uint32_t start = TickCounter();
  Restorable = RestorableBytes(InputStream->Size() - InputStream->Position(), Header, DecodedCode->GetCodeLength(),
                               DecodedCode->GetInfoLength());
  DecodedCode->DecodeStats = {};
  const bool decoded = DecodeBlocks(*InputStream, *OutputStream, *DecodedCode, [this] { return Terminated(); },
                                    [this, &start](int64_t bits) { BlockDone(bits, start); });
  // Also after a stop: the part not decoded reads as zero bytes.
  FinishDecodedFile(*OutputStream, Header);
  Completed = decoded;
}

void TCustomCodecThread::Execute() {
  Running = true;
  Processed = 0;
  Restorable = -1;
  DecodeStats = {};
  Completed = false;
  try {
    // However the run ends, the code read from the file goes, its counts kept, and the thread
    // stops counting as running before an error is reported.
    const TScopeExit finished([this] {
      if (DecodedCode) DecodeStats = DecodedCode->DecodeStats;
      DecodedCode.reset();
      Running = false;
    });
    if (Encoding) {
      CheckEncodeParams();
      WriteHeader();
      EncodeData();
    } else {
      CheckDecodeParams();
      ReadHeader();
      DecodeData();
    }
  } catch (const Exception& error) {
    Error = &error;
    Synchronize([this] { DoError(); });
    Error = nullptr;
  } catch (const std::bad_alloc&) {
    const EOutOfMemory error;
    Error = &error;
    Synchronize([this] { DoError(); });
    Error = nullptr;
  }
}

void TCustomCodecThread::DoProgress() {
  if (OnProgress) OnProgress(*this, Processed);
}

void TCustomCodecThread::DoError() {
  if (OnError && Error != nullptr) OnError(*this, *Error);
}

void TCustomCodecThread::DoCodeRead() {
  if (OnCodeRead) OnCodeRead(*this, *DecodedCode);
}

TFileCodecThread::TFileCodecThread(bool encoding) : TCustomCodecThread(encoding) {}

// The worker must be gone before the streams it uses are closed.
TFileCodecThread::~TFileCodecThread() { StopAndWait(); }

void TFileCodecThread::SetInputFile(const std::string& fileName) {
  if (Running) return;
  auto stream = std::make_unique<TFileStream>(fileName, TFileMode::OpenReadDenyWrite);
  const int64_t size = stream->Size();
  if (Encoding && size > MaxSourceSize)
    throw EEncoder(Format(SSourceFileTooLarge, ExpandFileName(fileName).c_str(), static_cast<long long>(size)));
  SetInputStream(stream.get());
  FInput = std::move(stream);
  InputFileName = fileName;
}

void TFileCodecThread::SetOutputFile(const std::string& fileName) {
  if (Running) return;
  std::unique_ptr<TStream> stream;
  TReplacingFileStream* replacing = nullptr;
  if (Encoding) {
    auto temporary = std::make_unique<TReplacingFileStream>(fileName);
    replacing = temporary.get();
    stream = std::move(temporary);
  } else {
    stream = std::make_unique<TFileStream>(fileName, TFileMode::CreateExclusive);
  }
  SetOutputStream(stream.get());
  FOutput = std::move(stream);
  FReplacing = replacing;
  OutputFileName = fileName;
}

void TFileCodecThread::EncodedOutputComplete() {
  if (FReplacing != nullptr && OutputStream == FReplacing) FReplacing->Commit();
}
