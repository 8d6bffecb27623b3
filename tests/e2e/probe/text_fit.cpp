// The fit check behind "probe.exe fit". The program's forms describe their controls on request
// (a registered message answered with WM_COPYDATA; the only way to learn about labels, which
// have no window, and about fonts, which another process cannot use), and the probe measures
// every text with that font in its own process, the way the control draws it:
//   - labels: DrawText with DT_CALCRECT at the label's width, DT_WORDBREAK when it wraps;
//   - check boxes: one line beside the box (the box and the gap taken off the width);
//   - push buttons: one line inside the border and the focus frame;
//   - edits: one line inside the margins; group boxes: the caption on the top line, between
//     the indents; drop-down lists: the widest entry beside the drop button.
// The output is one line per control, tab-separated key=value fields, text last:
//
//   top=0x20040 caption=Wendrix 2.71 Setup kind=label hwnd=0x0 vis=1 fit=1 inside=1
//   have=313,33 need=305,26 text=...
//
// vis: the control and every window it lies in are shown; fit: need fits within have;
// inside: the control lies within its parent's client area (a control that sticks out is cut).
#include "text_fit.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr char kDescribeControlsMessage[] = "WendrixDescribeControls";
constexpr ULONG_PTR kControlsDescription = 0x57444353;
constexpr UINT kAnswerTimeoutMs = 5000;
// Text beside a check box starts this far right of the box.
constexpr int kCheckTextGap = 4;
// A push button's text stays inside its border (2) and its focus frame (1).
constexpr int kButtonInset = 3;
// A group box's caption starts this far from its left edge; the same room is kept on the right.
constexpr int kGroupCaptionIndent = 8;

std::string description;  // the answer being received (UTF-8)

std::wstring Wide(const std::string& text) {
    const int size = MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, nullptr, 0);
    std::wstring out(size > 0 ? size : 1, L'\0');
    if (size > 0) MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, out.data(), size);
    out.resize(out.size() - 1);
    return out;
}

std::string Utf8(const wchar_t* text) {
    const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    std::string out(size > 0 ? size : 1, '\0');
    if (size > 0) WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), size, nullptr, nullptr);
    out.resize(out.size() - 1);
    return out;
}

LRESULT CALLBACK ReceiverProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_COPYDATA) {
        const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
        if (data->dwData == kControlsDescription) {
            description.assign(static_cast<const char*>(data->lpData), data->cbData);
            return TRUE;
        }
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

// A message-only window: it receives the answers and is never seen, activated or focused.
HWND CreateReceiver() {
    WNDCLASSA wc{};
    wc.lpfnWndProc = ReceiverProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "WendrixProbeReceiver";
    RegisterClassA(&wc);
    return CreateWindowExA(0, wc.lpszClassName, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                           wc.hInstance, nullptr);
}

std::map<std::string, std::string> Fields(const std::string& line) {
    std::map<std::string, std::string> fields;
    size_t start = 0;
    while (start <= line.size()) {
        const size_t eq = line.find('=', start);
        if (eq == std::string::npos) break;
        const std::string key = line.substr(start, eq - start);
        if (key == "text") {  // last: it may hold anything
            fields[key] = line.substr(eq + 1);
            break;
        }
        size_t end = line.find('\t', eq);
        if (end == std::string::npos) end = line.size();
        fields[key] = line.substr(eq + 1, end - eq - 1);
        start = end + 1;
    }
    return fields;
}

std::string Unescaped(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\' || i + 1 == text.size()) {
            out += text[i];
            continue;
        }
        const char c = text[++i];
        out += c == 'r' ? '\r' : c == 'n' ? '\n' : c == 't' ? '\t' : c;
    }
    return out;
}

HWND ParseWindow(const std::string& hex) {
    return reinterpret_cast<HWND>(static_cast<UINT_PTR>(std::strtoull(hex.c_str(), nullptr, 16)));
}

RECT ParseRect(const std::string& text) {
    RECT r{};
    std::sscanf(text.c_str(), "%ld,%ld,%ld,%ld", &r.left, &r.top, &r.right, &r.bottom);
    return r;
}

