/*
 * Passes arguments and paths on unchanged, taking the narrow strings as UTF-8 already.
 */
#include "args.h"

namespace vexo::jetdb {

std::vector<std::string> Utf8Arguments(int argc, char** argv) { return {argv, argv + argc}; }

std::filesystem::path PathFromUtf8(const std::string& utf8) { return std::filesystem::path(utf8); }

}  // namespace vexo::jetdb
