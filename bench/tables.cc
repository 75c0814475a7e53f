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
    slot->rare_token_records = generated.rare_token_records;
  }
  return *slot;
}

}  // namespace bench
