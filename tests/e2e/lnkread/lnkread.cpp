// Reads shell shortcuts back for the end-to-end tests: for each .lnk path given, one line
// "path=<target>\targs=<arguments>\tworkdir=<directory>\tdesc=<description>" through the
// shell's own link object, or "error=<HRESULT>" when it cannot be loaded.
#include <windows.h>
#include <objbase.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <cstdio>

namespace {

constexpr int kTextSize = 1024;

void PrintLink(const char* linkPath) {
  IShellLinkA* link = nullptr;
  IPersistFile* file = nullptr;
  HRESULT result = CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                                    reinterpret_cast<void**>(&link));
  if (SUCCEEDED(result)) result = link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file));
  WCHAR widePath[MAX_PATH] = {};
  if (SUCCEEDED(result) && !MultiByteToWideChar(CP_ACP, 0, linkPath, -1, widePath, MAX_PATH)) result = E_INVALIDARG;
  if (SUCCEEDED(result)) result = file->Load(widePath, STGM_READ);
  if (FAILED(result)) {
    std::printf("error=0x%08lx\n", static_cast<unsigned long>(result));
  } else {
    char target[kTextSize] = {}, args[kTextSize] = {}, dir[kTextSize] = {}, desc[kTextSize] = {};
    link->GetPath(target, kTextSize, nullptr, SLGP_RAWPATH);
    link->GetArguments(args, kTextSize);
    link->GetWorkingDirectory(dir, kTextSize);
    link->GetDescription(desc, kTextSize);
    std::printf("path=%s\targs=%s\tworkdir=%s\tdesc=%s\n", target, args, dir, desc);
  }
  if (file) file->Release();
  if (link) link->Release();
}

}  // namespace

int main(int argc, char** argv) {
  CoInitialize(nullptr);
  for (int i = 1; i < argc; ++i) PrintLink(argv[i]);
  CoUninitialize();
  return 0;
}
