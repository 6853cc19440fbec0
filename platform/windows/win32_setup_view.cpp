// The settings dialog drawn with the system's own controls.
//
// One top-level window holds every control as its direct child, placed
// where the dialog's design (settings/setup_layout.h) puts it in twips (converted at the screen's
// pixels per inch; 15 twips a pixel at 96). A control inside a frame counts
// its place from the frame's outer corner. The frames are group boxes that
// lie below their controls; the two picture boxes are small windows of
// their own, the banner on top and the button bar under the buttons.
//
// Keys: Tab and Shift+Tab follow the dialog's own focus order (handled
// here, since it differs from the stacking of the controls). The dialog has
// no default button: Enter presses the button that has the focus (handled
// here too) and does nothing elsewhere, except in a control that takes it
// (the key instructions, the open list of the combo box). Access keys and
// Space the system's dialog handling does.
#include "platform/windows/windows_platform.h"

#include <commctrl.h>
#include <uxtheme.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/windows/win_text.h"
#include "settings/setup_layout.h"
#include "settings/setup_view.h"

namespace gw {

namespace {

constexpr wchar_t kDialogClass[] = L"GravewaltzSetup";
constexpr wchar_t kPictureClass[] = L"GravewaltzPicture";
constexpr COLORREF kOrange = RGB(kSetupOrange.red, kSetupOrange.green, kSetupOrange.blue);
constexpr int kBannerResource = 2;
constexpr int kIconResource = 1;
// Room beside a caption, in pixels at 96 pixels per inch: the box of a check
// box with the gap after it, and the edges of a button.
constexpr int kCheckMarkRoom = 20;
constexpr int kButtonMargins = 12;
// A label this close (in twips) to the left of a control leads into it.
constexpr int kLeadGap = 120;

// Control identifiers. None is IDOK or IDCANCEL, the commands that the
// system's dialog handling gives Enter and Escape where no button takes
// them: those commands do nothing here.
constexpr int kIdFirst = 100;

using C = SetupControl;
using K = SetupKind;

// Where a kind of control lies in the stacking order, from the top: the
// buttons over their bar, the other controls that take the focus, then
// labels, then frames, then the picture boxes.
int Layer(SetupKind kind) {
    switch (kind) {
    case K::Button: return 0;
    case K::Label: return 2;
    case K::Frame: return 3;
    case K::Picture: return 4;
    default: return 1;
    }
}

bool SameContainer(const SetupItem& a, const SetupItem& b) {
    if (!a.container || !b.container) return a.container == b.container;
    return std::string_view(a.container) == b.container;
}

// Every control of the design, in stacking order from the top.
const std::vector<const SetupItem*>& Controls() {
    static const std::vector<const SetupItem*> controls = [] {
        std::vector<const SetupItem*> all;
        for (const SetupItem& item : SetupItems()) all.push_back(&item);
        std::stable_sort(all.begin(), all.end(),
                         [](const SetupItem* a, const SetupItem* b) { return Layer(a->kind) < Layer(b->kind); });
        return all;
    }();
    return controls;
}

class Win32SetupView : public SetupView {
public:
    Win32SetupView(WindowsPlatform& platform, int dpi);
    ~Win32SetupView() override;

    bool Created() const { return window_ != nullptr; }

