#include "app/core/setup_instance.h"

#include "app/core/sha256.h"

namespace wendrix {

std::string SetupInstanceLockName(const std::string& productId, TInstallScope scope) {
  std::string folded = productId;
  for (char& c : folded) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  TSha256 hash;
  hash.Update(folded.data(), folded.size());
  return std::string(scope == TInstallScope::Machine ? "Global\\" : "Local\\") + "WendrixSetup-" + hash.HexDigest();
}

}  // namespace wendrix
