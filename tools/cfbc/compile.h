#pragma once
// Compiling one configuration source into the data cache of a game folder.
#include <string>

// The logical name of a source from its path below the data folder: the
// same path with backslashes ("Configs/Kart.cfg" gives "Configs\Kart.cfg").
std::string Cfbc_LogicalName(const std::string& relativePath);

// The host path of the logical name's "cfb" file in the game folder
// ("Data\Cache\ff\hhhhhhhh.cfb" below it); empty when it does not fit.
std::string Cfbc_OutputPath(const std::string& gameDir, const std::string& logicalName);

// Reads the text at sourcePath and writes the records of its nodes at the
// cache path of logicalName, creating the folders. False with
// "file:line: reason" (or "file: reason") in *error.
bool Cfbc_Compile(const std::string& sourcePath, const std::string& logicalName, const std::string& gameDir,
                  std::string* error);
