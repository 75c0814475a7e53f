/*
 * Finds the resource text by file name and returns it either raw or parsed. Both loaders go
 * through Locate, so they agree on the source: a program name leads to the .RES file beside it or,
 * failing that, to the built-in text.
 */
#include "toolkit/resource/resource_locator.h"

#include <optional>
#include <utility>

#include "platform/text_files.h"

namespace tk {

namespace {

constexpr std::string_view kProgramSuffix = ".EXE";

struct Source {
  std::string text;
  std::string name;  // as faults should name it
};

std::variant<Source, ResourceError> Locate(const std::string& resource_file_name) {
  std::string path = resource_file_name;
  // The size test keeps the subtraction from wrapping on short names. The match is exact, so
  // "APP.EXE" becomes "APP.RES", while "APP.exe" is opened as it stands.
  const bool is_program =
      path.size() >= kProgramSuffix.size() &&
      path.compare(path.size() - kProgramSuffix.size(), kProgramSuffix.size(), kProgramSuffix) == 0;
  if (is_program) {
    path.replace(path.size() - kProgramSuffix.size(), kProgramSuffix.size(), ".RES");
    // Only a .RES that is not there as a regular file leads to the built-in text; one that fails
    // to read is reported as an error.
    if (!platform::IsRegularFile(path)) {
      return Source{std::string(BuiltinResourceText()), resource_file_name + " (built in)"};
    }
  }
  std::optional<std::string> text = platform::ReadWholeFile(path, kMaxResourceBytes);
  if (!text) return ResourceError{path, 0, "cannot open"};
  return Source{std::move(*text), path};
}

}  // namespace

std::variant<std::string, ResourceError> LoadResourceText(const std::string& resource_file_name) {
  auto source = Locate(resource_file_name);
  if (auto* error = std::get_if<ResourceError>(&source)) return std::move(*error);
  return std::move(std::get<Source>(source).text);
}

std::variant<ResourceFile, ResourceError> LoadResources(const std::string& resource_file_name) {
  auto source = Locate(resource_file_name);
  if (auto* error = std::get_if<ResourceError>(&source)) return std::move(*error);
  const Source& found = std::get<Source>(source);
  return ResourceFile::Parse(found.text, found.name);
}

}  // namespace tk
