/* A minimal configuration service. It opens its SAP, starts the library and hands every
 * message it receives to acfg_process_msg(); its generator answers each generation request
 * with two elements: a global line, and a VLAN section with the text of one interface,
 * which depends on the global element. Ask it with `acfgctl show-run --sap 2001`. It stops
 * on SIGTERM or SIGINT. */
#include <acfg/acfg.h>
#include <acfg/platform/cli_ifname.h>
#include <acfg/platform/msg.h>

#include <errno.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

enum { SERVICE_SAP = 2001, SERVICE_UUID = 500, ELEM_GLOBAL = 1, ELEM_ACCESS = 2 };

static volatile sig_atomic_t stopping = 0;

static void on_stop_signal(int signo) {
  (void)signo;
  stopping = 1;
}

/* The generator, found by the library under this name: builds the tree and answers. */
int32_t acfgcb_cfg_gen(msg_handle_t *handle, msg_t *msg, uintptr_t ctx) {
  (void)ctx;
  acfg_service_info *hdl = NULL;
  acfg_hdl_init(&hdl);
  if (hdl == NULL) return 0; /* out of memory: no answer, the requester times out */
  acfg_elem_add(hdl, SERVICE_UUID, ELEM_GLOBAL, 0);
  acfg_elem_str_add(hdl, ELEM_GLOBAL, "hostname minimal-switch\n");
  acfg_elem_add(hdl, SERVICE_UUID, ELEM_ACCESS, 0);
  acfg_elem_vlan_key_add_indent(hdl, ELEM_ACCESS, 10);
  acfg_elem_vlan_key_str_add_indent(hdl, ELEM_ACCESS, 10, "name users\n", 1);
  acfg_elem_ifindex_str_add(hdl, ELEM_ACCESS, ifindex_ethernet(1, 1),
                            "switchport access vlan 10\n");
  acfg_elem_dependency_add(hdl, ELEM_ACCESS, SERVICE_UUID, ELEM_GLOBAL);
  const uint32_t status = acfg_respond(hdl, handle, msg); /* sends and releases the tree */
  if (status != ACFG_OK) fprintf(stderr, "minimal_service: %s\n", acfg_status_str(status));
  return 0;
}

int main(void) {
  const struct sigaction stop = {.sa_handler = on_stop_signal};
  sigaction(SIGTERM, &stop, NULL);
  sigaction(SIGINT, &stop, NULL);
  msg_handle_t *handle = msg_open(SERVICE_SAP);
  if (handle == NULL) { /* the transport says why: the SAP is taken, by whom, where */
    const char *why = msg_open_failure();
    fprintf(stderr, "minimal_service: cannot open SAP %d: %s\n", SERVICE_SAP,
            why[0] != '\0' ? why : strerror(errno));
    return EXIT_FAILURE;
  }
  acfg_srv_init(handle, NULL);
  printf("minimal_service: listening on SAP %d\n", SERVICE_SAP);
  fflush(stdout);
  while (!stopping) {
    msg_t *msg = msg_recv(handle, 200);
    if (msg == NULL) continue;
    acfg_process_msg(handle, msg, 0); /* -1: not a generation request, the service's own */
    msg_free(msg);
  }
  msg_close(handle);
  return EXIT_SUCCESS;
}
