#pragma once
// The descriptor-level reader behind platform/RegularFile.h, for code of this
// folder that works relative to an open folder.

#include "platform/RegularFile.h"

#include <string>

#include <sys/stat.h>

namespace vux::detail {

// Reads path (relative to dirFd, or AT_FDCWD) into out; st gets the file's status.
FileReadStatus readRegularFileAt(int dirFd, const char* path, std::string& out, struct stat& st,
                                 off_t maxBytes);

} // namespace vux::detail
