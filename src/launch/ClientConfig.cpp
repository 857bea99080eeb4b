#include "launch/ClientConfig.h"

#include <algorithm>

#include "platform/AtomicFile.h"
#include "platform/Error.h"
#include "platform/Files.h"
#include "platform/Paths.h"

namespace ostv {

namespace {

bool Owned(const std::string& line, const std::vector<std::string_view>& prefixes)
{
    return std::any_of(prefixes.begin(), prefixes.end(), [&](std::string_view prefix) {
        return line.size() >= prefix.size() && ToLowerAscii(line.substr(0, prefix.size())) == prefix;
    });
}

void Pass(const std::string& path, const std::vector<std::string_view>& prefixes,
          const std::vector<std::string>& appended)
{
    std::vector<std::string> lines = LoadConfigFile(path);
    RemoveOwnedLines(lines, prefixes);
    lines.insert(lines.end(), appended.begin(), appended.end());
    SaveConfigFile(path, lines);
}

}  // namespace

std::vector<std::string> SplitConfigLines(std::string_view text)
{
    text = text.substr(0, text.find('\0'));
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r' && text[i] != '\n')
            continue;
        lines.emplace_back(text.substr(start, i - start));
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    if (start < text.size())
        lines.emplace_back(text.substr(start));
    return lines;
}

void RemoveOwnedLines(std::vector<std::string>& lines, const std::vector<std::string_view>& prefixes)
{
    lines.erase(std::remove_if(lines.begin(), lines.end(),
                               [&](const std::string& line) { return Owned(line, prefixes); }),
                lines.end());
}

std::vector<std::string> LoadConfigFile(const std::string& path)
{
    if (!FileExists(path))
        throw CannotOpen(path);
    const auto text = ReadWholeFile(path);
    if (!text)
        throw CannotOpen(path);
    return SplitConfigLines(*text);
}

void SaveConfigFile(const std::string& path, const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines) {
        text += line;
        text += "\r\n";
    }
    try {
        AtomicFile out(path);
        out.Write(text);
        out.Commit();
    } catch (const Error&) {
        throw CannotCreate(path);
    }
}

std::vector<std::string> LoginCfgLines(const std::string& serverAddress)
{
    return {"LoginServer=" + serverAddress};
}

std::vector<std::string> UoCfgAccountLines(const std::string& account)
{
    if (account.empty())
        return {};
    return {"AcctID=" + account};
}

std::vector<std::string> UoCfgPasswordLines(const std::string& storedPassword)
{
    if (storedPassword.empty())
        return {};
    return {"RememberAcctPW=on", "AcctPassword=" + storedPassword};
}

void RewriteLoginCfg(const std::string& appDir, const std::string& serverAddress)
{
    Pass(JoinPath(appDir, "login.cfg"), {"loginserver="}, LoginCfgLines(serverAddress));
}

void RewriteUoCfgAccount(const std::string& appDir, const std::string& account)
{
    Pass(JoinPath(appDir, "uo.cfg"), {"acctid="}, UoCfgAccountLines(account));
}

void RewriteUoCfgPassword(const std::string& appDir, const std::string& storedPassword)
{
    Pass(JoinPath(appDir, "uo.cfg"), {"rememberacctpw=", "acctpassword="}, UoCfgPasswordLines(storedPassword));
}

}  // namespace ostv
