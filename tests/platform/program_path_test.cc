#include "platform/program_path.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace platform {
namespace {

TEST(ReplaceAllTest, ReplacesEveryExactOccurrence) {
  EXPECT_EQ(ReplaceAll("C:\\EXE.EXE\\LINKVLT.EXE", ".EXE", ".INI"), "C:\\EXE.INI\\LINKVLT.INI");
  EXPECT_EQ(ReplaceAll("/opt/lv/LINKVLT.EXE", ".EXE", ".HLP"), "/opt/lv/LINKVLT.HLP");
}

TEST(ReplaceAllTest, IsCaseSensitive) {
  EXPECT_EQ(ReplaceAll("/opt/lv/linkvlt.exe", ".EXE", ".INI"), "/opt/lv/linkvlt.exe");
  EXPECT_EQ(ReplaceAll("A.Exe", ".EXE", ".INI"), "A.Exe");
}

TEST(ReplaceAllTest, WorksLeftToRightWithoutOverlap) {
  EXPECT_EQ(ReplaceAll("aaa", "aa", "b"), "ba");
  EXPECT_EQ(ReplaceAll("aaaa", "aa", "b"), "bb");
  EXPECT_EQ(ReplaceAll("a", "a", "aa"), "aa");  // the replacement is not searched again
  EXPECT_EQ(ReplaceAll("xyz", "q", "r"), "xyz");
  EXPECT_EQ(ReplaceAll("", "a", "b"), "");
  EXPECT_EQ(ReplaceAll("abc", "", "x"), "abc");
  EXPECT_EQ(ReplaceAll(".EXE.EXE", ".EXE", ""), "");
}

TEST(DosProgramPathTest, UpperCasesTheFileNameAndAddsExe) {
  EXPECT_EQ(DosProgramPath("/opt/lv/bin/linkvlt"), "/opt/lv/bin/LINKVLT.EXE");
  EXPECT_EQ(DosProgramPath("/opt/Lv/bin/linkvlt"), "/opt/Lv/bin/LINKVLT.EXE");
  // Bytes beyond ASCII stay as they are: upper-casing them would name another
  // file, or break the name's UTF-8.
  EXPECT_EQ(DosProgramPath("/x/café"), "/x/CAFé.EXE");
  EXPECT_EQ(DosProgramPath("/x/\xC4\x84"
                           "ab"),
            "/x/\xC4\x84"
            "AB.EXE");
  EXPECT_EQ(DosProgramPath("/ł€/\xFF"
                           "lv"),
            "/ł€/\xFF"
            "LV.EXE");
  EXPECT_EQ(DosProgramPath("/linkvlt"), "/LINKVLT.EXE");
}

TEST(DosProgramPathTest, LongPathsAreKeptWhole) {
  const std::string dir = "/" + std::string(100, 'd') + "/" + std::string(100, 'e');
  EXPECT_EQ(DosProgramPath(dir + "/linkvlt"), dir + "/LINKVLT.EXE");
}

TEST(ProgramPathTest, NamesTheRunningExecutable) {
  const std::filesystem::path exe = std::filesystem::canonical("/proc/self/exe");
  std::string upper = exe.filename().string();
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  EXPECT_EQ(ProgramPath(), exe.parent_path().string() + "/" + upper + ".EXE");
  EXPECT_EQ(ProgramDirectory(), exe.parent_path().string());
  EXPECT_TRUE(ProgramPath().ends_with("/PLATFORM_TESTS.EXE")) << ProgramPath();
}

}  // namespace
}  // namespace platform
