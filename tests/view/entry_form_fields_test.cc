// The entry form edits a DOS record's bytes in place, through the offsets and
// lengths its resource gives its six fields; every other reader of a record
// goes by sites::kFields. The two must describe the same record.
#include <gtest/gtest.h>

#include <string>
#include <variant>

#include "sites/site_record.h"
#include "toolkit/resource/resource_file.h"
#include "toolkit/resource/resource_locator.h"
#include "ui/commands.h"

namespace view {
namespace {

const tk::FormSpec& SiteDataForm() {
  static const tk::ResourceFile resources = [] {
    auto parsed = tk::ResourceFile::Parse(tk::BuiltinResourceText(), "LINKVLT.RES");
    if (auto* error = std::get_if<tk::ResourceError>(&parsed)) {
      ADD_FAILURE() << error->ToString();
      return tk::ResourceFile{};
    }
    return std::get<tk::ResourceFile>(std::move(parsed));
  }();
  static const tk::FormSpec empty;
  const tk::FormSpec* form = resources.Form(ui::kFormSiteData);
  return form ? *form : empty;
}

const tk::ControlSpec* ControlWithId(const tk::FormSpec& form, int id) {
  for (const tk::ControlSpec& c : form.controls)
    if (c.id == id) return &c;
  return nullptr;
}

TEST(EntryFormFieldsTest, TheFormsFieldsAreTheRecordsFields) {
  const tk::FormSpec& form = SiteDataForm();
  ASSERT_FALSE(form.controls.empty()) << "no site data form in the built-in resources";
  EXPECT_EQ(form.data_size, sites::kRecordSize);
  for (const sites::Field field : sites::kAllFields) {
    const int id = static_cast<int>(field) + 1;
    SCOPED_TRACE(std::string(sites::FieldLabel(field)));
    const tk::ControlSpec* control = ControlWithId(form, id);
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(control->kind, tk::ControlKind::kTextField);
    EXPECT_EQ(control->offset, sites::LayoutOf(field).offset);
    EXPECT_EQ(control->length, sites::LayoutOf(field).width);
    EXPECT_EQ(control->password, field == sites::Field::kPassword);
  }
}

}  // namespace
}  // namespace view
