#include "app/wizard_pictures.h"

#include <windows.h>

#include <string>

namespace wendrix {
namespace {

std::shared_ptr<const std::vector<TPicture>> LoadSet(const wchar_t* name) {
  HRSRC info = FindResourceW(nullptr, name, L"WPAK");
  if (!info) return nullptr;
  HGLOBAL loaded = LoadResource(nullptr, info);
  const auto* data = static_cast<const uint8_t*>(loaded ? LockResource(loaded) : nullptr);
  if (!data) return nullptr;
  try {
    return std::make_shared<const std::vector<TPicture>>(ReadPictureSet({data, SizeofResource(nullptr, info)}));
  } catch (const EBadPicture& e) {
    throw EBadPicture(std::string("The setup's wizard picture is damaged: ") + e.what());
  }
}

}  // namespace

TWizardPictures LoadWizardPictures() { return {LoadSet(L"WIZIMAGE"), LoadSet(L"WIZSMALL")}; }

}  // namespace wendrix
