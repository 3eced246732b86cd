// Message transport stand-in (model and formats in msg.h): domains, handles, their
// options and the message records. Sending is in msg_send.cc, receiving in msg_recv.cc,
// the queues between handles of one process in msg_local.cc.
#include "platform/msg.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/msg_dir.h"
#include "platform/msg_internal.h"

using msg_internal::fail;
using msg_internal::fail_null;
using msg_internal::g_lock;
using msg_internal::g_open_handles;

namespace msg_internal {

msg *msg_alloc(uint32_t opcode, uint32_t sender_node, uint32_t sender_sap, uint32_t size) {
  auto *m = static_cast<msg *>(std::malloc(sizeof(msg) + size));
  if (m == nullptr) {
    errno = ENOMEM;
    return nullptr;
  }
  *m = msg{nullptr,    opcode, sender_node,
           sender_sap, size,   size != 0 ? reinterpret_cast<unsigned char *>(m + 1) : nullptr};
  return m;
}

}  // namespace msg_internal

namespace {

char g_domain[MSG_DOMAIN_MAX + 1];
bool g_domain_chosen = false;

// Whether the handle takes some opcode from operators, so that its socket is open to them.
bool opens_to_operators(const msg_handle *handle) {
  for (uint32_t i = 0; i < handle->option_count; ++i)
    if ((handle->options[i].options & MSG_OPT_OPERATORS) != 0) return true;
  return false;
}

// Index of opcode's slot in the handle's option table; option_count when it has none.
uint32_t option_slot(const msg_handle *handle, uint32_t opcode) {
  uint32_t i = 0;
  while (i < handle->option_count && handle->options[i].opcode != opcode) ++i;
  return i;
}

// Frees a handle whose open failed or that is closed, keeping errno.
void release(msg_handle *handle) {
  const int e = errno;
  {
    const std::lock_guard<std::mutex> guard(msg_internal::g_queue_lock);
    for (msg_internal::Route &r : handle->routes) msg_internal::drop_route(handle, r);
  }
  if (handle->fd >= 0) close(handle->fd);
  if (handle->wake_fd >= 0) close(handle->wake_fd);
  std::free(handle);
  errno = e;
}

}  // namespace

int msg_domain_set(const char *name) {
  if (name == nullptr || !msg_dir::is_domain_name(name)) {
    errno = EINVAL;
    return -1;
  }
  const std::lock_guard<std::mutex> guard(g_lock);
  std::strcpy(g_domain, name);
  g_domain_chosen = true;
  return 0;
}

int msg_location_get(msg_location *where) {
  if (where == nullptr) {
    errno = EINVAL;
    return -1;
  }
  bool named;
  {
    const std::lock_guard<std::mutex> guard(g_lock);
    named = msg_dir::domain_of(g_domain_chosen ? g_domain : nullptr, where->domain);
  }
  return named && msg_dir::directory_of(where->domain, where->dir) ? 0 : -1;
}

int msg_root_location_get(msg_location *where) {
  if (msg_location_get(where) != 0) return -1;
  if (msg_dir::root_directory_of(where->domain, where->dir)) return 0;
  errno = ENAMETOOLONG;
  return -1;
}

socklen_t msg_socket_address(uint32_t node, uint32_t sap, struct sockaddr_un *addr) {
  msg_location where;
  if (node != MSG_NODE_LOCAL || msg_location_get(&where) != 0) return 0;
  char name[16];
  std::snprintf(name, sizeof name, "%u", sap);
  return msg_dir::address(where.dir, name, addr);
}

const char *msg_open_failure(void) {
  return msg_dir::failure_text();
}

const char *msg_send_failure(void) {
  return msg_internal::send_failure_text();
}

void msg_domain_tidy(void) {
  msg_location where;
  if (msg_location_get(&where) != 0) return;
  msg_internal::unlink_own_sockets(where.dir);
  msg_dir::tidy(where.dir);
}