    void SetEvents(SetupEvents* events) override { events_ = events; }
    void SetChecked(SetupControl control, int index, bool checked) override;
    bool Checked(SetupControl control, int index) override;
    void SetText(SetupControl control, const std::string& text) override;
    std::string Text(SetupControl control) override;
    void SetItems(SetupControl control, const std::vector<std::string>& items) override;
    void SetScrollRange(SetupControl control, int min, int max, int smallStep, int largeStep) override;
    void SetScrollPosition(SetupControl control, int position) override;
    int ScrollPosition(SetupControl control) override;
    void RunModal() override;
    void Close() override { closing_ = true; }
    void MessageBox(const std::string& text, const std::string& title) override;

private:
    static LRESULT CALLBACK DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    static LRESULT CALLBACK PictureProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT Handle(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    void PaintPicture(HWND hwnd, HDC dc);
    int Px(int twips) const { return MulDiv(twips, dpi_, 1440); }
    SIZE TextExtent(HFONT font, const wchar_t* text) const;
    void FitCaption(const SetupItem& c, HFONT font, int& left, int& top, int& width, int& height) const;
    HWND Control(SetupControl control, int index = 0) const;
    void Raise(const std::function<void(SetupEvents&)>& event);
    void MoveScroll(int position, bool always);
    void TabFrom(HWND focus, bool backward);

    WindowsPlatform& platform_;
    HWND window_ = nullptr;
    HWND tooltip_ = nullptr;
    SetupEvents* events_ = nullptr;
    int dpi_ = 96;
    bool quiet_ = false;
    bool closing_ = false;
    std::map<std::pair<SetupControl, int>, HWND> known_;
    std::map<HWND, std::pair<SetupControl, int>> byWindow_;
    std::map<std::string, HWND, std::less<>> byName_;
    std::map<int, HWND> byId_;
    HWND picture2_ = nullptr, combo_ = nullptr, mouseBox_ = nullptr;
    HWND lastFocus_ = nullptr;  // the control that had the focus when the window was last deactivated
    int scrollMin_ = 0, scrollMax_ = 100, smallStep_ = 1, largeStep_ = 10;
    HFONT defaultFont_ = nullptr, boldFont_ = nullptr, smallFont_ = nullptr;
    HBRUSH orange_ = nullptr;
    HBITMAP banner_ = nullptr;
    HICON iconBig_ = nullptr, iconSmall_ = nullptr;
};

Win32SetupView::Win32SetupView(WindowsPlatform& platform, int dpi) : platform_(platform) {
    HINSTANCE instance = platform_.Instance();
    INITCOMMONCONTROLSEX icc{sizeof icc, ICC_STANDARD_CLASSES | ICC_WIN95_CLASSES | ICC_BAR_CLASSES};
    InitCommonControlsEx(&icc);

    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = &Win32SetupView::DialogProc;
    wc.hInstance = instance;
    wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    wc.lpszClassName = kDialogClass;
    RegisterClassExW(&wc);
    wc.lpfnWndProc = &Win32SetupView::PictureProc;
    wc.lpszClassName = kPictureClass;
    RegisterClassExW(&wc);

    int screenDpi = 96;
    HDC screen = GetDC(nullptr);
    if (screen) {
        screenDpi = GetDeviceCaps(screen, LOGPIXELSY);
        ReleaseDC(nullptr, screen);
    }
    if (screenDpi <= 0) screenDpi = 96;
    dpi_ = dpi > 0 ? dpi : screenDpi;

    // The system's message font, made for the screen's pixels per inch.
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
    metrics.lfMessageFont.lfHeight = MulDiv(metrics.lfMessageFont.lfHeight, dpi_, screenDpi);
    defaultFont_ = CreateFontIndirectW(&metrics.lfMessageFont);
    // The design's own fonts, their size in hundredths of a point.
    auto designFont = [this](const SetupFontFace& face) {
        return CreateFontW(-MulDiv(face.hundredthsOfAPoint, dpi_, 7200), 0, 0, 0, face.bold ? FW_BOLD : FW_NORMAL,
                           FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_TT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                           DEFAULT_PITCH | FF_SWISS, Widen(face.family).c_str());
    };
    boldFont_ = designFont(kSetupBoldFont);
    smallFont_ = designFont(kSetupSmallFont);
    orange_ = CreateSolidBrush(kOrange);
    banner_ = static_cast<HBITMAP>(
        LoadImageW(instance, MAKEINTRESOURCEW(kBannerResource), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
    iconBig_ = static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(kIconResource), IMAGE_ICON,
                                             GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON), 0));
    iconSmall_ = static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(kIconResource), IMAGE_ICON,
                                               GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON), 0));

    // The window around a client area of the design's size, centred.
    const DWORD style = WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN;
    RECT frame{0, 0, Px(kSetupClientWidthTwips), Px(kSetupClientHeightTwips)};
    AdjustWindowRectEx(&frame, style, FALSE, 0);
    const int w = frame.right - frame.left, h = frame.bottom - frame.top;
    const int x = (GetSystemMetrics(SM_CXSCREEN) - w) / 2, y = (GetSystemMetrics(SM_CYSCREEN) - h) / 2;
    window_ = CreateWindowExW(0, kDialogClass, Widen(kSetupWindowTitle).c_str(), style, x, y, w, h, nullptr, nullptr,
                              instance, this);
    if (!window_) return;
    if (iconBig_) SendMessageW(window_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(iconBig_));
    if (iconSmall_) SendMessageW(window_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(iconSmall_));

    int nextId = kIdFirst;
    int nextTool = 1;
    for (const SetupItem* item : Controls()) {
        const SetupItem& c = *item;
        const wchar_t* cls = L"BUTTON";
        DWORD cs = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS;
        DWORD ex = 0;
        switch (c.kind) {
        case K::CheckBox: cs |= BS_AUTOCHECKBOX | WS_TABSTOP | BS_VCENTER; break;
        case K::Button: cs |= BS_PUSHBUTTON | WS_TABSTOP; break;
        case K::TextBox:
            cls = L"EDIT";
            cs |= ES_AUTOHSCROLL | WS_TABSTOP;
            ex = WS_EX_CLIENTEDGE;
            break;
        case K::MultiLineText:
            cls = L"EDIT";
            cs |= ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN | WS_TABSTOP;
            ex = WS_EX_CLIENTEDGE;
            break;
        case K::ComboBox:
            cls = L"COMBOBOX";
            cs |= CBS_DROPDOWN | CBS_AUTOHSCROLL | WS_VSCROLL | WS_TABSTOP;
            break;
        case K::ScrollBar:
            cls = L"SCROLLBAR";
            cs |= SBS_HORZ | WS_TABSTOP;
            break;
        case K::Label:
            cls = L"STATIC";
            cs |= SS_LEFTNOWORDWRAP | SS_NOPREFIX;
            break;
        case K::Frame: cs |= BS_GROUPBOX; break;
        case K::Picture:
            cls = kPictureClass;
            cs |= WS_TABSTOP;
            break;
        }
        HFONT font = c.font == SetupFont::Bold ? boldFont_ : c.font == SetupFont::Small ? smallFont_ : defaultFont_;
        const SetupPlace place = PlaceOnDialog(c);
        int left = Px(place.left), top = Px(place.top);
        int width = Px(place.width), height = Px(place.height);
        // The height of a drop-down combo box includes its open list.
        if (c.kind == K::ComboBox) height = Px(c.height) + 220;
        if (c.kind == K::Label || c.kind == K::CheckBox || c.kind == K::Button) {
            FitCaption(c, font, left, top, width, height);
        }
        const int id = nextId++;
        std::wstring caption = Widen(c.caption);
        if (c.kind == K::Frame) {
            // The frame's caption is a label of its own over the frame's top
            // edge: group boxes do not all draw their captions in the
            // colours the dialog asks for.
            const SIZE extent = TextExtent(boldFont_, caption.c_str());
            HWND label = CreateWindowExW(0, L"STATIC", caption.c_str(),
                                         WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | SS_LEFTNOWORDWRAP | SS_NOPREFIX,
                                         left + Px(120), top, extent.cx + 2, extent.cy, window_, nullptr, instance,
                                         nullptr);
            if (label) SendMessageW(label, WM_SETFONT, reinterpret_cast<WPARAM>(boldFont_), FALSE);
            caption.clear();
        }
        HWND hwnd = CreateWindowExW(ex, cls, caption.c_str(), cs, left, top, width, height, window_,
                                    reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance, nullptr);
        if (!hwnd) continue;
        if (c.kind == K::CheckBox || c.kind == K::Frame) {
            // Classic drawing, so that the captions take the dialog's colours.
            SetWindowTheme(hwnd, L"", L"");
        }
        SendMessageW(hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
        byName_[c.name] = hwnd;
        byId_[id] = hwnd;
        if (c.binding) {
            known_[{c.binding->control, c.binding->index}] = hwnd;
            byWindow_[hwnd] = {c.binding->control, c.binding->index};
        }
        if (c.kind == K::ComboBox) {
            combo_ = hwnd;
            SendMessageW(hwnd, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), Px(c.height) - 6);
        }
        if (c.tooltip) {
            if (!tooltip_) {
                tooltip_ = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr,
                                           WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX, CW_USEDEFAULT, CW_USEDEFAULT,
                                           CW_USEDEFAULT, CW_USEDEFAULT, window_, nullptr, instance, nullptr);
            }
            const std::wstring text = Widen(c.tooltip);
            TOOLINFOW tool{};
            tool.cbSize = sizeof tool;
            tool.hwnd = window_;
            tool.lpszText = const_cast<wchar_t*>(text.c_str());
            if (c.kind == K::Frame) {
                // A frame's tooltip shows over the frame itself, not over
                // the controls that lie on it.
                tool.uFlags = TTF_SUBCLASS;
                tool.uId = static_cast<UINT_PTR>(nextTool++);
                tool.rect = RECT{Px(place.left), Px(place.top), Px(place.left + place.width),
                                 Px(place.top + place.height)};
            } else {
                tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
                tool.uId = reinterpret_cast<UINT_PTR>(hwnd);
            }
            if (tooltip_) SendMessageW(tooltip_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
        }
    }
    picture2_ = byName_["Picture2"];
    mouseBox_ = byName_["txtMouseS"];
}

