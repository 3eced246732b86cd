/*
 * Turns a service's notice that it dropped its answer into a Failure: why() words the cause from
 * the notice's errno value, and given_up_failure() adds the SAP and the bytes received and picks
 * the exit code. ETIMEDOUT alone gives Exit::timeout, which the gathering loop records as timed
 * out.
 */
#include "given_up.h"

#include <cerrno>
#include <cstring>
#include <string>

namespace acfgctl {
namespace {

std::string why(const msg_given_up &notice) {
  const std::string waited = std::to_string(notice.waited_ms) + " ms";
  switch (notice.error) {
    case ETIMEDOUT:
      return "acfgctl read nothing of it for " + waited;
    case ENOBUFS:
      return "more of it would have waited for acfgctl than the service keeps for one requester";
    case ENOMEM:
      return "the service's room for waiting answers was full, and acfgctl had read nothing "
             "for longest (" +
             waited + ")";
    case EMFILE:
      return "too many requesters had answers waiting, and acfgctl had read nothing for "
             "longest (" +
             waited + ")";
    case ESHUTDOWN:
      return "the service stopped while acfgctl read nothing for " + waited;
    // An errno value without wording of its own gets the C library's text, and the waiting time is
    // left out.
    default:
      return std::strerror(notice.error);
  }
}

}  // namespace

Failure given_up_failure(uint32_t sap, const msg_given_up &notice, uint64_t bytes_received) {
  return Failure(notice.error == ETIMEDOUT ? Exit::timeout : Exit::transport,
                 "service " + std::to_string(sap) + " gave up its answer after " +
                     std::to_string(bytes_received) + " bytes: " + why(notice));
}

}  // namespace acfgctl
