// msg_domain_saps_get(): the SAPs bound in the current domain, read from its directory, where
// the socket of SAP s is the file "<s>" (msg.h), and for another user than root from root's
// directory of the domain too, where the services an operator may ask live. A handle's
// sending sockets ("<s>.<n>") and the files of ended processes are no SAPs bound.
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>

#include "platform/msg.h"
#include "platform/msg_dir.h"
#include "platform/msg_operators.h"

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

// The SAPs found: as many as the caller's room holds, and how many in all.
struct Found {
  uint32_t *saps;
  uint32_t room;
  uint32_t count = 0;
  void add(uint32_t sap) {
    if (count < room) saps[count] = sap;
    ++count;
  }
};

// Adds the SAPs of dir whose socket file's name accepted(name) takes; false when dir
// cannot be listed.
template <typename Accept>
bool list_saps(const char *dir, Accept accepted, Found &found) {
  DIR *listing = opendir(dir);
  if (listing == nullptr) return false;
  while (const dirent *entry = readdir(listing)) {
    uint32_t sap;
    if (sap_of(entry->d_name, sap) && accepted(entry->d_name)) found.add(sap);
  }
  closedir(listing);
  return true;
}

// Adds the SAPs of root's directory of the domain of own that take operators' messages and
// that own does not hold itself (a SAP is asked in the caller's own directory first).
// Nothing when the caller is root, or may not list it: then it may not ask them either,
// and its send is told why.
void list_roots_saps(const msg_location &own, Found &found) {
  char roots[MSG_DIR_MAX];
  gid_t operators;
  if (geteuid() == 0 || !msg_dir::root_directory_of(own.domain, roots) ||
      !msg_operators::group_id(&operators))
    return;
  list_saps(
      roots,
      [&](const char *name) {
        return msg_dir::is_open_to_operators(roots, name, operators) &&
               !msg_dir::is_bound(own.dir, name);
      },
      found);
}

}  // namespace

int msg_domain_saps_get(uint32_t *saps, uint32_t room) {
  if (saps == nullptr && room > 0) {
    errno = EINVAL;
    return -1;
  }
  msg_location where;
  if (msg_location_get(&where) != 0) return -1;
  Found found{saps, room};
  // A domain not made yet holds none; that is no failure, nor a failure text to keep.
  struct stat st;
  if (lstat(where.dir, &st) == 0 || errno != ENOENT) {
    // The lock checks that the directory is the user's own, and keeps binds out meanwhile.
    const msg_dir::Lock lock(where.dir, msg_dir::Lock::kExisting);
    const auto bound = [&](const char *name) { return msg_dir::is_bound(where.dir, name); };
    if (!lock.held() || !list_saps(where.dir, bound, found)) return -1;
  }
  list_roots_saps(where, found);
  std::sort(saps, saps + std::min(found.count, room));
  return static_cast<int>(found.count);
}
