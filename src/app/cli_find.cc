/*
 * Prints sites as tab-separated lines or as one JSON document. The whole output is gathered in one
 * string and written once, so a table that fails to read part way prints no partial list. Line
 * output for both commands goes through the same helper, which keeps their columns alike.
 */
#include "app/cli_find.h"

#include "app/cli_json.h"
#include "app/cli_match.h"
#include "sites/site_table.h"

namespace app {

namespace {

void AppendLine(std::string& out, int number, const sites::Site& site) {
  out += std::to_string(number);
  for (const sites::Field field :
       {sites::Field::kSiteName, sites::Field::kAddress, sites::Field::kUsername}) {
    out.push_back('\t');
    out += site.Utf8(field);
  }
  out.push_back('\n');
}

}  // namespace

std::string SiteLines(sites::SiteState& state, const std::vector<int>& numbers) {
  std::string out;
  for (const int n : numbers) AppendLine(out, n, sites::SiteAt(state, n));
  return out;
}

int RunFindOrList(sites::SiteState& state, const ScriptOptions& options, const ScriptIo& io) {
  std::vector<int> numbers;
  if (options.command == ScriptCommand::kFind) {
    numbers = SitesHolding(state, options.target);
  } else {
    // Site numbers count from 1. For --list these serve the JSON branch; the plain list walks the
    // table itself.
    numbers.reserve(static_cast<size_t>(state.record_count));
    for (int n = 1; n <= state.record_count; ++n) numbers.push_back(n);
  }
  std::string out;
  if (options.json) {
    std::vector<NumberedSite> found;
    found.reserve(numbers.size());
    for (const int n : numbers) found.push_back({n, sites::SiteAt(state, n)});
    out = SiteListJson(io.file_name, found);
  } else if (options.command == ScriptCommand::kList) {
    // Read as they lie, a block at a time.
    const platform::Status read =
        sites::ForEachSite(state, state.record_count, [&out](int n, const sites::Site& site) {
          AppendLine(out, n, site);
          return true;
        });
    if (!read.ok()) {
      io.Say(read);
      return kScriptRefused;
    }
  } else {
    out = SiteLines(state, numbers);
  }
  io.output->write(out.data(), static_cast<std::streamsize>(out.size()));
  io.output->flush();
  // Checked after the flush, since a failed write of buffered text (a full disk, say) may show
  // only then.
  if (!*io.output) {
    io.Say("cannot write to standard output");
    return kScriptRefused;
  }
  // The output is already written: with --json a search without a match still prints a document,
  // its "sites" array empty, before this message.
  if (options.command == ScriptCommand::kFind && numbers.empty()) {
    io.Say("no site holds \"" + options.target + "\"");
    return kScriptNotFound;
  }
  return kScriptDone;
}

}  // namespace app