// face,height,bold,italic: the font as the program creates it (application.cpp).
HFONT CreateDescribedFont(const std::string& description) {
    const size_t comma = description.find(',');
    const std::string face = description.substr(0, comma);
    int height = 0, bold = 0, italic = 0;
    if (comma != std::string::npos) std::sscanf(description.c_str() + comma + 1, "%d,%d,%d", &height, &bold, &italic);
    return CreateFontW(-height, 0, 0, 0, bold ? FW_BOLD : FW_NORMAL, italic, FALSE, FALSE,
                       DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                       DEFAULT_PITCH | FF_DONTCARE, Wide(face).c_str());
}

SIZE Measure(HDC dc, const std::string& text, UINT flags, int width) {
    if (text.empty()) return SIZE{0, 0};
    RECT r{0, 0, width, 0};
    DrawTextW(dc, Wide(text).c_str(), -1, &r, flags | DT_CALCRECT);
    return SIZE{r.right - r.left, r.bottom - r.top};
}

std::string ComboWidestItem(HDC dc, HWND combo, SIZE& need) {
    need = SIZE{0, 0};
    std::string widest;
    DWORD_PTR count = 0;
    SendMessageTimeoutW(combo, CB_GETCOUNT, 0, 0, SMTO_ABORTIFHUNG, kAnswerTimeoutMs, &count);
    for (DWORD_PTR i = 0; i < count && i < 64; ++i) {
        wchar_t item[512] = L"";
        DWORD_PTR length = 0;
        SendMessageTimeoutW(combo, CB_GETLBTEXTLEN, i, 0, SMTO_ABORTIFHUNG, kAnswerTimeoutMs, &length);
        if (length >= 512) continue;
        SendMessageTimeoutW(combo, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(item), SMTO_ABORTIFHUNG,
                            kAnswerTimeoutMs, &length);
        const std::string text = Utf8(item);
        const SIZE size = Measure(dc, text, DT_SINGLELINE | DT_NOPREFIX, 0);
        if (size.cx > need.cx) widest = text;
        need.cx = size.cx > need.cx ? size.cx : need.cx;
        need.cy = size.cy > need.cy ? size.cy : need.cy;
    }
    return widest;
}

std::string WindowText(HWND window) {
    static wchar_t buffer[32768];
    buffer[0] = L'\0';
    DWORD_PTR copied = 0;
    SendMessageTimeoutW(window, WM_GETTEXT, 32768, reinterpret_cast<LPARAM>(buffer),
                        SMTO_ABORTIFHUNG, kAnswerTimeoutMs, &copied);
    buffer[32767] = L'\0';
    return Utf8(buffer);
}

std::string Escaped(const std::string& text) {
    std::string out;
    for (const char c : text) {
        switch (c) {
            case '\r': out += "\\r"; break;
            case '\n': out += "\\n"; break;
            case '\t': out += "\\t"; break;
            case '\\': out += "\\\\"; break;
            default: out += c;
        }
    }
    return out;
}

// Shown, and every window it lies in shown as well.
bool Showing(HWND parent, bool ownVisible) { return ownVisible && IsWindowVisible(parent); }

