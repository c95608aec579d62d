// What the resources carry besides the dialogs: the version block with the
// project's version, the string table's About entry, the icon's sizes.
#include "res/resource.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

namespace {

std::wstring VersionString(const std::vector<char>& block, const wchar_t* key)
{
    void* value = nullptr;
    UINT length = 0;
    const std::wstring path = std::wstring(L"\\StringFileInfo\\040904b0\\") + key;
    if (!VerQueryValueW(block.data(), path.c_str(), &value, &length) || !value)
        return L"<missing>";
    return std::wstring(static_cast<const wchar_t*>(value));
}

} // namespace

TEST(Resources, VersionBlockCarriesTheProjectsVersion)
{
    wchar_t exe[MAX_PATH * 4];
    GetModuleFileNameW(nullptr, exe, MAX_PATH * 4);
    DWORD ignored = 0;
    std::vector<char> block(GetFileVersionInfoSizeW(exe, &ignored));
    ASSERT_FALSE(block.empty());
    ASSERT_TRUE(GetFileVersionInfoW(exe, 0, static_cast<DWORD>(block.size()), block.data()));

    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
    const DWORD mostSignificant = (QUORVEL_VERSION_MAJOR << 16) | QUORVEL_VERSION_MINOR;
    const DWORD leastSignificant = (QUORVEL_VERSION_PATCH << 16) | QUORVEL_VERSION_TWEAK;
    EXPECT_EQ(fixed->dwFileVersionMS, mostSignificant);
    EXPECT_EQ(fixed->dwFileVersionLS, leastSignificant);
    EXPECT_EQ(fixed->dwProductVersionMS, mostSignificant);
    EXPECT_EQ(fixed->dwProductVersionLS, leastSignificant);
    EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_APP));

    const std::wstring text = std::to_wstring(QUORVEL_VERSION_MAJOR) + L", "
        + std::to_wstring(QUORVEL_VERSION_MINOR) + L", " + std::to_wstring(QUORVEL_VERSION_PATCH) + L", "
        + std::to_wstring(QUORVEL_VERSION_TWEAK);
    EXPECT_EQ(VersionString(block, L"FileVersion"), text);
    EXPECT_EQ(VersionString(block, L"ProductVersion"), text);
    EXPECT_EQ(VersionString(block, L"OriginalFilename"), L"Quorvel.EXE");
    EXPECT_EQ(VersionString(block, L"ProductName"), L"Quorvel Application");
}

TEST(Resources, StringTableHoldsTheAboutEntry)
{
    wchar_t text[64] = L"";
    LoadStringW(GetModuleHandleW(nullptr), IDS_ABOUT_MENU, text, 64);
    EXPECT_EQ(std::wstring(text), L"&About Quorvel...");
}

// The program icon carries every size of the icon theme, 16 to 256 px.
TEST(Resources, IconHoldsEverySize)
{
    const HMODULE module = GetModuleHandleW(nullptr);
    const HRSRC found =
        FindResourceW(module, MAKEINTRESOURCEW(IDI_MAIN), MAKEINTRESOURCEW(14)); // RT_GROUP_ICON
    ASSERT_NE(found, nullptr);
    const auto* group = static_cast<const BYTE*>(LockResource(LoadResource(module, found)));
    ASSERT_NE(group, nullptr);
    // The group's header (3 words), then an entry of 14 bytes for each image,
    // its width first (0 for 256).
    const WORD count = *reinterpret_cast<const WORD*>(group + 4);
    std::vector<int> widths;
    for (WORD i = 0; i < count; ++i)
        widths.push_back(group[6 + 14 * i] == 0 ? 256 : group[6 + 14 * i]);
    EXPECT_EQ(widths, (std::vector<int>{16, 24, 32, 48, 64, 128, 256}));

    for (const int size : {16, 32, 48, 256}) {
        const auto icon = static_cast<HICON>(
            LoadImageW(module, MAKEINTRESOURCEW(IDI_MAIN), IMAGE_ICON, size, size, LR_DEFAULTCOLOR));
        ASSERT_NE(icon, nullptr) << size;
        ICONINFO info{};
        ASSERT_TRUE(GetIconInfo(icon, &info));
        BITMAP bitmap{};
        GetObjectW(info.hbmColor, sizeof bitmap, &bitmap);
        EXPECT_EQ(bitmap.bmWidth, size);
        DeleteObject(info.hbmColor);
        DeleteObject(info.hbmMask);
        DestroyIcon(icon);
    }
}
