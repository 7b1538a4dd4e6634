#include "coding/CodeThreads.h"

#include <sys/vfs.h>

#include <algorithm>
#include <cstdlib>
#include <optional>

#include "coding/BlockPipeline.h"
#include "platform/ScopeExit.h"
#include "platform/Streams.h"

namespace {
// The kernel's own file systems give most files a size of 0 (or 4096) whatever they hold: the
// header would state a size the data does not have.
bool OnFileSystemWithoutSizes(const std::string& fileName) {
  struct statfs info {};
  if (::statfs(fileName.c_str(), &info) != 0) return false;
  constexpr long Proc = 0x9fa0, Sys = 0x62656572, Debug = 0x64626720, Tracing = 0x74726163;
  const auto type = static_cast<long>(info.f_type);
  return type == Proc || type == Sys || type == Debug || type == Tracing;
}
}  // namespace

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
  if (!EncodeBlocks(source, *OutputStream, *CurrentCode, [this] { return Terminated(); },
                    [this, &start](int64_t bits) { BlockDone(bits, start); }))
    return;
  if (Checksum) WriteChecksumTrailer(*OutputStream, digest.Finish());
  OutputComplete();
  Completed = true;
}

void TCustomCodecThread::CountBeyondWord(int64_t word, int64_t& coveredEnd) {
  const int64_t k = DecodedCode->GetInfoLength();
  const int64_t first = std::max(word * k / 8, coveredEnd);
  const int64_t end = std::min<int64_t>(Report.DataSize, ((word + 1) * k + 7) / 8);
  if (end > first) Report.AtRiskBytes += end - first;
  coveredEnd = std::max(coveredEnd, end);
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
  const int32_t n = DecodedCode->GetCodeLength(), k = DecodedCode->GetInfoLength();
  const int64_t blockBytes = input.Size() - input.Position();
  Report.Restorable = RestorableBytes(blockBytes, Header, n, k);
  DecodedCode->DecodeStats = {};
  // Only whole code words that carry source bytes are judged.
  int64_t coveredEnd = 0;
  const int64_t wholeWords = std::max<int64_t>(0, blockBytes) * 8 / n;
  Report.CutWord = Report.Truncated() && std::max<int64_t>(0, blockBytes) * 8 > wholeWords * n;
  TWordWatch watch;
  watch.CountedWords = std::min(CodeWordsFor(Header.DataSize, k), wholeWords);
  watch.Beyond = [this, &coveredEnd](int64_t word) { CountBeyondWord(word, coveredEnd); };
  const bool decoded = DecodeBlocks(input, output, *DecodedCode, watch, [this] { return Terminated(); },
                                    [this, &start](int64_t bits) { BlockDone(bits, start); });
  Report.ReachedBytes = std::min<int64_t>(Header.DataSize, Processed / n * k / 8);
  // Also after a stop: the part not decoded reads as zero bytes in a partial file kept.
  FinishDecodedFile(output, Header);
  if (!decoded) return;
  Report.ReachedBytes = Header.DataSize;
  if (Report.Truncated()) Report.AtRiskBytes += Report.DataSize - std::max(Report.Restorable, coveredEnd);
  if (checked) {
    // The checksums know which bytes are wrong: only those are at risk, whatever the code saw.
    Report.Verification = checked->Verify();
    Report.Verified = true;
    Report.AtRiskBytes = 0;
    for (const TByteRange& range : Report.Verification.Damaged) Report.AtRiskBytes += range.Last - range.First + 1;
  }
  OutputComplete();
  Completed = true;
}

void TCustomCodecThread::Execute() {
  Running = true;
  Processed = 0;
  Report = {};
  Trailer.reset();
  Completed = false;
  try {
    // However the run ends, the code read from the file goes, its counts kept, and the thread
    // stops counting as running before an error is reported.
    const TScopeExit finished([this] {
      if (DecodedCode) Report.Stats = DecodedCode->DecodeStats;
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
      Report.DataSize = Header.DataSize;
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
  if (Encoding && OnFileSystemWithoutSizes(fileName))
    throw EEncoder(Format(SSourceSizeUnknown, ExpandFileName(fileName).c_str()));
  SetInputStream(stream.get());
  FInput = std::move(stream);
  InputFileName = fileName;
}

void TFileCodecThread::SetOutputFile(const std::string& fileName) {
  if (Running) return;
  auto stream = std::make_unique<TReplacingFileStream>(fileName);
  SetOutputStream(stream.get());
  FOutput = std::move(stream);
  OutputFileName = fileName;
}

void TFileCodecThread::SetKeepPartial(bool keep) {
  if (!Running && FOutput && keep) FOutput->KeepPartial();
}

std::string TFileCodecThread::PartialFileName() const { return FOutput ? FOutput->TemporaryName() : std::string(); }

void TFileCodecThread::ReadHeader() {
  try {
    TCustomCodecThread::ReadHeader();
  } catch (const EReadError& error) {
    // The component reader knows no file; a file cut inside its head is named here.
    if (error.Message() != SReadError) throw;
    throw EReadError(Format(SFReadError, ExpandFileName(InputFileName).c_str(), SEncodedFileCut));
  }
}

void TFileCodecThread::OutputComplete() {
  if (!FOutput || OutputStream != FOutput.get()) return;
  // An input that grew while it was read (or whose size lied) would be cut without a word.
  uint8_t extra = 0;
  if (Encoding && InputStream->Read(&extra, 1) != 0)
    throw EEncoder(Format(SSourceChanged, ExpandFileName(InputFileName).c_str()));
  FOutput->Commit();
}
