// Test programs start and stop the modules exactly as the programs do.
#include <gtest/gtest.h>

#include "codes/Startup.h"

namespace {
class ModulesEnvironment : public ::testing::Environment {
public:
  void SetUp() override { StartModules(); }
  void TearDown() override { StopModules(); }
};
}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::AddGlobalTestEnvironment(new ModulesEnvironment);
  return RUN_ALL_TESTS();
}
