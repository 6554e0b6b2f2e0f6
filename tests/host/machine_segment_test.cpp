#include "platform/host/machine.h"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace {

TEST(MachineSegment, CreatedSegmentCarriesSignaturesAndProfile) {
  std::string error;
  host::MachineOptions options;
  options.launcher = false;
  int fd = host::createMachine(options, error);
  ASSERT_GE(fd, 0) << error;
  host::MachineSegment* m = host::machine();
  EXPECT_STREQ(m->videoSignature, "BBDI");
  EXPECT_STREQ(m->launcherSignature, "");
  EXPECT_EQ(m->profile.width, 640);
  EXPECT_EQ(m->palette[7][0], m->palette[15][0]);
  host::detachMachine();
  close(fd);
}

TEST(MachineSegment, AttachSharesThePagesAndRefusesOtherVersions) {
  std::string error;
  int fd = host::createMachine({}, error);
  ASSERT_GE(fd, 0) << error;
  host::machine()->framebuffer[1234] = 9;
  host::detachMachine();

  setenv(host::kMachineFdVariable, std::to_string(fd).c_str(), 1);
  ASSERT_TRUE(host::attachMachine(error)) << error;
  EXPECT_EQ(host::machine()->framebuffer[1234], 9);
  host::machine()->version = host::kMachineVersion + 1;
  host::detachMachine();

  EXPECT_FALSE(host::attachMachine(error));
  EXPECT_NE(error.find("another version"), std::string::npos) << error;

  unsetenv(host::kMachineFdVariable);
  EXPECT_FALSE(host::attachMachine(error));
  EXPECT_NE(error.find("inkstead"), std::string::npos) << error;
  close(fd);
}

}  // namespace
