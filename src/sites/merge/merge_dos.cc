#include "sites/merge/merge_dos.h"

#include <algorithm>
#include <cstring>
#include <memory_resource>
#include <numeric>
#include <random>
#include <string_view>
#include <vector>

#include "platform/cp437.h"
#include "platform/large_pages.h"
#include "sites/merge/merge_index.h"
#include "sites/site_record.h"

namespace sites {

namespace {

// A record's bytes, viewed in the table it lies in.
std::string_view RecordView(std::span<const uint8_t> table, size_t i) {
  return {reinterpret_cast<const char*>(table.data()) + i * kRecordSize, kRecordSize};
}

// A site is known by its name, address and user name. Their fields lie at
// fixed places, padded with spaces, so two sites' trimmed fields are equal
// exactly when the fields' bytes are: the key is compared and hashed where
// it lies, [0, 92) and [107, 122) of the record.
constexpr size_t kKeyFront = 92;  // name and address
constexpr size_t kUserAt = 107, kUserWidth = 15;
static_assert(LayoutOf(Field::kSiteName).offset == 0 &&
              LayoutOf(Field::kAddress).offset + LayoutOf(Field::kAddress).width == kKeyFront &&
              LayoutOf(Field::kUsername).offset == kUserAt &&
              LayoutOf(Field::kUsername).width == kUserWidth);

struct SiteKey {
  const char* record;
  bool operator==(const SiteKey& other) const {
    return std::memcmp(record, other.record, kKeyFront) == 0 &&
           std::memcmp(record + kUserAt, other.record + kUserAt, kUserWidth) == 0;
  }
  std::string_view name() const {
    return TrimTrailingSpaces({record, static_cast<size_t>(FieldWidth(Field::kSiteName))});
  }
};

SiteKey KeyOf(std::string_view record) { return {record.data()}; }

uint64_t Word(const char* at) {
  uint64_t word;
  std::memcpy(&word, at, sizeof word);
  return word;
}

// The hashes of records and keys: words of eight bytes mixed in four
// lanes, so that the multiplications of a record overlap. The seed is
// fresh for every merge, so that a file made to collide in the index
// cannot make the merge crawl.
class RecordHasher {
 public:
  explicit RecordHasher(uint64_t seed) : seed_(seed) {}

  uint64_t Record(std::string_view record) const {
    static_assert(kRecordSize % 32 == 0);
    uint64_t lane[4] = {seed_, seed_ ^ kOdd[1], seed_ ^ kOdd[2], seed_ ^ kOdd[3]};
    for (size_t at = 0; at < kRecordSize; at += 32) {
      for (size_t i = 0; i < 4; ++i) lane[i] = Step(lane[i], Word(record.data() + at + 8 * i));
    }
    return Finish(lane[0] ^ Rotate(lane[1], 16) ^ Rotate(lane[2], 32) ^ Rotate(lane[3], 48));
  }

  // The key's bytes in words; the last word of each part overlaps the one
  // before rather than reading past the part.
  uint64_t Key(const SiteKey& key) const {
    const char* r = key.record;
    uint64_t lane[4] = {seed_, seed_ ^ kOdd[1], seed_ ^ kOdd[2], seed_ ^ kOdd[3]};
    for (size_t at = 0; at + 32 <= 64; at += 32) {
      for (size_t i = 0; i < 4; ++i) lane[i] = Step(lane[i], Word(r + at + 8 * i));
    }
    lane[0] = Step(lane[0], Word(r + 64));
    lane[1] = Step(lane[1], Word(r + 72));
    lane[2] = Step(lane[2], Word(r + 80));
    lane[3] = Step(lane[3], Word(r + kKeyFront - 8));
    lane[0] = Step(lane[0], Word(r + kUserAt));
    lane[1] = Step(lane[1], Word(r + kUserAt + kUserWidth - 8));
    return Finish(lane[0] ^ Rotate(lane[1], 16) ^ Rotate(lane[2], 32) ^ Rotate(lane[3], 48));
  }

