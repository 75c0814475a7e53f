// Test helpers: a temporary folder removed afterwards, and whole-file bytes.
#pragma once

#include <string>

namespace testing_support {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  std::string File(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// Changes the current folder for the lifetime of the object.
class ScopedChdir {
 public:
  explicit ScopedChdir(const std::string& path);
  ~ScopedChdir();

 private:
  std::string old_;
};

std::string ReadBytes(const std::string& path);  // "" when missing
void WriteBytes(const std::string& path, const std::string& bytes);
bool Exists(const std::string& path);
// Permission bits of a file (e.g. 0600), or -1 when missing.
int FileMode(const std::string& path);

// A source file of the repository (resources, fixtures).
std::string SourcePath(const std::string& relative);

}  // namespace testing_support
