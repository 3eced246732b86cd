// acfgctl as an operator meets it: interfaces given by name, messages that say what went
// wrong and what to do, and output on a terminal.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "platform/cli_ifname.h"
#include "tools/acfgctl_fixture.h"

namespace {

TEST_F(Acfgctl, IfindexTakesInterfaceNamesAndNumbers) {
  Service service(2001, "tree");
  Outcome r = run(
      "show-run --sap 2001 --quiet "
      "--ifindex Ethernet1/2,Ethernet101/1/7,port-channel5,Vlan10,loopback0,mgmt0,0x1000100a,"
      "Ethernet1/2");
  ASSERT_EQ(r.exit, 0) << r.err;
  EXPECT_NE(r.out.find("! interfaces Ethernet1/2 Ethernet101/1/7 port-channel5 Vlan10 loopback0 "
                       "mgmt0 Ethernet1/10\n"),
            std::string::npos)
      << r.out;

  Outcome bad = run("show-run --sap 2001 --ifindex Vlan10,Ethernet1/0");
  EXPECT_EQ(bad.exit, 2);
  EXPECT_EQ(bad.err,
            "acfgctl: --ifindex: \"Ethernet1/0\" is neither a number nor a name such as "
            "Ethernet1/2, Ethernet101/1/7, port-channel5, Vlan10, loopback0, mgmt0\n");
}

}  // namespace
