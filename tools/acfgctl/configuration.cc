#include "configuration.h"

#include <algorithm>
#include <map>
#include <set>
#include <utility>

#include "element_lines.h"
#include "grouping.h"
#include "natural_order.h"

namespace acfgctl {
namespace {

bool is_comment(const std::string &heading) {
  return heading[0] == '!' || heading[0] == '#';
}

// Lines that close the block above them: printed wherever they stand.
bool closes_block(const std::string &heading) {
  return heading == "exit" || heading == "end";
}

// A heading with lines below it; empty lines alone make no block.
bool has_body(const Section &own) {
  return own.body.front().text.find_first_not_of('\n') != std::string::npos;
}

// The headings whose sections merge across elements: every keyed one, and those of the
// blocks of own lines that more than one element sends, comments aside.
std::set<std::string> merged_headings(const std::vector<ElementLines> &lines) {
  struct Senders {
    std::size_t first = 0;
    bool several = false, keyed = false, block = false;
  };
  std::map<std::string, Senders> senders;
  auto note = [&](std::size_t element, const std::string &heading, bool keyed, bool block) {
    auto [it, fresh] = senders.try_emplace(heading, Senders{element});
    it->second.several |= !fresh && it->second.first != element;
    it->second.keyed |= keyed;
    it->second.block |= block;
  };
  for (std::size_t i = 0; i < lines.size(); ++i) {
    for (const Section &own : lines[i].own)
      if (own.heading) note(i, *own.heading, false, has_body(own));
    for (const auto &[heading, piece] : lines[i].keyed) note(i, heading, true, false);
  }
  std::set<std::string> merged;
  for (const auto &[heading, who] : senders)
    if (who.keyed || (who.block && who.several && !is_comment(heading))) merged.insert(heading);
  return merged;
}

struct MergedSection {
  Section section;
  std::size_t first = 0;  // the element that opens it
};

// Lays the merge out: the elements' own sections that stand at their place, and the
// merged sections, each with the elements that contribute to it.
class Layout {
 public:
  explicit Layout(std::vector<ElementLines> lines)
      : lines_(std::move(lines)), merging_(merged_headings(lines_)), standing_(lines_.size()) {
    for (std::size_t i = 0; i < lines_.size(); ++i) take(i);
  }

  // The configuration, its groups placed among the standing sections.
  Configuration arrange(const View &view) {
    std::vector<std::vector<std::size_t>> by_kind;  // indexes into sections_
    std::vector<GroupNeeds> needs;
    std::map<std::string_view, std::size_t> group_of;
    for (std::size_t s = 0; s < sections_.size(); ++s) {
      std::string_view kind = kind_of(*sections_[s].section.heading);
      auto [it, fresh] = group_of.try_emplace(kind, needs.size());
      if (fresh) {
        needs.push_back({std::string(kind), 0, lines_.size() - 1});
        by_kind.emplace_back();
      }
      by_kind[it->second].push_back(s);
    }
    std::vector<std::size_t> after = latest_prerequisites(view), before = first_dependents(view);
    std::vector<std::size_t> same_as = places_with_lines();
    for (std::size_t g = 0; g < needs.size(); ++g) {
      for (std::size_t s : by_kind[g]) {
        needs[g].earliest = std::max(needs[g].earliest, sections_[s].first);
        for (std::size_t e : contributors_[s]) {
          needs[g].earliest = std::max(needs[g].earliest, after[e]);
          needs[g].latest = std::min(needs[g].latest, before[e] - 1);
        }
      }
      needs[g].earliest = same_as[needs[g].earliest];
      needs[g].latest = same_as[needs[g].latest];
    }

    Configuration configuration;
    std::vector<Placed> placed = place_groups(needs);
    auto next = placed.begin();
    for (std::size_t i = 0; i < lines_.size(); ++i) {
      for (Section &section : standing_[i]) configuration.sections.push_back(std::move(section));
      for (; next != placed.end() && next->place == i; ++next) {
        std::vector<std::size_t> &group = by_kind[next->group];
        std::stable_sort(group.begin(), group.end(), [&](std::size_t a, std::size_t b) {
          return natural_less(*sections_[a].section.heading, *sections_[b].section.heading);
        });
        for (std::size_t s : group)
          configuration.sections.push_back(std::move(sections_[s].section));
      }
    }
    return configuration;
  }

