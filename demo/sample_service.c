/* A sample service: it opens its SAP, starts the library and hands every message it
 * receives to acfg_process_msg(). Its generator prints the filters of each generation
 * request and answers it with the running configuration of sample_config.c. It runs until
 * SIGTERM or SIGINT, then reads what is already queued and exits. */
#include <acfg/acfg.h>

#include <errno.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "demo.h"
#include "platform/dbg.h"
#include "platform/msg.h"
#include "platform/vsan.h"
#include "sample_config.h"

/* What the service hands the library as ctx, and gets back in its generator. */
struct service {
  const char *name;
  unsigned requests;
};

static volatile sig_atomic_t stopping = 0;

static void on_stop_signal(int signo) {
  (void)signo;
  stopping = 1;
}

static void print_vsans(const msg_t *msg) {
  printf("  VSANs:");
  if (!acfg_gen_is_per_vsan(msg)) {
    printf(" all\n");
    return;
  }
  vsan_set_t set;
  acfg_req_vsan_list_get(msg, &set);
  for (uint32_t v = 1; v < ACFG_REQ_ALL_VSANS_BIT; ++v)
    if (vsan_set_test(&set, v)) printf(" %u", v);
  printf("\n");
}

static void print_vlans(const msg_t *msg) {
  printf("  VLANs:");
  if (!acfg_gen_is_per_vlan(msg)) {
    printf(" all\n");
    return;
  }
  acfg_vlan_bmp bmp;
  acfg_req_vlan_list_get(msg, &bmp);
  for (unsigned v = 1; v < ACFG_REQ_ALL_VLANS_BIT; ++v)
    if (bmp.bits[v / 8] & (0x80u >> (v % 8))) printf(" %u", v);
  printf("\n");
}

static void print_interfaces(const msg_t *msg) {
  acfg_ifindex_list list;
  acfg_req_ifindex_list_get(msg, &list);
  printf("  interfaces:");
  if (list.count <= 0) printf(" all");
  for (int32_t i = 0; i < list.count; ++i) printf(" 0x%08x", list.ifindexes[i]);
  printf("\n");
  free(list.ifindexes);
}

/* The excluded services among those the generator table knows. */
static void print_excluded_services(const msg_t *msg) {
  printf("  excluded services:");
  for (int32_t i = 0; i < acfg_cfg_cb_table_size; ++i) {
    const acfg_cfg_cb_entry *row = &acfg_cfg_cb_table[i];
    if (acfg_cfg_cb_table_search_by_sap(row->sap) == i && acfg_is_sap_excluded(msg, row->sap))
      printf(" %u (%s)", row->sap, row->func_name);
  }
  printf("\n");
}

static void print_names(const msg_t *msg) {
  char profile[128], plist[128], vty[ACFG_REQ_VTY_NAME_MAX];
  acfg_req_profile_name_get(msg, profile);
  acfg_req_plist_name_get(msg, plist);
  acfg_req_get_vtyname(msg, vty);
  printf("  profile \"%s\", prefix list \"%s\", terminal \"%s\"\n", profile, plist, vty);
}

int32_t acfgcb_cfg_gen(msg_handle_t *handle, msg_t *msg, uintptr_t ctx) {
  struct service *service = (struct service *)ctx;
  ++service->requests;
  printf("%s: generation request %u on SAP %u from SAP %u\n", service->name, service->requests,
         msg_sap_get(handle), msg_sender_sap_get(msg));
  printf("  configuration type %d, display type %u/%u, component %u, SAP %u\n",
         acfg_cfg_type_get(msg), acfg_cfg_display_type_get(msg), acfg_cfg_display_subtype_get(msg),
         acfg_comp_id_get(msg), acfg_sap_get(msg));
  print_vsans(msg);
  print_vlans(msg);
  print_interfaces(msg);
  print_excluded_services(msg);
  print_names(msg);
  printf("  exclude provisioning: %s\n", acfg_req_is_excl_provision(msg) ? "yes" : "no");
  printf("  answering with the running configuration\n");
  /* Everything about this request is out before the answer is, so that the requester's
   * printing, which waits for the whole answer, comes after it. */
  fflush(stdout);
  const uint32_t status = sample_config_respond(handle, msg);
  if (status != ACFG_OK)
    fprintf(stderr, "%s: the answer failed: %s\n", service->name, acfg_status_str(status));
  return 0;
}

/* Hands one message to the library; what it leaves is the service's own business. */
static void handle_message(msg_handle_t *handle, msg_t *msg, struct service *service) {
  if (acfg_process_msg(handle, msg, (uintptr_t)service) == -1)
    printf("%s: opcode %u is not a generation request\n", service->name, msg_opcode_get(msg));
  msg_free(msg);
}

int main(void) {
  struct service service = {"sample_service", 0};
  const struct sigaction stop = {.sa_handler = on_stop_signal};
  sigaction(SIGTERM, &stop, NULL);
  sigaction(SIGINT, &stop, NULL);

  msg_handle_t *handle = msg_open(DEMO_SERVICE_SAP);
  if (handle == NULL) {
    const char *why = msg_open_failure();
    fprintf(stderr, "%s: cannot open SAP %u: %s\n", service.name, DEMO_SERVICE_SAP,
            why[0] != '\0' ? why : strerror(errno));
    return EXIT_FAILURE;
  }
  const uint32_t dbg_elem = dbg_elem_create(service.name);
  acfg_srv_init(handle, &dbg_elem);
  printf("%s: listening on SAP %u\n", service.name, DEMO_SERVICE_SAP);
  fflush(stdout);

  while (!stopping) {
    msg_t *msg = msg_recv(handle, 200);
    if (msg != NULL) handle_message(handle, msg, &service);
  }
  /* Messages sent before the stop was asked for are still answered. */
  for (msg_t *msg; (msg = msg_recv(handle, 0)) != NULL;) handle_message(handle, msg, &service);
  msg_close(handle);
  printf("%s: stopped after %u requests\n", service.name, service.requests);
  return EXIT_SUCCESS;
}
