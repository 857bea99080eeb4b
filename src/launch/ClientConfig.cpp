/*
 * Rewrites login.cfg and uo.cfg one pass at a time: each pass loads the whole file, drops the
 * lines whose prefix it owns, appends its own lines and saves the file in one replacement with CR
 * LF endings. A failure is rethrown as one message that says what was not written, gives a cause
 * probed from the file system and carries the original error as its detail.
 */
#include "launch/ClientConfig.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "platform/AtomicFile.h"
#include "platform/Error.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "platform/ProgramTexts.h"

namespace ostv {

namespace {

bool Owned(const std::string& line, const std::vector<std::string_view>& prefixes)
{
    return std::any_of(prefixes.begin(), prefixes.end(), [&](std::string_view prefix) {
        // Only the line's first prefix.size() characters are lower-cased, so prefixes must be
        // lower case; "LoginServer=x" matches "loginserver=", while a line with leading spaces
        // does not.
        return line.size() >= prefix.size() && ToLowerAscii(line.substr(0, prefix.size())) == prefix;
    });
}

// Why a file cannot be read, as far as the system tells.
std::string UnreadableCause(const std::string& path)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path located = Locate(path);
    // The error_code overload gives a not-found status instead of throwing for a missing file.
    const fs::file_status status = fs::status(located, ec);
    if (!fs::exists(status))
        return Tr(ProgramText::CauseNotInGameDirectory);
    if (fs::is_directory(status))
        return Tr(ProgramText::CauseFolderInItsPlace);
    // Cleared so that a failed open that sets no errno falls back to the generic cause.
    errno = 0;
    // If the file opens now, it exists and may be read, so the earlier failure happened while
    // reading.
    if (std::FILE* f = OpenFile(located, "rb")) {
        std::fclose(f);
        return Tr(ProgramText::CauseReadingFailed);
    }
    if (errno == EACCES || errno == EPERM)
        return Tr(ProgramText::CauseNoReadPermission);
    return errno ? std::strerror(errno) : Tr(ProgramText::CauseCannotBeOpened);
}

// Why a file cannot be replaced: the causes a player can mend.
std::string UnwritableCause(const std::string& path)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path located = Locate(path);
    const fs::space_info space = fs::space(located.parent_path(), ec);
    // Less than 64 * 1024 = 65,536 free bytes counts as a full disk; a failed space query is
    // ignored.
    if (!ec && space.available < 64 * 1024)
        return Tr(ProgramText::CauseDiskFull);
    if (IsWriteProtected(located))
        return Tr(ProgramText::CauseWriteProtected);
    return Tr(ProgramText::CauseWriteRefused);
}

// `what` tells the player what did not happen; the cause follows, and the technical
// detail stays on a line of its own.
void Pass(const std::string& path, ProgramText what, const std::vector<std::string_view>& prefixes,
          const std::vector<std::string>& appended)
{
    std::vector<std::string> lines;
    try {
        lines = LoadConfigFile(path);
    } catch (const Error& e) {
        throw Error(Tr(ProgramText::ConfigFileError,
                       {{"what", Tr(what)}, {"cause", UnreadableCause(path)}, {"detail", e.what()}}));
    }
    // Removal comes before appending, so the pass never removes its own new lines; those lines
    // always end up last.
    RemoveOwnedLines(lines, prefixes);
    lines.insert(lines.end(), appended.begin(), appended.end());
    try {
        SaveConfigFile(path, lines);
    } catch (const Error& e) {
        throw Error(Tr(ProgramText::ConfigFileError,
                       {{"what", Tr(what)}, {"cause", UnwritableCause(path)}, {"detail", e.what()}}));
    }
}

}  // namespace

std::vector<std::string> SplitConfigLines(std::string_view text)
{
    // Everything from the first NUL on is dropped.
    text = text.substr(0, text.find('\0'));
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r' && text[i] != '\n')
            continue;
        // Example: "a\r\nb\rc\n" gives "a", "b", "c"; "a\n\nb" keeps an empty middle line, and a
        // trailing break adds no empty last line.
        lines.emplace_back(text.substr(start, i - start));
        // CR LF counts as one break, not as a CR followed by an empty line.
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
    // Checked first so a missing file is reported and never created.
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
        // Every line gets CR LF, the last one included.
        text += "\r\n";
    }
    try {
        AtomicFile out(path);
        out.Write(text);
        out.Commit();
    } catch (const Error&) {
        // Any AtomicFile failure is reported as CannotCreate for this path.
        throw CannotCreate(path);
    }
}

std::vector<std::string> LoginCfgLines(const std::string& serverAddress)
{
    return {"LoginServer=" + serverAddress};
}

std::vector<std::string> UoCfgAccountLines(const std::string& account)
{
    // An empty value appends nothing, so the pass only removes the old lines.
    if (account.empty())
        return {};
    return {"AcctID=" + account};
}

std::vector<std::string> UoCfgPasswordLines(const std::string& storedPassword)
{
    if (storedPassword.empty())
        return {};
    // Both owned prefixes are removed in one pass, so an empty stored password clears the
    // remembered password entirely.
    return {"RememberAcctPW=on", "AcctPassword=" + storedPassword};
}

void RewriteLoginCfg(const GameDirectory& dir, const std::string& serverAddress)
{
    Pass(dir.File("login.cfg"), ProgramText::LoginCfgAddressNotWritten, {"loginserver="},
         LoginCfgLines(serverAddress));
}

void RewriteUoCfgAccount(const GameDirectory& dir, const std::string& account)
{
    // This pass and the password pass each load and save uo.cfg separately.
    Pass(dir.File("uo.cfg"), ProgramText::UoCfgAccountNotWritten, {"acctid="},
         UoCfgAccountLines(account));
}

void RewriteUoCfgPassword(const GameDirectory& dir, const std::string& storedPassword)
{
    Pass(dir.File("uo.cfg"), ProgramText::UoCfgPasswordNotWritten, {"rememberacctpw=", "acctpassword="},
         UoCfgPasswordLines(storedPassword));
}

}  // namespace ostv
