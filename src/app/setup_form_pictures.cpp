// The wizard's pictures on the classic layout: the tall one fills the side panel's box on the
// welcome and finish pages in place of the gradient; the small one sits at the top of that box
// on the other pages, over the gradient. Without pictures the side panel stays as it was.
#include "app/setup_form.h"
#include "app/wizard_pictures.h"

namespace wendrix {

namespace {

// The box inside the lowered side panel, and the small picture's place at its top: 55 x 55
// pixels at 96 DPI, the size wizards have used for it.
constexpr int kSmallPictureSide = 55;
constexpr int kSmallPictureTop = 8;
constexpr int kSideBoxClientWidth = 118;

}  // namespace

void TfrmSetup::CreatePictures() {
  const TWizardPictures pictures = LoadWizardPictures();
  if (pictures.tall) {
    TPictureBoxArgs args{.pictures = pictures.tall};
    args.base.at = {0, 0, 0, 0, win::TAlign::alClient};
    picTall = &Panel3->Add<TPictureBox>(args);
  }
  if (pictures.small) {
    TPictureBoxArgs args{.pictures = pictures.small};
    args.base.at = {(kSideBoxClientWidth - kSmallPictureSide) / 2, kSmallPictureTop, kSmallPictureSide, kSmallPictureSide};
    args.base.visible = false;
    picSmall = &Panel3->Add<TPictureBox>(args);
  }
}

void TfrmSetup::ShowPicturesFor(TWizardPage page) {
  const bool outer = page == wpWelcome || page == wpFinish;
  if (picTall) picTall->SetVisible(outer);
  if (picSmall) picSmall->SetVisible(!outer);
}

}  // namespace wendrix
