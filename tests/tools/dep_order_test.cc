// Dependency ordering: placement, missing targets and cycles.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "dep_order.h"

namespace {

using acfgctl::Dependency;
using acfgctl::Element;
using acfgctl::ElementRef;

// An element to build, reduced to its ref and the refs it depends on. Those refs need not belong
// to an element of the case, and may repeat or name the element itself.
struct Spec {
  ElementRef ref;
  std::vector<ElementRef> deps;
};

struct Case {
  const char *name;
  // The sequence matters, since ties and broken cycles are settled by it; a ref may appear twice.
  std::vector<Spec> elements;
  std::vector<std::string> order;     // element names in the order placed
  std::vector<std::string> problems;  // descriptions, in the order reported
};

// Lets gtest show a failing case by its name rather than by a dump of its bytes.
void PrintTo(const Case &c, std::ostream *os) {
  *os << c.name;
}

class DependencyOrder : public testing::TestWithParam<Case> {};

TEST_P(DependencyOrder, PlacesEveryElementAndReportsProblems) {
  const Case &c = GetParam();
  std::vector<Element> elements;
  for (const Spec &spec : c.elements) {
    Element e;
    e.ref = spec.ref;
    // So b, which is 1:2, belongs to service 2002, the number expected in the problem texts.
    // Elements that share a ref share a service too.
    e.sap = 2000 + spec.ref.elem_id;  // each element of a service of its own
    for (const ElementRef &dep : spec.deps) e.deps.push_back(Dependency{dep, false});
    elements.push_back(std::move(e));
  }
  // Pointers are taken only once elements is full, as a push_back that reallocates would leave
  // earlier ones dangling.
  std::vector<const Element *> given;
  for (const Element &e : elements) given.push_back(&e);

  acfgctl::Ordering ordering = acfgctl::order_by_dependencies(given);

  std::vector<std::string> order, problems;
  // The ordering holds indices into given, so two elements with one ref are placed separately,
  // though both print the same name.
  for (std::size_t i : ordering.order) order.push_back(acfgctl::to_string(given[i]->ref));
  for (const auto &p : ordering.problems) problems.push_back(acfgctl::describe(p));
  EXPECT_EQ(order, c.order);
  EXPECT_EQ(problems, c.problems);
}

// No case lists absent or line_card as an element. Both have element id 40, so the component
// decides: a dependency on 9:40 is reported, one on 223:40 is not.
const ElementRef a{1, 1}, b{1, 2}, c{1, 3}, d{1, 4}, absent{9, 40}, line_card{223, 40};

// In WaitingOnACycle nothing is free at the start: d waits on a, while a and b wait on each other.
// Though d is given first, it is not on the cycle, so a is placed to break it; that frees d and b,
// which follow in the order given: 1:1, 1:4, 1:2.
INSTANTIATE_TEST_SUITE_P(
    Table, DependencyOrder,
    testing::Values(
        Case{"NoDependenciesKeepsOrder", {{a, {}}, {b, {}}, {c, {}}}, {"1:1", "1:2", "1:3"}, {}},
        Case{"DependencyGoesFirst", {{a, {c}}, {b, {}}, {c, {}}}, {"1:2", "1:3", "1:1"}, {}},
        Case{"Chain", {{a, {b}}, {b, {c}}, {c, {}}}, {"1:3", "1:2", "1:1"}, {}},
        Case{"SeveralDependencies", {{a, {c, b}}, {b, {}}, {c, {b}}}, {"1:2", "1:3", "1:1"}, {}},
        Case{"RepeatedDependency", {{a, {b, b}}, {b, {}}}, {"1:2", "1:1"}, {}},
        Case{"MissingTargetReportedOnce",
             {{a, {absent, absent}}, {b, {absent}}},
             {"1:1", "1:2"},
             {"element 1:1 of service 2001 depends on 9:40, which is not in the configuration",
              "element 1:2 of service 2002 depends on 9:40, which is not in the configuration"}},
        Case{"InterfaceDependencyIsNoProblem", {{a, {line_card}}, {b, {}}}, {"1:1", "1:2"}, {}},
        Case{"SelfDependency",
             {{a, {a}}, {b, {}}},
             {"1:2", "1:1"},
             {"dependency cycle: 1:1 (service 2001) -> 1:1"}},
        Case{"CycleBrokenAtFirstGiven",
             {{c, {}}, {b, {a}}, {a, {b}}},
             {"1:3", "1:2", "1:1"},
             {"dependency cycle: 1:2 (service 2002) -> 1:1 (service 2001) -> 1:2"}},
        Case{"WaitingOnACycle",
             {{d, {a}}, {a, {b}}, {b, {a}}},
             {"1:1", "1:4", "1:2"},
             {"dependency cycle: 1:1 (service 2001) -> 1:2 (service 2002) -> 1:1"}},
        Case{"TwoCycles",
             {{a, {b}}, {b, {a}}, {c, {d}}, {d, {c}}},
             {"1:1", "1:2", "1:3", "1:4"},
             {"dependency cycle: 1:1 (service 2001) -> 1:2 (service 2002) -> 1:1",
              "dependency cycle: 1:3 (service 2003) -> 1:4 (service 2004) -> 1:3"}},
        Case{"DuplicateElementsAllAwaited",
             {{a, {b}}, {b, {}}, {c, {}}, {b, {c}}},
             {"1:2", "1:3", "1:2", "1:1"},
             {}}),
    [](const testing::TestParamInfo<Case> &param) { return std::string(param.param.name); });

}  // namespace
