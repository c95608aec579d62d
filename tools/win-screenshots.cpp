// quorvel-win-screenshots OUTDIR: shows the Windows program's main dialog and
// About box, as the program shows them with no settings, and writes them as
// OUTDIR\main-dialog.bmp, OUTDIR\main-dialog-with-files.bmp (four files
// handed to it, as by `Quorvel.exe FILE...`) and OUTDIR\about-box.bmp, frame
// and caption included, read back from the screen. tools/win-screenshots runs it under
// wine with a display of its own and makes PNGs of the pictures.

#include "desktop/win/AboutBox.h"
#include "desktop/win/FileLockApp.h"
#include "desktop/win/FileLockDialog.h"

#include <windows.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Lets the windows paint.
void Settle()
{
    const ULONGLONG end = GetTickCount64() + 500;
    MSG message;
    while (GetTickCount64() < end) {
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        Sleep(10);
    }
}

// The window as the screen shows it, as a 32-bit bitmap file.
bool Shoot(HWND window, const std::wstring& file)
{
    RECT rect;
    GetWindowRect(window, &rect);
    const int width = rect.right - rect.left;
    const int height = rect.bottom - rect.top;

    const HDC screen = GetDC(nullptr);
    const HDC memory = CreateCompatibleDC(screen);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = height; // bottom-up, as a bitmap file stores it
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    const HBITMAP bitmap = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    const HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, width, height, screen, rect.left, rect.top, SRCCOPY);
    GdiFlush();

    const DWORD pixels = static_cast<DWORD>(width) * static_cast<DWORD>(height) * 4;
    BITMAPFILEHEADER header{};
    header.bfType = 0x4D42; // "BM"
    header.bfOffBits = sizeof header + sizeof info.bmiHeader;
    header.bfSize = header.bfOffBits + pixels;
    std::ofstream out(std::filesystem::path(file), std::ios::binary);
    out.write(reinterpret_cast<const char*>(&header), sizeof header);
    out.write(reinterpret_cast<const char*>(&info.bmiHeader), sizeof info.bmiHeader);
    out.write(static_cast<const char*>(bits), pixels);
    const bool written = static_cast<bool>(out);

    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    std::printf("%s %ls (%d x %d)\n", written ? "wrote" : "could not write", file.c_str(), width, height);
    return written;
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: quorvel-win-screenshots OUTDIR\n");
        return 2;
    }
    const std::wstring outDir = argv[1];
    // No user settings: the key field shows the built-in DefaultKey.
    SetEnvironmentVariableW(L"APPDATA", nullptr);

    CFileLockApp app;
    app.InitApplication(GetModuleHandleW(nullptr));
    // Captions as the program has them, not this tool's name.
    app.m_pszExeName = L"Quorvel";

    CFileLockDialog dialog;
    app.m_pMainWnd = &dialog;
    if (!dialog.Create(nullptr))
        return 1;
    // Its caption drawn active, as after start-up: without a window manager
    // nothing activates it here.
    SendMessageW(dialog.m_hWnd, WM_NCACTIVATE, TRUE, 0);
    Settle();
    bool ok = Shoot(dialog.m_hWnd, outDir + L"\\main-dialog.bmp");

    dialog.HandFiles({"C:\\Users\\Ann\\Videos\\holiday.mp4", "C:\\Users\\Ann\\Videos\\birthday.mkv",
                      "C:\\Users\\Ann\\Videos\\school play.avi", "C:\\Users\\Ann\\Videos\\garden.webm"});
    Settle();
    ok = Shoot(dialog.m_hWnd, outDir + L"\\main-dialog-with-files.bmp") && ok;
    dialog.HandFiles({});
    Settle();

    CAboutBox about;
    if (!about.Create(dialog.m_hWnd))
        return 1;
    ShowWindow(about.m_hWnd, SW_SHOW);
    Settle();
    ok = Shoot(about.m_hWnd, outDir + L"\\about-box.bmp") && ok;
    about.EndDialog(IDOK);
    dialog.EndDialog(IDCANCEL);
    app.m_pMainWnd = nullptr;
    return ok ? 0 : 1;
}
