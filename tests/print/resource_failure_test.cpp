// A resource the print manager asks for and its file lacks, under the machine host: the status screen
// (text mode) and the graphics screen (after a hand-off from a program that left graphics on) show
// "An internal resource manager error has occurred.", the program waits for a key and ends with exit 4,
// and the job it was printing is marked failed. The program folder is a copy of the build's whose IKM.RES
// has lost message 1902, which a grey TIFF picture makes the TIFF reader ask for.
#include <filesystem>

#include "foundation/resources/resource_file.h"
#include "foundation/resources/resource_format.h"
#include "tests/host/host_process.h"
#include "tests/print/prt_fixture.h"

namespace {

namespace fs = std::filesystem;

class ResourceFailure : public PrintFolder {
 protected:
  void SetUp() override {
    PrintFolder::SetUp();
    // The data files and the three programs the runs need; linked where the file system allows.
    programs_ = path("PROG");
    fs::create_directory(programs_);
    for (const auto& entry : fs::directory_iterator(IK_PROGRAM_DIR)) {
      const std::string name = entry.path().filename().string();
      const bool executable = (entry.status().permissions() & fs::perms::owner_exec) != fs::perms::none;
      if (executable && name != "inkstead" && name != "IK.PRT" && name != "ikprobe") continue;
      std::error_code ec;
      fs::create_hard_link(entry.path(), programs_ / name, ec);
      if (ec) fs::copy_file(entry.path(), programs_ / name);
    }
    // IKM.RES without 1902: its index entry takes another id.
    fs::remove(programs_ / "IKM.RES");
    std::ifstream in(std::string(IK_PROGRAM_DIR) + "/IKM.RES", std::ios::binary);
    std::vector<std::uint8_t> file{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const auto index = readResourceIndex(file);
    ASSERT_TRUE(index);
    for (std::size_t i = 0; i < index->size(); ++i) {
      if ((*index)[i].id != 1902) continue;
      file[2 + i * kResourceIndexEntrySize] = 0xFF;
      file[3 + i * kResourceIndexEntrySize] = 0xFF;
    }
    std::ofstream(programs_ / "IKM.RES", std::ios::binary)
        .write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));

    std::string pgm = "P2\n4 4\n255\n";
    for (int i = 0; i < 16; ++i) pgm += std::to_string(i * 16) + " ";
    std::ofstream(path("GREY.PGM")) << pgm;
    ASSERT_EQ(runInFolder(dir_, {"pnmtotiff", path("GREY.PGM")}, {}, path("PIC.TIF")), 0);
    makeDocument("DOC.IKD", "document\npage\n  picture box=1440,1440,2879,2879 kind=6 path=\"C:\\PIC.TIF\"\n");
    job::JobSpec spec;
    spec.deleteWhenDone = false;
    spec.records = {record("DOC.IKD")};
    writeFile("JOB.T$$", job::buildJobImage(spec));
  }

  // The host of the copied folder with a script: it waits a while (the printing goes on up to the
  // message, which then waits for its key), dumps the screen and answers with Enter.
  hosttest::Result runHost(std::vector<std::string> arguments) {
    hosttest::writeFile(path("script.txt"), "idle 300\ntextdump screen.txt\nkey Enter\nexpect-exit 4\n");
    hosttest::Run run;
    run.program = (programs_ / "inkstead").string();
    run.arguments = {"--headless", "--script", "script.txt"};
    run.arguments.insert(run.arguments.end(), arguments.begin(), arguments.end());
    run.folder = dir_;
    run.environment = {"IK_DRIVE_C=" + dir_};
    return run();
  }

  fs::path programs_;
};

TEST_F(ResourceFailure, StatusScreenShowsTheMessageAndTheProgramExitsWithFour) {
  const hosttest::Result r = runHost({"--program", "IK.PRT", "--", "JOB.T$$"});
  ASSERT_TRUE(r.exited) << r.err;
  EXPECT_EQ(r.code, kResourceErrorExitCode) << r.err;
  const std::string screen = readText("screen.txt");
  EXPECT_NE(screen.find(kResourceErrorText), std::string::npos) << screen;
  EXPECT_NE(screen.find("Type any key to continue..."), std::string::npos) << screen;
  EXPECT_EQ(jobStatus("JOB.T$$"), static_cast<int>(job::JobStatus::Failed));
}

TEST_F(ResourceFailure, GraphicsScreenShowsTheMessageBox) {
  const hosttest::Result r = runHost({"--program", "ikprobe", "--", "launch", "--program", "P:\\IK.PRT", "--tail", "JOB.T$$"});
  ASSERT_TRUE(r.exited) << r.err;
  EXPECT_EQ(r.err.find("script:"), std::string::npos) << r.err;  // IK.PRT ended with 4, as expected
  const std::string screen = readText("screen.txt");
  EXPECT_NE(screen.find(kResourceErrorText), std::string::npos) << screen;
  EXPECT_NE(screen.find("< OK >"), std::string::npos) << screen;
  EXPECT_EQ(jobStatus("JOB.T$$"), static_cast<int>(job::JobStatus::Failed));
}

}  // namespace
