// The worker that encodes a file into an encoded file or restores one, reporting progress, errors
// and the code found in the file to the user-interface thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "coding/CheckedFile.h"
#include "coding/Code.h"
#include "platform/Streams.h"
#include "platform/Threads.h"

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
  // Decoding: the source bytes that the file's whole code words restore, found before the blocks
  // are read; below Header.DataSize when the file was cut short (the rest is written as zeros).
  int64_t Restorable = -1;
  // Decoding: what the decoder counted in this run (corrected words and bits, words beyond
  // correction); cleared at the start, taken from the code when the run ends, however it ends.
  TDecodeStats DecodeStats;
  // True once the run has coded its whole input: neither stopped nor failed.
  bool Completed = false;
  // Decoding: the output is not what was encoded, as far as the run can tell: words beyond
  // correction, or a file cut short (its missing part written as zero bytes).
  bool Truncated() const { return Restorable >= 0 && Restorable < Header.DataSize; }
  // Decoding: the source bytes restored from whole code words: all of them unless cut short.
  int64_t RestoredBytes() const { return Truncated() ? Restorable : int64_t{Header.DataSize}; }
  bool NotFullyRestored() const { return DecodeStats.BeyondWords > 0 || Truncated() || Verification.Damage(); }
  bool Checksum = false;
  // Decoding a checked file: its checksums, read with the header; none for version 1.0.
  std::shared_ptr<const TChecksumTrailer> Trailer;
  // Decoding a checked file to its end: what the checksums found in the output.
  TVerification Verification;
  bool Verified = false;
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
  // Called when an encoding run has written every block: the output is complete.
  virtual void EncodedOutputComplete() {}
  void Execute() override;

private:
  void DoProgress();
  void DoError();
  void DoCodeRead();
  // Counts a run of blocks and reports progress once ProgressInterval has passed since start.
  void BlockDone(int64_t bits, uint32_t& start);
};

class TFileCodecThread : public TCustomCodecThread {
public:
  explicit TFileCodecThread(bool encoding);
  ~TFileCodecThread() override;

  // Opens the existing regular file for reading, others may only read it meanwhile. An encoding
  // thread refuses a file of more than MaxSourceSize bytes here, before any output is opened.
  void SetInputFile(const std::string& fileName);
  // Decoding: creates or empties the file for reading and writing, shared with nobody.
  // Encoding: the encoded file is written under a temporary name beside it and replaces it only
  // when every block is written; a stopped or failed run leaves an existing file as it was.
  void SetOutputFile(const std::string& fileName);

  std::string InputFileName;
  std::string OutputFileName;

protected:
  void EncodedOutputComplete() override;

private:
  std::unique_ptr<TStream> FInput, FOutput;
  TReplacingFileStream* FReplacing = nullptr;  // FOutput when it is one
};
