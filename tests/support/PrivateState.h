#pragma once

#include <filesystem>

// Each system's part of the test programs' own state folder
// (PrivateState.cpp): a fresh folder made, and the variable that names the
// state's place (XDG_STATE_HOME, %LOCALAPPDATA%) pointed at it; empty when
// it could not be made.
std::filesystem::path MakePrivateStateFolder();

// Whether the folder is this process's to remove: not a child that a test
// forked and that ends through exit().
bool OwnsPrivateStateFolder();
