#pragma once

// What the Linux folder listing keeps for one OpenFolder (core/FolderListing.h).
struct FolderState {
    int m_fd = -1; // the folder, open for reading its entries
};
