// A drop-down list of the machine's drives ("c: [label]").
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "win32/control.h"

namespace wendrix::win {

struct TDriveComboBoxArgs {
  TControlBase base{};
  // A user's selection: onClick runs while Drive still holds the old letter, then the new
  // letter is taken over and onChange runs. SetDrive runs onChange only.
  std::function<void()> onClick{};
  std::function<void()> onChange{};
};

class TDriveComboBox : public TWinControl {
 public:
  TDriveComboBox(TWinControl& parent, const TDriveComboBoxArgs& args);
  // Lower-case drive letter; at creation the drive of the current directory.
  char Drive() const { return drive_; }
  // Selects the drive (any case; a letter not in the list is still taken over) and runs
  // onChange when it differs from the current one.
  void SetDrive(char drive);
  // Selects the drive without running onChange: for following a directory list that already
  // shows that drive.
  void ShowDrive(char drive);
  // Reads the drives again.
  void BuildList();
  std::function<void()> onClick;
  std::function<void()> onChange;

 protected:
  bool Notify(WORD code) override;
  void MoveToBounds() override;

 private:
  void SelectItem(char drive);
  std::vector<char> letters_;
  char drive_ = 'c';
};

}  // namespace wendrix::win
