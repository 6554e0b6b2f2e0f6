#include "platform/dos/stream.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/dos/service.h"

namespace dos {

std::FILE* openStream(std::string_view dosPath, std::string_view mode, DosError* error) {
  const bool update = mode.find('+') != std::string_view::npos;
  const char kind = mode.empty() ? '?' : mode.front();
  int flags = 0;
  if (kind == 'r') flags = update ? O_RDWR : O_RDONLY;
  else if (kind == 'w') flags = (update ? O_RDWR : O_WRONLY) | O_CREAT | O_TRUNC;
  else if (kind == 'a') flags = (update ? O_RDWR : O_WRONLY) | O_CREAT | O_APPEND;
  if (flags == 0 && kind != 'r') {
    if (error != nullptr) *error = kInvalidAccess;
    return nullptr;
  }
  const bool writing = kind != 'r' || update;
  const std::string streamMode = std::string(1, kind) + (update ? "+" : "");

  std::FILE* stream = nullptr;
  const DosError result = guarded([&] {
    ResolvedPath resolved;
    if (Attempt a = resolveForService(dosPath, writing, resolved); a.critical || a.error != kNoError) return a;
    if (kind == 'r' && !resolved.exists) return failed(kFileNotFound);
    if (resolved.dosPath.size() <= 3) return failed(kAccessDenied);  // the root itself
    if (int err = takeInjectedError()) return hostFailure(err, resolved.drive, HostCall::Other, writing);
    const int fd = openRegular(resolved, flags, 0666);
    if (fd == -1) return hostFailure(errno, resolved.drive, HostCall::Other, writing);
    if (fd < 0) return failed(kAccessDenied);
    stream = fdopen(fd, streamMode.c_str());
    if (stream == nullptr) {
      close(fd);
      return failed(kInsufficientMemory);
    }
    return succeeded();
  });
  if (error != nullptr) *error = result;
  return stream;
}

}  // namespace dos