Win32SetupView::~Win32SetupView() {
    if (window_) DestroyWindow(window_);
    for (HGDIOBJ o : {static_cast<HGDIOBJ>(defaultFont_), static_cast<HGDIOBJ>(boldFont_),
                      static_cast<HGDIOBJ>(smallFont_), static_cast<HGDIOBJ>(orange_), static_cast<HGDIOBJ>(banner_)}) {
        if (o) DeleteObject(o);
    }
    if (iconBig_) DestroyIcon(iconBig_);
    if (iconSmall_) DestroyIcon(iconSmall_);
}

SIZE Win32SetupView::TextExtent(HFONT font, const wchar_t* text) const {
    HDC dc = GetDC(window_);
    HGDIOBJ old = SelectObject(dc, font);
    RECT r{0, 0, 0, 0};
    DrawTextW(dc, text, -1, &r, DT_CALCRECT | DT_SINGLELINE);  // "&" marks an access key and takes no room
    SelectObject(dc, old);
    ReleaseDC(window_, dc);
    return SIZE{r.right - r.left, r.bottom - r.top};
}

void Win32SetupView::FitCaption(const SetupItem& c, HFONT font, int& left, int& top, int& width, int& height) const {
    // The design's sizes fit its captions at 96 pixels per inch, but fonts
    // do not grow in proportion to the pixels per inch: a caption that no
    // longer fits makes its control larger, never wrapped or cut.
    const SIZE text = TextExtent(font, Widen(c.caption).c_str());
    int needWidth = text.cx + 1;
    if (c.kind == K::CheckBox) needWidth += MulDiv(kCheckMarkRoom, dpi_, 96);  // the box and the gap after it
    if (c.kind == K::Button) needWidth += MulDiv(kButtonMargins, dpi_, 96);
    if (needWidth > width) {
        // A label that leads into the control on its right keeps its right
        // edge and grows to the left.
        const int right = c.left + c.width;
        const bool leads = c.kind == K::Label &&
                           std::any_of(SetupItems().begin(), SetupItems().end(), [&](const SetupItem& o) {
                               return &o != &c && SameContainer(o, c) && o.left >= right &&
                                      o.left - right <= kLeadGap && o.top < c.top + c.height &&
                                      c.top < o.top + o.height;
                           });
        if (leads) left -= needWidth - width;
        width = needWidth;
    }
    if (text.cy > height) {
        // Taller about the same middle.
        top -= (text.cy - height) / 2;
        height = text.cy;
    }
}

