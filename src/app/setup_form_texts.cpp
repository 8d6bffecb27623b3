// The wizard's text pages: the license to accept after the welcome page, the notes before the
// destination page and before the finish page. Each page is made only when the product has its
// text; its box shows the text as wpak carried it.
#include "app/core/setup_text_pages.h"
#include "app/main_form.h"
#include "app/setup_form.h"
#include "app/setup_text_resource.h"

namespace wendrix {

namespace {

constexpr int kPageLeft = 16;
constexpr int kPageWidth = 305;
constexpr int kHeadingTop = 16;
constexpr int kHeadingHeight = 41;
constexpr int kBoxTop = 60;
constexpr int kLicenseBoxHeight = 160;  // room below for the two choices
constexpr int kInfoBoxHeight = 190;     // room below for "Click Next to continue"
constexpr int kChoiceHeight = 17;
constexpr const char* kClickNextText = "Click Next to continue";

}  // namespace

win::TPanel* TfrmSetup::CreateTextPage(const std::string& heading, const char* resource, int boxHeight) {
  win::TPanel& page = Add<win::TPanel>(
      win::TPanelArgs{.base = {.at = {0, 0, 0, 0, win::TAlign::alClient}}, .bevelOuter = win::TBevelCut::bvNone});
  page.Add<win::TLabel>(win::TLabelArgs{.base = {.at = {kPageLeft, kHeadingTop, kPageWidth, kHeadingHeight}},
                                        .caption = heading, .autoSize = false, .wordWrap = true});
  page.Add<TTextBox>(win::TControlBase{.at = {kPageLeft, kBoxTop, kPageWidth, boxHeight}}, SetupTextResource(resource));
  page.Hide();
  return &page;
}

void TfrmSetup::CreateTextPages() {
  const TSetupControl& setup = mainForm_.SetupControl;
  if (!setup.LicenseFile.empty()) {
    pnlLicense = CreateTextPage(kLicenseHeading, kLicenseResource, kLicenseBoxHeight);
    const int top = kBoxTop + kLicenseBoxHeight + 10;
    const auto changed = [this] { flow_.LicenseChanged(); };
    rbLicenseAccept = &pnlLicense->Add<TRadioButton>(TRadioButtonArgs{
        .base = {.at = {kPageLeft, top, kPageWidth, kChoiceHeight}}, .caption = kLicenseAccept, .firstOfGroup = true,
        .onClick = changed});
    rbLicenseDecline = &pnlLicense->Add<TRadioButton>(TRadioButtonArgs{
        .base = {.at = {kPageLeft, top + kChoiceHeight + 4, kPageWidth, kChoiceHeight}}, .caption = kLicenseDecline,
        .checked = true, .onClick = changed});
  }
  const auto infoPage = [this](const char* resource) {
    win::TPanel* page = CreateTextPage(kInfoHeading, resource, kInfoBoxHeight);
    page->Add<win::TLabel>(win::TLabelArgs{.base = {.at = {kPageLeft, 256}}, .caption = kClickNextText});
    return page;
  };
  if (!setup.InfoBeforeFile.empty()) pnlInfoBefore = infoPage(kInfoBeforeResource);
  if (!setup.InfoAfterFile.empty()) pnlInfoAfter = infoPage(kInfoAfterResource);
}

}  // namespace wendrix
