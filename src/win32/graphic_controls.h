// Windowless controls painted by their parent: label, bevel, progress gauge and path label.
#pragma once
#include <string>

#include "win32/control.h"

namespace wendrix::win {

struct TLabelArgs {
  TControlBase base{};  // with autoSize, width and height are computed from the text
  std::string caption{};  // "&" underlines the next letter
  bool autoSize = true;
  bool wordWrap = false;
  bool transparent = false;  // false: the parent's colour (or `color`) is painted beneath
  TColor color = clDefault;  // clDefault: the parent's colour
  bool showAccelChar = true;  // false: "&" is shown as it is
};

class TLabel : public TGraphicControl {
 public:
  TLabel(TWinControl& parent, const TLabelArgs& args);
  const std::string& Caption() const { return caption_; }
  void SetCaption(const std::string& caption);
  bool WordWrap() const { return wordWrap_; }
  bool ShowAccelChar() const { return showAccelChar_; }
  void Paint(HDC dc, const RECT& client) override;
  bool Opaque() const override { return !transparent_; }

 protected:
  void DpiChanged() override {
    if (autoSize_) AdjustSize();
  }

 private:
  void AdjustSize();
  UINT DrawFlags() const;
  std::string caption_;
  bool autoSize_;
  bool wordWrap_;
  bool transparent_;
  TColor color_;
  bool showAccelChar_;
};

enum class TBevelShape { bsBox, bsFrame, bsTopLine, bsBottomLine, bsLeftLine, bsRightLine };
enum class TBevelStyle { bsLowered, bsRaised };

struct TBevelArgs {
  TControlBase base{};
  TBevelShape shape = TBevelShape::bsBox;
  TBevelStyle style = TBevelStyle::bsLowered;
};

class TBevel : public TGraphicControl {
 public:
  TBevel(TWinControl& parent, const TBevelArgs& args);
  void Paint(HDC dc, const RECT& client) override;

 private:
  TBevelShape shape_;
  TBevelStyle style_;
};

// A horizontal progress bar: the done part in the fore colour, the rest in the back colour,
// the percentage written in the middle in the opposite colour of what lies beneath.
struct TGaugeArgs {
  TControlBase base{};
  int minValue = 0;
  int maxValue = 100;
  int progress = 0;
  bool border = true;  // a single black line around it
  TColor foreColor = clBlack;
  TColor backColor = clWhite;
};

class TGauge : public TGraphicControl {
 public:
  TGauge(TWinControl& parent, const TGaugeArgs& args);
  int Progress() const { return progress_; }
  // Kept within the range; repaints only when the value changed.
  void SetProgress(int progress);
  // The whole percentage done, 0..100.
  int PercentDone() const;
  void Paint(HDC dc, const RECT& client) override;
  bool Opaque() const override { return true; }

 private:
  int minValue_;
  int maxValue_;
  int progress_;
  bool border_;
  TColor foreColor_;
  TColor backColor_;
};

// Shows a directory, shortened in the middle with an ellipsis when it does not fit. The full
// text is always what DirName returns.
struct TDirLabelArgs {
  TControlBase base{};
  std::string dirName{};
};

class TDirLabel : public TGraphicControl {
 public:
  TDirLabel(TWinControl& parent, const TDirLabelArgs& args);
  const std::string& DirName() const { return dirName_; }
  void SetDirName(const std::string& dirName);
  void Paint(HDC dc, const RECT& client) override;

 private:
  std::string dirName_;
};

}  // namespace wendrix::win
