// The entry form edits a DOS record's bytes in place, through the offsets and
// lengths its resource gives its six fields; every other reader of a record
// goes by sites::kFields. The two must describe the same record.
#include <gtest/gtest.h>

#include <string>
#include <variant>

#include "sites/site_record.h"
#include "support/program_fixture.h"
#include "toolkit/resource/resource_file.h"
#include "toolkit/resource/resource_locator.h"
#include "toolkit/screen/keys.h"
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

// A resource file beside the program with the user name's and the
// password's places swapped would have the form write each into the other's
// bytes, and every other screen show them swapped: the form is refused as a
// resource that cannot be loaded, and the data file keeps every byte.
class EntryFormResourceTest : public testing_support::ProgramTest {};

TEST_F(EntryFormResourceTest, AFormWhoseFieldsAreNotTheRecordsIsALoadError) {
  WriteSites({{"alpha", "http://a", "", "me", "secret"}});
  const std::string before = testing_support::ReadBytes(dir.File("SITES.DAT"));
  std::string resources =
      testing_support::ReadBytes(testing_support::SourcePath("resources/LINKVLT.RES"));
  const size_t user = resources.find("offset=107 length=15");
  const size_t password = resources.find("offset=122 length=15");
  ASSERT_NE(user, std::string::npos);
  ASSERT_NE(password, std::string::npos);
  resources.replace(user, 10, "offset=122");
  resources.replace(password, 10, "offset=107");
  testing_support::WriteBytes(dir.File("LINKVLT.RES"), resources);
  backend.PushKeys({tk::kKeyEnter, 'l', tk::kKeyEnter, 'E', 'x', tk::kKeyEnter});
  EXPECT_EQ(RunProgram(), 1);
  EXPECT_EQ(Row(1).substr(0, 30), "LOAD ERROR: getsitedata.INIT()");
  EXPECT_NE(errors.str().find("field 4 must be the record's Username, a text field at offset "
                              "107, 15 long"),
            std::string::npos)
      << errors.str();
  EXPECT_EQ(testing_support::ReadBytes(dir.File("SITES.DAT")), before);
}
