// Window-tree probe for the end-to-end tests: a console program run under the
// same Wine prefix as the program under test. It prints every visible
// top-level window and all of its descendants, one line per window, as
// tab-separated key=value fields (text last, with \r \n \t \\ escaped):
//
//   depth=0 hwnd=0x10020 parent=0x0 pid=32 class=#32770 vis=1 en=1 focus=0
//   active=1 rect=l,t,r,b client=l,t,r,b style=0x94c80000 check=- sel=- items=- text=...
//
// check is a check box's state; sel and items are the selected index and the entries
// (separated by |) of a list box or combo box that keeps strings, "-" otherwise.
// rect is the window rectangle and client the client area, both in screen
// coordinates. Texts are read with WM_GETTEXT (wide, printed as UTF-8) so that edit controls of another
// process report what they hold now. It only reads: it never sends input,
// changes focus or creates a visible window (the fit mode below receives the
// program's answers in a message-only window), so probing does not disturb the test.
//
// "probe.exe render FACE HEIGHT" instead draws the text of the environment variable
// E2E_RENDER_TEXT (one line; an environment variable, so that backslashes and quotes
// arrive unchanged) in that font and prints its pixels (see RenderText). Tests look for
// those pixels in a screenshot to check a painted text without OCR.
//
// "probe.exe units FACE HEIGHT" prints the font's dialog base units, "WIDTH HEIGHT": the
// rounded average width of the alphabet's 52 letters and the text height, as the program
// measures its dialog font to scale its stored forms.
//
// "probe.exe dpi HWND DPI" sends the window WM_DPICHANGED for that DPI.
//
// "probe.exe identity FILE" prints a program's version information and icon sizes as Windows
// reads them (see file_identity.cpp).
//
// "probe.exe fit" instead tells for every control of the program's forms whether its text
// fits (see text_fit.cpp).
//
// The probe is DPI aware: at any DPI it reports the pixels that are on the screen.
#include <windows.h>

#include "file_identity.h"
#include "text_fit.h"

#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr UINT kTextTimeoutMs = 2000;
constexpr int kMaxText = 32768;

struct ThreadFocus {
    HWND focus = nullptr;
    HWND active = nullptr;
};

ThreadFocus FocusOf(HWND window) {
    ThreadFocus result;
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    if (GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &info)) {
        result.focus = info.hwndFocus;
        result.active = info.hwndActive;
    }
    return result;
}

std::string Escaped(const char* text) {
    std::string out;
    for (const char* p = text; *p != '\0'; ++p) {
        switch (*p) {
            case '\r': out += "\\r"; break;
            case '\n': out += "\\n"; break;
            case '\t': out += "\\t"; break;
            case '\\': out += "\\\\"; break;
            default: out += *p;
        }
    }
    return out;
}

std::string Utf8Of(const wchar_t* text) {
    const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    std::string out(size > 0 ? size : 1, '\0');
    if (size > 0) WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), size, nullptr, nullptr);
    out.resize(out.size() - 1);
    return out;
}

std::string TextOf(HWND window) {
    static wchar_t buffer[kMaxText];
    buffer[0] = L'\0';
    DWORD_PTR copied = 0;
    if (!SendMessageTimeoutW(window, WM_GETTEXT, kMaxText, reinterpret_cast<LPARAM>(buffer),
                             SMTO_ABORTIFHUNG, kTextTimeoutMs, &copied)) {
        return "<no answer>";
    }
    buffer[kMaxText - 1] = L'\0';
    return Escaped(Utf8Of(buffer).c_str());
}

// "-" for anything that is not a check box or radio button.
const char* CheckStateOf(HWND window, const char* className) {
    if (lstrcmpiA(className, "Button") != 0) return "-";
    const LONG kind = GetWindowLongA(window, GWL_STYLE) & BS_TYPEMASK;
    const bool checkable = kind == BS_CHECKBOX || kind == BS_AUTOCHECKBOX || kind == BS_3STATE ||
                           kind == BS_AUTO3STATE || kind == BS_RADIOBUTTON ||
                           kind == BS_AUTORADIOBUTTON;
    if (!checkable) return "-";
    DWORD_PTR state = 0;
    SendMessageTimeoutA(window, BM_GETCHECK, 0, 0, SMTO_ABORTIFHUNG, kTextTimeoutMs, &state);
    return state == BST_CHECKED ? "1" : "0";
}

struct ListMessages {
    UINT count, textLength, text, selection;
};

