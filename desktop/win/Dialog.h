#pragma once

#include <windows.h>

#include <utility>
#include <vector>

// A dialog made from a numbered template of the program's resources. It runs
// modally in a message loop of its own, as the dialog framework's dialogs do,
// so that F1 (without Shift, Ctrl or Alt) becomes the application's Help
// command; every message it handles passes through the failure guard
// (win/FailureGuard.h). Derived classes handle what they need of the rest.
// The modal loop is in Dialog.cpp, the icons' sizes in DialogIcons.cpp, the
// fitting of the texts in DialogTextFit.cpp, a change of scale in
// DialogScale.cpp.
class CDialog
{
public:
    explicit CDialog(int templateId, HWND parent = nullptr);
    virtual ~CDialog();
    CDialog(const CDialog&) = delete;
    CDialog& operator=(const CDialog&) = delete;

    // Creates the window, runs it until it closes and returns the closing
    // command's number; -1, without showing anything, when the window cannot
    // be created. The owner (the parent given, else the most recently active
    // window of the application's main window) is disabled meanwhile, and
    // active again afterwards.
    INT_PTR DoModal();

    // Creates the window from the template, owned by owner, and centres it,
    // without running it: DoModal's first step, and for tests that drive a
    // dialog by its messages. False when the template cannot be used.
    bool Create(HWND owner);

    // Ends the modal run with result; destroys a window that Create made
    // without a modal run.
    void EndDialog(INT_PTR result);

    // Widens the dialog, never clips: when a static text does not fit its
    // rectangle in the font the window was given (another font than the
    // template's, where the system lacks that one), every control and the
    // dialog grow by one factor across, and down where the text needs more
    // lines than its rectangle holds, so that the layout keeps its
    // proportions. Done once the window is made; again after a font change.
    void FitToTexts();
    // The right margin as wide as the left one: where a line of a static
    // text ends closer to the right edge than the leftmost control stands
    // from the left edge, the dialog widens (its controls stay). Part of
    // FitToTexts.
    void KeepRightMargin();

    // A move to a monitor of another scale (WM_DPICHANGED): the dialog
    // takes the place the system suggests, its font, controls and icons
    // the size the template gives them at dpi, laid out again from the
    // template's rectangles (FitToTexts included).
    void ChangeDpi(UINT dpi, const RECT& suggested);

    int GetTemplateId() const { return m_templateId; }
    HWND GetDlgItem(int id) const { return ::GetDlgItem(m_hWnd, id); }

    // The innermost dialog running modally, or nullptr.
    static CDialog* RunningDialog();

    HWND m_hWnd = nullptr;

protected:
    // WM_INITDIALOG; returns whether the system should give the focus to the
    // first tab stop.
    virtual BOOL OnInitDialog();
    // WM_COMMAND; returns whether it was handled. IDOK and IDCANCEL close the
    // dialog (OnOK, OnCancel); ID_HELP goes to the application object.
    virtual bool OnCommand(WORD id, WORD code, HWND control);
    // Every other message; returns whether it was handled, with its result.
    virtual bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, INT_PTR& result);
    virtual void OnOK();
    virtual void OnCancel();

private:
    static INT_PTR CALLBACK DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    INT_PTR Handle(UINT message, WPARAM wParam, LPARAM lParam);
    bool PreTranslateMessage(const MSG& message);
    void CentreWindow();

    int m_templateId;
    HWND m_parent;
    bool m_modal = false;
    bool m_running = false;
    INT_PTR m_result = -1;
    CDialog* m_outer = nullptr; // the dialog running modally when this one began
    // The icons drawn at their template rectangle's size, and the sizes
    // those rectangles had when the controls were made.
    std::vector<std::pair<HWND, SIZE>> m_iconRooms;
    std::vector<HICON> m_icons;
    void SizeIcons();
    void FreeIcons();
    // The controls' rectangles in the dialog's client area, and its client
    // size, as the template made them: FitToTexts scales from these.
    std::vector<std::pair<HWND, RECT>> m_made;
    SIZE m_madeClient{};
    // The same at the scale the dialog was made at, with that scale, its
    // font and its icons' sizes and images: a change of scale starts from
    // these.
    std::vector<std::pair<HWND, RECT>> m_madeAtFirst;
    SIZE m_madeClientAtFirst{};
    UINT m_madeDpi = 96;
    LOGFONTW m_madeFont{};
    SIZE m_madeUnits{}; // the dialog base units of that font
    // Keeps the layout as made, and the scale, font and units it was made
    // at: FitToTexts's first step (desktop/win/DialogScale.cpp).
    void RecordLayout();
    struct IconAtFirst {
        HWND control;
        HICON source;
        int size;
    };
    std::vector<IconAtFirst> m_iconsAtFirst;
    HFONT m_font = nullptr; // the font made for another scale, when there is one
    void FreeFont();
};
