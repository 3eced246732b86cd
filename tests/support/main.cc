// Entry point of every test program. Each process gets a transport domain of its own, so
// that test processes that ctest runs side by side never see each other's SAPs; child
// processes that a test starts inherit the domain and can talk to it.
#include <gtest/gtest.h>

#include <unistd.h>
#include <cstdio>
#include <cstdlib>

#include "platform/msg.h"

int main(int argc, char **argv) {
  char domain[64];
  std::snprintf(domain, sizeof domain, "test-%ld", static_cast<long>(getpid()));
  setenv("ACFG_MSG_DOMAIN", domain, 1);
  // At exit, after every object that the tests left to static destruction: socket files
  // that processes of the tests left behind go with the domain.
  std::atexit([] { msg_domain_tidy(); });
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
