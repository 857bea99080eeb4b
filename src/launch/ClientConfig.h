#pragma once
// Rewrites the client's login.cfg and uo.cfg: the lines the program owns (recognised by a
// lower-cased prefix) are removed and its own lines appended; every other line stays.
#include <string>
#include <string_view>
#include <vector>

#include "settings/GameDirectory.h"

namespace ostv {

// CR LF, CR or LF ends a line; a NUL ends the text; a last line without a break counts.
std::vector<std::string> SplitConfigLines(std::string_view text);

// Removes every line whose first k characters, lower-cased, equal one of the prefixes
// (k being the prefix's length).
void RemoveOwnedLines(std::vector<std::string>& lines, const std::vector<std::string_view>& prefixes);

// Throw "Cannot open file %s" when the file is missing or unreadable (nothing is created)
// and "Cannot create file %s" when it cannot be replaced.
std::vector<std::string> LoadConfigFile(const std::string& path);
void SaveConfigFile(const std::string& path, const std::vector<std::string>& lines);

// The lines each pass appends after removing the ones the program owns.
std::vector<std::string> LoginCfgLines(const std::string& serverAddress);
std::vector<std::string> UoCfgAccountLines(const std::string& account);
std::vector<std::string> UoCfgPasswordLines(const std::string& storedPassword);

// The three passes, each on the file in the application directory. Their errors say what
// did not happen and why, with the file error above on a second line.
void RewriteLoginCfg(const GameDirectory& dir, const std::string& serverAddress);
void RewriteUoCfgAccount(const GameDirectory& dir, const std::string& account);
// `storedPassword` is written as stored (scrambled), never unscrambled.
void RewriteUoCfgPassword(const GameDirectory& dir, const std::string& storedPassword);

}  // namespace ostv
