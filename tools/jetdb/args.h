// The command line as UTF-8 texts, and UTF-8 texts as file paths.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace vexo::jetdb {

std::vector<std::string> Utf8Arguments(int argc, char** argv);
std::filesystem::path PathFromUtf8(const std::string& utf8);

}  // namespace vexo::jetdb