HWND Win32SetupView::Control(SetupControl control, int index) const {
    auto it = known_.find({control, index});
    return it == known_.end() ? nullptr : it->second;
}

void Win32SetupView::Raise(const std::function<void(SetupEvents&)>& event) {
    if (quiet_ || !events_ || closing_) return;
    SetupEvents* events = events_;
    platform_.Guard([&] { event(*events); });
    if (platform_.Ending()) closing_ = true;
}

void Win32SetupView::SetChecked(SetupControl control, int index, bool checked) {
    if (HWND h = Control(control, index)) SendMessageW(h, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
}

bool Win32SetupView::Checked(SetupControl control, int index) {
    HWND h = Control(control, index);
    return h && SendMessageW(h, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void Win32SetupView::SetText(SetupControl control, const std::string& text) {
    HWND h = Control(control);
    if (!h) return;
    quiet_ = true;
    SetWindowTextW(h, Widen(text).c_str());
    quiet_ = false;
}

std::string Win32SetupView::Text(SetupControl control) {
    HWND h = Control(control);
    if (!h) return {};
    const int n = GetWindowTextLengthW(h);
    std::wstring text(static_cast<std::size_t>(n) + 1, L'\0');
    const int got = GetWindowTextW(h, text.data(), n + 1);
    text.resize(static_cast<std::size_t>(std::max(got, 0)));
    return Narrow(text);
}

void Win32SetupView::SetItems(SetupControl control, const std::vector<std::string>& items) {
    HWND h = Control(control);
    if (!h) return;
    quiet_ = true;
    // Replacing the list keeps the edit field's text.
    const std::string text = Text(control);
    SendMessageW(h, CB_RESETCONTENT, 0, 0);
    for (const std::string& item : items) {
        const std::wstring wide = Widen(item);
        SendMessageW(h, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(wide.c_str()));
    }
    SetWindowTextW(h, Widen(text).c_str());
    quiet_ = false;
}

void Win32SetupView::SetScrollRange(SetupControl control, int min, int max, int smallStep, int largeStep) {
    HWND h = Control(control);
    if (!h) return;
    scrollMin_ = min;
    scrollMax_ = std::max(min, max);
    smallStep_ = smallStep;
    largeStep_ = largeStep;
    SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE, scrollMin_, scrollMax_, 0, 0, 0};
    SetScrollInfo(h, SB_CTL, &si, TRUE);
}

void Win32SetupView::SetScrollPosition(SetupControl control, int position) {
    HWND h = Control(control);
    if (!h) return;
    SCROLLINFO si{sizeof si, SIF_POS, 0, 0, 0, std::clamp(position, scrollMin_, scrollMax_), 0};
    SetScrollInfo(h, SB_CTL, &si, TRUE);
}

int Win32SetupView::ScrollPosition(SetupControl control) {
    HWND h = Control(control);
    if (!h) return 0;
    SCROLLINFO si{sizeof si, SIF_POS, 0, 0, 0, 0, 0};
    GetScrollInfo(h, SB_CTL, &si);
    return si.nPos;
}

void Win32SetupView::MoveScroll(int position, bool always) {
    const int before = ScrollPosition(C::hsbMouseS);
    const int after = std::clamp(position, scrollMin_, scrollMax_);
    if (after != before) SetScrollPosition(C::hsbMouseS, after);
    if (after != before || always) Raise([](SetupEvents& e) { e.ScrollChanged(C::hsbMouseS); });
}

void Win32SetupView::TabFrom(HWND focus, bool backward) {
    std::vector<HWND> order;
    for (const char* name : SetupFocusOrder()) {
        auto it = byName_.find(name);
        if (it != byName_.end() && IsWindowEnabled(it->second) && IsWindowVisible(it->second))
            order.push_back(it->second);
    }
    if (order.empty()) return;
    // The focus may be inside a control (the edit field of the combo box).
    std::size_t at = order.size();
    for (std::size_t i = 0; i < order.size(); ++i) {
        if (order[i] == focus || IsChild(order[i], focus)) at = i;
    }
    std::size_t next;
    if (at == order.size()) next = backward ? order.size() - 1 : 0;
    else next = backward ? (at + order.size() - 1) % order.size() : (at + 1) % order.size();
    HWND target = order[next];
    SetFocus(target);
    wchar_t cls[16] = {};
    GetClassNameW(target, cls, 16);
    if (lstrcmpiW(cls, L"EDIT") == 0) SendMessageW(target, EM_SETSEL, 0, -1);
}

void Win32SetupView::RunModal() {
    if (!window_) return;
    closing_ = false;
    ShowWindow(window_, SW_SHOW);
    UpdateWindow(window_);
    SetForegroundWindow(window_);
    TabFrom(nullptr, false);
    MSG msg;
    while (!closing_ && GetMessageW(&msg, nullptr, 0, 0) > 0) {
        if (msg.message == WM_KEYDOWN && msg.wParam == VK_TAB && (msg.hwnd == window_ || IsChild(window_, msg.hwnd))) {
            // Inside the open list of the combo box Tab first closes it.
            if (combo_ && SendMessageW(combo_, CB_GETDROPPEDSTATE, 0, 0))
                SendMessageW(combo_, CB_SHOWDROPDOWN, FALSE, 0);
            TabFrom(GetFocus(), (GetKeyState(VK_SHIFT) & 0x8000) != 0);
            continue;
        }
        if (msg.message == WM_KEYDOWN && msg.wParam == VK_RETURN && IsChild(window_, msg.hwnd) &&
            (SendMessageW(msg.hwnd, WM_GETDLGCODE, 0, 0) & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON))) {
            // Enter on a button presses it.
            SendMessageW(window_, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(msg.hwnd), BN_CLICKED),
                         reinterpret_cast<LPARAM>(msg.hwnd));
            continue;
        }
        if (!IsDialogMessageW(window_, &msg)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
    if (msg.message == WM_QUIT && !closing_) PostQuitMessage(static_cast<int>(msg.wParam));
    ShowWindow(window_, SW_HIDE);
    platform_.RethrowPending();
}

void Win32SetupView::MessageBox(const std::string& text, const std::string& title) {
    MessageBoxW(window_, Widen(text).c_str(), Widen(title).c_str(), MB_OK);
}

LRESULT CALLBACK Win32SetupView::DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* self = reinterpret_cast<Win32SetupView*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (self) return self->Handle(hwnd, message, wParam, lParam);
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

LRESULT CALLBACK Win32SetupView::PictureProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        auto* self = reinterpret_cast<Win32SetupView*>(GetWindowLongPtrW(GetParent(hwnd), GWLP_USERDATA));
        if (self) self->PaintPicture(hwnd, dc);
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_ERASEBKGND: return 1;
    case WM_LBUTTONDOWN: SetFocus(hwnd); return 0;
    case WM_GETDLGCODE: return DLGC_STATIC;
    default: return DefWindowProcW(hwnd, message, wParam, lParam);
    }
}

