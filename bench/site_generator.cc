#include "bench/site_generator.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "sites/exchange/export_format.h"
#include "sites/sort_order.h"

namespace bench {

namespace {

// splitmix64: tiny, fast and fully specified, unlike the standard library's
// distributions, whose output differs between implementations.
class Random {
 public:
  explicit Random(uint64_t seed) : state_(seed) {}
  uint64_t Next() {
    uint64_t z = (state_ += 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
  }
  size_t Below(size_t n) { return static_cast<size_t>(Next() % n); }
  bool OneIn(size_t n) { return Below(n) == 0; }
  template <size_t N>
  std::string_view Pick(const std::array<std::string_view, N>& words) {
    return words[Below(N)];
  }

 private:
  uint64_t state_;
};

constexpr std::array<std::string_view, 48> kBrandWords = {
    "Northwind",  "Blue Heron", "Acme",     "Silverline", "Cedar",    "Harbor",      "Maple",
    "Orbit",      "Pioneer",    "Redwood",  "Summit",     "Granite",  "Lakeside",    "Copper",
    "Evergreen",  "Falcon",     "Golden",   "Horizon",    "Ironwood", "Juniper",     "Keystone",
    "Lighthouse", "Meadow",     "Nimbus",   "Oakridge",   "Pinnacle", "Quarry",      "Riverbend",
    "Sapphire",   "Tidewater",  "Unity",    "Valley",     "Willow",   "Yellowstone", "Zenith",
    "Alpine",     "Beacon",     "Crescent", "Driftwood",  "Emerald",  "Frontier",    "Glacier",
    "Highland",   "Indigo",     "Jasper",   "Kingfisher", "Lantern",  "Monarch"};
constexpr std::array<std::string_view, 24> kKinds = {
    "Bank",   "Credit Union", "Mail",     "Forum",   "Books",   "Photo Club",
    "Travel", "Insurance",    "Pharmacy", "Games",   "News",    "Cloud Drive",
    "Market", "Energy",       "Telecom",  "Library", "Gym",     "Airlines",
    "Hotels", "Streaming",    "Recipes",  "Tickets", "Support", "Wiki"};
constexpr std::array<std::string_view, 12> kTypes = {"Banking", "Email",   "Forum",  "Shopping",
                                                     "News",    "Work",    "Travel", "Games",
                                                     "Social",  "Utility", "Cloud",  "Health"};
constexpr std::array<std::string_view, 8> kDomains = {".com", ".org", ".net",  ".co.uk",
                                                      ".de",  ".io",  ".info", ".com.au"};
constexpr std::array<std::string_view, 10> kPaths = {
    "", "", "", "/login", "/account", "/members/signin", "/en/home", "/my", "/portal", "/secure"};
constexpr std::array<std::string_view, 24> kFirstNames = {
    "anna",  "ben",  "carla", "dave", "erin",   "frank", "greta", "hugo",
    "irene", "jack", "karen", "leo",  "maria",  "nick",  "olga",  "paul",
    "quinn", "rosa", "sam",   "tina", "ursula", "vic",   "wendy", "yusuf"};
constexpr std::array<std::string_view, 12> kLastNames = {"smith",  "jones", "miller", "brown",
                                                         "garcia", "novak", "weber",  "rossi",
                                                         "kim",    "silva", "okafor", "larsen"};
constexpr std::array<std::string_view, 16> kComments = {"Renew before the end of the year",
                                                        "Security question: name of first pet",
                                                        "Shared with the family",
                                                        "Uses two-factor codes from the phone",
                                                        "Old account, check before closing",
                                                        "Customer number on the back of the card",
                                                        "Newsletter every Friday",
                                                        "Changed password after the breach notice",
                                                        "Work laptop only",
                                                        "Monthly statement arrives on the 3rd",
                                                        "Membership runs until June",
                                                        "Ask support about the upgrade offer",
                                                        "PIN is not the same as the password",
                                                        "Linked to the savings account",
                                                        "Free tier, 15 GB",
                                                        "Recovery e-mail is the old address"};
// No '~': kAbsentText must occur nowhere.
constexpr std::string_view kPasswordChars =
    "abcdefghijkmnopqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789!#$%&*+-=?@";

std::string Lower(std::string_view text) {
  std::string out;
  for (const char c : text) {
    if (c == ' ') continue;
    out.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
  }
  return out;
}

sites::SiteRecord MakeSite(Random& random, bool rare) {
  std::string brand(random.Pick(kBrandWords));
  if (random.OneIn(3)) brand += " " + std::string(random.Pick(kBrandWords));
  const std::string_view kind = random.Pick(kKinds);
  const std::string name = brand + " " + std::string(kind);

  std::string address = random.OneIn(5) ? "http://" : "https://www.";
  address += Lower(brand);
  if (random.OneIn(2)) address += "-" + Lower(kind);
  address += random.Pick(kDomains);
  address += random.Pick(kPaths);

  std::string user;
  const std::string first(random.Pick(kFirstNames));
  const std::string last(random.Pick(kLastNames));
  switch (random.Below(4)) {
    case 0: user = first + std::to_string(random.Below(100)); break;
    case 1: user = first + "." + last; break;
    case 2: user = first.substr(0, 1) + last; break;
    default: user = first + "@" + last + ".net"; break;
  }

  std::string password;
  const size_t length = 8 + random.Below(8);
  for (size_t i = 0; i < length; ++i)
    password.push_back(kPasswordChars[random.Below(kPasswordChars.size())]);

  std::string comment;
  if (!random.OneIn(4)) comment = std::string(random.Pick(kComments));
  if (rare) comment = "Kestrelq vault key in the safe";

  sites::SiteRecord record;
  record.StoreField(sites::Field::kSiteName, name);
  record.StoreField(sites::Field::kAddress, address);
  record.StoreField(sites::Field::kSiteType, random.Pick(kTypes));
  record.StoreField(sites::Field::kUsername, user);
  record.StoreField(sites::Field::kPassword, password);
  record.StoreField(sites::Field::kComment, comment);
  return record;
}

}  // namespace

GeneratedTable GenerateSites(int count, uint64_t seed) {
  Random random(seed);
  GeneratedTable table;
  table.records.reserve(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    const bool rare = i % 100 == 42;
    table.records.push_back(MakeSite(random, rare));
    if (rare) ++table.rare_token_records;
  }
  return table;
}

std::vector<sites::SiteRecord> SortedCopy(std::vector<sites::SiteRecord> records) {
  sites::SortRecords(records);
  return records;
}

std::string TableBytes(const std::vector<sites::SiteRecord>& records) {
  std::string bytes;
  bytes.reserve(records.size() * sites::kRecordSize);
  for (const sites::SiteRecord& record : records)
    bytes.append(reinterpret_cast<const char*>(record.bytes.data()), record.bytes.size());
  return bytes;
}

std::string ExportText(const std::vector<sites::SiteRecord>& records) {
  std::string text;
  for (const sites::SiteRecord& record : records) sites::AppendExportLines(record, text);
  return text;
}

}  // namespace bench