 private:
  // Sorts element i's sections into the merged ones and those that stand at its place.
  void take(std::size_t i) {
    ElementLines &element = lines_[i];
    std::map<std::string, std::string> pieces;  // of merged sections: own blocks, then keyed
    std::vector<std::string> order;             // their headings, as first met
    auto piece = [&](const std::string &heading) -> std::string & {
      auto [it, fresh] = pieces.try_emplace(heading);
      if (fresh) order.push_back(heading);
      return it->second;
    };
    for (Section &own : element.own) {
      if (own.heading && merging_.contains(*own.heading)) {
        append_lines(piece(*own.heading), own.body.front().text);
      } else if (!folded_into_earlier(i, own)) {
        standing_[i].push_back(std::move(own));
      }
    }
    for (auto &[heading, text] : element.keyed) append_lines(piece(heading), text);
    for (const std::string &heading : order) contribute(i, heading, std::move(pieces[heading]));
  }

  // A line standing alone that an earlier element printed already: noted there as sent
  // by this element too.
  bool folded_into_earlier(std::size_t i, const Section &own) {
    if (!own.heading || has_body(own) || is_comment(*own.heading) || closes_block(*own.heading))
      return false;
    auto [it, fresh] = alone_.try_emplace(*own.heading, i, standing_[i].size());
    if (fresh || it->second.first == i) return false;
    standing_[it->second.first][it->second.second].body.push_back({lines_[i].source, ""});
    return true;
  }

  void contribute(std::size_t i, const std::string &heading, std::string text) {
    auto [it, fresh] = merged_at_.try_emplace(heading, sections_.size());
    if (fresh) {
      sections_.push_back({{heading, true, {}}, i});
      contributors_.emplace_back();
    }
    sections_[it->second].section.body.push_back({lines_[i].source, std::move(text)});
    contributors_[it->second].push_back(i);
  }

  // For each place, the place that prints the same: after the last element up to it that
  // has own lines (after none, the first).
  std::vector<std::size_t> places_with_lines() const {
    std::vector<std::size_t> same_as(lines_.size(), 0);
    for (std::size_t i = 1; i < same_as.size(); ++i)
      same_as[i] = standing_[i].empty() ? same_as[i - 1] : i;
    return same_as;
  }

  // For each element, the latest of the elements it depends on, directly or not: its
  // lines print after that one's own lines. 0 when there is none.
  static std::vector<std::size_t> latest_prerequisites(const View &view) {
    std::vector<std::size_t> latest(view.elements.size(), 0);
    for (std::size_t i = 0; i < latest.size(); ++i)
      for (std::size_t p : view.prerequisites[i])
        if (p < i) latest[i] = std::max({latest[i], p, latest[p]});  // a broken cycle's is not
    return latest;
  }

  // For each element, the first element with own lines that depends on it, directly or
  // not; the number of elements when there is none.
  std::vector<std::size_t> first_dependents(const View &view) const {
    std::vector<std::size_t> first(lines_.size(), lines_.size());
    for (std::size_t i = lines_.size(); i-- > 0;) {
      std::size_t reached = standing_[i].empty() ? first[i] : i;
      for (std::size_t p : view.prerequisites[i])
        if (p < i) first[p] = std::min(first[p], reached);
    }
    return first;
  }

  std::vector<ElementLines> lines_;
  std::set<std::string> merging_;
  std::vector<std::vector<Section>> standing_;
  std::map<std::string, std::pair<std::size_t, std::size_t>> alone_;  // element, section
  std::vector<MergedSection> sections_;
  std::vector<std::vector<std::size_t>> contributors_;  // of each merged section
  std::map<std::string, std::size_t> merged_at_;
};

}  // namespace

Configuration merge(const View &view, const InterfaceNamer &name_of,
                    const MessageRenderer &render) {
  std::vector<ElementLines> lines;
  lines.reserve(view.elements.size());
  for (const Element *element : view.elements) lines.push_back(lines_of(*element, name_of, render));
  return Layout(std::move(lines)).arrange(view);
}

std::string section_text(const Section &section) {
  std::string text;
  if (section.heading) text += *section.heading + '\n';
  for (const Contribution &contribution : section.body) append_lines(text, contribution.text);
  return text;
}

}  // namespace acfgctl
