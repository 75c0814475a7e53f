#include "sites/site.h"

#include "platform/secure_memory.h"
#include "sites/long_layout/layout_conversion.h"

namespace sites {

namespace {

// The text into `to`; memory it outgrows is wiped before it is let go.
void AssignText(std::string& to, std::string_view from) {
  if (from.size() > to.capacity()) platform::WipeString(to);
  to.assign(from);
}

}  // namespace

Site::~Site() {
  for (std::string& text : fields) platform::WipeString(text);
}

Site& Site::operator=(const Site& other) {
  if (this == &other) return *this;
  for (int f = 0; f < kFieldCount; ++f) AssignText(fields[f], other.fields[f]);
  layout = other.layout;
  id = other.id;
  created = other.created;
  changed = other.changed;
  return *this;
}

Site& Site::operator=(Site&& other) noexcept {
  if (this == &other) return *this;
  for (std::string& text : fields) platform::WipeString(text);
  fields = std::move(other.fields);
  layout = other.layout;
  id = other.id;
  created = other.created;
  changed = other.changed;
  return *this;
}

std::string Site::Utf8(Field field) const {
  if (layout == Layout::kLong) return Text(field);
  return DosFieldToLong(Text(field));
}

bool Site::BothNameAndAddressEmpty() const {
  if (layout == Layout::kDos) {
    return Text(Field::kSiteName).empty() && Text(Field::kAddress).empty();
  }
  // A long text of spaces is no name either, as an all-space DOS field is not.
  const auto blank = [](const std::string& text) {
    return text.find_first_not_of(' ') == std::string::npos;
  };
  return blank(Text(Field::kSiteName)) && blank(Text(Field::kAddress));
}

Site SiteFromRecord(const SiteRecord& record) {
  Site site(Layout::kDos);
  const std::array<std::string_view, kFieldCount> values = record.TrimmedFields();
  for (int i = 0; i < kFieldCount; ++i) AssignText(site.fields[i], values[i]);
  return site;
}

SiteRecord RecordFromSite(const Site& site) {
  SiteRecord record;
  for (const Field field : kAllFields) record.StoreField(field, site.Text(field));
  return record;
}

Site SiteFromLong(const LongSite& long_site) {
  Site site(Layout::kLong);
  site.fields = long_site.fields;
  site.id = long_site.id;
  site.created = long_site.created;
  site.changed = long_site.changed;
  return site;
}

Site SiteFromLong(const LongSiteView& view) {
  Site site(Layout::kLong);
  AssignLongSite(view, site);
  return site;
}

void AssignLongSite(const LongSiteView& view, Site& site) {
  site.layout = Layout::kLong;
  for (int f = 0; f < kFieldCount; ++f) AssignText(site.fields[f], view.fields[f]);
  site.id = view.id;
  site.created = view.created;
  site.changed = view.changed;
}

LongSite LongFromSite(const Site& site) {
  LongSite long_site;
  long_site.fields = site.fields;
  long_site.id = site.id;
  long_site.created = site.created;
  long_site.changed = site.changed;
  return long_site;
}

int FieldLimit(Layout layout, Field field) {
  return layout == Layout::kDos ? FieldWidth(field) : LongFieldLimit(field);
}

}  // namespace sites