void Win32SetupView::PaintPicture(HWND hwnd, HDC dc) {
    RECT r;
    ::GetClientRect(hwnd, &r);
    if (hwnd == picture2_) {
        // The button bar: a plain face with a light edge on top.
        ::FillRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
        RECT edge{r.left, r.top, r.right, r.top + 1};
        ::FillRect(dc, &edge, GetSysColorBrush(COLOR_BTNHIGHLIGHT));
        return;
    }
    ::FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    if (banner_) {
        HDC memory = CreateCompatibleDC(dc);
        HGDIOBJ old = SelectObject(memory, banner_);
        BITMAP info{};
        GetObjectW(banner_, sizeof info, &info);
        // Drawn for 96 pixels per inch, and scaled with the dialog.
        const int w = info.bmWidth, h = std::abs(info.bmHeight);
        if (dpi_ == 96) {
            BitBlt(dc, 0, 0, w, h, memory, 0, 0, SRCCOPY);
        } else {
            SetStretchBltMode(dc, HALFTONE);
            SetBrushOrgEx(dc, 0, 0, nullptr);
            StretchBlt(dc, 0, 0, MulDiv(w, dpi_, 96), MulDiv(h, dpi_, 96), memory, 0, 0, w, h, SRCCOPY);
        }
        SelectObject(memory, old);
        DeleteDC(memory);
        return;
    }
    // No banner picture: the product name in orange on black.
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, kOrange);
    HFONT font = CreateFontW(-Px(500), 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_TT_PRECIS,
                             CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, DEFAULT_PITCH | FF_SWISS, L"Arial");
    HGDIOBJ old = SelectObject(dc, font);
    DrawTextW(dc, Widen(kSetupBannerText).c_str(), -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    SelectObject(dc, old);
    DeleteObject(font);
}

