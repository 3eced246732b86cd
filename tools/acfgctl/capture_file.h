// Capture files, as `acfgctl capture` writes them and `decode` and `diff` read them.
//
// A capture holds the chunk streams of the services that answered, back to back in the
// order asked, each exactly as it arrived (stream.h); with --body, one service's bare
// body instead. A capture that misses a service is written only with --partial, and then
// starts with a record of every service asked, so that a reader knows what is missing.
// The record, in host byte order, every field a 32-bit word:
//
//   offset  field
//   0       magic: the 8 bytes "ACFGPART" (no chunk stream starts so: its first word,
//           is_last, is 0 or 1)
//   8       version: 1; a reader refuses a version it does not know
//   12      record size in bytes, from offset 0 to the first chunk stream, a multiple of 4
//   16      flags: bit 0 set when the services came from the show tables and the
//           transport domain (--all, --feature), so that one of them that is absent is
//           not running rather than missing; other bits 0
//   20      count of services asked, N
//   24      N entries, each:
//             +0  SAP
//             +4  state: 0 answered, 1 absent, 2 timed out, 3 failed
//             +8  reason length L: 0 for an answered service
//             +12 reason: L bytes of text, as acfgctl reported it, then zero bytes up to
//                 a multiple of 4
//
// After the record come the chunk streams of the entries in state 0, in their order.
#ifndef ACFGCTL_CAPTURE_FILE_H
#define ACFGCTL_CAPTURE_FILE_H

#include <cstdint>
#include <span>
#include <vector>

#include "model.h"
#include "outcome.h"

namespace acfgctl {

// The record that starts a partial capture of the services of asking.
std::vector<uint8_t> partial_record(const Asking &asking);

// Reads a capture: with is_body a bare body, else chunk streams after a record or not.
// The services asked are the record's, or without one a service that answered for each
// stream. Throws Failure(Exit::bad_stream) naming the byte for a cut or malformed record
// or stream, and for a record whose answered services are not as many as the streams.
Answers read_capture(std::span<const uint8_t> bytes, bool is_body);

}  // namespace acfgctl

#endif
