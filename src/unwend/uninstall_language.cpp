#include "unwend/uninstall_language.h"

#include <windows.h>

#include <vector>

#include "messages/language_choice.h"
#include "unwend/core/uninstall_texts.h"
#include "win32/application.h"
#include "win32/message_dlg.h"

namespace wendrix::unwend {
namespace {

// The tables are RCDATA resources numbered from here on, without gaps (unwend.rc).
constexpr int kFirstTableResource = 101;
constexpr WORD kRawData = 10;  // the resource type RCDATA

// The tables carried; one that does not read is left out (the native tests read every file).
std::vector<TMessageTable> CarriedTables() {
  std::vector<TMessageTable> tables;
  HMODULE module = GetModuleHandleW(nullptr);
  for (int id = kFirstTableResource;; ++id) {
    HRSRC resource = FindResourceW(module, MAKEINTRESOURCEW(id), MAKEINTRESOURCEW(kRawData));
    if (!resource) break;
    HGLOBAL loaded = LoadResource(module, resource);
    const void* bytes = loaded ? LockResource(loaded) : nullptr;
    if (!bytes) continue;
    try {
      tables.push_back(ReadMessageTable(std::string_view(static_cast<const char*>(bytes), SizeofResource(module, resource))));
    } catch (const EMessageTableError&) {
    }
  }
  return tables;
}

}  // namespace

void SpeakLanguage(const std::optional<std::string>& code) {
  std::vector<TMessageTable> tables = CarriedTables();
  std::vector<std::string> offered;
  for (const TMessageTable& table : tables) offered.push_back(table.Code);
  const std::optional<std::string> chosen = ChooseLanguage(offered, GetUserDefaultUILanguage(), code);
  TMessageTable language = EnglishTable();
  for (TMessageTable& table : tables)
    if (chosen && table.Code == *chosen) language = std::move(table);
  SetUninstallLanguage(std::move(language));
  win::Application().SetTitle(Text("UninstallTitle"));
  win::Application().SetRightToLeft(UninstallTexts().RightToLeft());
  // The message boxes' texts, kept here for as long as the program runs.
  static std::string error, confirmation, yes, no, ok;
  error = Text("UninstallCaptionError");
  confirmation = Text("UninstallCaptionConfirm");
  yes = Text("UninstallButtonYes");
  no = Text("UninstallButtonNo");
  ok = Text("UninstallButtonOK");
  win::TMessageDlgTexts dialog;
  dialog.error = error.c_str();
  dialog.confirmation = confirmation.c_str();
  dialog.yes = yes.c_str();
  dialog.no = no.c_str();
  dialog.ok = ok.c_str();
  win::SetMessageDlgTexts(dialog);
}

}  // namespace wendrix::unwend
