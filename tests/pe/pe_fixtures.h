// The tiny executables of tests/data/pe and what their resources hold.
#pragma once
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace wendrix::pe::testing {

inline std::vector<uint8_t> ReadFixture(const std::string& name) {
  std::ifstream in(std::string(WENDRIX_SOURCE_DIR) + "/tests/data/pe/" + name, std::ios::binary);
  if (!in) throw std::runtime_error("missing fixture " + name);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// x64 with the resources last; i686 with relocations after them; i686 with debug sections and a
// symbol table after them as well.
inline const std::vector<std::string> kFixtures = {"tiny-x64.exe", "tiny-x86.exe", "tiny-x86-debug.exe"};

}  // namespace wendrix::pe::testing
