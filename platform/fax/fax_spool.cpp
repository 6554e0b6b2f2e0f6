#include "platform/fax/fax_spool.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/dos/files.h"
#include "platform/dos/paths.h"

namespace fax {

std::string spoolFolder() {
  const char* host = std::getenv(kSpoolVariable);
  if (host == nullptr || *host == 0) return {};
  std::string folder = dos::dosPathOf(host);
  if (folder.empty()) return {};
  std::uint8_t attributes = 0;
  if (dos::getAttributes(folder, attributes) != dos::kNoError || (attributes & dos::kAttrDirectory) == 0) return {};
  if (folder.back() != '\\') folder += '\\';
  return folder.size() < kEdbFolderSize ? folder : std::string{};
}

int casGetExternalData(std::span<std::uint8_t, kExternalDataSize> block) {
  const std::string folder = spoolFolder();
  if (folder.empty()) return 1;
  std::fill(block.begin(), block.end(), 0);
  std::memcpy(block.data() + kEdbFolder, folder.data(), folder.size());
  return 0;
}

int casSubmitTask(const char* taskPath) {
  const std::string folder = spoolFolder();
  if (folder.empty() || taskPath == nullptr) return kTaskNotFound;
  const dos::ResolvedPath task = dos::resolvePath(taskPath);
  if (task.error != dos::kNoError || !task.exists) return kTaskNotFound;
  const std::string& path = task.dosPath;
  // The task must sit directly in the spool folder.
  if (path.size() <= folder.size() || path.compare(0, folder.size(), folder) != 0 ||
      path.find('\\', folder.size()) != std::string::npos)
    return kTaskOutsideSpool;
  std::uint8_t attributes = 0;
  if (dos::getAttributes(path, attributes) != dos::kNoError || (attributes & dos::kAttrDirectory) != 0)
    return kTaskNotFound;
  return 0;
}

}  // namespace fax
