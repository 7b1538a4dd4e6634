// The worker that encodes a file into an encoded file or restores one, reporting progress, errors
// and the code found in the file to the user-interface thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "coding/CheckedFile.h"
#include "coding/EncodedFile.h"
#include "platform/Streams.h"
#include "platform/Threads.h"

// What a decoding found, for the summary a user reads. Counts are of whole code words only: the
// zero-filled rest of a cut last word and the padding after the last word are not judged.
struct TDecodeReport {
  uint32_t DataSize = 0;  // the bytes the file encodes
  // The source bytes that the file's whole code words restore, found before the blocks are read;
  // below DataSize when the file was cut short. -1 until known.
  int64_t Restorable = -1;
  // Corrected words and bits, words beyond correction.
  TDecodeStats Stats;
  // Bytes that may be wrong: those that words beyond correction carry, and those past the last
  // whole code word of a file cut short; for a checked file, those its checksums found damaged.
  int64_t AtRiskBytes = 0;
  // A file cut short ends inside a code word: its zero-filled rest was decoded like any word, so
  // the bytes it gave may be wrong.
  bool CutWord = false;
  // The source bytes decoded when the run ended (all of them when it was not stopped).
  int64_t ReachedBytes = 0;
  // A checked file decoded to its end: what its checksums found in the output.
  TVerification Verification;
  bool Verified = false;

  bool Truncated() const { return Restorable >= 0 && Restorable < DataSize; }
  int64_t RestoredBytes() const { return Truncated() ? Restorable : int64_t{DataSize}; }
  // The output is not what was encoded, as far as the run can tell.
  bool NotFullyRestored() const { return Stats.BeyondWords > 0 || Truncated() || Verification.Damage(); }
};

class TCustomCodecThread : public TThread {
public:
  explicit TCustomCodecThread(bool encoding);
  ~TCustomCodecThread() override;

  // Each setter does nothing while the thread runs.
  void SetCode(TCode* code);
  void SetInputStream(TStream* stream);
  void SetOutputStream(TStream* stream);
  void SetEncoding(bool encoding);
  // Encoding: writes a checked file (version 1.1) with the checksums of the source.
  void SetChecksum(bool checksum);

  TCode* CurrentCode = nullptr;
  std::unique_ptr<TCode> DecodedCode;  // the code read from the file, during a decoding run
  TStream* OutputStream = nullptr;
  CodecHeader Header;  // read when decoding; zero until then
  // Decoding: what the run tells its user about the output; cleared at the start, complete when
  // the run ends, however it ends.
  TDecodeReport Report;
  // True once the run has coded its whole input and, for a file, committed its output: neither
  // stopped nor failed. A stop that comes later changes nothing.
  bool Completed = false;
  bool Checksum = false;
  // Decoding a checked file: its checksums, read with the header; none for version 1.0.
  std::shared_ptr<const TChecksumTrailer> Trailer;
  TStream* InputStream = nullptr;
  std::atomic<bool> Running{false};
  uint32_t ProgressInterval = 1000;
  int64_t Processed = 0;
  std::function<void(TCustomCodecThread& sender, const Exception& error)> OnError;
  std::function<void(TCustomCodecThread& sender, int64_t processed)> OnProgress;
  const Exception* Error = nullptr;
  bool Encoding = true;
  std::function<void(TCustomCodecThread& sender, TCode& code)> OnCodeRead;
  // The millisecond tick counter; tests put a clock of their own here.
  std::function<uint32_t()> TickCounter = GetTickCount;

protected:
  virtual void CheckEncodeParams();
  virtual void CheckDecodeParams();
  virtual void WriteHeader();
  virtual void ReadHeader();
  virtual void EncodeData();
  virtual void DecodeData();
  // Called when a run has written every block: the output is complete. The last step of a run
  // that can fail.
  virtual void OutputComplete() {}
  void Execute() override;

private:
  void DoProgress();
  void DoError();
  void DoCodeRead();
  // Counts a run of blocks and reports progress once ProgressInterval has passed since start.
  void BlockDone(int64_t bits, uint32_t& start);
  // Adds the bytes that the word beyond correction carries to Report.AtRiskBytes.
  void CountBeyondWord(int64_t word, int64_t& coveredEnd);
};

class TFileCodecThread : public TCustomCodecThread {
public:
  explicit TFileCodecThread(bool encoding);
  ~TFileCodecThread() override;

  // Opens the existing regular file for reading, others may only read it meanwhile. An encoding
  // thread refuses a file of more than MaxSourceSize bytes here, before any output is opened.
  void SetInputFile(const std::string& fileName);
  // The output is written under a temporary name beside it and replaces it only when every block
  // is written (a new file is created exclusively then); a stopped or failed run leaves an
  // existing file as it was. A non-regular file, or the input itself, is refused here.
  void SetOutputFile(const std::string& fileName);
  // A stopped or failed run leaves what it wrote under the temporary name (PartialFileName)
  // instead of removing it. Set before the run.
  void SetKeepPartial(bool keep);
  // The temporary file of the output, while it has one.
  std::string PartialFileName() const;

  std::string InputFileName;
  std::string OutputFileName;

protected:
  void ReadHeader() override;
  void OutputComplete() override;

private:
  std::unique_ptr<TStream> FInput;
  std::unique_ptr<TReplacingFileStream> FOutput;
};