// Owner-drawn lists without strings hold pointers of the other process, not texts.
bool KeepsStrings(HWND window, const char* className, const ListMessages*& messages) {
    static constexpr ListMessages kListBox{LB_GETCOUNT, LB_GETTEXTLEN, LB_GETTEXT, LB_GETCURSEL};
    static constexpr ListMessages kComboBox{CB_GETCOUNT, CB_GETLBTEXTLEN, CB_GETLBTEXT,
                                            CB_GETCURSEL};
    const LONG style = GetWindowLongA(window, GWL_STYLE);
    if (lstrcmpiA(className, "ListBox") == 0) {
        messages = &kListBox;
        return (style & LBS_HASSTRINGS) || !(style & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE));
    }
    if (lstrcmpiA(className, "ComboBox") == 0) {
        messages = &kComboBox;
        return (style & CBS_HASSTRINGS) || !(style & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE));
    }
    return false;
}

LRESULT Ask(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    DWORD_PTR answer = 0;
    if (!SendMessageTimeoutW(window, message, wParam, lParam, SMTO_ABORTIFHUNG, kTextTimeoutMs,
                             &answer)) {
        return -1;
    }
    return static_cast<LRESULT>(answer);
}

// "sel\titems=a|b|c" for string lists, "-\titems=-" otherwise.
std::string ListOf(HWND window, const char* className) {
    const ListMessages* messages = nullptr;
    if (!KeepsStrings(window, className, messages)) return "-\titems=-";
    const LRESULT count = Ask(window, messages->count, 0, 0);
    std::string items;
    static wchar_t buffer[kMaxText];
    for (LRESULT i = 0; i < count; ++i) {
        const LRESULT length = Ask(window, messages->textLength, i, 0);
        buffer[0] = L'\0';
        if (length >= 0 && length < kMaxText) {
            Ask(window, messages->text, i, reinterpret_cast<LPARAM>(buffer));
        }
        if (i > 0) items += '|';
        items += Escaped(Utf8Of(buffer).c_str());
    }
    return std::to_string(Ask(window, messages->selection, 0, 0)) + "\titems=" + items;
}

void PrintWindow(HWND window, int depth, const ThreadFocus& focus) {
    char className[256] = "";
    GetClassNameA(window, className, sizeof className);
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    RECT rect{};
    GetWindowRect(window, &rect);
    RECT client{};
    GetClientRect(window, &client);
    POINT origin{0, 0};
    ClientToScreen(window, &origin);
    const HWND parent = GetAncestor(window, GA_PARENT);
    std::printf(
        "depth=%d\thwnd=%#llx\tparent=%#llx\tpid=%lu\tclass=%s\tvis=%d\ten=%d\tfocus=%d\t"
        "active=%d\trect=%ld,%ld,%ld,%ld\tclient=%ld,%ld,%ld,%ld\tstyle=%#lx\tcheck=%s\tsel=%s\t"
        "text=%s\n",
        depth, static_cast<unsigned long long>(reinterpret_cast<UINT_PTR>(window)),
        static_cast<unsigned long long>(depth == 0 ? 0 : reinterpret_cast<UINT_PTR>(parent)),
        static_cast<unsigned long>(pid), className, IsWindowVisible(window) ? 1 : 0,
        IsWindowEnabled(window) ? 1 : 0, window == focus.focus ? 1 : 0,
        window == focus.active ? 1 : 0, rect.left, rect.top, rect.right, rect.bottom, origin.x,
        origin.y, origin.x + client.right, origin.y + client.bottom,
        static_cast<unsigned long>(GetWindowLongA(window, GWL_STYLE)),
        CheckStateOf(window, className), ListOf(window, className).c_str(), TextOf(window).c_str());
}

void PrintChildren(HWND parent, int depth, const ThreadFocus& focus) {
    for (HWND child = GetWindow(parent, GW_CHILD); child != nullptr;
         child = GetWindow(child, GW_HWNDNEXT)) {
        PrintWindow(child, depth, focus);
        PrintChildren(child, depth + 1, focus);
    }
}

BOOL CALLBACK PrintTopLevel(HWND window, LPARAM) {
    if (!IsWindowVisible(window)) return TRUE;
    const ThreadFocus focus = FocusOf(window);
    PrintWindow(window, 0, focus);
    PrintChildren(window, 1, focus);
    return TRUE;
}

