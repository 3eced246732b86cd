// Helpers shared by the element operations.
#ifndef ACFG_SRC_ELEM_ELEM_INTERNAL_H
#define ACFG_SRC_ELEM_ELEM_INTERNAL_H

#include <cstdint>

#include "acfg/elem.h"

namespace acfg {

// The uuid an operation works on: the tree's default when the caller gave 0.
inline uint32_t effective_uuid(const acfg_service_info *hdl, uint32_t uuid) {
  return uuid != 0 ? uuid : hdl->uuid;
}

// acfg_elem_info_search that traces the element it could not find.
uint32_t elem_find_traced(acfg_service_info *hdl, uint32_t uuid, uint32_t elem_id,
                          acfg_elem_info **out);

}  // namespace acfg

#endif
