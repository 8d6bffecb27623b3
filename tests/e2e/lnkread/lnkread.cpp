// Reads shell shortcuts back for the end-to-end tests: for each .lnk path given, one line
// "path=<target>\targs=<arguments>\tworkdir=<directory>\tdesc=<description>" (UTF-8) through the
// shell's own link object (IShellLinkW), or "error=<HRESULT>" when it cannot be loaded. The
// target is read from the link's item list, as the shell opens it: Wine keeps the plain path
// field in the ANSI code page only.
#include <windows.h>
#include <objbase.h>
#include <shellapi.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <cstdio>
#include <string>

namespace {

constexpr int kTextSize = 1024;

std::string Utf8(const wchar_t* text) {
  const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  std::string out(size > 0 ? size : 1, '\0');
  if (size > 0) WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), size, nullptr, nullptr);
  out.resize(out.size() - 1);
  return out;
}

void PrintLink(const wchar_t* linkPath) {
  IShellLinkW* link = nullptr;
  IPersistFile* file = nullptr;
  HRESULT result = CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                    reinterpret_cast<void**>(&link));
  if (SUCCEEDED(result)) result = link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file));
  if (SUCCEEDED(result)) result = file->Load(linkPath, STGM_READ);
  if (FAILED(result)) {
    std::printf("error=0x%08lx\n", static_cast<unsigned long>(result));
  } else {
    wchar_t target[kTextSize] = {}, args[kTextSize] = {}, dir[kTextSize] = {}, desc[kTextSize] = {};
    PIDLIST_ABSOLUTE items = nullptr;
    wchar_t fromItems[MAX_PATH] = {};
    if (SUCCEEDED(link->GetIDList(&items)) && items && SHGetPathFromIDListW(items, fromItems))
      lstrcpynW(target, fromItems, kTextSize);
    else
      link->GetPath(target, kTextSize, nullptr, SLGP_RAWPATH);
    if (items) CoTaskMemFree(items);
    link->GetArguments(args, kTextSize);
    link->GetWorkingDirectory(dir, kTextSize);
    link->GetDescription(desc, kTextSize);
    std::printf("path=%s\targs=%s\tworkdir=%s\tdesc=%s\n", Utf8(target).c_str(), Utf8(args).c_str(),
                Utf8(dir).c_str(), Utf8(desc).c_str());
  }
  if (file) file->Release();
  if (link) link->Release();
}

}  // namespace

int main() {
  CoInitialize(nullptr);
  int count = 0;
  LPWSTR* arguments = CommandLineToArgvW(GetCommandLineW(), &count);
  for (int i = 1; arguments && i < count; ++i) PrintLink(arguments[i]);
  if (arguments) LocalFree(arguments);
  CoUninitialize();
  return 0;
}