// Draws the text as the program's labels are drawn (its font, black, over the face
// colour of buttons and dialogs) into a bitmap and prints the part that differs from the
// background: "WIDTH HEIGHT", then one row per pixel row, each pixel as six hex digits
// RRGGBB. Wine draws window contents and bitmaps alike with its own rasteriser, so a
// screenshot of the program holds exactly these pixels where it shows the text.
int RenderText(const char* face, int height) {
    static wchar_t text[kMaxText];
    if (GetEnvironmentVariableW(L"E2E_RENDER_TEXT", text, kMaxText) == 0 || text[0] == L'\0') return 2;
    const int length = lstrlenW(text);
    HDC dc = CreateCompatibleDC(nullptr);
    HFONT font = CreateFontA(-height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                             OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                             DEFAULT_PITCH | FF_DONTCARE, face);
    HGDIOBJ oldFont = SelectObject(dc, font);
    SIZE extent{};
    GetTextExtentPoint32W(dc, text, length, &extent);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = extent.cx;
    info.bmiHeader.biHeight = -extent.cy;  // top-down rows
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (bitmap == nullptr || extent.cx <= 0 || extent.cy <= 0) return 3;
    HGDIOBJ oldBitmap = SelectObject(dc, bitmap);
    const COLORREF background = GetSysColor(COLOR_BTNFACE);
    RECT all{0, 0, extent.cx, extent.cy};
    HBRUSH brush = CreateSolidBrush(background);
    FillRect(dc, &all, brush);
    DeleteObject(brush);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(0, 0, 0));
    TextOutW(dc, 0, 0, text, length);
    GdiFlush();

    // DIB pixels are blue, green, red, unused.
    const auto* pixels = static_cast<const unsigned char*>(bits);
    auto at = [&](int x, int y) { return pixels + (static_cast<size_t>(y) * extent.cx + x) * 4; };
    int left = extent.cx, top = extent.cy, right = -1, bottom = -1;
    for (int y = 0; y < extent.cy; ++y) {
        for (int x = 0; x < extent.cx; ++x) {
            const unsigned char* p = at(x, y);
            if (RGB(p[2], p[1], p[0]) != background) {
                left = x < left ? x : left;
                right = x > right ? x : right;
                top = y < top ? y : top;
                bottom = y > bottom ? y : bottom;
            }
        }
    }
    if (right >= 0) {
        std::printf("%d %d\n", right - left + 1, bottom - top + 1);
        for (int y = top; y <= bottom; ++y) {
            for (int x = left; x <= right; ++x) {
                const unsigned char* p = at(x, y);
                std::printf("%02X%02X%02X", p[2], p[1], p[0]);
            }
            std::printf("\n");
        }
    }
    SelectObject(dc, oldBitmap);
    SelectObject(dc, oldFont);
    DeleteObject(bitmap);
    DeleteObject(font);
    DeleteDC(dc);
    return right >= 0 ? 0 : 4;  // 4: no ink, nothing to look for
}

int PrintDialogUnits(const char* face, int height) {
    HDC dc = GetDC(nullptr);
    HFONT font = CreateFontA(-height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                             OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                             DEFAULT_PITCH | FF_DONTCARE, face);
    HGDIOBJ oldFont = SelectObject(dc, font);
    static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    SIZE size{};
    GetTextExtentPoint32A(dc, kAlphabet, 52, &size);
    TEXTMETRICA metrics{};
    GetTextMetricsA(dc, &metrics);
    std::printf("%ld %ld\n", (size.cx / 26 + 1) / 2, metrics.tmHeight);
    SelectObject(dc, oldFont);
    DeleteObject(font);
    ReleaseDC(nullptr, dc);
    return size.cx > 0 ? 0 : 3;
}

}  // namespace

int main(int argc, char** argv) {
    // Rectangles in physical pixels, as the programs under test see them: an unaware probe
    // would be given rectangles scaled down to 96 DPI.
    SetProcessDPIAware();
    if (argc == 4 && lstrcmpA(argv[1], "render") == 0) {
        const int status = RenderText(argv[2], std::atoi(argv[3]));
        std::fflush(stdout);
        return status;
    }
    if (argc == 4 && lstrcmpA(argv[1], "units") == 0) {
        const int status = PrintDialogUnits(argv[2], std::atoi(argv[3]));
        std::fflush(stdout);
        return status;
    }
    if (argc == 4 && lstrcmpA(argv[1], "dpi") == 0) {
        // As Windows tells a window moved to a monitor of that DPI; no suggested rectangle
        // (a pointer would not reach another process), so the window keeps its top left.
        const auto window = reinterpret_cast<HWND>(static_cast<uintptr_t>(std::strtoull(argv[2], nullptr, 0)));
        const int dpi = std::atoi(argv[3]);
        DWORD_PTR result = 0;
        const bool sent = SendMessageTimeoutW(window, 0x02E0 /* WM_DPICHANGED */, MAKEWPARAM(dpi, dpi), 0,
                                              SMTO_ABORTIFHUNG, 5000, &result) != 0;
        return sent ? 0 : 4;
    }
    if (argc == 3 && lstrcmpA(argv[1], "identity") == 0) {
        const int status = PrintFileIdentity(argv[2]);
        std::fflush(stdout);
        return status;
    }
    if (argc == 2 && lstrcmpA(argv[1], "fit") == 0) {
        const int status = RunTextFit();
        std::fflush(stdout);
        return status;
    }
    EnumWindows(PrintTopLevel, 0);
    std::fflush(stdout);
    return 0;
}
