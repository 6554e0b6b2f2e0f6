#include "print/ports/parallel_port.h"

#include <fcntl.h>
#include <linux/lp.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <vector>

#include "foundation/debug/debug.h"

extern char** environ;

namespace {

constexpr std::string_view kQueuePrefix = "cups:";

std::uint8_t spawnQueue(ParallelPort& port, const std::string& queue) {
  if (!validQueueName(queue)) {
    debugPrintf("openParallel: EXCEPTION - bad queue name \"%s\"", queue.c_str());
    return kPrinterIoError;
  }
  int pipeFds[2];
  if (pipe2(pipeFds, O_CLOEXEC) != 0) return kPrinterIoError;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[0], 0);
  std::vector<std::string> args = {"lp", "-s", "-d", queue, "-o", "raw"};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  const int rc = posix_spawnp(&pid, "lp", &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(pipeFds[0]);
  if (rc != 0) {
    close(pipeFds[1]);
    debugPrintf("openParallel: EXCEPTION - lp cannot be started (%d)", rc);
    return kPrinterIoError;
  }
  port.fd = pipeFds[1];
  port.child = pid;
  return 0;
}

}  // namespace

bool validQueueName(const std::string& name) {
  if (name.empty() || name.size() > 127 || name[0] == '-') return false;
  for (char c : name)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '.')) return false;
  return true;
}

std::uint8_t openParallel(ParallelPort& port) {
  // A reader that goes away must give a write error, not end the program.
  signal(SIGPIPE, SIG_IGN);
  if (port.target.starts_with(kQueuePrefix)) return spawnQueue(port, port.target.substr(kQueuePrefix.size()));
  struct stat st {};
  const bool exists = stat(port.target.c_str(), &st) == 0;
  // A file named that does not exist yet is made (new, never through a link); a device never is.
  const bool create = !exists && !port.target.starts_with("/dev/");
  const int flags = O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY |
                    ((exists && S_ISREG(st.st_mode)) || create ? O_APPEND : 0) | (create ? O_CREAT | O_EXCL : 0);
  const int fd = open(port.target.c_str(), flags, 0666);
  if (fd < 0) {
    debugPrintf("openParallel: EXCEPTION - cannot open \"%s\" (errno %d)", port.target.c_str(), errno);
    return kPrinterTimeOut;
  }
  // Non-blocking only for the open (a FIFO without a reader fails at once); writes wait for the device.
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  port.fd = fd;
  port.device = S_ISCHR(st.st_mode);
  return 0;
}

std::uint8_t parallelStatus(const ParallelPort& port) {
  if (port.fd < 0 || !port.device) return 0;
  int status = 0;
  if (ioctl(port.fd, LPGETSTATUS, &status) != 0) return 0;
  std::uint8_t bits = 0;
  if ((status & LP_PERRORP) == 0) bits |= kPrinterIoError;  // nFault is active low
  if ((status & LP_POUTPA) != 0) bits |= kPrinterOutOfPaper;
  return bits;
}

std::uint8_t writeParallel(ParallelPort& port, const std::uint8_t* data, std::size_t size, std::size_t& written) {
  written = 0;
  if (port.fd < 0) return kPrinterTimeOut;
  while (written < size) {
    const ssize_t n = write(port.fd, data + written, size - written);
    if (n > 0) {
      written += static_cast<std::size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == ETIMEDOUT)) return kPrinterTimeOut;
    return kPrinterIoError;
  }
  return 0;
}

bool closeParallel(ParallelPort& port) {
  if (port.fd >= 0) close(port.fd);
  port.fd = -1;
  bool ok = true;
  if (port.child > 0) {
    int status = 0;
    while (waitpid(port.child, &status, 0) < 0 && errno == EINTR) {
    }
    ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (!ok) debugPrintf("closeParallel: EXCEPTION - lp ended with status %d", status);
    port.child = -1;
  }
  port.device = false;
  return ok;
}
