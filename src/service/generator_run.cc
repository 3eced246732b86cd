// The one place where the library calls code that may throw: the service's generator,
// which a C++ service writes in C++. This file alone is built with exceptions, so that
// nothing unwinds through the library (built without them) and the trees that the
// generator made are not lost with its stack.
#include "service/generator_run.h"

#include <cxxabi.h>

#include <atomic>
#include <exception>

#include "acfg/encode.h"
#include "elem/tree_watch.h"
#include "trace/diag.h"

namespace acfg {
namespace {

// Releases the trees that the generator made and left, and says what was caught.
void exception_report(const TreeWatch &watch, const char *what, uint32_t sap) {
  acfg_service_info *left[TreeWatch::kTrees];
  size_t count = 0;
  watch.unreleased(left, &count);
  for (size_t i = 0; i < count; ++i) acfg_service_info_cleanup(left[i]);
  diag_err(
      "acfg: the generator threw an exception (%s) while handling a request on SAP %u; the "
      "library caught it%s and released the %zu tree(s) it had made and not released\n",
      what, sap, watch.answered() ? "" : ", the request is not answered,", count);
}

// A generator that returned without answering and left a tree it made: the requester waits
// in vain, unless the service means to answer later, as it may. So this is said once per
// process, in words that allow for that.
void unanswered_report(const TreeWatch &watch, uint32_t sap) {
  static std::atomic<bool> reported{false};
  acfg_service_info *left[TreeWatch::kTrees];
  size_t count = 0;
  watch.unreleased(left, &count);
  if (watch.answered() || count == 0 || reported.exchange(true)) return;
  diag_err(
      "acfg: the generator returned from a request on SAP %u without answering it "
      "(acfg_respond) and without releasing the %zu tree(s) it made: unless the service "
      "answers it later, the requester waits until it gives up. Said once per process.\n",
      sap, count);
}

}  // namespace

void generator_run(acfg_cfg_gen_fn hook, struct msg_handle *handle, struct msg *msg, uintptr_t ctx,
                   uint32_t sap) {
  const TreeWatch watch;
  try {
    hook(handle, msg, ctx);
  } catch (abi::__forced_unwind &) {
    throw;  // a cancelled thread must go on unwinding
  } catch (const std::exception &caught) {
    exception_report(watch, caught.what(), sap);
    return;
  } catch (...) {
    exception_report(watch, "not a std::exception", sap);
    return;
  }
  unanswered_report(watch, sap);
}

}  // namespace acfg
