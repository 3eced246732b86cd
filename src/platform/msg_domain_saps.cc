// msg_domain_saps_get(): the SAPs bound in the current domain, read from its directory, where
// the socket of SAP s is the file "<s>" (msg.h). A handle's sending sockets ("<s>.<n>")
// and the files of ended processes are no SAPs bound.
#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>

#include "platform/msg.h"
#include "platform/msg_dir.h"

namespace {

// The SAP that a socket's file name is, as msg_open() names it: decimal, without a
// leading zero; false for any other name.
bool sap_of(const char *name, uint32_t &sap) {
  const size_t length = std::strlen(name);
  if (length == 0 || length > 10 || (name[0] == '0' && length > 1)) return false;
  uint64_t value = 0;
  for (size_t i = 0; i < length; ++i) {
    if (name[i] < '0' || name[i] > '9') return false;
    value = value * 10 + static_cast<uint64_t>(name[i] - '0');
  }
  if (value > UINT32_MAX) return false;
  sap = static_cast<uint32_t>(value);
  return true;
}

}  // namespace

int msg_domain_saps_get(uint32_t *saps, uint32_t room) {
  if (saps == nullptr && room > 0) {
    errno = EINVAL;
    return -1;
  }
  msg_location where;
  if (msg_location_get(&where) != 0) return -1;
  // A domain not made yet holds none; that is no failure, nor a failure text to keep.
  struct stat st;
  if (lstat(where.dir, &st) != 0 && errno == ENOENT) return 0;
  // The lock checks that the directory is the user's own, and keeps binds out meanwhile.
  const msg_dir::Lock lock(where.dir, msg_dir::Lock::kExisting);
  if (!lock.held()) return -1;
  DIR *listing = opendir(where.dir);
  if (listing == nullptr) return -1;
  uint32_t count = 0;
  while (const dirent *entry = readdir(listing)) {
    uint32_t sap;
    if (!sap_of(entry->d_name, sap) || !msg_dir::is_bound(where.dir, entry->d_name)) continue;
    if (count < room) saps[count] = sap;
    ++count;
  }
  closedir(listing);
  std::sort(saps, saps + std::min(count, room));
  return static_cast<int>(count);
}
