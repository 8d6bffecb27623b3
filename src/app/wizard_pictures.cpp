/*
 * Parses the carried wizard picture sets from their resources; a set the setup lacks is null.
 */
#include "app/wizard_pictures.h"

#include <string>

#include "app/setup_resource.h"

namespace wendrix {
namespace {

std::shared_ptr<const std::vector<TPicture>> LoadSet(const wchar_t* name) {
  const std::optional<std::string_view> bytes = CarriedResource(name);
  // A missing resource gives null, not an error.
  if (!bytes) return nullptr;
  try {
    const auto* data = reinterpret_cast<const uint8_t*>(bytes->data());
    return std::make_shared<const std::vector<TPicture>>(ReadPictureSet({data, bytes->size()}));
  } catch (const EBadPicture& e) {
    // A parse failure is raised again with a prefix saying the setup's picture is damaged.
    throw EBadPicture(std::string("The setup's wizard picture is damaged: ") + e.what());
  }
}

}  // namespace

TWizardPictures LoadWizardPictures() { return {LoadSet(L"WIZIMAGE"), LoadSet(L"WIZSMALL")}; }

}  // namespace wendrix