msg_handle_t *msg_open(uint32_t sap) {
  msg_dir::fail_text("%s", "");
  msg_location where;
  if (msg_location_get(&where) != 0) return nullptr;
  auto *handle = static_cast<msg_handle *>(std::calloc(1, sizeof(msg_handle)));
  if (handle == nullptr) {
    msg_dir::fail_text("no memory for a transport handle");
    errno = ENOMEM;
    return nullptr;
  }
  for (msg_internal::Route &r : handle->routes) r.fd = -1;
  std::strcpy(handle->dir, where.dir);
  handle->sap = sap;
  handle->owner = getpid();
  handle->uid = geteuid();
  handle->fd = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  handle->wake_fd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  const int on = 1;
  if (handle->fd < 0 || handle->wake_fd < 0 ||
      setsockopt(handle->fd, SOL_SOCKET, SO_PASSCRED, &on, sizeof on) != 0) {
    msg_dir::fail_text("cannot make a socket for SAP %u: %s", sap, std::strerror(errno));
    release(handle);
    return nullptr;
  }
  char name[16];
  std::snprintf(name, sizeof name, "%u", sap);
  char what[128];
  std::snprintf(what, sizeof what, "SAP %u in domain %s", sap, where.domain);
  if (!msg_dir::bind_in(msg_dir::Lock(where.dir, msg_dir::Lock::kCreate), handle->fd, where.dir,
                        name, what)) {
    release(handle);
    return nullptr;
  }
  msg_internal::unlink_own_sockets_at_exit();
  const std::lock_guard<std::mutex> guard(g_lock);
  handle->next_open = g_open_handles;
  g_open_handles = handle;
  return handle;
}

void msg_close(msg_handle_t *handle) {
  if (handle == nullptr) return;
  bool last_in_dir = true;
  {
    const std::lock_guard<std::mutex> guard(g_lock);
    for (msg_handle **link = &g_open_handles; *link != nullptr;) {
      if (*link == handle) {
        *link = handle->next_open;
        continue;
      }
      if (std::strcmp((*link)->dir, handle->dir) == 0) last_in_dir = false;
      link = &(*link)->next_open;
    }
  }
  while (msg *m = msg_internal::take_queued(handle)) msg_free(m);
  char dir[MSG_DIR_MAX];
  std::strcpy(dir, handle->dir);
  char name[16];
  std::snprintf(name, sizeof name, "%u", handle->sap);
  const int e = errno;  // a close leaves the error of what came before it
  {
    std::unique_lock<std::mutex> lock(msg_internal::g_queue_lock);
    msg_internal::linger(handle, lock, msg_internal::now_ms());
  }
  release(handle);
  msg_dir::release_sap(dir, name, last_in_dir);
  errno = e;
}

msg_t *msg_create(uint32_t opcode, uint32_t sender_sap, const void *payload, uint32_t size) {
  if (payload == nullptr && size != 0) return fail_null(nullptr, EINVAL);
  if (size > MSG_PAYLOAD_MAX) return fail_null(nullptr, EMSGSIZE);
  msg *m = msg_internal::msg_alloc(opcode, MSG_NODE_LOCAL, sender_sap, size);
  if (m != nullptr && size != 0) std::memcpy(m->payload, payload, size);
  return m;
}

void msg_free(msg_t *message) {
  std::free(message);
}

void *msg_payload_get(const msg_t *message) {
  return message != nullptr ? message->payload : nullptr;
}
uint32_t msg_payload_size(const msg_t *message) {
  return message != nullptr ? message->size : 0;
}
uint32_t msg_opcode_get(const msg_t *message) {
  return message != nullptr ? message->opcode : 0;
}
uint32_t msg_sender_node_get(const msg_t *message) {
  return message != nullptr ? message->sender_node : 0;
}
uint32_t msg_sender_sap_get(const msg_t *message) {
  return message != nullptr ? message->sender_sap : 0;
}

uint32_t msg_sap_get(const msg_handle_t *handle) {
  return handle != nullptr ? handle->sap : 0;
}

uint32_t msg_options_get(const msg_handle_t *handle, uint32_t opcode) {
  if (handle == nullptr) return 0;
  const uint32_t i = option_slot(handle, opcode);
  return i < handle->option_count ? handle->options[i].options : 0;
}

void msg_options_set(msg_handle_t *handle, uint32_t opcode, uint32_t options) {
  if (handle == nullptr) return;
  const uint32_t i = option_slot(handle, opcode);
  if (i == MSG_OPTIONS_MAX) {
    handle->last_errno = ENOSPC;
    return;
  }
  const bool was_open = opens_to_operators(handle);
  handle->options[i] = msg_internal::OptionSlot{opcode, options};
  if (i == handle->option_count) ++handle->option_count;
  if (handle->uid == 0 && opens_to_operators(handle) != was_open) {
    char name[16];
    std::snprintf(name, sizeof name, "%u", handle->sap);
    msg_dir::open_socket_to_operators(handle->dir, name, !was_open);
  }
}

int msg_errno_get(const msg_handle_t *handle) {
  return handle != nullptr ? handle->last_errno : 0;
}

void msg_send_fault_set(msg_handle_t *handle, uint32_t after, int error_number) {
  if (handle == nullptr) return;
  handle->fault_armed = true;
  handle->fault_after = after;
  handle->fault_errno = error_number;
}

void msg_send_fault_clear(msg_handle_t *handle) {
  if (handle != nullptr) handle->fault_armed = false;
}
