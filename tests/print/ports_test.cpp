// The byte sink's ports: an LPT path (a FIFO), a COM port (a pseudo-terminal) with the job's line
// settings, the file port, and failures that reach the printer prompt.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "platform/dos/paths.h"
#include "platform/serial/speed.h"
#include "print/ports/byte_sink.h"

namespace {

// Reads `length` bytes from a pseudo-terminal's master side; the line may hand them over in pieces.
std::string readFromTerminal(int master, std::size_t length) {
  std::string text;
  pollfd ready{master, POLLIN, 0};
  while (text.size() < length && poll(&ready, 1, 2000) > 0) {
    char buffer[64];
    const ssize_t n = read(master, buffer, sizeof buffer);
    if (n <= 0) break;
    text.append(buffer, static_cast<std::size_t>(n));
  }
  return text;
}


int prompts = 0;
int answer = 27;
int countedPrompt() {
  ++prompts;
  return answer;
}
void quietMessage(const char*) {}

class Ports : public ::testing::Test {
 protected:
  void SetUp() override {
    char folder[] = "/tmp/ik-ports-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    dir_ = folder;
    setenv("IK_DRIVE_C", dir_.c_str(), 1);
    dos::initDrives();
    prompts = 0;
    answer = 27;
    setSinkPrompts({countedPrompt, quietMessage});
    clearSinkAbort();
  }
  void TearDown() override {
    unsetenv("IK_LPT1");
    unsetenv("IK_COM1");
    std::filesystem::remove_all(dir_);
  }
  std::string dir_;
};

TEST_F(Ports, SerialSettingsTables) {
  const int speeds[] = {300, 1200, 2400, 4800, 7200, 9600, 0};
  for (int i = 0; i < 7; ++i) EXPECT_EQ(serialSpeedOfIndex(i), speeds[i]);
  const int parities[] = {0, 1, 2, 4, 3, 0};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(serialParityOfIndex(i), parities[i]);
}

TEST_F(Ports, DroppedPortsWriteNothing) {
  for (int port : {5, 6, 7}) {
    ASSERT_EQ(initPort(port, 0, 0, 0, 0, 0, "C:\\OUT.PRN"), 0);
    EXPECT_EQ(sendString("bytes"), 0);
    EXPECT_EQ(endComm(), 0);
  }
  EXPECT_FALSE(std::filesystem::exists(dir_ + "/OUT.PRN"));
}

TEST_F(Ports, FilePortReplacesTheOldFileWhole) {
  const std::string file = dir_ + "/OUT.PRN";
  std::ofstream(file) << std::string(9000, 'x');
  ASSERT_EQ(initPort(4, 0, 0, 0, 0, 0, "C:\\OUT.PRN"), 0);
  std::string big(10000, 'a');
  EXPECT_EQ(sendString(big.c_str()), 0);
  EXPECT_EQ(endComm(), 0);
  std::ifstream in(file, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), big);
  EXPECT_EQ(sinkByteCount(), 10000u);
}

TEST_F(Ports, FileWriteFailureKeepsTheOldFileAndRemovesThePartialOne) {
  std::ofstream(dir_ + "/OUT.PRN") << "old";
  const pid_t pid = fork();
  if (pid == 0) {
    signal(SIGXFSZ, SIG_IGN);
    rlimit limit{5000, 5000};
    setrlimit(RLIMIT_FSIZE, &limit);
    if (initPort(4, 0, 0, 0, 0, 0, "C:\\OUT.PRN") != 0) _exit(10);
    std::string big(20000, 'a');
    const int sent = sendString(big.c_str());
    const int later = sendByte('b');
    endComm();
    _exit(sent == 1 && later == 1 ? 0 : 11);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  std::ifstream in(dir_ + "/OUT.PRN", std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "old");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_), {}), 1);
}

TEST_F(Ports, ParallelBytesReachAFifo) {
  const std::string fifo = dir_ + "/lpt1";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  setenv("IK_LPT1", fifo.c_str(), 1);
  std::string received;
  std::thread reader([&] {
    std::ifstream in(fifo, std::ios::binary);
    received.assign(std::istreambuf_iterator<char>(in), {});
  });
  ASSERT_EQ(initPort(0, 0, 0, 0, 0, 0, nullptr), 0);
  std::string text(9000, 'p');
  text += "\033E end";
  // The reader may not have opened the FIFO yet: the first prompt answers OK, and the send retries.
  answer = 13;
  EXPECT_EQ(sendString(text.c_str()), 0);
  EXPECT_EQ(endComm(), 0);
  reader.join();
  EXPECT_EQ(received, text);
  EXPECT_FALSE(sinkAborted());
}