void CheckControl(HWND top, const std::string& caption, const std::map<std::string, std::string>& f) {
    const std::string kind = f.at("kind");
    const HWND window = ParseWindow(f.at("hwnd"));
    const HWND parent = ParseWindow(f.at("parent"));
    bool ownVisible = f.at("vis") == "1";
    RECT bounds = ParseRect(f.at("rect"));  // in the parent's client coordinates
    std::string text = Unescaped(f.at("text"));
    RECT client{0, 0, bounds.right - bounds.left, bounds.bottom - bounds.top};
    if (window) {
        // What the window itself says, not what the program thinks it set.
        ownVisible = (GetWindowLongA(window, GWL_STYLE) & WS_VISIBLE) != 0;
        RECT screen{};
        GetWindowRect(window, &screen);
        MapWindowPoints(HWND_DESKTOP, parent, reinterpret_cast<POINT*>(&screen), 2);
        bounds = screen;
        GetClientRect(window, &client);
        if (kind != "combobox") text = WindowText(window);
    }

    HDC dc = CreateCompatibleDC(nullptr);
    HFONT font = CreateDescribedFont(f.at("font"));
    HGDIOBJ oldFont = SelectObject(dc, font);
    const UINT prefix = f.at("prefix") == "1" ? 0 : DT_NOPREFIX;
    int haveWidth = client.right - client.left;
    int haveHeight = client.bottom - client.top;
    SIZE need{0, 0};
    if (kind == "label") {
        const UINT flags = DT_LEFT | DT_EXPANDTABS | prefix | (f.at("wrap") == "1" ? DT_WORDBREAK : 0);
        need = Measure(dc, text, flags, haveWidth);
    } else if (kind == "dirlabel") {
        need = Measure(dc, text, DT_SINGLELINE | DT_NOPREFIX, 0);
    } else if (kind == "checkbox") {
        haveWidth -= GetSystemMetrics(SM_CXMENUCHECK) + kCheckTextGap;
        need = Measure(dc, text, DT_SINGLELINE | prefix, 0);
    } else if (kind == "button") {
        haveWidth -= 2 * kButtonInset;
        haveHeight -= 2 * kButtonInset;
        need = Measure(dc, text, DT_SINGLELINE | prefix, 0);
    } else if (kind == "edit") {
        DWORD_PTR margins = 0;
        SendMessageTimeoutA(window, EM_GETMARGINS, 0, 0, SMTO_ABORTIFHUNG, kAnswerTimeoutMs, &margins);
        haveWidth -= LOWORD(margins) + HIWORD(margins);
        need = Measure(dc, text, DT_SINGLELINE | DT_NOPREFIX, 0);
    } else if (kind == "groupbox") {
        haveWidth -= 2 * kGroupCaptionIndent;
        need = Measure(dc, text, DT_SINGLELINE | prefix, 0);
    } else if (kind == "combobox") {
        haveWidth -= GetSystemMetrics(SM_CXVSCROLL);
        text = ComboWidestItem(dc, window, need);
        // The shown entry as well: some lists do not hand their entries to another process.
        const std::string shown = WindowText(window);
        const SIZE size = Measure(dc, shown, DT_SINGLELINE | DT_NOPREFIX, 0);
        if (size.cx >= need.cx) text = shown;
        need.cx = size.cx > need.cx ? size.cx : need.cx;
        need.cy = size.cy > need.cy ? size.cy : need.cy;
    }
    SelectObject(dc, oldFont);
    DeleteObject(font);
    DeleteDC(dc);

    RECT parentClient{};
    GetClientRect(parent, &parentClient);
    const bool inside = bounds.left >= parentClient.left && bounds.top >= parentClient.top &&
                        bounds.right <= parentClient.right && bounds.bottom <= parentClient.bottom;
    const bool fit = need.cx <= haveWidth && need.cy <= haveHeight;
    std::printf("top=%#llx\tcaption=%s\tkind=%s\thwnd=%#llx\tvis=%d\tfit=%d\tinside=%d\thave=%d,%d\tneed=%ld,%ld\t"
                "text=%s\n",
                static_cast<unsigned long long>(reinterpret_cast<UINT_PTR>(top)), Escaped(caption).c_str(),
                kind.c_str(), static_cast<unsigned long long>(reinterpret_cast<UINT_PTR>(window)),
                Showing(parent, ownVisible) ? 1 : 0, fit ? 1 : 0, inside ? 1 : 0, haveWidth, haveHeight,
                need.cx, need.cy, Escaped(text).c_str());
}

struct Context {
    HWND receiver;
    UINT message;
    std::vector<HWND> tops;
};

BOOL CALLBACK CollectTop(HWND window, LPARAM param) {
    reinterpret_cast<Context*>(param)->tops.push_back(window);
    return TRUE;
}

}  // namespace

int RunTextFit() {
    Context context{CreateReceiver(), RegisterWindowMessageA(kDescribeControlsMessage), {}};
    if (context.receiver == nullptr || context.message == 0) return 2;
    EnumWindows(CollectTop, reinterpret_cast<LPARAM>(&context));
    for (HWND top : context.tops) {
        description.clear();
        DWORD_PTR answered = 0;
        // The answer arrives as a sent message while this call waits.
        if (!SendMessageTimeoutA(top, context.message, reinterpret_cast<WPARAM>(context.receiver), 0,
                                 SMTO_ABORTIFHUNG, kAnswerTimeoutMs, &answered) ||
            answered != 1) {
            continue;
        }
        const std::string caption = WindowText(top);
        size_t start = 0;
        while (start < description.size()) {
            size_t end = description.find('\n', start);
            if (end == std::string::npos) end = description.size();
            const auto fields = Fields(description.substr(start, end - start));
            if (fields.count("kind") && fields.count("text")) CheckControl(top, caption, fields);
            start = end + 1;
        }
    }
    DestroyWindow(context.receiver);
    return 0;
}
