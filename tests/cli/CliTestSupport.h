// What the tests of tessarin-cli share: a run's status and output, and a file's text.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

struct TResult {
  int Status;
  std::string Out, Err;
};

inline std::string ReadText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}
