#include "platform/printer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/output_file.h"
#include "support/common/scoped_path.h"
#include "support/common/temp_dir.h"

namespace platform {
namespace {

using testing_support::Exists;
using testing_support::ReadBytes;
using testing_support::TempDir;
using testing_support::WriteBytes;

TEST(IsPrinterDeviceTest, OnlyTheThreeExactNames) {
  EXPECT_TRUE(IsPrinterDevice("LPT1:"));
  EXPECT_TRUE(IsPrinterDevice("LPT2:"));
  EXPECT_TRUE(IsPrinterDevice("LPT3:"));
  for (const char* name : {"lpt1:", "LPT1", "LPT4:", "LPT0:", "PRN",
                           "PRN:", " LPT1:", "LPT1: ", "LPT1:x", "", "/dev/lp0"}) {
    EXPECT_FALSE(IsPrinterDevice(name)) << name;
  }
}

// A folder of fake printer ports and a fake spooler on PATH for one test.
class PrinterTest : public testing::Test {
 protected:
  void SetUp() override {
    setenv("LV_TEST_SPOOLED", (dir_.File("spooled")).c_str(), 1);
    routes_.device_prefix = dir_.File("lp");
    routes_.spooler = "fake-lp";
  }
  void TearDown() override { unsetenv("LV_TEST_SPOOLED"); }

  void InstallSpooler(const std::string& script) {
    const std::string path = dir_.File("bin/fake-lp");
    WriteBytes(path, "#!/bin/sh\n" + script + "\n");
    std::filesystem::permissions(path, std::filesystem::perms::owner_all);
  }

  TempDir dir_;
  // Our fake spoolers and the tools they use, and nothing else.
  testing_support::ScopedPath path_{dir_.File("bin"), {"cat"}};
  PrinterRoutes routes_;
};

TEST_F(PrinterTest, WritesToTheDeviceWhenItOpens) {
  WriteBytes(dir_.File("lp0"), "");
  WriteBytes(dir_.File("lp2"), "");
  PrinterOutput printer;
  ASSERT_TRUE(printer.Open("LPT1:", routes_).ok());
  EXPECT_TRUE(printer.is_open());
  EXPECT_FALSE(printer.via_spooler());
  ASSERT_TRUE(printer.Write("Page 1\r\n\f").ok());
  ASSERT_TRUE(printer.Close().ok());
  EXPECT_EQ(ReadBytes(dir_.File("lp0")), "Page 1\r\n\f");

  ASSERT_TRUE(printer.Open("LPT3:", routes_).ok());
  ASSERT_TRUE(printer.Write("three").ok());
  ASSERT_TRUE(printer.Close().ok());
  EXPECT_EQ(ReadBytes(dir_.File("lp2")), "three");
}

TEST_F(PrinterTest, DoesNotCreateAMissingDevice) {
  PrinterOutput printer;
  EXPECT_FALSE(printer.Open("LPT2:", routes_).ok());
  EXPECT_FALSE(Exists(dir_.File("lp1")));
}

TEST_F(PrinterTest, HandsTheTextToTheSpoolerOtherwise) {
  InstallSpooler("echo 'request id is lp-1'; echo noise >&2; cat > \"$LV_TEST_SPOOLED\"");
  PrinterOutput printer;
  ASSERT_TRUE(printer.Open("LPT2:", routes_).ok());
  EXPECT_TRUE(printer.via_spooler());
  const std::string text = std::string(200000, 'p') + "\r\nend\r\n";
  ASSERT_TRUE(printer.Write(text).ok());
  ASSERT_TRUE(printer.Close().ok());
  EXPECT_FALSE(printer.is_open());
  EXPECT_EQ(ReadBytes(dir_.File("spooled")), text);
}

TEST_F(PrinterTest, NoDeviceAndNoSpoolerMeansNotReady) {
  PrinterOutput printer;
  const Status s = printer.Open("LPT1:", routes_);
  EXPECT_FALSE(s.ok());
  EXPECT_EQ(s.message(), "LPT1: is not ready: " + dir_.File("lp0") +
                             ": No such file or directory; the print spooler fake-lp could not be "
                             "started: No such file or directory");
  EXPECT_FALSE(printer.is_open());
  EXPECT_FALSE(printer.Write("x").ok());
}

TEST_F(PrinterTest, ASpoolerThatFailsMakesCloseFail) {
  InstallSpooler("cat > /dev/null; exit 3");
  PrinterOutput printer;
  ASSERT_TRUE(printer.Open("LPT1:", routes_).ok());
  ASSERT_TRUE(printer.Write("text").ok());
  EXPECT_EQ(printer.Close().message(),
            "LPT1: the print spooler fake-lp did not take the text (exit status 3)");
  InstallSpooler("kill -9 $$");
  ASSERT_TRUE(printer.Open("LPT1:", routes_).ok());
  EXPECT_EQ(printer.Close().message(),
            "LPT1: the print spooler fake-lp did not take the text (ended by signal 9)");
}

TEST_F(PrinterTest, ASpoolerThatStopsReadingDoesNotKillTheProgram) {
  InstallSpooler("exit 0");
  PrinterOutput printer;
  ASSERT_TRUE(printer.Open("LPT1:", routes_).ok());
  Status s;
  for (int i = 0; i < 100 && s.ok(); ++i) s = printer.Write(std::string(100000, 'x'));
  const Status closed = printer.Close();
  EXPECT_FALSE(closed.ok());
  EXPECT_EQ(closed.code(), EPIPE);
}

TEST_F(PrinterTest, OtherNamesAreNotPrinters) {
  PrinterOutput printer;
  EXPECT_FALSE(printer.Open("PRN", routes_).ok());
  EXPECT_FALSE(printer.is_open());
}

TEST_F(PrinterTest, OpenOutputOpensPrinters) {
  if (Exists("/dev/lp0")) GTEST_SKIP() << "a real printer port is present";
  const std::string path = dir_.File("bin/lp");
  WriteBytes(path, "#!/bin/sh\ncat > \"$LV_TEST_SPOOLED\"\n");
  std::filesystem::permissions(path, std::filesystem::perms::owner_all);
  Status s;
  std::unique_ptr<OutputStream> out = OpenOutput("LPT1:", OutputOptions(), &s);
  ASSERT_NE(out, nullptr) << s.message();
  ASSERT_TRUE(out->Write("printed").ok());
  ASSERT_TRUE(out->Close().ok());
  EXPECT_EQ(ReadBytes(dir_.File("spooled")), "printed");
  EXPECT_FALSE(Exists(dir_.File("LPT1:")));
}

}  // namespace
}  // namespace platform
