/* A tree built through the element interface from plain C, so that the header is proven to
 * compile and link as C. Returns the tree, or null when a step failed. */
#include <stddef.h>

#include "acfg/elem.h"

acfg_service_info *c_interface_build_tree(void);

acfg_service_info *c_interface_build_tree(void) {
  acfg_service_info *hdl = NULL;
  acfg_hdl_init(&hdl);
  if (hdl == NULL) return NULL;
  const uint32_t steps[] = {
      acfg_elem_add(hdl, 5, 1, 0),
      acfg_elem_str_add_indent(hdl, 1, "hostname c\n", 1),
      acfg_elem_vlan_key_add_indent(hdl, 1, 10),
      acfg_elem_vrf_key_str_add_indent(hdl, 1, "red", "x\n", 1),
      acfg_elem_ifindex_str_add(hdl, 1, 7, "y\n"),
      acfg_elem_intf_dependency_add(hdl, 1, 40),
  };
  for (size_t i = 0; i < sizeof steps / sizeof steps[0]; ++i)
    if (steps[i] != ACFG_OK) return NULL; /* the test fails; the leak does not matter */
  return hdl;
}
