/*
 * Exercises the platform file layer. It covers message text for error boxes, path joining with the
 * native separator, and case-insensitive lookup of each path component outside Windows. It also
 * covers file queries and copies that replace a target whole or leave it alone. AtomicFile writes
 * into a hidden temporary beside the target, and only Commit puts it in place;
 * RemoveStaleTemporaries later deletes leftovers of that one name pattern in the game directory,
 * Patches and Patches/Backup. Further tests cover private files, directory listings, and 8-bit
 * names that keep their exact bytes.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "TestSupport.h"
#include "platform/Platform.h"
#include "platform/PrivateFile.h"
#include "settings/GameDirectory.h"

#ifdef _WIN32
#include <windows.h>
#undef CreateDirectory
#else
#include <sys/stat.h>
#endif

namespace ostv {
namespace {

using test::TempDir;
namespace fs = std::filesystem;

// Counts direct entries only, hidden ones included, so a leftover temporary beside the files shows
// up.
std::size_t EntriesIn(const fs::path& dir) { return static_cast<std::size_t>(std::distance(fs::directory_iterator(dir), {})); }

TEST(ErrorBoxText, AddsAFullStopAfterCharactersAboveIt)
{
    // A full stop is added when the last character's code, taken unsigned, is above that of '.'.
    // So 'l' gets one, while '.' and '!' do not.
    EXPECT_EQ(ErrorBoxText("Cannot open file C:\\uo\\map0.mul"), "Cannot open file C:\\uo\\map0.mul.");
    EXPECT_EQ(ErrorBoxText("Done."), "Done.");
    EXPECT_EQ(ErrorBoxText("Really!"), "Really!");
    EXPECT_EQ(ErrorBoxText("odd \xE9"), "odd \xE9.") << "8-bit characters count by their unsigned code";
    EXPECT_EQ(ErrorBoxText(""), "");
    // CannotCreate's message carries no full stop of its own.
    EXPECT_EQ(std::string(CannotCreate("/g/map0.mul").what()), "Cannot create file /g/map0.mul");
}

TEST(Paths, FormedPathsUseTheNativeSeparator)
{
    const char sep = static_cast<char>(fs::path::preferred_separator);
    auto native = [&](std::string s) {
        std::replace(s.begin(), s.end(), '/', sep);
        return s;
    };
    // Backslashes in the relative part become the native separator. A base with or without a
    // trailing separator gives exactly one separator between the parts.
    EXPECT_EQ(JoinPath(native("/g/"), "Patches\\Backup\\map0.mul"), native("/g/Patches/Backup/map0.mul"));
    EXPECT_EQ(JoinPath(native("/g"), "ostv.ini"), native("/g/ostv.ini"));
    const std::string app = ApplicationDirectory();
    EXPECT_EQ(app.back(), sep);
    // The test expects the application directory to equal the working directory. Appending ""
    // gives the path the trailing separator it must match.
    EXPECT_EQ(fs::path(app), fs::current_path() / "");
}

#ifndef _WIN32
TEST(Paths, EveryComponentIsFoundWithoutRegardToCase)
{
    TempDir dir;
    dir.Write("Patches/backup/MAP0.MUL", "map");
    dir.Write("STAIDX0.MUL", "idx");
    // The names on disk use other cases (Patches/backup/MAP0.MUL), and each component is matched
    // regardless of case.
    EXPECT_TRUE(FileExists(JoinPath(dir.Root(), "Patches\\Backup\\map0.mul")));
    EXPECT_EQ(ReadWholeFile(JoinPath(dir.Root(), "staidx0.mul")), "idx");
    EXPECT_EQ(FileSize(JoinPath(dir.Root(), "patches\\BACKUP\\map0.mul")), 3u);

    // A new file takes the spelling on disk where there is one, ours elsewhere.
    EXPECT_EQ(Locate(JoinPath(dir.Root(), "PATCHES\\Backup\\New\\verdata.mul")),
              dir.Path("Patches/backup/New/verdata.mul"));
    // CreateDirectory resolves existing components the same way, so New is made inside
    // Patches/backup rather than in a second, differently spelled tree.
    ASSERT_TRUE(CreateDirectory(JoinPath(dir.Root(), "patches\\backup\\New")));
    EXPECT_TRUE(fs::is_directory(dir.Path("Patches/backup/New")));
}
#endif

TEST(Files, QueriesTellFilesFromDirectories)
{
    TempDir dir;
    dir.Write("uo.exe", "");
    dir.Write("client/x", "");
    EXPECT_TRUE(FileExists(dir.Root() + "uo.exe"));
    // A directory is not a file: FileExists is false for it, while DirectoryExists and PathExists
    // are true.
    EXPECT_FALSE(FileExists(dir.Root() + "client"));
    EXPECT_TRUE(DirectoryExists(dir.Root() + "client"));
    EXPECT_TRUE(PathExists(dir.Root() + "client"));
    EXPECT_EQ(FileSize(dir.Root() + "uo.exe"), 0u);
    // FileSize and ReadWholeFile answer nullopt both for a missing path and for a directory.
    EXPECT_EQ(FileSize(dir.Root() + "missing"), std::nullopt);
    EXPECT_EQ(FileSize(dir.Root() + "client"), std::nullopt);
    EXPECT_EQ(ReadWholeFile(dir.Root() + "client"), std::nullopt);
    // RemoveFile refuses a directory but counts a file that is already gone as removed.
    EXPECT_FALSE(RemoveFile(dir.Root() + "client"));
    EXPECT_TRUE(RemoveFile(dir.Root() + "uo.exe"));
    EXPECT_TRUE(RemoveFile(dir.Root() + "uo.exe")) << "gone is gone";
}

TEST(Files, ACopyReplacesItsTargetWholeOrNotAtAll)
{
    TempDir dir;
    // 3 << 20 is 3 MiB of 'n', and all of it must arrive.
    dir.Write("src.mul", std::string(3 << 20, 'n'));
    dir.Write("Patches/Backup/dst.mul", "old");
    // The target is named in another case and with backslashes, and it is still found and
    // replaced.
    EXPECT_TRUE(CopyFileReplacing(dir.Root() + "src.mul", JoinPath(dir.Root(), "patches\\backup\\DST.MUL")));
    EXPECT_EQ(dir.Read("Patches/Backup/dst.mul"), std::string(3 << 20, 'n'));

    dir.Write("Patches/Backup/dst.mul", "old");
    // Each failing copy returns false: a missing source, a directory as source, a missing target
    // directory, and a directory as target.
    EXPECT_FALSE(CopyFileReplacing(dir.Root() + "missing.mul", dir.Root() + "Patches/Backup/dst.mul"));
    EXPECT_FALSE(CopyFileReplacing(dir.Root() + "Patches", dir.Root() + "Patches/Backup/dst.mul"));
    EXPECT_FALSE(CopyFileReplacing(dir.Root() + "src.mul", dir.Root() + "NoSuchDir/dst.mul"));
    EXPECT_FALSE(CopyFileReplacing(dir.Root() + "src.mul", dir.Root() + "Patches/Backup")) << "a directory is no target";
    EXPECT_EQ(dir.Read("Patches/Backup/dst.mul"), "old");
    // Only dst.mul remains in the backup directory, so no failed copy leaves a temporary behind.
    EXPECT_EQ(EntriesIn(dir.Path("Patches/Backup")), 1u) << "no temporary left behind";
}

#ifndef _WIN32
TEST(Files, ACopyKeepsTheTargetsPermissionsOrTakesTheSources)
{
    TempDir dir;
    dir.Write("cd.mul", "cd");
    // A copy to a new name takes the source's permissions, here owner read and group read.
    fs::permissions(dir.Path("cd.mul"), fs::perms::owner_read | fs::perms::group_read);
    ASSERT_TRUE(CopyFileReplacing(dir.Root() + "cd.mul", dir.Root() + "new.mul"));
    EXPECT_EQ(fs::status(dir.Path("new.mul")).permissions(), fs::perms::owner_read | fs::perms::group_read);

    dir.Write("kept.mul", "x");
    fs::permissions(dir.Path("kept.mul"), fs::perms::owner_read | fs::perms::owner_write);
    // An existing target keeps its own permissions while its content is replaced.
    ASSERT_TRUE(CopyFileReplacing(dir.Root() + "cd.mul", dir.Root() + "kept.mul"));
    EXPECT_EQ(fs::status(dir.Path("kept.mul")).permissions(), fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(dir.Read("kept.mul"), "cd");
}
#endif

TEST(Files, ResetAttributesMakesAReadOnlyCopyWritable)
{
    TempDir dir;
    dir.Write("Patches/Backup/map0.mul", "cd");
    // perm_options::replace leaves the owner with read permission only.
    fs::permissions(dir.Path("Patches/Backup/map0.mul"), fs::perms::owner_read, fs::perm_options::replace);
    EXPECT_TRUE(ResetFileAttributes(JoinPath(dir.Root(), "patches\\backup\\MAP0.MUL")));
    // Only the owner write bit is checked, and the path is found regardless of case.
    EXPECT_NE(fs::status(dir.Path("Patches/Backup/map0.mul")).permissions() & fs::perms::owner_write, fs::perms::none);
    // A directory and a missing file both give false.
    EXPECT_FALSE(ResetFileAttributes(dir.Root() + "Patches"));
    EXPECT_FALSE(ResetFileAttributes(dir.Root() + "missing.mul"));
}

TEST(PrivateFile, OnlyItsOwnerMayReadItAndAFileThereIsNeverReplaced)
{
    TempDir dir;
    const std::string path = dir.Root() + "secret.key";
    WriteNewPrivateFile(path, "secret\n");
    EXPECT_EQ(dir.Read("secret.key"), "secret\n");
#ifndef _WIN32  // Wine does not keep an access list as it was set
    // Of all the permission bits, only owner read and owner write may be set.
    EXPECT_EQ(fs::status(dir.Path("secret.key")).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
#endif
    // A file already at the path is never overwritten: the call throws and the old content stays.
    // A missing parent directory also throws.
    EXPECT_THROW(WriteNewPrivateFile(path, "other\n"), Error);
    EXPECT_EQ(dir.Read("secret.key"), "secret\n");
    EXPECT_THROW(WriteNewPrivateFile(dir.Root() + "missing/secret.key", "x"), Error);
}

TEST(AtomicFile, TheTargetChangesOnlyAtCommit)
{
    TempDir dir;
    dir.Write("map0.mul", "old");
    {
        // The constructor already creates the temporary, so a missing directory fails here rather
        // than at Write or Commit.
        AtomicFile out(dir.Root() + "map0.mul");
        out.Write("new content");
        EXPECT_EQ(dir.Read("map0.mul"), "old");
        // "new content" is 11 bytes, counted as written even though the target is unchanged.
        EXPECT_EQ(out.BytesWritten(), 11u);
    }  // dropped without Commit, as when a merge throws
    EXPECT_EQ(dir.Read("map0.mul"), "old");
    // Dropping the object removed its temporary, so only map0.mul is left.
    EXPECT_EQ(EntriesIn(dir.Root()), 1u);

    AtomicFile out(dir.Root() + "map0.mul");
    out.Write("new");
    out.Commit();
    EXPECT_EQ(dir.Read("map0.mul"), "new");
    // Commit replaces the target and leaves no temporary behind.
    EXPECT_EQ(EntriesIn(dir.Root()), 1u);

    try {
        AtomicFile nowhere(dir.Root() + "missing/map0.mul");
        FAIL();
    } catch (const Error& e) {
        // The message names the full target path, not the temporary's.
        EXPECT_EQ(std::string(e.what()), "Cannot create file " + dir.Root() + "missing/map0.mul");
    }
}

TEST(AtomicFile, TemporariesCarryOneNamePatternAndAreRemovedWhenStale)
{
    TempDir dir;
    {
        AtomicFile out(dir.Root() + "map0.mul");
        out.Write("half");
        // Before Commit, the temporary is the directory's only entry, because the target does not
        // exist yet.
        const auto it = fs::directory_iterator(dir.Root());
        ASSERT_NE(it, fs::directory_iterator());
        EXPECT_TRUE(IsTemporaryName(it->path().filename())) << it->path();
#ifdef _WIN32
        // On Windows the temporary also carries the hidden attribute.
        EXPECT_TRUE(::GetFileAttributesW(it->path().c_str()) & FILE_ATTRIBUTE_HIDDEN);
#endif
        out.Commit();
    }
#ifdef _WIN32
    EXPECT_FALSE(::GetFileAttributesW(dir.Path("map0.mul").c_str()) & FILE_ATTRIBUTE_HIDDEN) << "a new file is plain";
#endif

    struct Case {
        const char* rel;
        bool stale;
    };
    // The stale pattern is a leading dot, the target's name, ".ostv-" and exactly twelve lowercase
    // hexadecimal digits with nothing after. Only the game directory, Patches and Patches/Backup
    // are searched, not deeper or other directories.
    const Case cases[] = {
        {".map0.mul.ostv-0123456789ab", true},
        {"Patches/.SHARD.ini.ostv-abcdef012345", true},
        {"Patches/Backup/.statics0.mul.ostv-00000000000f", true},
        {".ostv.ini.ostv-0123456789a", false},       // eleven digits
        {".ostv.ini.ostv-0123456789AB", false},      // not ours: capitals
        {"map0.mul.ostv-0123456789ab", false},       // no leading dot
        {".ostv-0123456789ab", false},               // no name
        {".map0.mul.ostv-0123456789ab.bak", false},  // something after the digits
        {"Patches/Backup/deeper/.map0.mul.ostv-0123456789ab", false},
        {"other/.map0.mul.ostv-0123456789ab", false},
    };
    for (const Case& c : cases)
        dir.Write(c.rel, "x");
    fs::create_directory(dir.Path(".dir.ostv-0123456789ab"));
#ifdef _WIN32
    ::SetFileAttributesW(dir.Path(".map0.mul.ostv-0123456789ab").c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_READONLY);
#endif
    // Three stale files are removed, including the one made hidden and read-only on Windows. A
    // missing game directory yields 0.
    EXPECT_EQ(RemoveStaleTemporaries(GameDirectory(dir.Root())), 3u);
    for (const Case& c : cases)
        EXPECT_EQ(dir.Exists(c.rel), !c.stale) << c.rel;
    EXPECT_TRUE(dir.Exists(".dir.ostv-0123456789ab")) << "directories are never removed";
    // The committed map0.mul matches no pattern and keeps its content.
    EXPECT_EQ(dir.Read("map0.mul"), "half");
    EXPECT_EQ(RemoveStaleTemporaries(GameDirectory(dir.Root() + "missing")), 0u);
}

TEST(Files, ListingMarksDirectoriesAndHiddenFiles)
{
    TempDir dir;
    dir.Write("a.ini", "");
    dir.Write(".b.ini", "");
    dir.Write("sub/c", "");
#ifdef _WIN32
    // Hidden is an attribute there, not a leading dot.
    ASSERT_TRUE(::SetFileAttributesW(dir.Path(".b.ini").c_str(), FILE_ATTRIBUTE_HIDDEN));
#endif
    // The listing's order is not fixed, so the entries are sorted by name: ".b.ini", "a.ini",
    // "sub".
    auto entries = ListDirectory(dir.Root());
    std::sort(entries.begin(), entries.end(), [](auto& x, auto& y) { return x.name < y.name; });
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_TRUE(entries[0].isHidden);
    EXPECT_FALSE(entries[1].isHidden || entries[1].isDirectory);
    EXPECT_TRUE(entries[2].isDirectory);
    // A missing directory lists as empty rather than failing.
    EXPECT_TRUE(ListDirectory(dir.Root() + "missing").empty());
}

#ifdef _WIN32
TEST(Files, ReplacedFilesKeepTheirAttributesNewCopiesTakeTheSources)
{
    TempDir dir;
    dir.Write("ostv.ini", "old");
    dir.Write("cd.mul", "cd");
    const auto attributes = [&](const char* name) { return ::GetFileAttributesW(dir.Path(name).c_str()); };
    ASSERT_TRUE(::SetFileAttributesW(dir.Path("ostv.ini").c_str(), FILE_ATTRIBUTE_HIDDEN));
    ASSERT_TRUE(::SetFileAttributesW(dir.Path("cd.mul").c_str(), FILE_ATTRIBUTE_READONLY));

    AtomicFile out(dir.Root() + "ostv.ini");
    out.Write("new");
    out.Commit();
    EXPECT_EQ(dir.Read("ostv.ini"), "new");
    // Committing over a hidden file keeps it hidden.
    EXPECT_TRUE(attributes("ostv.ini") & FILE_ATTRIBUTE_HIDDEN);

    // Copying over an existing file keeps the target's hidden attribute and does not take the
    // source's read-only one.
    ASSERT_TRUE(CopyFileReplacing(dir.Root() + "cd.mul", dir.Root() + "ostv.ini"));
    EXPECT_EQ(dir.Read("ostv.ini"), "cd");
    EXPECT_TRUE(attributes("ostv.ini") & FILE_ATTRIBUTE_HIDDEN);
    EXPECT_FALSE(attributes("ostv.ini") & FILE_ATTRIBUTE_READONLY);

    ASSERT_TRUE(CopyFileReplacing(dir.Root() + "cd.mul", dir.Root() + "map0.mul"));
    // A new copy does take the source's read-only attribute.
    EXPECT_TRUE(attributes("map0.mul") & FILE_ATTRIBUTE_READONLY) << "as CopyFile makes it";
    // Both read-only files are set back to normal attributes at the end.
    for (const char* name : {"cd.mul", "map0.mul"})
        ::SetFileAttributesW(dir.Path(name).c_str(), FILE_ATTRIBUTE_NORMAL);
}
#endif

// Names are 8-bit bytes (Windows-1252) end to end; on Windows std::filesystem would turn
// them into UTF-8 on the way back.
TEST(Files, EightBitNamesKeepTheirBytes)
{
    TempDir dir;
    // "\xF6" and "\xE9" are single Windows-1252 bytes in these names.
    const std::string folder = JoinPath(dir.Root(), "Sch\xF6n");
    ASSERT_TRUE(CreateDirectory(folder));
    {
        AtomicFile out(JoinPath(folder, "Caf\xE9.mul"));
        out.Write("data");
        out.Commit();
    }
    const auto entries = ListDirectory(dir.Root());
    ASSERT_EQ(entries.size(), 1u);
    // The listing returns the same bytes that were used to create the entries.
    EXPECT_EQ(entries[0].name, "Sch\xF6n");
    EXPECT_EQ(ListDirectory(folder).at(0).name, "Caf\xE9.mul");

    // A path in another case and with backslashes still finds the file; its 8-bit bytes are the
    // same as on disk.
    const std::string other = JoinPath(dir.Root(), "sch\xF6n\\CAF\xE9.MUL");
    EXPECT_EQ(ReadWholeFile(other), "data");
    EXPECT_EQ(FileSize(other), 4u);
    // Locate gives the on-disk spelling, and PathBytes turns it back into the byte string.
    EXPECT_EQ(PathBytes(Locate(other)), JoinPath(folder, "Caf\xE9.mul")) << "the spelling on disk";
    ASSERT_TRUE(CopyFileReplacing(other, JoinPath(folder, "\xC4pfel.mul")));
    EXPECT_EQ(ReadWholeFile(JoinPath(folder, "\xC4pfel.mul")), "data");
    // OpenFile takes the located path, so the copy made under a third 8-bit name can be opened.
    std::FILE* f = OpenFile(Locate(JoinPath(folder, "\xC4pfel.mul")), "rb");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    // The folder now holds exactly the original and the copy.
    EXPECT_EQ(ListDirectory(folder).size(), 2u);
}

}  // namespace
}  // namespace ostv