LRESULT Win32SetupView::Handle(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CTLCOLORSTATIC: {
        HDC dc = reinterpret_cast<HDC>(wParam);
        SetTextColor(dc, kOrange);
        SetBkColor(dc, RGB(0, 0, 0));
        SetBkMode(dc, TRANSPARENT);
        return reinterpret_cast<LRESULT>(GetStockObject(BLACK_BRUSH));
    }
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX: {
        HWND control = reinterpret_cast<HWND>(lParam);
        if (control == mouseBox_) break;  // the number box keeps the default colours
        HDC dc = reinterpret_cast<HDC>(wParam);
        SetTextColor(dc, RGB(0, 0, 0));
        SetBkColor(dc, kOrange);
        return reinterpret_cast<LRESULT>(orange_);
    }
    case WM_COMMAND: {
        const int id = LOWORD(wParam);
        const int code = HIWORD(wParam);
        auto byId = byId_.find(id);
        if (byId == byId_.end()) return 0;  // Escape, and anything else without a control
        auto known = byWindow_.find(byId->second);
        if (known == byWindow_.end()) return 0;
        const auto [control, index] = known->second;
        if (control == C::cboSoundOff) {
            if (code == CBN_SELCHANGE) {
                const int item = static_cast<int>(SendMessageW(byId->second, CB_GETCURSEL, 0, 0));
                if (item >= 0) Raise([control = control, item](SetupEvents& e) { e.ItemChosen(control, item); });
            }
            return 0;
        }
        if (code == EN_CHANGE) {
            Raise([control = control](SetupEvents& e) { e.TextChanged(control); });
        } else if (code == BN_CLICKED) {
            Raise([control = control, index = index](SetupEvents& e) { e.Clicked(control, index); });
        }
        return 0;
    }
    case WM_HSCROLL: {
        if (reinterpret_cast<HWND>(lParam) != Control(C::hsbMouseS)) break;
        const int now = ScrollPosition(C::hsbMouseS);
        switch (LOWORD(wParam)) {
        case SB_LINELEFT: MoveScroll(now - smallStep_, false); break;
        case SB_LINERIGHT: MoveScroll(now + smallStep_, false); break;
        case SB_PAGELEFT: MoveScroll(now - largeStep_, false); break;
        case SB_PAGERIGHT: MoveScroll(now + largeStep_, false); break;
        case SB_LEFT: MoveScroll(scrollMin_, false); break;
        case SB_RIGHT: MoveScroll(scrollMax_, false); break;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION: {
            SCROLLINFO si{sizeof si, SIF_TRACKPOS, 0, 0, 0, 0, 0};
            GetScrollInfo(Control(C::hsbMouseS), SB_CTL, &si);
            // Every step of the drag, and once more at its release.
            MoveScroll(si.nTrackPos, LOWORD(wParam) == SB_THUMBPOSITION);
            break;
        }
        default: break;
        }
        return 0;
    }
    case WM_ACTIVATE:
        // The focus comes back to the control that had it, as in a dialog
        // (after the About box, for one).
        if (LOWORD(wParam) == WA_INACTIVE) {
            HWND focus = GetFocus();
            if (focus && IsChild(hwnd, focus)) lastFocus_ = focus;
            return 0;
        }
        if (lastFocus_ && IsWindow(lastFocus_) && IsChild(hwnd, lastFocus_)) {
            SetFocus(lastFocus_);
            return 0;
        }
        break;
    case WM_CLOSE: closing_ = true; return 0;
    case WM_ERASEBKGND: {
        RECT r;
        ::GetClientRect(hwnd, &r);
        ::FillRect(reinterpret_cast<HDC>(wParam), &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        return 1;
    }
    default: break;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

}  // namespace

std::unique_ptr<SetupView> CreateWin32SetupView(WindowsPlatform& platform, int dpi) {
    auto view = std::make_unique<Win32SetupView>(platform, dpi);
    if (!view->Created()) {
        std::fprintf(stderr, "gravewaltz: cannot create the settings dialog (error %lu)\n", GetLastError());
        return nullptr;
    }
    return view;
}

}  // namespace gw