TEST_F(Ports, ParallelFileNotThereYetIsCreated) {
  const std::string file = dir_ + "/lpt1.prn";
  setenv("IK_LPT1", file.c_str(), 1);
  for (const char* text : {"first job\n", "second job\n"}) {  // made by the first, appended to by the next
    ASSERT_EQ(initPort(0, 0, 0, 0, 0, 0, nullptr), 0);
    EXPECT_EQ(sendString(text), 0);
    EXPECT_EQ(endComm(), 0);
  }
  std::ifstream in(file, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "first job\nsecond job\n");
  EXPECT_EQ(prompts, 0);
}

TEST_F(Ports, ParallelFailureAbortsEverySend) {
  setenv("IK_LPT1", (dir_ + "/no-such-folder/lpt1.prn").c_str(), 1);
  ASSERT_EQ(initPort(0, 0, 0, 0, 0, 0, nullptr), 0);
  std::string text(5000, 'p');
  EXPECT_EQ(sendString(text.c_str()), 1);
  EXPECT_EQ(prompts, 1);
  const auto count = sinkByteCount();
  EXPECT_EQ(sendString("more"), 1);
  EXPECT_EQ(sinkByteCount(), count);
  EXPECT_EQ(prompts, 1);
  endComm();
  EXPECT_TRUE(sinkAborted());
}

TEST_F(Ports, SerialPortTakesTheJobsLineSettings) {
  int master = -1, slave = -1;
  char name[256];
  ASSERT_EQ(openpty(&master, &slave, name, nullptr, nullptr), 0);
  setenv("IK_COM1", name, 1);
  // 4800 baud (index 3), odd parity (index 1), XON/XOFF (handshake 1), 7 data bits, 2 stop bits. A
  // pseudo-terminal always keeps 8 data bits and no parity enable; the rest of the settings stay.
  ASSERT_EQ(initPort(8, 3, 1, 1, 7, 2, nullptr), 0);
  termios tio{};
  ASSERT_EQ(tcgetattr(slave, &tio), 0);
  EXPECT_TRUE(tio.c_cflag & CSTOPB);
  EXPECT_TRUE(tio.c_cflag & PARODD);
  EXPECT_FALSE(tio.c_cflag & CMSPAR);
  EXPECT_TRUE(tio.c_iflag & IXON);
  EXPECT_TRUE(tio.c_iflag & IXOFF);
  EXPECT_EQ(tio.c_cc[VSTART], 0x11);
  EXPECT_EQ(tio.c_cc[VSTOP], 0x13);
  EXPECT_EQ(serial::lineSpeed(slave), 4800);
  EXPECT_EQ(sendString("to the serial printer"), 0);
  EXPECT_EQ(endComm(), 0);
  EXPECT_EQ(readFromTerminal(master, 21), "to the serial printer");
  close(master);
  close(slave);
}

TEST_F(Ports, SerialSpeedWithoutTermiosConstant) {
  int master = -1, slave = -1;
  char name[256];
  ASSERT_EQ(openpty(&master, &slave, name, nullptr, nullptr), 0);
  setenv("IK_COM1", name, 1);
  ASSERT_EQ(initPort(8, 4, 4, 0, 8, 1, nullptr), 0);  // 7200 baud, mark parity
  termios tio{};
  ASSERT_EQ(tcgetattr(slave, &tio), 0);
  EXPECT_EQ(serial::lineSpeed(slave), 7200);
  EXPECT_TRUE(tio.c_cflag & CMSPAR);
  EXPECT_TRUE(tio.c_cflag & PARODD);
  EXPECT_FALSE(tio.c_iflag & IXON);
  endComm();
  close(master);
  close(slave);
}

TEST_F(Ports, MissingSerialDeviceFailsTheRecord) {
  setenv("IK_COM1", (dir_ + "/no-tty").c_str(), 1);
  EXPECT_EQ(initPort(8, 5, 0, 2, 8, 1, nullptr), 1);
  endComm();
}

}  // namespace
