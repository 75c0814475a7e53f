#include "bench/tables.h"

#include <map>
#include <memory>

#include "bench/site_generator.h"

namespace bench {

const Table& TableOf(int count) {
  static std::map<int, std::unique_ptr<Table>> tables;
  std::unique_ptr<Table>& slot = tables[count];
  if (!slot) {
    GeneratedTable generated = GenerateSites(count);
    slot = std::make_unique<Table>();
    slot->count = count;
    slot->random_bytes = TableBytes(generated.records);
    slot->sorted = SortedCopy(std::move(generated.records));
    slot->sorted_bytes = TableBytes(slot->sorted);
    slot->sorted_text = ExportText(slot->sorted);
    for (int n = 1; n <= count; ++n) {
      const sites::SiteRecord& site = slot->sorted[static_cast<size_t>(n - 1)];
      for (const sites::Field field : sites::kAllFields) {
        if (sites::FieldContains(site.FieldView(field), kRareToken)) {
          slot->rare_token_numbers.push_back(n);
          break;
        }
      }
    }
  }
  return *slot;
}

}  // namespace bench
