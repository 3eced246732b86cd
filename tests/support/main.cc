// Entry point of every test program. Each process gets a transport domain of its own, so
// that test processes that ctest runs side by side never see each other's SAPs; child
// processes that a test starts inherit the domain and can talk to it.
#include <gtest/gtest.h>

#include <unistd.h>
#include <cstdio>
#include <cstdlib>

int main(int argc, char **argv) {
  char domain[64];
  std::snprintf(domain, sizeof domain, "test-%ld", static_cast<long>(getpid()));
  setenv("ACFG_MSG_DOMAIN", domain, 1);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
