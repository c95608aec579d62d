#pragma once

// The main dialog's rules on real files in a folder of the test's own,
// behind a fake front (FakeFront.h) that records what it is asked.

#include "FakeFront.h"
#include "TestFiles.h"

#include "desktop/MainDialog.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>

// A plain file's content, different for every name.
inline std::string Plain(const std::string& name)
{
    return "0123456789:" + name + ":plain video data";
}

class ModelFixture : public testing::Test
{
protected:
    // A plain file of that name: Plain(name), or size bytes of a pattern.
    std::string MakePlain(const std::string& name, std::size_t size = 0)
    {
        const std::string path = m_dir / name;
        WriteFile(path, size == 0 ? Plain(name) : Pattern(size));
        return path;
    }

    TempDir m_dir;
    FakeFront m_front;
    MainDialogModel m_model{m_front.Port()};
};
