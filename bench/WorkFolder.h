#pragma once

#include <string>

// A fresh folder for a benchmark's files, named NAME-XXXXXX under parent,
// removed with everything in it at the end.
class WorkFolder
{
public:
    WorkFolder(const std::string& parent, const std::string& name);
    ~WorkFolder();
    WorkFolder(const WorkFolder&) = delete;
    WorkFolder& operator=(const WorkFolder&) = delete;
    const std::string& Path() const { return m_path; }

private:
    std::string m_path;
};
