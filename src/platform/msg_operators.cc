// The operators' group: its name, its id and who belongs to it.
#include "platform/msg_operators.h"

#include <grp.h>
#include <limits.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace msg_operators {
namespace {

// Whether the "Name:" line of a /proc status file lists want among its numbers.
bool line_lists(const char *line, const char *name, unsigned long want, int first, int last) {
  const size_t n = std::strlen(name);
  if (std::strncmp(line, name, n) != 0) return false;
  const char *at = line + n;
  for (int field = 0;; ++field) {
    char *end;
    const unsigned long value = std::strtoul(at, &end, 10);
    if (end == at) return false;
    if (field >= first && field <= last && value == want) return true;
    at = end;
  }
}

}  // namespace

const char *group_name() {
  const char *env = std::getenv("ACFG_OPERATORS_GROUP");
  return env != nullptr && env[0] != '\0' ? env : ACFG_OPERATORS_GROUP;
}

bool group_id(gid_t *gid) {
  // The entry holds the group's member list, which may outgrow any fixed buffer: a group
  // too large to look up would read as no group, and turn operators away.
  group entry, *found = nullptr;
  size_t room = 4096;
  char *buffer = nullptr;
  int error;
  do {
    char *larger = static_cast<char *>(std::realloc(buffer, room));
    if (larger == nullptr) break;
    buffer = larger;
    error = getgrnam_r(group_name(), &entry, buffer, room, &found);
    room *= 2;
  } while (error == ERANGE && room <= (size_t{1} << 24));
  const bool known = found != nullptr;
  if (known) *gid = found->gr_gid;
  std::free(buffer);
  return known;
}

bool is_member(pid_t pid, uid_t uid) {
  gid_t gid;
  if (pid <= 0 || !group_id(&gid)) return false;
  char path[32];
  std::snprintf(path, sizeof path, "/proc/%d/status", static_cast<int>(pid));
  FILE *status = std::fopen(path, "re");
  if (status == nullptr) return false;
  // The process must still be the sender's user (real, effective or saved), so that a
  // process that took the sender's pid since cannot lend it its groups. A line as long as
  // the longest list of groups is read whole.
  bool same_user = false, member = false;
  char *line = nullptr;
  size_t room = 0;
  while (getline(&line, &room, status) > 0) {
    same_user = same_user || line_lists(line, "Uid:", uid, 0, 2);
    member = member || line_lists(line, "Gid:", gid, 1, 1) ||
             line_lists(line, "Groups:", gid, 0, NGROUPS_MAX);
  }
  std::free(line);
  std::fclose(status);
  return same_user && member;
}

}  // namespace msg_operators
