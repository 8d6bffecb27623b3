/*
 * Reports what Windows reads from a program file without running it. PrintFileIdentity turns the
 * UTF-8 path into a wide string and loads version.dll at run time to get its three version
 * functions. It reads the whole version block, then prints the fixed numbers and then a fixed list
 * of text fields. PrintIcons then loads the file as data and measures icon 1 at four sizes. Status
 * 3 means the version functions are unavailable, 2 means no readable version information, and 0
 * means success.
 */
#include "file_identity.h"

#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

using SizeFunction = DWORD(WINAPI*)(LPCWSTR, LPDWORD);
using InfoFunction = BOOL(WINAPI*)(LPCWSTR, DWORD, DWORD, LPVOID);
using QueryFunction = BOOL(WINAPI*)(LPCVOID, LPCWSTR, LPVOID*, PUINT);

template <class F>
F Function(HMODULE module, const char* name) {
    // A missing export gives null, which PrintFileIdentity checks before making any call.
    return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

std::string Utf8(const wchar_t* text) {
    const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    // The size from the first call counts the terminator, so the string holds size-1 characters.
    // An empty input gives size 1 and skips the second call.
    std::string out(size > 0 ? size - 1 : 0, '\0');
    if (size > 1) WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), size, nullptr, nullptr);
    return out;
}

void PrintIcons(const std::wstring& path) {
    // Loaded as a data file, the module's code never runs; only its resources are read.
    HMODULE module = LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    if (!module) return;
    for (int size : {16, 32, 48, 256}) {
        auto icon = static_cast<HICON>(LoadImageW(module, MAKEINTRESOURCEW(1), IMAGE_ICON, size, size, 0));
        if (!icon) continue;
        ICONINFO info{};
        BITMAP bitmap{};
        if (GetIconInfo(icon, &info)) {
            GetObjectW(info.hbmColor ? info.hbmColor : info.hbmMask, sizeof bitmap, &bitmap);
            // A monochrome icon has no colour bitmap, and its mask stacks the AND and XOR halves.
            // So a 32x64 mask prints as 32x32.
            std::printf("icon.%d=%ldx%ld\n", size, bitmap.bmWidth, info.hbmColor ? bitmap.bmHeight : bitmap.bmHeight / 2);
            // GetIconInfo hands back new bitmaps that the caller must delete.
            if (info.hbmColor) DeleteObject(info.hbmColor);
            if (info.hbmMask) DeleteObject(info.hbmMask);
        }
        DestroyIcon(icon);
    }
    FreeLibrary(module);
}

}  // namespace

int PrintFileIdentity(const char* utf8Path) {
    const int length = MultiByteToWideChar(CP_UTF8, 0, utf8Path, -1, nullptr, 0);
    std::wstring path(length > 0 ? length - 1 : 0, L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8Path, -1, path.data(), length);
    HMODULE version = LoadLibraryW(L"version.dll");
    if (!version) return 3;
    const auto size = Function<SizeFunction>(version, "GetFileVersionInfoSizeW");
    const auto info = Function<InfoFunction>(version, "GetFileVersionInfoW");
    const auto query = Function<QueryFunction>(version, "VerQueryValueW");
    if (!size || !info || !query) return 3;
    DWORD handle = 0;
    const DWORD bytes = size(path.c_str(), &handle);
    // A size of zero means the file has no version resource or cannot be read, giving status 2.
    if (bytes == 0) return 2;
    std::vector<unsigned char> block(bytes);
    if (!info(path.c_str(), 0, bytes, block.data())) return 2;
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT fixedSize = 0;
    // The root block "\\" holds VS_FIXEDFILEINFO. Each version is split into 16-bit halves, so a
    // dwFileVersionMS of 0x00010002 prints as 1.2.
    if (query(block.data(), L"\\", reinterpret_cast<void**>(&fixed), &fixedSize) && fixed)
        std::printf("fixed=%u.%u.%u.%u %u.%u.%u.%u\n", HIWORD(fixed->dwFileVersionMS), LOWORD(fixed->dwFileVersionMS),
                    HIWORD(fixed->dwFileVersionLS), LOWORD(fixed->dwFileVersionLS), HIWORD(fixed->dwProductVersionMS),
                    LOWORD(fixed->dwProductVersionMS), HIWORD(fixed->dwProductVersionLS),
                    LOWORD(fixed->dwProductVersionLS));
    for (const wchar_t* key : {L"ProductName", L"ProductVersion", L"FileVersion", L"CompanyName", L"FileDescription",
                               L"LegalCopyright", L"OriginalFilename"}) {
        // Only the US English Unicode table is queried. Strings stored under another language code
        // print no version lines.
        const std::wstring item = std::wstring(L"\\StringFileInfo\\040904B0\\") + key;
        wchar_t* value = nullptr;
        UINT chars = 0;
        if (query(block.data(), item.c_str(), reinterpret_cast<void**>(&value), &chars) && value)
            std::printf("version.%s=%s\n", Utf8(key).c_str(), Utf8(value).c_str());
    }
    PrintIcons(path);
    return 0;
}
