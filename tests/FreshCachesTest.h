// A fixture for tests that build BCH(m, t) codes: each test starts from the field polynomial
// x^4 + x + 1 for degree 4 and no "BCH.cache" next to the test program, and leaves neither.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "algebra/Irreducible.h"
#include "codes/BCHEx.h"
#include "platform/AppFiles.h"

class FreshCachesTest : public ::testing::Test {
protected:
  void SetUp() override {
    Remove();
    std::ofstream(AppFilePath(SIrreducibleCacheName), std::ios::binary) << "[Poly]\n4=10011\n";
  }
  void TearDown() override { Remove(); }
  static void Remove() {
    std::filesystem::remove_all(AppFilePath(SBCHExCacheName));
    std::filesystem::remove_all(AppFilePath(SIrreducibleCacheName));
  }
};
