#include "platform/host/options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/host/chain.h"

namespace {

bool parse(std::vector<std::string> words, host::HostOptions& options, std::string& error) {
  std::vector<char*> argv{const_cast<char*>("inkstead")};
  for (std::string& w : words) argv.push_back(w.data());
  return host::parseOptions(static_cast<int>(argv.size()), argv.data(), options, error);
}

TEST(HostOptions, FullCommandLine) {
  host::HostOptions o;
  std::string error;
  ASSERT_TRUE(parse({"--headless", "--script", "s.txt", "--output", "out", "--program", "ikprobe", "--display",
                     "ega16", "--scale", "3", "--timeout", "5", "--no-mouse", "--no-video-driver",
                     "--no-launcher", "--drive", "d=/tmp", "--drive", "E=/srv", "--", "echo", "--scale"},
                    o, error))
      << error;
  EXPECT_TRUE(o.headless);
  EXPECT_EQ(o.scriptPath, "s.txt");
  EXPECT_EQ(o.outputDir, "out");
  EXPECT_EQ(o.program, "ikprobe");
  EXPECT_EQ(o.machine.profile.height, 350);
  EXPECT_EQ(o.scale, 3);
  EXPECT_EQ(o.timeoutSeconds, 5);
  EXPECT_FALSE(o.machine.mouse);
  EXPECT_FALSE(o.machine.videoDriver);
  EXPECT_FALSE(o.machine.launcher);
  ASSERT_EQ(o.drives.size(), 2u);
  EXPECT_EQ(o.drives[0].first, 'D');
  EXPECT_EQ(o.drives[0].second, "/tmp");
  EXPECT_EQ(o.programArguments, (std::vector<std::string>{"echo", "--scale"}));
}

TEST(HostOptions, Defaults) {
  host::HostOptions o;
  std::string error;
  ASSERT_TRUE(parse({}, o, error)) << error;
  EXPECT_EQ(o.program, "IK.LYT");
  EXPECT_EQ(o.machine.profile.width, 640);
  EXPECT_EQ(o.machine.profile.height, 480);
  EXPECT_EQ(o.timeoutSeconds, 60);
  EXPECT_TRUE(o.machine.launcher && o.machine.mouse && o.machine.videoDriver);
}

TEST(HostOptions, BadCommandLinesAreRefused) {
  struct Case { const char* name; std::vector<std::string> words; };
  const Case cases[] = {
      {"unknown option", {"--fast"}},
      {"missing value", {"--script"}},
      {"headless without script", {"--headless"}},
      {"unknown display", {"--display", "cga"}},
      {"scale zero", {"--scale", "0"}},
      {"scale not a number", {"--scale", "2x"}},
      {"negative timeout", {"--timeout", "-1"}},
      {"drive without folder", {"--drive", "D="}},
      {"drive not a letter", {"--drive", "1=/tmp"}},
      {"program with a path", {"--program", "../bin/sh"}},
      {"empty program", {"--program", ""}},
  };
  for (const Case& c : cases) {
    host::HostOptions o;
    std::string error;
    EXPECT_FALSE(parse(c.words, o, error)) << c.name;
    EXPECT_FALSE(error.empty()) << c.name;
  }
}

TEST(CommandTail, SplitsAsTheDosRuntime) {
  struct Case { const char* tail; std::vector<std::string> arguments; };
  const Case cases[] = {
      {"", {}},
      {"   ", {}},
      {"T:\\JOB.T$$", {"T:\\JOB.T$$"}},
      {" -XRES=300 -YRES=300\t-WIDTH=640 ", {"-XRES=300", "-YRES=300", "-WIDTH=640"}},
      {"\"C:\\MY DOCS\\A.IKI\" -X=1", {"C:\\MY DOCS\\A.IKI", "-X=1"}},
      {"a\"b c\"d", {"ab cd"}},
      {"\"\" x", {"", "x"}},
      {"\"unclosed quote", {"unclosed quote"}},
  };
  for (const Case& c : cases) EXPECT_EQ(host::splitCommandTail(c.tail), c.arguments) << c.tail;
}

}  // namespace
