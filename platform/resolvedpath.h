// The file a path names once its links are followed, also where it does not exist yet.
#pragma once
#include <string>

namespace tl::platform {

// The path of the file PATH names once its links are followed, however many links deep
// (up to the system's 40), also where the file or a folder on the way does not exist
// yet: the file a write through PATH will make.  Absolute, without "." and "..".
// (resultWritable, platform.h, asks through it whether a file can be made in the folder
// the links lead to: it makes and removes one there; /proc and /sys take no result.)
std::string resolvedPath(const std::string& path);

}  // namespace tl::platform
