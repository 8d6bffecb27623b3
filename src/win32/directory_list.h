// The classic directory list: the levels of the current path, each an open folder, followed by
// the subdirectories of the current directory as closed folders. Opening an entry (double-click
// or Enter) makes it the current directory.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "win32/control.h"

namespace wendrix::win {

struct TDirectoryListBoxArgs {
  TControlBase base{};
  int itemHeight = 16;
  std::function<void()> onChange{};  // every change of Directory
};

class TDirectoryListBox : public TWinControl {
 public:
  TDirectoryListBox(TWinControl& parent, const TDirectoryListBoxArgs& args);
  // Full path without a trailing backslash, except for a drive's root ("C:\").
  // At creation: the process's current directory.
  const std::string& Directory() const { return directory_; }
  // Text equal (ignoring case) to Directory is no change. Otherwise the path is made full,
  // its trailing backslash dropped, the list rebuilt and onChange run. A directory that cannot
  // be read shows only its path levels.
  void SetDirectory(const std::string& directory);
  // Switches to the drive's current directory (its root when it has none); the letter in
  // either case, the path shows it in capitals.
  void SetDrive(char drive);
  std::function<void()> onChange;

 protected:
  LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  bool Notify(WORD code) override;
  void MeasureItem(MEASUREITEMSTRUCT& item) override;
  void DrawItem(const DRAWITEMSTRUCT& item) override;
  void DpiChanged() override;

 private:
  struct Entry {
    std::string name;  // the root as "C:\", other levels by their name
    int level;         // indent
    bool open;         // a level of the current path
  };
  void BuildList();
  void OpenItem(int index);
  std::string PathOfItem(int index) const;
  std::vector<Entry> entries_;
  std::string directory_;
  int storedItemHeight_;
  int itemHeight_;
};

}  // namespace wendrix::win
