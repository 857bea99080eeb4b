/*
 * Checks the language pack loader against the shared libraries built as packs. LangPack::Items
 * must name exactly the 139 expected items, with colours marked by a leading underscore. Each
 * built library must export exactly those names plus LanguageCode. LangPack::Load must read texts,
 * colours and the language code from a library, and give back texts of length zero and 255 whole.
 * Broken or absent libraries, and lookups of a missing name or of the wrong kind, must throw
 * LangPackError. kExpectedNames is the one reference that both the loader and the exports are
 * compared against.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>

#include "langpack/LangPack.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace ostv {
namespace {

// Letter for letter, misspellings included: packs made by others rely on these names.
const std::set<std::string> kExpectedNames = {
    "ConfigurationCaption", "AboutCaption", "ExitCaption",
    "_BackGroundColor", "_LeftPanelColor", "_TextBoxBackGround", "_TextBoxFontColor",
    "Autopatch_Title", "Autopatch_ConfigProxy", "Autopatch_ReadingVersionInfo",
    "Autopatch_BaseNewPatchAvailable", "Autopatch_BaseDownloadingArchiv", "Autopatch_BaseDownloadSuccessfull",
    "Autopatch_BaseDecompressData", "Autopatch_BaseDecompessionUnSuccessfull",
    "Autopatch_BaseBasePatchAlreadyInstalled", "Autopatch_NewPatchAvailable", "Autopatch_DownloadingArchiv",
    "Autopatch_DownloadSuccessfull", "Autopatch_DecompressData", "Autopatch_DecompessionSuccessfull",
    "Autopatch_DecompessionUnSuccessfull", "Autopatch_BasePatchAlreadyInstalled", "Autopatch_Feet",
    "Autopatch_ConnectionFailed",
    "Backup_Message001", "Backup_Message002", "Backup_Message003", "Backup_Message004", "Backup_Message005",
    "Backup_Message006", "Backup_Message001_Error001", "Backup_Message001_Error002", "Backup_Message002_Error001",
    "Backup_Message003_Error001", "Backup_Message004_Error001", "Backup_Message005_Error001",
    "Backup_Message005_Error002", "Backup_Message006_Error001",
    "Title_Patch", "Title_PatchPart1", "Title_PatchPart2", "Title_PatchPart3",
    "Statics_Checking", "Statics_AllocatingMemory", "Statics_StartPatching", "Statics_CopyBaseFile1",
    "Statics_CopyBaseFile1Error", "Statics_CopyBaseFile2", "Statics_CopyBaseFile2Error", "Statics_CopyFile1",
    "Statics_CopyFile1Error", "Statics_CopyFile2", "Statics_CopyFile2Error", "Statics_Alreadyinstalled",
    "Map_Checking", "Map_StartPatching", "Map_AllocatingMemory", "Map_PatchingMapPart1", "Map_PatchingMapPart2",
    "Map_CopyBaseFile", "Map_CopyBaseFileError", "Map_CopyFile", "Map_CopyFileError", "Map_Alreadyinstalled",
    "Multi_Checking", "Multi_StartPatching", "Multi_CopyBaseFile1", "Multi_CopyBaseFile1Error",
    "Multi_CopyBaseFile2", "Multi_CopyBaseFile2Error", "Multi_CopyFile1", "Multi_CopyFile1Error",
    "Multi_CopyFile2", "Multi_CopyFile2Error", "Multi_Alreadyinstalled",
    "Verdata_Checking", "Verdata_StartPatching", "Verdata_CopyBaseFile", "Verdata_CopyBaseFileError",
    "Verdata_CopyFile", "Verdata_CopyFileError", "Verdata_Alreadyinstalled",
    "Patch_WriteIPinLogincfg", "Patch_WriteAccountinUOcfg", "Patch_WritePasswordinUOcfg",
    "Patch_PatchingSuccessfull", "Patch_StatingClient", "Patch_ClientNotFound",
    "System_ProgramIsNotInTheUODirectory", "System_TheUOClientMustClosed",
    "ConfigForm_TitleCaption", "ConfigForm_AccountCaption", "ConfigForm_PasswordCaption",
    "ConfigForm_PasswordHintCaption", "ConfigForm_ClientCaption", "ConfigForm_PatchFileCaption",
    "ConfigForm_ShardnameCaption", "ConfigForm_LocationCaption", "ConfigForm_RapairButtonCaption",
    "ConfigForm_NewButtonCaption", "ConfigForm_RemoveButtonCaption", "ConfigForm_ConnectionButtonCaption",
    "ConfigForm_CancelButtonCaption", "ConfigForm_OKButtonCaption",
    "ConnectionForm_TitleCaption", "ConnectionForm_BoxCaption", "ConnectionForm_CheckBoxCaption",
    "ConnectionForm_ProxyCaption", "ConnectionForm_PortCaption", "ConnectionForm_OKButtonCaption",
    "RepairForm_TitleCaption", "RepairForm_BoxCaption", "RepairForm_RepairButtonCaption",
    "RepairForm_OKButtonCaption", "RepairForm_Message",
    "Repair_Message001", "Repair_Message002", "Repair_Message003", "Repair_Message004", "Repair_Message005",
    "Repair_Message006", "Repair_Message001_Error001", "Repair_Message001_Error002",
    "Repair_Message002_Error001", "Repair_Message002_Error002", "Repair_Message002_Error003",
    "Repair_Message003_Error001", "Repair_Message003_Error002", "Repair_Message003_Error003",
    "Repair_Message004_Error001", "Repair_Message004_Error002", "Repair_Message004_Error003",
    "Repair_Message005_Error001", "Repair_Message005_Error002", "Repair_Message005_Error003",
    "Repair_Message006_Error001", "Repair_Message006_Error002", "Repair_Message006_Error003",
};

// The items and the optional one that names the language of the program's own texts.
std::set<std::string> Exported()
{
    // Works on a copy so kExpectedNames keeps only the loader's items; the result holds 140 names.
    std::set<std::string> names = kExpectedNames;
    names.insert("LanguageCode");
    return names;
}

TEST(LangPack, TheLoaderAsksForExactlyTheItemNames)
{
    // Guards the reference list itself: a name lost or duplicated while editing kExpectedNames
    // shrinks the set below 139, and the comparison below would then check against a wrong list.
    ASSERT_EQ(kExpectedNames.size(), 139u);
    std::set<std::string> names;
    for (const LangPackItem& item : LangPack::Items()) {
        names.insert(item.name);
        // An item is a colour exactly when its name starts with an underscore: _BackGroundColor is
        // a colour, ExitCaption a text. Reading name[0] assumes no item has an empty name.
        EXPECT_EQ(item.isColour, item.name[0] == '_') << item.name;
    }
    // Set equality catches a missing item and an extra one alike; a name listed twice in Items()
    // collapses in the set and is not caught here.
    EXPECT_EQ(names, kExpectedNames);
}

#ifndef _WIN32
// Lists the dynamic symbols each pack library defines and compares them with the items plus
// LanguageCode, so a pack that exports any other symbol, or lacks an item, fails.
TEST(LangPack, EachBuiltLibraryExportsExactlyTheItems)
{
    // OSTV_PACK_EN and OSTV_PACK_DE are the paths of the two built packs, given to the test as
    // macros.
    for (const char* path : {OSTV_PACK_EN, OSTV_PACK_DE}) {
        // --defined-only drops symbols the library only imports. The single quotes hold the path
        // together for the shell as long as it has no quote of its own.
        const std::string command = std::string("nm -D --defined-only '") + path + "'";
        std::FILE* pipe = ::popen(command.c_str(), "r");
        ASSERT_NE(pipe, nullptr);
        std::set<std::string> exported;
        char line[512];
        while (std::fgets(line, sizeof line, pipe)) {
            std::string s(line);
            // Strips the line ending so that the last field is the bare symbol name.
            s.erase(s.find_last_not_of("\r\n") + 1);
            // nm prints an address, a type letter and the name, separated by blanks; everything
            // after the last blank is the name.
            exported.insert(s.substr(s.rfind(' ') + 1));
        }
        // A nonzero exit status, such as nm not found or the file unreadable, fails the test
        // instead of leaving an empty or partial set to compare.
        ASSERT_EQ(::pclose(pipe), 0) << command;
        EXPECT_EQ(exported, Exported()) << path;
    }
}
#else
// The export table of the loaded DLL, read the way GetProcAddress reads it.
TEST(LangPack, EachBuiltLibraryExportsExactlyTheItems)
{
    for (const char* path : {OSTV_PACK_EN, OSTV_PACK_DE}) {
        // An absolute path keeps LoadLibraryA from searching other directories for a library of
        // the same name. The returned handle is the image's base address, and the headers below
        // are reached from it.
        const HMODULE module = ::LoadLibraryA(std::filesystem::absolute(path).string().c_str());
        ASSERT_NE(module, nullptr) << path;
        const auto* base = reinterpret_cast<const unsigned char*>(module);
        // e_lfanew in the DOS header is the offset of the NT headers from the base.
        const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + reinterpret_cast<const IMAGE_DOS_HEADER*>(base)->e_lfanew);
        const IMAGE_DATA_DIRECTORY& dir = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXPORT];
        // A zero size means the image has no export directory, so the test stops before reading
        // one that is not there.
        ASSERT_NE(dir.Size, 0u) << path;
        const auto* exports = reinterpret_cast<const IMAGE_EXPORT_DIRECTORY*>(base + dir.VirtualAddress);
        // AddressOfNames is the RVA of an array of NumberOfNames RVAs, each pointing at a
        // NUL-terminated name inside the loaded image.
        const auto* names = reinterpret_cast<const DWORD*>(base + exports->AddressOfNames);
        std::set<std::string> exported;
        for (DWORD i = 0; i < exports->NumberOfNames; ++i)
            exported.insert(reinterpret_cast<const char*>(base + names[i]));
        // An export by ordinal only counts in NumberOfFunctions and not in NumberOfNames, so equal
        // counts mean every export has a name.
        EXPECT_EQ(exports->NumberOfFunctions, exports->NumberOfNames) << path << ": exports without a name";
        EXPECT_EQ(exported, Exported()) << path;
        const IMAGE_DATA_DIRECTORY& imports = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
        if (imports.Size != 0) {
            // The import descriptor array ends with a zeroed entry, so a first entry whose Name is
            // zero means the array is empty.
            EXPECT_EQ(reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress)->Name, 0u)
                << path << ": data only, it imports nothing";
        }
        // An entry point of zero means the loader runs no code of the pack when it loads it.
        EXPECT_EQ(nt->OptionalHeader.AddressOfEntryPoint, 0u) << path << ": no entry point to run";
        ::FreeLibrary(module);
    }
}
#endif

// The same item names give different texts and colours depending on which library is loaded.
TEST(LangPack, ExchangingTheLibraryChangesTheLanguage)
{
    const auto en = LangPack::Load(OSTV_PACK_EN);
    const auto de = LangPack::Load(OSTV_PACK_DE);
    EXPECT_EQ(en->Text("ExitCaption"), "Exit");
    // Windows-1252 bytes, not UTF-8: "Über".
    EXPECT_EQ(de->Text("AboutCaption"), "\xDC" "ber");
    EXPECT_NE(en->Colour("_BackGroundColor"), de->Colour("_BackGroundColor"));
    EXPECT_EQ(en->Text("Title_PatchPart2").front(), ' ') << "blanks at either end are part of a text";
}

// A pack without the item, as packs made by others, names no language: the program's own
// texts are then English.
TEST(LangPack, APackNamesTheLanguageOfTheProgramsOwnTexts)
{
    EXPECT_EQ(LangPack::Load(OSTV_PACK_EN)->LanguageCode(), "en");
    EXPECT_EQ(LangPack::Load(OSTV_PACK_DE)->LanguageCode(), "de");
    EXPECT_EQ(LangPack::Load(OSTV_PACK_UNNAMED)->LanguageCode(), "");
    // LanguageCodeOfPack reads the code straight from a path, without the caller keeping a loaded
    // pack.
    EXPECT_EQ(LanguageCodeOfPack(OSTV_PACK_DE), "de");
    // For a pack that lacks an item it returns an empty code rather than throwing, which leaves
    // the error to the later Load.
    EXPECT_EQ(LanguageCodeOfPack(OSTV_PACK_MISSING), "") << "the front end reports a broken pack when it loads it";
}

TEST(LangPack, TextsOfLengthZeroAnd255AreTakenWhole)
{
    // OSTV_PACK_EXTREMES holds the shortest and the longest texts these checks expect: one empty
    // and one of 255 characters.
    const auto pack = LangPack::Load(OSTV_PACK_EXTREMES);
    EXPECT_EQ(pack->Text("Patch_StatingClient"), "");
    const std::string full = pack->Text("Autopatch_Feet");
    ASSERT_EQ(full.size(), 255u);
    EXPECT_EQ(full.front(), 'A');
    // Expected last character is 'A' + 254 % 26 = 'A' + 20 = 'U', the letter at index 254 when the
    // text runs A to Z over and over; a text cut short would end on another letter.
    EXPECT_EQ(full.back(), 'A' + 254 % 26);
}

TEST(LangPack, BrokenLibrariesAreRefusedWithTheFileAndTheItem)
{
    struct Case {
        const char* path;
        const char* mentions;
    };
    // Three refusals: a pack lacking an item, a pack with an overlong text, and a path that does
    // not exist. The first two must name the offending item and the last must name the file.
    for (const Case c : {Case{OSTV_PACK_MISSING, "Map_PatchingMapPart2"}, Case{OSTV_PACK_OVERLONG, "Verdata_CopyFile"},
                         Case{"/nonexistent/dir/ostv.so", "/nonexistent/dir/ostv.so"}}) {
        try {
            LangPack::Load(c.path);
            // Reached only when Load returns instead of throwing.
            ADD_FAILURE() << c.path << " was accepted";
        } catch (const LangPackError& e) {
            // Named by its full path, which on Windows carries a drive.
            const std::string mentions = !std::filesystem::path(c.mentions).has_root_directory()
                                             ? c.mentions
                                             : std::filesystem::absolute(c.mentions).string();
            // Item names have no root and are searched as they stand; a rooted path is first made
            // absolute, which is the form the message must contain.
            EXPECT_NE(std::string(e.what()).find(mentions), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find("language pack"), std::string::npos) << e.what();
        }
    }
}

TEST(LangPack, AskingForANameThatIsNoItemFails)
{
    const auto pack = LangPack::Load(OSTV_PACK_EN);
    // Patch_StartingClient is one letter away from the real item Patch_StatingClient, so a loose
    // or correcting lookup would fail here.
    EXPECT_THROW(pack->Text("Patch_StartingClient"), LangPackError);
    // Text and Colour each accept only names of their own kind.
    EXPECT_THROW(pack->Text("_BackGroundColor"), LangPackError) << "a colour is no text";
    EXPECT_THROW(pack->Colour("ExitCaption"), LangPackError);
}

}  // namespace
}  // namespace ostv
