/*
 * Keeps one constant table that describes the command-line options, and looks rows up in it.
 * option_rows gives the whole table to code that walks it, while option_row finds a single row by
 * its long name, using long_name to take that name out of the row's combined spelling. The table
 * is fixed at compile time and nothing here changes it, so calls may come in any order, even while
 * other static objects are being initialised. It holds words only: no option is parsed and no
 * value is checked here.
 */
#include "options.h"

#include <algorithm>
#include <string>

#include "failure.h"

namespace acfgctl {
namespace {

// Each row is filled by position: names, value, section, completes, help, manual. All but
// completes are string views, so two texts in the wrong order still compile and only show up in
// the help or the manual. The manual texts are raw strings because roff needs its backslashes and
// line starts kept: a request such as .BR works only at the very start of a line, so these lines
// must not be indented to match the code. A closing parenthesis followed directly by a double
// quote would end such a string early.
constexpr OptionRow rows[] = {
    // The services asked.
    {"--sap", "SAPS", "Services", Completes::saps, "The services of these SAPs, as 2001,2002",
     R"(The services to ask, by SAP: numbers and ranges separated by commas, as
.BR 2001,2003\-2005 ,
at most 256; for
.BR diff ,
those of the live configuration compared with a capture.
Completion offers the SAPs bound in the transport domain.)"},
    {"--all", "", "Services", Completes::nothing,
     "Every service of the show tables and of the transport domain",
     R"(Every service of the library's show tables and every other SAP bound in the transport
domain, but acfgctl's own.)"},
    {"--feature", "N", "Services", Completes::feature,
     "The services of one feature of the show tables",
     R"(The services that the show tables name for feature
.IR N .)"},

    // How they are asked.
    {"--timeout", "MS", "Asking", Completes::nothing,
     "Milliseconds to wait for each service's whole answer (default 5000)",
     R"(Milliseconds to wait for each service's whole answer, from its request, 1 to 3600000
(default 5000).)"},
    {"-j,--jobs", "N", "Asking", Completes::nothing,
     "Services to ask at a time, 1 to 64 (default 16)",
     R"(Services to ask at a time, 1 to 64 (default 16).)"},
    {"--reply-sap", "SAP", "Asking", Completes::nothing,
     "SAP to receive the answers on (default: a free one)",
     R"(The SAP to receive answers on, 1 to 4294967295 (default: a free SAP of acfgctl's own
range).)"},

    // Capture files.
    {"-o,--output", "FILE", "Captures", Completes::file, "File to write, - for standard output",
     R"(The file that
.B capture
writes;
.B \-
is standard output.)"},
    {"--body", "", "Captures", Completes::nothing,
     "A bare body instead of chunk streams: written by capture, read by decode and diff",
     R"(The reassembled body of one service, instead of the chunk streams as they arrived:
written by
.BR capture ,
read by
.B decode
and
.BR diff .)"},
    {"--partial", "", "Captures", Completes::nothing,
     "When services are missing, write what answered anyway, after a record of every service "
     "asked",
     R"(When services are missing, write what answered anyway, after a record of every service
asked and what became of it.)"},

    // What is printed, and how.
    {"--section", "REGEX", "Output", Completes::nothing,
     "Only the sections whose heading matches this extended regular expression, with their "
     "bodies",
     R"(Only the sections whose heading the extended regular expression (as
.B grep \-E
takes it) matches anywhere, each with its whole body, as the section filter of
show-running-config output gives them.
Keyed sections and the sections of an element's own lines alike; lines before an
element's first heading never match.)"},
    {"--begin", "REGEX", "Output", Completes::nothing,
     "Lines from the first that matches this extended regular expression",
     R"(The lines from the first that the extended regular expression matches on, as the
shell's begin filter gives them.)"},
    {"--include", "REGEX", "Output", Completes::nothing,
     "Only the lines that match this extended regular expression (given again: that match "
     "each)",
     R"(Only the lines that it matches somewhere; given again, only the lines that each matches.)"},
    {"--exclude", "REGEX", "Output", Completes::nothing,
     "Leave out the lines that match this extended regular expression (given again: that "
     "match any)",
     R"(Leave out the lines that it matches; given again, those that any matches.
.IP
The filters apply in this order, as an operator pipes show-running-config output
through the shell's:
.B \-\-section
keeps whole sections, then
.BR \-\-begin ,
.B \-\-include
and
.B \-\-exclude
cut lines.
For
.B diff
each side is cut so, and the lines kept are compared under their section's heading.
When the filters leave no line (for
.BR diff ,
on neither side), acfgctl says
.B nothing matches
and the filters on standard error and exits with 12.)"},
    {"--annotate", "", "Output", Completes::nothing,
     "Print the SAP of the service behind each line before it",
     R"(Before each line, the SAP of the service that sent it, right-aligned to the widest, and
two blanks, as git blame names the commit of each line; the heading of a section that
several services send names the one that opens it.)"},
    {"--by-service", "", "Output", Completes::nothing,
     "Print each service's configuration apart, under its SAP",
     R"(Each service's configuration apart, under a line
.BI "! service " SAP\fR,
in the order of the answers: each merged within itself as the whole would be, and cut by
the filters; a service with no line left is left out.
Not with
.BR \-\-annotate ;
the filters,
.B \-\-annotate
and
.B \-\-by\-service
are for text, not with
.B \-\-json
or
.BR \-\-dot .)"},
    {"--json", "", "Output", Completes::nothing,
     "Print JSON: of show-run and decode one object per element, of services one per service",
     R"(One JSON document: every service asked under
.B services
with its
.B state
.RB ( answered ,
.BR absent ,
.B timed_out
or
.BR failed )
and, for one that answered, its
.B status
word, for another the
.B reason
as acfgctl reported it; for
.B show\-run
and
.B decode
also the responses with their status words, one object per element with every field
(keys, key strings and interfaces in natural order, each interface with its index as a
number and its name), and the dependency problems.
A command message is given as its rendered text under
.B message
(null when it cannot be rendered) and as hexadecimal under
.BR message_hex .
JSON carries only UTF-8: a text of a service that is not has its bad bytes replaced by
U+FFFD, and comes whole beside it as hexadecimal, under its field's name with
.B _hex
.RB ( text_hex ),
so that nothing of it is lost.)"},
    {"--dot", "", "Output", Completes::nothing,
     "Print a Graphviz DOT graph of the element dependencies",
     R"(A Graphviz digraph, one node per element named
.IR SAP / UUID : ID
so that two services that send the same ids stay apart: an edge from each element to
each element it depends on (of every service that sent one), dashed when the dependency
is conditional; targets that no service sent are dotted and named
.IR UUID : ID .)"},
    {"-q,--quiet", "", "Output", Completes::nothing,
     "No dependency notes, progress line, summary or note of services not running",
     R"(Do not report dependency problems, nor services not running; no progress line and no
summary.)"},
    {"--raw", "", "Output", Completes::nothing,
     "On a terminal too, print control bytes as sent, with no pager",
     R"(On a terminal too, print control bytes as the services sent them, and use no pager.)"},
    {"--color", "WHEN", "Output", Completes::colour,
     "Colour the diff: auto (on a terminal), always or never (default auto)",
     R"(Colour the diff as git colours its own: the file lines bold, the ranges of the hunks
cyan, removed lines red and added lines green.
.I WHEN
is
.BR auto ,
the default: in colour when standard output is a terminal and
.B NO_COLOR
is unset or empty, so never into a file or a pipe;
.B always
(also through a pipe, for a pager of its own), or
.BR never .
The lines, the hunks' headings and the names stay escaped on a terminal, so that only
the colours reach it as controls.)"},
    {"--no-pager", "", "Output", Completes::nothing,
     "On a terminal, never page output longer than the screen",
     R"(On a terminal, never page the output.)"},

    // The filters of the request.
    {"--type", "1|2", "Filters", Completes::config_type, "Configuration type (default 1)",
     R"(Configuration type (default 1).)"},
    {"--vlan", "LIST", "Filters", Completes::nothing,
     "VLANs to generate for, as 1-10,20 (default: all)",
     R"(VLANs 1 to 4094 to generate for (default: every VLAN).)"},
    {"--vsan", "LIST", "Filters", Completes::nothing,
     "VSANs to generate for, as 1-10,20 (default: all)",
     R"(VSANs 1 to 4093 to generate for (default: every VSAN).)"},
    {"--ifindex", "LIST", "Filters", Completes::nothing,
     "Interfaces to generate for, as typed on the switch: eth1/1-4,1/10,Po5,Vlan10,20, or by "
     "index: 0x1000300c",
     R"(Interfaces to generate for, at most 16384, named as an operator types them on the
switch: the names acfgctl prints
.RB ( Ethernet1/2 ,
.BR Ethernet101/1/7 ,
.BR port\-channel5 ,
.BR Vlan10 ,
.BR loopback0 ,
.BR mgmt0 ,
.BR vfc3 ),
in any case, their type abbreviated as far as it names one type of the command-line
library's naming table
.RB ( eth1/2 ,
.BR Po5 ,
.BR lo0 ;
.B v10
may be Vlan or vfc and is refused, naming both);
ranges of the last number
.RB ( Ethernet1/1\-4 ,
.BR Vlan10\-20 );
items of numbers alone, which continue the type of the item before
.RB ( Ethernet1/1,1/3 ,
.BR Vlan10,20 );
and interface indexes and ranges of them, given before any name or in hexadecimal.
VLAN interfaces go from
.B Vlan1
to
.BR Vlan4094 ,
as for
.BR \-\-vlan .)"},
    {"--exclude-sap", "LIST", "Filters", Completes::saps, "SAPs whose configuration is left out",
     R"(SAPs whose configuration is left out, at most 256: they are not asked, and the request
names them to the services asked, for a service that gathers the configuration of
others.)"},
    {"--display-type", "N", "Filters", Completes::nothing, "Display type", R"(Display type.)"},
    {"--display-subtype", "N", "Filters", Completes::nothing, "Display subtype",
     R"(Display subtype.)"},
    {"--properties", "BITS", "Filters", Completes::nothing, "Property bits of the request",
     R"(Property bits of the request.)"},
    {"--filter-mode", "N", "Filters", Completes::nothing, "The shell's execution filter mode",
     R"(The shell's execution filter mode.)"},
    {"--comp-id", "N", "Filters", Completes::nothing, "Component named by the requester",
     R"(The component named by the requester.)"},
    {"--exclude-provisioning", "", "Filters", Completes::nothing, "Leave out provisioning",
     R"(Leave out provisioning.)"},
    {"--profile", "NAME", "Filters", Completes::nothing, "Profile name, at most 127 characters",
     R"(Profile name, at most 127 characters.)"},
    {"--prefix-list", "NAME", "Filters", Completes::nothing,
     "Prefix-list name, at most 127 characters", R"(Prefix-list name, at most 127 characters.)"},
    {"--startup-dir", "DIR", "Filters", Completes::nothing,
     "Startup configuration directory, at most 255 characters",
     R"(Startup configuration directory, at most 255 characters.)"},
    {"--cmdline", "TEXT", "Filters", Completes::nothing,
     "The command line that the user entered, at most 255 characters",
     R"(The user's command line, at most 255 characters.)"},
    {"--vty", "NAME", "Filters", Completes::nothing,
     "Name of the user's terminal line, at most 199 characters",
     R"(Name of the user's terminal line, at most 199 characters.)"},
};

}  // namespace

// The span points at the table itself and takes its length from the array, so a new row is
// included without a count to update. Nothing is copied, and the span and the views in its rows
// stay valid for the whole run. The order of the rows is visible to callers: a new option belongs
// beside the others of its section, not simply at the end. The manual text of --exclude also
// explains the order of the filters in the rows just before it, so those rows should stay
// together.
std::span<const OptionRow> option_rows() {
  // Limits and defaults are in these rows as prose only. "1 to 64 (default 16)" for --jobs, for
  // instance, binds nobody who reads the row, so a change to the real limit has to be made in the
  // help text and in the manual text as well. The same goes for --color, whose three words also
  // stand in colour_choices in output.h.
  return rows;
}

// The result is a view into row.names, not a string of its own, so it lasts as long as the text
// that the row points to. For rows of this table that is the whole run; for a row built elsewhere
// over a temporary string it is not. The leading dashes are part of the result.
std::string_view long_name(const OptionRow &row) {
  // Searching from the end makes the last spelling count, however many come before it. In
  // "-j,--jobs" the comma is at index 2, so the name starts at 3 and is "--jobs"; "--sap" has no
  // comma and is returned whole. The long name must therefore stay last in a row, with no blank
  // after the comma, since a blank would become part of the name and the lookup by "--jobs" would
  // fail.
  std::size_t comma = row.names.rfind(',');
  return comma == std::string_view::npos ? row.names : row.names.substr(comma + 1);
}

// The name must be spelled exactly as long_name returns it, dashes included: "--jobs" finds its
// row, while "jobs", "-j" and "-j,--jobs" do not. A miss is raised as Exit::internal, not as the
// Exit::usage that bad option values get, because it means that the code and the table disagree.
// After renaming an option in the table, each caller that passes the old name gets this failure at
// run time; the compiler does not notice.
const OptionRow &option_row(std::string_view name) {
  // Whole names are compared, so "--exclude" does not stop at "--exclude-sap" or
  // "--exclude-provisioning". The search runs from the top and ends at the first match: if two
  // rows had the same long name, the second could never be reached from here, though option_rows
  // would still list both.
  const OptionRow *found =
      std::find_if(std::begin(rows), std::end(rows),
                   [&](const OptionRow &row) { return long_name(row) == name; });
  if (found == std::end(rows))
    throw Failure(Exit::internal, "the option table has no row for " + std::string(name));
  // Reached only with a real element, as the end of the array has been ruled out above. The
  // reference is to the row in the table, so callers may keep it.
  return *found;
}

}  // namespace acfgctl
