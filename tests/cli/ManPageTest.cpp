// The man page the build makes: it names the version that quorvel-cli
// reports, with a date, and keeps no placeholder of its template.
#include "CliTestSupport.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>

namespace {

bool IsDate(const std::string& text)
{
    // The length is checked first, so the indexes below stay inside the text.
    if (text.size() != 10 || text[4] != '-' || text[7] != '-')
        return false;
    // The positions of the two dashes, 4 and 7, are left out. The cast matters because isdigit is
    // undefined for negative char values.
    for (std::size_t i : {0, 1, 2, 3, 5, 6, 8, 9})
        if (!std::isdigit(static_cast<unsigned char>(text[i])))
            return false;
    return true;
}

TEST(ManPage, NamesTheVersionTheProgramReports)
{
    TempDir dir;
    const Outcome version = RunBuiltCli({"--version"}, dir.Path());
    ASSERT_EQ(version.status, 0);
    const std::string prefix = "quorvel-cli ";
    ASSERT_EQ(version.out.rfind(prefix, 0), 0u) << version.out;
    // The last 1 drops the newline: "quorvel-cli 1.2\n" has 16 characters and the prefix 12, which
    // leaves "1.2".
    const std::string number = version.out.substr(prefix.size(), version.out.size() - prefix.size() - 1);

    const std::string page = ReadFile(QUORVEL_MAN_PAGE);
    const std::string title = page.substr(0, page.find('\n'));
    const std::string head = ".TH QUORVEL-CLI 1 \"";
    ASSERT_EQ(title.rfind(head, 0), 0u) << title;
    EXPECT_TRUE(IsDate(title.substr(head.size(), 10))) << title;
    EXPECT_EQ(title.substr(head.size() + 10), "\" \"Tarnwell " + number + "\" \"User Commands\"");
    EXPECT_NE(page.find("\n.B quorvel-cli " + number + "\n"), std::string::npos);
    // A placeholder is recognised by its "@", so the finished page may not hold that character
    // anywhere.
    EXPECT_EQ(page.find('@'), std::string::npos) << "a placeholder is left";
}

} // namespace
