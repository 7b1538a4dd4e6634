#include "coding/CodeThreads.h"

#include <cstdlib>
#include <optional>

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

void TCustomCodecThread::SetChecksum(bool checksum) {
  if (!Running) Checksum = checksum;
}

void TCustomCodecThread::CheckEncodeParams() { CheckEncodeArgs(InputStream, OutputStream, CurrentCode); }

void TCustomCodecThread::CheckDecodeParams() { CheckDecodeArgs(InputStream, OutputStream, true); }

void TCustomCodecThread::WriteHeader() {
  WriteCodecHeader(*InputStream, *OutputStream, Checksum ? CheckedCodecVersion : CodecVersion);
  WriteCode(*OutputStream, *CurrentCode);
}

void TCustomCodecThread::ReadHeader() {
  Header = ReadCodecHeader(*InputStream);
  CheckCodecVersion(Header);
  {
    // Building a long code read from the file takes a while: a stop need not wait for it.
    const TStopCheck stop = [this] { return Terminated(); };
    const TStopScope scope(stop);
    DecodedCode = ReadCode(*InputStream);
  }
  if (Header.Version == CheckedCodecVersion)
    Trailer = std::make_shared<const TChecksumTrailer>(
        ReadChecksumTrailer(*InputStream, Header, DecodedCode->GetCodeLength(), DecodedCode->GetInfoLength()));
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
  // A checked file's source is digested as the blocks read it.
  TSourceDigest digest(Checksum ? InputStream->Size() - InputStream->Position() : 0);
  TDigestingStream source(*InputStream, Checksum ? &digest : nullptr);
  Completed = EncodeBlocks(source, *OutputStream, *CurrentCode, [this] { return Terminated(); },
                           [this, &start](int64_t bits) { BlockDone(bits, start); });
  if (Completed && Checksum) WriteChecksumTrailer(*OutputStream, digest.Finish());
  if (Completed) EncodedOutputComplete();
}

void TCustomCodecThread::DecodeData() {
  uint32_t start = TickCounter();
  // A checked file's blocks end at its trailer, and the output is digested as it is written.
  std::optional<TCheckedDecoding> checked;
  if (Trailer)
    checked.emplace(*InputStream, *OutputStream, Header, DecodedCode->GetCodeLength(), DecodedCode->GetInfoLength(),
                    Trailer);
  TStream& input = checked ? checked->Input() : *InputStream;
  TStream& output = checked ? checked->Output() : *OutputStream;
  Restorable = RestorableBytes(input.Size() - input.Position(), Header, DecodedCode->GetCodeLength(),
                               DecodedCode->GetInfoLength());
  DecodedCode->DecodeStats = {};
  const bool decoded = DecodeBlocks(input, output, *DecodedCode, [this] { return Terminated(); },
                                    [this, &start](int64_t bits) { BlockDone(bits, start); });
  // Also after a stop: the part not decoded reads as zero bytes.
  FinishDecodedFile(output, Header);
  Completed = decoded;
  if (checked && decoded) {
    Verification = checked->Verify();
    Verified = true;
  }
}

void TCustomCodecThread::Execute() {
  Running = true;
  Processed = 0;
  Restorable = -1;
  DecodeStats = {};
  Trailer.reset();
  Verification = {};
  Verified = false;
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
  } catch (const ECodingStopped&) {
    // A stop met while the file's code was built: the run ends stopped, as between blocks.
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
