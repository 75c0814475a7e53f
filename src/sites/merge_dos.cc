#include "sites/merge_dos.h"

#include <algorithm>
#include <string_view>
#include <unordered_map>

#include "platform/cp437.h"
#include "sites/site_record.h"

namespace sites {

namespace {

// A record's bytes, viewed in the table it lies in.
std::string_view RecordView(std::span<const uint8_t> table, size_t i) {
  return {reinterpret_cast<const char*>(table.data()) + i * kRecordSize, kRecordSize};
}

std::string_view FieldOf(std::string_view record, Field field) {
  const FieldLayout at = LayoutOf(field);
  return TrimTrailingSpaces(record.substr(static_cast<size_t>(at.offset),
                                          static_cast<size_t>(at.width)));
}

struct SiteKey {
  std::string_view name, address, user;
  bool operator==(const SiteKey&) const = default;
};

SiteKey KeyOf(std::string_view record) {
  return {FieldOf(record, Field::kSiteName), FieldOf(record, Field::kAddress),
          FieldOf(record, Field::kUsername)};
}

struct KeyHash {
  size_t operator()(const SiteKey& k) const {
    const std::hash<std::string_view> h;
    return (h(k.name) * 31 + h(k.address)) * 31 + h(k.user);
  }
};

// How often each file holds one exact record, and how often the merge keeps it.
struct Counts {
  int base = 0, ours = 0, theirs = 0;
  int kept = 0, emitted = 0;
};

struct KeyGroup {
  std::vector<Counts*> values;  // the distinct records of this key
  std::vector<std::string_view> theirs;  // theirs' records of this key, in order
  size_t next_theirs = 0;
  bool chosen = false;          // both sides changed the group differently
  int dropped = 0, taken = 0, kept = 0;
  bool listed = false;
  std::string_view name;
};

}  // namespace

DosMerge MergeDosTables(std::span<const uint8_t> ours, std::span<const uint8_t> theirs,
                        const std::span<const uint8_t>* base) {
  const size_t n_ours = ours.size() / kRecordSize;
  const size_t n_theirs = theirs.size() / kRecordSize;
  const size_t n_base = base ? base->size() / kRecordSize : 0;
  std::unordered_map<std::string_view, Counts> values;
  std::unordered_map<SiteKey, KeyGroup, KeyHash> groups;
  values.reserve(n_ours + n_theirs + n_base);
  groups.reserve(n_ours + n_theirs);
  const auto count = [&](std::span<const uint8_t> table, size_t n, int Counts::*side) {
    for (size_t i = 0; i < n; ++i) {
      const std::string_view record = RecordView(table, i);
      auto [it, fresh] = values.try_emplace(record);
      if (fresh) {
        KeyGroup& group = groups[KeyOf(record)];
        group.values.push_back(&it->second);
        group.name = FieldOf(record, Field::kSiteName);
      }
      ++(it->second.*side);
    }
  };
  count(ours, n_ours, &Counts::ours);
  count(theirs, n_theirs, &Counts::theirs);
  for (size_t i = 0; i < n_theirs; ++i) {
    const std::string_view record = RecordView(theirs, i);
    groups.find(KeyOf(record))->second.theirs.push_back(record);
  }
  if (base) count(*base, n_base, &Counts::base);

  // The three-way rule on each record's count, and on each key's group of
  // records to tell a choice from a clean change.
  for (auto& [key, group] : groups) {
    bool ours_same = true, theirs_same = true, both_same = true;
    for (Counts* c : group.values) {
      ours_same &= c->ours == c->base;
      theirs_same &= c->theirs == c->base;
      both_same &= c->ours == c->theirs;
      if (c->ours == c->theirs || c->theirs == c->base) {
        c->kept = c->ours;
      } else if (c->ours == c->base) {
        c->kept = c->theirs;
      } else {
        c->kept = std::max(c->ours, c->theirs);
      }
      group.kept += c->kept;
    }
    group.chosen = !ours_same && !theirs_same && !both_same;
  }

  DosMerge merge;
  size_t total = 0;
  for (const auto& [key, group] : groups) total += static_cast<size_t>(group.kept);
  // Exactly its size at once: a sealed table's text is not left behind in
  // memory a growing string let go of.
  merge.records.reserve(total * kRecordSize);
  std::vector<KeyGroup*> order;  // groups in the order of their first record
  std::vector<KeyGroup*> out;    // each merged record's group
  out.reserve(total);
  const auto take = [&](std::string_view record, KeyGroup& group, Counts& c) {
    ++c.emitted;
    merge.records.append(record);
    out.push_back(&group);
  };
  const auto list = [&](KeyGroup& group) {
    if (group.listed) return;
    group.listed = true;
    order.push_back(&group);
  };
  // Ours' records in order, a dropped one giving its place to theirs'
  // version of the same site, then the rest of theirs'.
  for (size_t i = 0; i < n_ours; ++i) {
    const std::string_view record = RecordView(ours, i);
    Counts& c = values.find(record)->second;
    KeyGroup& group = groups.find(KeyOf(record))->second;
    list(group);
    if (c.emitted < c.kept) {
      take(record, group, c);
      continue;
    }
    ++group.dropped;
    while (group.next_theirs < group.theirs.size()) {
      const std::string_view theirs_record = group.theirs[group.next_theirs++];
      Counts& t = values.find(theirs_record)->second;
      if (t.emitted < t.kept) {
        take(theirs_record, group, t);
        ++group.taken;
        break;
      }
    }
  }
  for (size_t i = 0; i < n_theirs; ++i) {
    const std::string_view record = RecordView(theirs, i);
    Counts& c = values.find(record)->second;
    KeyGroup& group = groups.find(KeyOf(record))->second;
    list(group);
    if (c.emitted < c.kept) {
      take(record, group, c);
      ++group.taken;
    }
  }

  // Kept twice where the other file brought a version of its own; a group
  // that only this file holds twice is the user's already.
  const auto twice = [](const KeyGroup& g) { return g.chosen && g.kept > 1 && g.taken > 0; };
  for (size_t i = 0; i < out.size(); ++i) {
    if (twice(*out[i])) merge.marked.push_back(static_cast<int>(i) + 1);
  }
  MergeSummary& s = merge.summary;
  for (const KeyGroup* group : order) {
    const std::string name = platform::Cp437ToUtf8(group->name);
    if (twice(*group)) {
      ++s.kept_twice;
      s.notes.push_back(name + ": changed on both sides; both versions kept and marked");
      continue;
    }
    if (group->chosen && group->kept == 1) {
      s.notes.push_back(name + ": changed on one side, deleted on the other; the change kept");
    }
    const int changed = std::min(group->dropped, group->taken);
    s.changed += changed;
    s.added += group->taken - changed;
    s.deleted += group->dropped - changed;
  }
  return merge;
}

}  // namespace sites
