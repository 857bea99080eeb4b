/*
 * Reads a set's file list from the [SetFiles] section of an information file, keeps it under
 * Patches\Verified as sha256sum-style lines, and checks a pinned set's files against it at launch.
 * Parsed and stored entries both pass through Entry, which requires a flat name and 64 hex digits
 * and lower-cases the hash, so each list holds one form. The stored list is written through
 * AtomicFile.
 */
#include "update/VerifiedSetFiles.h"

#include "platform/AtomicFile.h"
#include "platform/Error.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "platform/ProgramTexts.h"
#include "update/Digest.h"
#include "update/ZipExtractor.h"

namespace ostv {

namespace {

constexpr const char* kVerifiedFolder = "Verified";
constexpr const char* kListSuffix = ".sha256";
constexpr std::string_view kSetFilesSection = "[setfiles]";

// Strips spaces and tabs at both ends and a trailing CR, so CRLF and LF files parse alike.
std::string Trimmed(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return std::string(s);
}

// A final line without a newline is kept, and a trailing newline adds no empty line; "a\n\nb"
// gives "a", "", "b".
std::vector<std::string_view> Lines(std::string_view text)
{
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        lines.push_back(text.substr(0, end));
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    }
    return lines;
}

// The name must be left unchanged by FlatEntryName, so a name carrying a path is rejected.
SetFileHash Entry(std::string name, std::string hash, const std::string& where)
{
    if (FlatEntryName(name) != name || !IsHex(hash, 64))
        throw Error(Tr(ProgramText::UpdateSetFilesEntryRefused, {{"where", where}, {"name", name}}));
    return {std::move(name), ToLowerAscii(std::move(hash))};
}

}  // namespace

std::string PinnedKeyName(const std::string& set) { return ToUpperAscii(set) + "PublicKey"; }

std::optional<SetFileList> ParseSetFiles(const std::string& infoBytes)
{
    std::optional<SetFileList> list;
    bool inSection = false;
    for (std::string_view raw : Lines(infoBytes)) {
        const std::string line = Trimmed(raw);
        // The header comparison ignores case. A header with no entries still yields an empty list
        // rather than none. A second [SetFiles] section appends to the same list.
        if (!line.empty() && line.front() == '[') {
            inSection = EqualsNoCase(line, kSetFilesSection);
            if (inSection && !list)
                list.emplace();
            continue;
        }
        // Lines before any section, blank lines and lines starting with ';' are skipped.
        if (!inSection || line.empty() || line.front() == ';')
            continue;
        // Splits at the first '=', so "a.pch = ABC…" gives the name "a.pch" and a trimmed hash.
        const std::size_t eq = line.find('=');
        if (eq == std::string::npos)
            throw Error(Tr(ProgramText::UpdateSetFilesLineWithoutEquals, {{"line", line}}));
        list->push_back(Entry(Trimmed(std::string_view(line).substr(0, eq)),
                              Trimmed(std::string_view(line).substr(eq + 1)), Tr(ProgramText::UpdateSetFilesSection)));
    }
    return list;
}

std::string VerifiedListPath(const GameDirectory& dir, const std::string& set)
{
    return JoinPath(dir.InPatches(kVerifiedFolder), ToUpperAscii(set) + kListSuffix);
}

std::optional<SetFileList> ReadVerifiedList(const GameDirectory& dir, const std::string& set)
{
    const std::string path = VerifiedListPath(dir, set);
    const std::optional<std::string> text = ReadWholeFile(path);
    if (!text)
        return std::nullopt;
    SetFileList list;
    for (std::string_view line : Lines(*text)) {
        // Each line must be 64 hash characters, two spaces and a name, so 67 characters is the
        // shortest. Lines are not trimmed here, and an empty line counts as damage.
        if (line.size() < 67 || line.substr(64, 2) != "  ")
            throw Error(Tr(ProgramText::UpdateVerifiedListDamaged, {{"file", path}}));
        list.push_back(Entry(std::string(line.substr(66)), std::string(line.substr(0, 64)), path));
    }
    return list;
}

void WriteVerifiedList(const GameDirectory& dir, const std::string& set, const SetFileList& list)
{
    const std::string folder = dir.InPatches(kVerifiedFolder);
    if (!CreateDirectory(folder))
        throw CannotCreate(folder);
    RemoveStaleTemporariesIn(folder);
    std::string text;
    for (const SetFileHash& e : list)
        text += e.sha256 + "  " + e.name + "\n";
    AtomicFile out(VerifiedListPath(dir, set));
    out.Write(text);
    out.Commit();
}

void RemoveVerifiedList(const GameDirectory& dir, const std::string& set)
{
    const std::string path = VerifiedListPath(dir, set);
    if (!RemoveFile(path))
        throw UnableToWrite(path);
}

// A linear search ignoring case, so the first match wins.
const SetFileHash* FindSetFile(const SetFileList& list, const std::string& name)
{
    for (const SetFileHash& e : list)
        if (EqualsNoCase(e.name, name))
            return &e;
    return nullptr;
}

std::optional<std::string> SetFileMismatch(const GameDirectory& dir, const SetFileHash& entry)
{
    const std::string path = dir.InPatches(entry.name);
    if (!FileExists(path))
        return Tr(ProgramText::UpdateVerifiedFileMissing, {{"file", path}});
    const std::string actual = Sha256HexOfFile(path);
    // An exact string comparison against the lower-case hash that Entry stored.
    if (actual != entry.sha256)
        return Tr(ProgramText::UpdateVerifiedFileWrongSha256,
                  {{"file", path}, {"sha256", actual}, {"wanted", entry.sha256}});
    return std::nullopt;
}

std::optional<std::string> CheckPinnedSetFiles(const GameDirectory& dir, const IniFile& settings,
                                               const std::string& set, const std::vector<std::string>& filesRead)
{
    // A set without a pinned key in [AutoUpdate] is not checked at all.
    if (settings.ReadString("AutoUpdate", PinnedKeyName(set), "").empty())
        return std::nullopt;
    // None kept: the set was published without [SetFiles], so there is nothing to hold it to.
    const std::optional<SetFileList> list = ReadVerifiedList(dir, set);
    if (!list)
        return std::nullopt;
    // Listed files are checked first, then the files the launch reads; the first problem found is
    // the only one reported.
    for (const SetFileHash& e : *list)
        if (const std::optional<std::string> mismatch = SetFileMismatch(dir, e))
            return Tr(ProgramText::UpdateNotVerifiedFile, {{"set", set}, {"problem", *mismatch}});
    for (const std::string& name : filesRead)
        if (!FindSetFile(*list, name))
            return Tr(ProgramText::UpdateFileNotVerified, {{"set", set}, {"file", dir.InPatches(name)}});
    return std::nullopt;
}

}  // namespace ostv
