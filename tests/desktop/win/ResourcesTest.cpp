// What the resource compiler made of res/Quorvel.rc: the dialog templates
// and the string table as the Linux program reads them (the tables that
// tools/rc-templates makes), the version block with the project's version,
// the icon's sizes.
#include "desktop/DialogTemplate.h"
#include "desktop/win/Text.h"
#include "res/IconSizes.h"
#include "res/resource.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Reads a dialog template resource, DLGTEMPLATE or DLGTEMPLATEEX, as the
// dialog manager does.
class TemplateReader
{
public:
    // Keeps a bare pointer into the resource, so the data must outlive the reader. No length is
    // held: the reads have to follow the template's layout field by field.
    explicit TemplateReader(const BYTE* data)
        : m_at(data)
    {
    }

    template <class T>
    T Read()
    {
        // Copied byte by byte because template fields are packed: a DWORD can stand at an address
        // that is not a multiple of four.
        T value;
        std::memcpy(&value, m_at, sizeof value);
        m_at += sizeof value;
        return value;
    }

    std::wstring ReadText()
    {
        std::wstring text;
        // The closing zero is consumed but not added, so the next read starts at the following
        // field. An empty text takes just two bytes.
        for (wchar_t c; (c = Read<wchar_t>()) != L'\0';)
            text += c;
        return text;
    }

    // A name or a number: 0xFFFF and the number, or a text (empty: none).
    struct NameOrNumber {
        int number = 0;
        std::wstring name;
    };
    NameOrNumber ReadNameOrNumber()
    {
        // A first word other than 0xFFFF is already the first character, or the closing zero of an
        // empty text, so it is given back and read again as text. The words FFFF 0080 give number
        // 0x80 and no name; a single 0000 gives number 0 and an empty name.
        if (Read<WORD>() == 0xFFFF)
            return {Read<WORD>(), {}};
        m_at -= sizeof(WORD);
        return {0, ReadText()};
    }

    void AlignToDword(const BYTE* start)
    {
        // Counted from the start of the template, not from address zero: offset 70 moves on to 72,
        // and 72 stays.
        while ((m_at - start) % 4 != 0)
            ++m_at;
    }

private:
    const BYTE* m_at;
};

// The window class of a control as the template names it: by its name, or by
// the number of a system class.
std::wstring ClassName(const TemplateReader::NameOrNumber& windowClass)
{
    switch (windowClass.number) {
    case 0:
        return windowClass.name;
    case 0x80:
        return L"Button";
    case 0x81:
        return L"Edit";
    case 0x82:
        return L"Static";
    // A number not listed gives a text such as "class 133" for 0x85, so it cannot pass for a
    // control with an empty class name.
    default:
        return L"class " + std::to_wstring(windowClass.number);
    }
}