 private:
  static constexpr uint64_t kOdd[4] = {0x9E3779B97F4A7C15ull, 0xC2B2AE3D27D4EB4Full,
                                       0x165667B19E3779F9ull, 0xD6E8FEB86659FD93ull};
  static uint64_t Rotate(uint64_t x, int by) { return (x << by) | (x >> (64 - by)); }
  static uint64_t Step(uint64_t h, uint64_t word) {
    return Rotate(h ^ (word * kOdd[0]), 31) * kOdd[1];
  }
  // Every bit of the input reaches the low bits, which pick the slot.
  static uint64_t Finish(uint64_t h) {
    h ^= h >> 33;
    h *= 0xFF51AFD7ED558CCDull;
    h ^= h >> 33;
    h *= 0xC4CEB9FE1A85EC53ull;
    return h ^ (h >> 33);
  }
  uint64_t seed_;
};

constexpr uint32_t kEnd = MergeIndex::kNone;

// One exact record: how often each file holds it, and how often the merge
// keeps it.
struct Value {
  std::string_view record;
  int base = 0, ours = 0, theirs = 0;
  int kept = 0, emitted = 0;
  uint32_t group = 0;
  uint32_t next_in_group = kEnd;
};

// The records of one site (name, address, user name).
struct KeyGroup {
  SiteKey key;
  uint32_t first_value = kEnd;
  // Theirs' records of this site in their order, linked through
  // next_theirs[], and the next one not looked at yet.
  uint32_t first_theirs = kEnd, last_theirs = kEnd, cursor = kEnd;
  bool chosen = false;  // both sides changed the group differently
  int dropped = 0, taken = 0, kept = 0;
  bool listed = false;
};

}  // namespace

DosMerge MergeDosTables(std::span<const uint8_t> ours, std::span<const uint8_t> theirs,
                        const std::span<const uint8_t>* base) {
  const size_t n_ours = ours.size() / kRecordSize;
  const size_t n_theirs = theirs.size() / kRecordSize;
  const size_t n_base = base ? base->size() / kRecordSize : 0;
  // Most records of the other tables are ours at the same place: they take
  // ours' values with no hash and no lookup. Only the rest are looked up,
  // and only they can bring values and sites of their own, which bounds the
  // size of the indexes.
  // Every index and list below is fresh memory of up to megabytes: on large
  // pages, a few page faults rather than one for every 4 KiB.
  platform::LargePageMemory memory;
  using Numbers = std::pmr::vector<uint32_t>;
  const auto unlike_ours = [&](std::span<const uint8_t> table, size_t n) {
    Numbers rest(&memory);
    for (size_t i = 0; i < n; ++i) {
      if (i >= n_ours || std::memcmp(table.data() + i * kRecordSize, ours.data() + i * kRecordSize,
                                     kRecordSize) != 0) {
        rest.push_back(static_cast<uint32_t>(i));
      }
    }
    return rest;
  };
  Numbers all_ours(n_ours, &memory);
  std::iota(all_ours.begin(), all_ours.end(), 0u);
  const Numbers theirs_rest = unlike_ours(theirs, n_theirs);
  const Numbers base_rest = base ? unlike_ours(*base, n_base) : Numbers(&memory);
  const size_t most = n_ours + theirs_rest.size() + base_rest.size();
  std::pmr::vector<Value> values(&memory);
  std::pmr::vector<KeyGroup> groups(&memory);
  values.reserve(most);
  groups.reserve(most);
  MergeIndex value_index(most, &memory), group_index(most, &memory);
  Numbers ours_value(n_ours, &memory), theirs_value(n_theirs, &memory);
  std::pmr::vector<uint64_t> hashes(&memory), key_hashes(&memory);
  const RecordHasher hasher(std::random_device{}() * 0x9E3779B97F4A7C15ull ^
                            std::random_device{}());
  // Counts the n records of a table: those listed in `looked` (in order)
  // found or added by their bytes, the others as ours at the same place.
  const auto count = [&](std::span<const uint8_t> table, size_t n, const Numbers& looked,
                         int Value::*side, uint32_t* value_of) {
    // The hashes first, so that each lookup's slot is asked for well before
    // it is needed.
    constexpr size_t kAhead = 16;
    const size_t m = looked.size();
    hashes.resize(m);
    key_hashes.resize(m);
    for (size_t j = 0; j < m; ++j) {
      hashes[j] = hasher.Record(RecordView(table, looked[j]));
      key_hashes[j] = hasher.Key(KeyOf(RecordView(table, looked[j])));
    }
    size_t j = 0;
    for (size_t i = 0; i < n; ++i) {
      if (j == m || looked[j] != i) {
        ++(values[ours_value[i]].*side);
        if (value_of) value_of[i] = ours_value[i];
        continue;
      }
      if (j + kAhead < m) {
        value_index.Prefetch(hashes[j + kAhead]);
        group_index.Prefetch(key_hashes[j + kAhead]);
      }
      const std::string_view record = RecordView(table, i);
      bool added = false;
      const uint32_t v = value_index.FindOrAdd(
          hashes[j], [&](uint32_t e) { return values[e].record == record; },
          static_cast<uint32_t>(values.size()), &added);
      if (added) {
        values.push_back({record});
        const SiteKey key = KeyOf(record);
        bool new_group = false;
        const uint32_t g = group_index.FindOrAdd(
            key_hashes[j], [&](uint32_t e) { return groups[e].key == key; },
            static_cast<uint32_t>(groups.size()), &new_group);
        if (new_group) groups.push_back({key});
        values[v].group = g;
        values[v].next_in_group = groups[g].first_value;
        groups[g].first_value = v;
      }
      ++(values[v].*side);
      if (value_of) value_of[i] = v;
      ++j;
    }
  };
  count(ours, n_ours, all_ours, &Value::ours, ours_value.data());
  count(theirs, n_theirs, theirs_rest, &Value::theirs, theirs_value.data());
  if (base) count(*base, n_base, base_rest, &Value::base, nullptr);
  Numbers next_theirs(n_theirs, kEnd, &memory);
  for (size_t i = 0; i < n_theirs; ++i) {
    KeyGroup& group = groups[values[theirs_value[i]].group];
    const auto at = static_cast<uint32_t>(i);
    if (group.first_theirs == kEnd) {
      group.first_theirs = group.cursor = at;
    } else {
      next_theirs[group.last_theirs] = at;
    }
    group.last_theirs = at;
  }

  // The three-way rule on each record's count, and on each key's group of
  // records to tell a choice from a clean change.
  size_t total = 0;
  for (KeyGroup& group : groups) {
    bool ours_same = true, theirs_same = true, both_same = true;
    for (uint32_t v = group.first_value; v != kEnd; v = values[v].next_in_group) {
      Value& c = values[v];
      ours_same &= c.ours == c.base;
      theirs_same &= c.theirs == c.base;
      both_same &= c.ours == c.theirs;
      if (c.ours == c.theirs || c.theirs == c.base) {
        c.kept = c.ours;
      } else if (c.ours == c.base) {
        c.kept = c.theirs;
      } else {
        c.kept = std::max(c.ours, c.theirs);
      }
      group.kept += c.kept;
    }
    group.chosen = !ours_same && !theirs_same && !both_same;
    total += static_cast<size_t>(group.kept);
  }

  DosMerge merge;
  merge.records.reserve(total);
  Numbers order(&memory);  // groups in the order of their first record
  Numbers out(&memory);    // each merged record's group
  out.reserve(total);
  const auto take = [&](uint32_t v) {
    ++values[v].emitted;
    merge.records.push_back(reinterpret_cast<const uint8_t*>(values[v].record.data()));
    out.push_back(values[v].group);
  };
  const auto list = [&](uint32_t g) {
    if (groups[g].listed) return;
    groups[g].listed = true;
    order.push_back(g);
  };
  // Ours' records in order, a dropped one giving its place to theirs'
  // version of the same site, then the rest of theirs'.
  for (size_t i = 0; i < n_ours; ++i) {
    const uint32_t v = ours_value[i];
    const uint32_t g = values[v].group;
    KeyGroup& group = groups[g];
    list(g);
    if (values[v].emitted < values[v].kept) {
      take(v);
      continue;
    }
    ++group.dropped;
    for (; group.cursor != kEnd; group.cursor = next_theirs[group.cursor]) {
      const uint32_t t = theirs_value[group.cursor];
      if (values[t].emitted < values[t].kept) {
        take(t);
        ++group.taken;
        group.cursor = next_theirs[group.cursor];
        break;
      }
    }
  }
  for (size_t i = 0; i < n_theirs; ++i) {
    const uint32_t v = theirs_value[i];
    list(values[v].group);
    if (values[v].emitted < values[v].kept) {
      take(v);
      ++groups[values[v].group].taken;
    }
  }

  // Kept twice where the other file brought a version of its own; a group
  // that only this file holds twice is the user's already.
  const auto twice = [](const KeyGroup& g) { return g.chosen && g.kept > 1 && g.taken > 0; };
  for (size_t i = 0; i < out.size(); ++i) {
    if (twice(groups[out[i]])) merge.marked.push_back(static_cast<int>(i) + 1);
  }
  MergeSummary& s = merge.summary;
  for (const uint32_t g : order) {
    const KeyGroup* group = &groups[g];
    if (twice(*group)) {
      ++s.kept_twice;
      s.notes.push_back(platform::Cp437ToUtf8(group->key.name()) +
                        ": changed on both sides; both versions kept and marked");
      continue;
    }
    if (group->chosen && group->kept == 1) {
      s.notes.push_back(platform::Cp437ToUtf8(group->key.name()) +
                        ": changed on one side, deleted on the other; the change kept");
    }
    const int changed = std::min(group->dropped, group->taken);
    s.changed += changed;
    s.added += group->taken - changed;
    s.deleted += group->dropped - changed;
  }
  return merge;
}

}  // namespace sites
