/* The sample service's running configuration and its answer to a generation request. */
#ifndef ACFG_DEMO_SAMPLE_CONFIG_H
#define ACFG_DEMO_SAMPLE_CONFIG_H

#include <stdint.h>

#include "platform/msg.h"

/* Builds the configuration tree and sends it to the requester of msg with
 * acfg_respond(); the status of acfg_respond(), or ACFG_E_NOMEM when no tree could be
 * made. */
uint32_t sample_config_respond(msg_handle_t *handle, const msg_t *msg);

#endif