// Compares the template resource with the given number with its table.
void ExpectTemplateIsItsTable(int id)
{
    SCOPED_TRACE(testing::Message() << "dialog template " << id);
    const DialogTemplate* table = FindDialogTemplate(id);
    ASSERT_NE(table, nullptr);
    const HMODULE module = GetModuleHandleW(nullptr);
    // The language is given, so the user's own language has no part in the choice of template.
    const HRSRC found = FindResourceExW(module, MAKEINTRESOURCEW(5), MAKEINTRESOURCEW(id), // RT_DIALOG
                                        MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US));
    ASSERT_NE(found, nullptr);
    // The pointer stays good while the module is loaded, and nothing has to be freed.
    const auto* start = static_cast<const BYTE*>(LockResource(LoadResource(module, found)));
    ASSERT_NE(start, nullptr);

    TemplateReader reader(start);
    // An extended template opens with version 1 and then 0xFFFF. In the older form these bytes
    // belong to the style, and the test has by now consumed one or two words of it, hence the
    // fresh reader in the other branch.
    const bool extended = reader.Read<WORD>() == 1 && reader.Read<WORD>() == 0xFFFF;
    if (extended) {
        reader.Read<DWORD>(); // help context
    } else {
        reader = TemplateReader(start);
    }
    DWORD exStyle = reader.Read<DWORD>();
    DWORD style = reader.Read<DWORD>();
    if (!extended)
        std::swap(style, exStyle); // DLGTEMPLATE has the style first
    EXPECT_EQ(style, table->style);
    EXPECT_EQ(exStyle, table->exStyle);
    const WORD count = reader.Read<WORD>();
    reader.Read<short>(); // the position
    reader.Read<short>();
    EXPECT_EQ(reader.Read<short>(), table->cx);
    EXPECT_EQ(reader.Read<short>(), table->cy);
    EXPECT_EQ(reader.ReadNameOrNumber().name, L""); // no menu
    EXPECT_EQ(reader.ReadNameOrNumber().name, L""); // the dialog class
    EXPECT_EQ(reader.ReadText(), WideFromUtf8(table->caption));
    // The point size and font name are there only with this style. Without it the next bytes would
    // be the controls, so the comparison stops here.
    ASSERT_TRUE(style & DS_SETFONT);
    EXPECT_EQ(reader.Read<WORD>(), table->pointSize);
    if (extended) {
        reader.Read<WORD>(); // weight
        reader.Read<BYTE>(); // italic
        reader.Read<BYTE>(); // character set
    }
    EXPECT_EQ(reader.ReadText(), WideFromUtf8(table->fontName));

    // The loop walks the table, not the template, so the counts must agree first: a shorter
    // template would otherwise be read past its last control.
    ASSERT_EQ(std::size_t{count}, table->controls.size());
    for (const TemplateControl& control : table->controls) {
        SCOPED_TRACE(control.text);
        // Each control begins on a DWORD boundary, the first one too, after a font name of any
        // length.
        reader.AlignToDword(start);
        DWORD controlStyle = 0;
        DWORD controlExStyle = 0;
        if (extended) {
            reader.Read<DWORD>(); // help context
            controlExStyle = reader.Read<DWORD>();
            controlStyle = reader.Read<DWORD>();
        } else {
            controlStyle = reader.Read<DWORD>();
            controlExStyle = reader.Read<DWORD>();
        }
        EXPECT_EQ(controlStyle, control.style);
        EXPECT_EQ(controlExStyle, control.exStyle);
        EXPECT_EQ(reader.Read<short>(), control.x);
        EXPECT_EQ(reader.Read<short>(), control.y);
        EXPECT_EQ(reader.Read<short>(), control.cx);
        EXPECT_EQ(reader.Read<short>(), control.cy);
        if (extended) {
            // The id is a DWORD in the extended form and a WORD in the older one. The casts bring
            // the table's value to the same width: -1 compares as 0xFFFFFFFF here and as 0xFFFF
            // below.
            EXPECT_EQ(reader.Read<DWORD>(), static_cast<DWORD>(control.id));
        } else {
            EXPECT_EQ(reader.Read<WORD>(), static_cast<WORD>(control.id));
        }
        const std::wstring windowClass = ClassName(reader.ReadNameOrNumber());
        EXPECT_EQ(_wcsicmp(windowClass.c_str(), WideFromUtf8(control.windowClass).c_str()), 0) // case-blind
            << control.windowClass;
        // A control has either a resource number or a text, and the other stays 0 or empty. Both
        // are compared, so a text control must have icon 0 in the table.
        const TemplateReader::NameOrNumber text = reader.ReadNameOrNumber();
        EXPECT_EQ(text.number, control.icon);
        EXPECT_EQ(text.name, WideFromUtf8(control.text));
        // The size of the control's creation data. The reader does not step over such data, so any
        // other value would put the following controls out of step.
        const WORD extra = reader.Read<WORD>();
        EXPECT_EQ(extra, 0);
    }
}

// Looks a text up under US English (0409) and Unicode (04b0), and copies it out of the block. A
// key that is not found gives a marker text, which then shows in the failed comparison.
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
    // The size is 0 when the program has no version block, which the check for an empty vector
    // catches before anything is read.
    std::vector<char> block(GetFileVersionInfoSizeW(exe, &ignored));
    ASSERT_FALSE(block.empty());
    ASSERT_TRUE(GetFileVersionInfoW(exe, 0, static_cast<DWORD>(block.size()), block.data()));

    // Will point into the block, so it is valid only as long as the vector and is not freed.
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
    // Two parts share each DWORD, the first in the upper 16 bits: 1 and 2 would give 0x00010002.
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

// Everything of the two templates: a fault of tools/rc-templates shows here.
TEST(Resources, DialogTemplatesAreTheLinuxProgramsTables)
{
    // A failed ASSERT in the helper returns from the helper only, so the second template is still
    // compared.
    ExpectTemplateIsItsTable(IDD_MAIN);
    ExpectTemplateIsItsTable(IDD_ABOUT);
}

TEST(Resources, StringTableHoldsTheAboutEntry)
{
    // Starts empty, so a string that cannot be loaded compares as an empty text.
    wchar_t text[64] = L"";
    LoadStringW(GetModuleHandleW(nullptr), IDS_ABOUT_MENU, text, 64);
    EXPECT_EQ(std::wstring(text), L"&About Quorvel...");
    EXPECT_EQ(std::wstring(text), WideFromUtf8(LoadResourceString(IDS_ABOUT_MENU)));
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
    // Compared element by element, so the order of the images in the icon counts as well as their
    // sizes.
    EXPECT_EQ(widths, std::vector<int>(kIconSizes.begin(), kIconSizes.end()));

    // LoadImageW can stretch another image to the size asked for, so it is the list of widths
    // above that shows each size is present; this loop shows that the icon loads at these sizes.
    for (const int size : {16, 32, 48, 256}) {
        const auto icon = static_cast<HICON>(
            LoadImageW(module, MAKEINTRESOURCEW(IDI_MAIN), IMAGE_ICON, size, size, LR_DEFAULTCOLOR));
        ASSERT_NE(icon, nullptr) << size;
        ICONINFO info{};
        ASSERT_TRUE(GetIconInfo(icon, &info));
        BITMAP bitmap{};
        GetObjectW(info.hbmColor, sizeof bitmap, &bitmap);
        EXPECT_EQ(bitmap.bmWidth, size);
        // GetIconInfo hands out copies of both bitmaps, which the caller must delete apart from
        // the icon itself.
        DeleteObject(info.hbmColor);
        DeleteObject(info.hbmMask);
        DestroyIcon(icon);
    }
}
