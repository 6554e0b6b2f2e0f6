#include <string>
#include <string_view>

#include "foundation/textmode/console.h"
#include "platform/dos/critical.h"
#include "platform/dos/paths.h"

namespace {

constexpr std::size_t kLongestPath = 81;

// The DOS layer's hook: the error word as DOS hands it to the handler, then Fail.
dos::CriticalAnswer onCriticalError(const dos::CriticalError& error) {
  const auto drive = static_cast<std::uint16_t>(error.drive >= 0 ? error.drive & 0xFF : 0);
  const auto deviceError = static_cast<std::uint16_t>(drive | (error.writing ? 0x0100 : 0));
  criticalErrorHandler(deviceError, error.code, nullptr);
  return dos::CriticalAnswer::Fail;
}

}  // namespace

CriticalErrorState& criticalErrorState() {
  static CriticalErrorState state;
  return state;
}

void criticalErrorHandler(std::uint16_t deviceError, std::uint8_t code, const void*) {
  CriticalErrorState& state = criticalErrorState();
  state.deviceError = deviceError;
  state.code = code;
  state.lastDosError = kFailOnCriticalError;
  state.pending = 1;
}

void installCriticalErrorHandler() { dos::setCriticalErrorHandler(onCriticalError); }

int folderExists(const char* path) {
  if (!path) return 0;
  std::string folder(path);
  if (folder.size() > kLongestPath) return 0;
  if (folder.size() > 4 && folder.back() == '\\') folder.pop_back();
  const dos::ResolvedPath resolved = dos::resolvePath(folder);
  if (resolved.drive < 0 || !dos::driveMapped(resolved.drive)) return 0;
  // Changing into the folder is the test; the drive's own current folder is put back afterwards.
  const std::string before = std::string(1, static_cast<char>('A' + resolved.drive)) + ":\\" +
                             dos::currentFolder(resolved.drive);
  const bool exists = dos::setCurrentFolder(folder) == dos::kNoError;
  dos::setCurrentFolder(before);
  return exists ? 1 : 0;
}
