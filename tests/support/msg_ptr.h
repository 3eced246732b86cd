// An owning pointer of a transport message, which releases it with msg_free().
#ifndef ACFG_TESTS_SUPPORT_MSG_PTR_H
#define ACFG_TESTS_SUPPORT_MSG_PTR_H

#include <memory>

#include "platform/msg.h"

namespace acfg_test {

struct MsgFree {
  void operator()(msg_t *m) const { msg_free(m); }
};
using MsgPtr = std::unique_ptr<msg_t, MsgFree>;

}  // namespace acfg_test

#endif
