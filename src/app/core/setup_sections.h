// The product's own install actions, as the configuration's sections after [Setup] give them:
//
//   [Tasks]        Name: desktopicon; Description: "Create a &desktop shortcut"; Flags: unchecked
//   [Files]        Source: "defaults\settings.json"; DestDir: "{userappdata}\Zorbit"; Flags: onlyifdoesntexist
//   [Icons]        Name: "{group}\Zorbit Manual"; Filename: "{app}\manual.pdf"
//   [Registry]     Root: HKA; Subkey: "Software\Zorbit Works\Zorbit"; ValueType: string; ValueName: "Path";
//                  ValueData: "{app}"; Flags: uninsdeletekey
//   [FileTypes]    Extension: .zrb; ProgId: ZorbitWorks.Zorbit.Document; Description: "Zorbit document";
//                  Command: """{app}\zorbit.exe"" ""%1"""; Icon: "{app}\zorbit.exe,1"
//   [Environment]  Name: Path; Append: "{app}\bin"
//   [Run]          Filename: "{app}\redist\vc_redist.x64.exe"; Parameters: "/install /quiet /norestart";
//                  StatusMsg: "Installing the Visual C++ runtime..."; OnlyIfFileMissing: "{sys}\vcruntime140.dll"
//   [UninstallRun] Filename: "{app}\zorbit.exe"; Parameters: "--remove-caches"; Flags: runhidden
//
// One entry a line, "Name: value" parameters separated by ";", a value in double quotes where it
// holds ";" or blanks, a quote inside a quoted value written twice. Paths and values keep their
// constants ({app}, {group}, ...) until the setup knows the machine's folders.
//
// The builder resolves [Files] before the setup carries it: one entry per archive file, its
// Source the file's stored name exactly (no wildcard), its DestDir the folder the file goes into
// (recursesubdirs already applied), so that the setup only looks a stored name up.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace wendrix {

// A Tasks: parameter: the entry is done when any of the named tasks was chosen; empty: always.
using TTaskCondition = std::vector<std::string>;

struct TTaskEntry {
  std::string Name;         // letters, digits and "_"; compared without regard to case
  std::string Description;  // the check box's text ("&" marks its access key)
  bool Unchecked = false;   // Flags: unchecked
};

struct TFileEntry {
  std::string Source;   // a stored name of the product's archive (the vendor's: a pattern)
  std::string DestDir;  // with constants
  bool OnlyIfDoesntExist = false;
  bool UninsNeverUninstall = false;
  bool IgnoreVersion = false;
  bool RestartReplace = false;  // in use after closing: replaced at the next restart
  bool RecurseSubdirs = false;  // the vendor's entry only: resolved away by the builder
  TTaskCondition Tasks;
};

struct TIconEntry {
  std::string Name;      // the shortcut's path without ".lnk", with constants
  std::string Filename;  // the target
  std::string Parameters;
  std::string WorkingDir;
  std::string IconFilename;
  int32_t IconIndex = 0;
  std::string Comment;
  TTaskCondition Tasks;
};

// HKA: the scope's root (HKLM for the machine, HKCU for one user).
enum class TSectionRoot { HKLM, HKCU, HKA };
enum class TRegistryValueType { None, String, ExpandSz, MultiSz, Dword, Qword, Binary };

struct TRegistryEntry {
  TSectionRoot Root = TSectionRoot::HKA;
  std::string Subkey;  // with constants; no leading or trailing backslash
  TRegistryValueType ValueType = TRegistryValueType::None;
  std::string ValueName;  // "" the key's default value
  std::string ValueData;  // with constants; multisz: "{break}" between strings; binary: "01 a2 ff"
  bool UninsDeleteValue = false;
  bool UninsDeleteKey = false;
  bool UninsDeleteKeyIfEmpty = false;
  bool CreateValueIfDoesntExist = false;
  bool DeleteValue = false;  // deletes the value before anything else
  bool DeleteKey = false;    // deletes the key (and its subkeys) before anything else
  bool PreserveStringType = false;
  TTaskCondition Tasks;
};

struct TFileTypeEntry {
  std::string Extension;    // ".zrb"
  std::string ProgId;       // "ZorbitWorks.Zorbit.Document"
  std::string Description;  // the ProgId's default value
  std::string Command;      // its shell\open\command, with constants
  std::string Icon;         // its DefaultIcon, with constants; "" none
  TTaskCondition Tasks;
};

struct TEnvironmentEntry {
  std::string Name;    // the variable
  std::string Value;   // Value: sets the variable (with constants)
  std::string Append;  // Append: adds one ";"-separated entry at the end (with constants)
  TTaskCondition Tasks;
};

// A program of [Run] (started by the setup) or [UninstallRun] (by the uninstaller, before it
// removes anything). Waited for unless NoWait; an exit code other than 0, 3010 or 1641 fails
// unless IgnoreExitCode (see run_programs.h).
struct TRunEntry {
  std::string Filename;    // with constants; with ShellExec also a document or a URL
  std::string Parameters;  // with constants
  std::string WorkingDir;  // with constants; "" the program's folder
  std::string StatusMsg;   // shown while it runs ([Run] only)
  std::string Description;  // the finish page's check box (postinstall only)
  bool NoWait = false;
  bool RunHidden = false;
  bool SkipIfSilent = false;
  bool SkipIfNotSilent = false;
  bool PostInstall = false;  // a check box on the finish page, run when the user leaves it checked
  bool Unchecked = false;    // the check box starts cleared
  bool RunAsOriginalUser = false;
  bool ShellExec = false;
  bool IgnoreExitCode = false;
  // Not run when present: "ROOT\Subkey" a registry key, "ROOT\Subkey|Name" a value of it.
  std::string OnlyIfMissing;
  std::string OnlyIfFileMissing;  // with constants
  TTaskCondition Tasks;
};

struct TSetupSections {
  std::vector<TTaskEntry> Tasks;
  std::vector<TFileEntry> Files;
  std::vector<TIconEntry> Icons;
  std::vector<TRegistryEntry> Registry;
  std::vector<TFileTypeEntry> FileTypes;
  std::vector<TEnvironmentEntry> Environment;
  std::vector<TRunEntry> Run;
  std::vector<TRunEntry> UninstallRun;
  bool Empty() const {
    return Tasks.empty() && Files.empty() && Icons.empty() && Registry.empty() && FileTypes.empty() &&
           Environment.empty() && Run.empty() && UninstallRun.empty();
  }
};

}  // namespace wendrix
