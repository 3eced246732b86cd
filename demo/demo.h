/* Addresses shared by the demo's programs. */
#ifndef ACFG_DEMO_DEMO_H
#define ACFG_DEMO_DEMO_H

/* The sample service's SAP; no row of the static generator table holds it, so its own
 * generator answers every configuration type. */
#define DEMO_SERVICE_SAP 600u
/* The requester's SAP, where responses are sent. */
#define DEMO_REQUESTER_SAP 601u

#endif
