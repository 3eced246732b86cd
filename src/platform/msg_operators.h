// The operators' group: users who may ask the services of root (model in msg.h). Used by
// the transport's own files only.
#ifndef ACFG_PLATFORM_MSG_OPERATORS_H
#define ACFG_PLATFORM_MSG_OPERATORS_H

#include <sys/types.h>

namespace msg_operators {

// The group's name: ACFG_OPERATORS_GROUP from the environment when set and not empty,
// else the one the build was configured with.
const char *group_name();

// Its group id; false when the system has no group of that name.
bool group_id(gid_t *gid);

// Whether process pid, which the kernel says runs as uid, is a member of the group, as
// its own groups are (/proc/<pid>/status): those the filesystem checked when it reached
// the socket.
bool is_member(pid_t pid, uid_t uid);

}  // namespace msg_operators

#endif
