/*
 * Loads a language pack, a shared library whose exported data items hold the window's texts and
 * colours. Load checks up front that every item named in kItems exists and is well formed, and
 * keeps each item's address in the same slot as its name. A text item is a length byte followed by
 * that many bytes; a colour item is a 32-bit value. The platform helpers open the library, look up
 * a symbol and find how many bytes lie behind it: exactly from the ELF symbol table, or at most up
 * to the next export or the section's end in a DLL. Text and Colour read through the stored
 * addresses, which are valid only while the pack lives, since its destructor closes the library.
 */
#include "langpack/LangPack.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <filesystem>
#include <optional>

#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#include <link.h>
#endif

#include "platform/Paths.h"

namespace ostv {

namespace {

// Every item Load requires the pack to export. The flag marks a 32-bit colour; any other item is a
// length-prefixed text. IndexOf finds an item by name in this table and returns the first match.
constexpr std::array<LangPackItem, 139> kItems = {{
    {"ConfigurationCaption", false},
    {"AboutCaption", false},
    {"ExitCaption", false},
    {"_BackGroundColor", true},
    {"_LeftPanelColor", true},
    {"_TextBoxBackGround", true},
    {"_TextBoxFontColor", true},
    {"Autopatch_Title", false},
    {"Autopatch_ConfigProxy", false},
    {"Autopatch_ReadingVersionInfo", false},
    {"Autopatch_BaseNewPatchAvailable", false},
    {"Autopatch_BaseDownloadingArchiv", false},
    {"Autopatch_BaseDownloadSuccessfull", false},
    {"Autopatch_BaseDecompressData", false},
    {"Autopatch_BaseDecompessionUnSuccessfull", false},
    {"Autopatch_BaseBasePatchAlreadyInstalled", false},
    {"Autopatch_NewPatchAvailable", false},
    {"Autopatch_DownloadingArchiv", false},
    {"Autopatch_DownloadSuccessfull", false},
    {"Autopatch_DecompressData", false},
    {"Autopatch_DecompessionSuccessfull", false},
    {"Autopatch_DecompessionUnSuccessfull", false},
    {"Autopatch_BasePatchAlreadyInstalled", false},
    {"Autopatch_Feet", false},
    {"Autopatch_ConnectionFailed", false},
    {"Backup_Message001", false},
    {"Backup_Message001_Error001", false},
    {"Backup_Message001_Error002", false},
    {"Backup_Message002", false},
    {"Backup_Message002_Error001", false},
    {"Backup_Message003", false},
    {"Backup_Message003_Error001", false},
    {"Backup_Message004", false},
    {"Backup_Message004_Error001", false},
    {"Backup_Message005", false},
    {"Backup_Message005_Error001", false},
    {"Backup_Message005_Error002", false},
    {"Backup_Message006", false},
    {"Backup_Message006_Error001", false},
    {"Title_Patch", false},
    {"Title_PatchPart1", false},
    {"Title_PatchPart2", false},
    {"Title_PatchPart3", false},
    {"Statics_Checking", false},
    {"Statics_AllocatingMemory", false},
    {"Statics_StartPatching", false},
    {"Statics_CopyBaseFile1", false},
    {"Statics_CopyBaseFile1Error", false},
    {"Statics_CopyBaseFile2", false},
    {"Statics_CopyBaseFile2Error", false},
    {"Statics_CopyFile1", false},
    {"Statics_CopyFile1Error", false},
    {"Statics_CopyFile2", false},
    {"Statics_CopyFile2Error", false},
    {"Statics_Alreadyinstalled", false},
    {"Map_Checking", false},
    {"Map_StartPatching", false},
    {"Map_AllocatingMemory", false},
    {"Map_PatchingMapPart1", false},
    {"Map_PatchingMapPart2", false},
    {"Map_CopyBaseFile", false},
    {"Map_CopyBaseFileError", false},
    {"Map_CopyFile", false},
    {"Map_CopyFileError", false},
    {"Map_Alreadyinstalled", false},
    {"Multi_Checking", false},
    {"Multi_StartPatching", false},
    {"Multi_CopyBaseFile1", false},
    {"Multi_CopyBaseFile1Error", false},
    {"Multi_CopyBaseFile2", false},
    {"Multi_CopyBaseFile2Error", false},
    {"Multi_CopyFile1", false},
    {"Multi_CopyFile1Error", false},
    {"Multi_CopyFile2", false},
    {"Multi_CopyFile2Error", false},
    {"Multi_Alreadyinstalled", false},
    {"Verdata_Checking", false},
    {"Verdata_StartPatching", false},
    {"Verdata_CopyBaseFile", false},
    {"Verdata_CopyBaseFileError", false},
    {"Verdata_CopyFile", false},
    {"Verdata_CopyFileError", false},
    {"Verdata_Alreadyinstalled", false},
    {"Patch_WriteIPinLogincfg", false},
    {"Patch_WriteAccountinUOcfg", false},
    {"Patch_WritePasswordinUOcfg", false},
    {"Patch_PatchingSuccessfull", false},
    {"Patch_StatingClient", false},
    {"Patch_ClientNotFound", false},
    {"System_ProgramIsNotInTheUODirectory", false},
    {"System_TheUOClientMustClosed", false},
    {"ConfigForm_TitleCaption", false},
    {"ConfigForm_AccountCaption", false},
    {"ConfigForm_PasswordCaption", false},
    {"ConfigForm_PasswordHintCaption", false},
    {"ConfigForm_ClientCaption", false},
    {"ConfigForm_PatchFileCaption", false},
    {"ConfigForm_ShardnameCaption", false},
    {"ConfigForm_LocationCaption", false},
    {"ConfigForm_RapairButtonCaption", false},
    {"ConfigForm_NewButtonCaption", false},
    {"ConfigForm_RemoveButtonCaption", false},
    {"ConfigForm_ConnectionButtonCaption", false},
    {"ConfigForm_CancelButtonCaption", false},
    {"ConfigForm_OKButtonCaption", false},
    {"ConnectionForm_TitleCaption", false},
    {"ConnectionForm_BoxCaption", false},
    {"ConnectionForm_CheckBoxCaption", false},
    {"ConnectionForm_ProxyCaption", false},
    {"ConnectionForm_PortCaption", false},
    {"ConnectionForm_OKButtonCaption", false},
    {"RepairForm_TitleCaption", false},
    {"RepairForm_BoxCaption", false},
    {"RepairForm_RepairButtonCaption", false},
    {"RepairForm_OKButtonCaption", false},
    {"RepairForm_Message", false},
    {"Repair_Message001", false},
    {"Repair_Message001_Error001", false},
    {"Repair_Message001_Error002", false},
    {"Repair_Message002", false},
    {"Repair_Message002_Error001", false},
    {"Repair_Message002_Error002", false},
    {"Repair_Message002_Error003", false},
    {"Repair_Message003", false},
    {"Repair_Message003_Error001", false},
    {"Repair_Message003_Error002", false},
    {"Repair_Message003_Error003", false},
    {"Repair_Message004", false},
    {"Repair_Message004_Error001", false},
    {"Repair_Message004_Error002", false},
    {"Repair_Message004_Error003", false},
    {"Repair_Message005", false},
    {"Repair_Message005_Error001", false},
    {"Repair_Message005_Error002", false},
    {"Repair_Message005_Error003", false},
    {"Repair_Message006", false},
    {"Repair_Message006_Error001", false},
    {"Repair_Message006_Error002", false},
    {"Repair_Message006_Error003", false},
}};

#ifdef _WIN32
// LoadLibraryA takes the path as ANSI bytes, the form in which ExecutableDirectory gives it.
void* OpenLibrary(const std::string& path) { return reinterpret_cast<void*>(::LoadLibraryA(path.c_str())); }
void CloseLibrary(void* h) { ::FreeLibrary(reinterpret_cast<HMODULE>(h)); }
const void* Symbol(void* h, const char* name)
{
    return reinterpret_cast<const void*>(::GetProcAddress(reinterpret_cast<HMODULE>(h), name));
}
// Gives the Windows error number, not its message text.
std::string LastError() { return "error " + std::to_string(::GetLastError()); }
// Export sizes are only an upper bound here, so a colour needs at least 4 bytes rather than
// exactly 4.
constexpr bool kExactSizes = false;
// A DLL's exports carry no size. An item ends at the latest where the next export or its
// section begins, which is enough to refuse a length byte that would read past it.
std::optional<std::size_t> SymbolSize(const void* address)
{
    // Finds the module holding the address without taking a reference, so nothing needs to be
    // released.
    HMODULE module = nullptr;
    if (!::GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                              static_cast<LPCSTR>(address), &module))
        return std::nullopt;
    const auto* base = reinterpret_cast<const unsigned char*>(module);
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    // The item's offset from the module's base, which can be compared with section and export
    // addresses.
    const auto rva = static_cast<DWORD>(static_cast<const unsigned char*>(address) - base);

    DWORD end = 0;
    const IMAGE_SECTION_HEADER* section = IMAGE_FIRST_SECTION(nt);
    for (WORD i = 0; i < nt->FileHeader.NumberOfSections; ++i, ++section) {
        // Takes the larger of the two sizes, so the extent that either size gives counts as part
        // of the section.
        const DWORD size = std::max(section->Misc.VirtualSize, section->SizeOfRawData);
        if (rva >= section->VirtualAddress && rva < section->VirtualAddress + size)
            end = section->VirtualAddress + size;
    }
    // An address in no section gives no bound, and Load then skips the size checks for the item.
    if (end == 0)
        return std::nullopt;

    const IMAGE_DATA_DIRECTORY& dir = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXPORT];
    if (dir.Size != 0) {
        const auto* exports = reinterpret_cast<const IMAGE_EXPORT_DIRECTORY*>(base + dir.VirtualAddress);
        const auto* functions = reinterpret_cast<const DWORD*>(base + exports->AddressOfFunctions);
        // Lowers the end to the nearest export that starts after the item. For example, an item at
        // 0x2000 in a section ending at 0x3000, with the next export at 0x2010, gets 16 bytes.
        for (DWORD i = 0; i < exports->NumberOfFunctions; ++i)
            if (functions[i] > rva && functions[i] < end)
                end = functions[i];
    }
    return end - rva;
}
#else
// ELF symbols record their size, so a colour must be exactly 4 bytes.
constexpr bool kExactSizes = true;
// RTLD_NOW resolves everything at load time, so a broken pack fails here; RTLD_LOCAL keeps its
// symbols out of lookups made for other libraries.
void* OpenLibrary(const std::string& path) { return ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL); }
void CloseLibrary(void* h) { ::dlclose(h); }
const void* Symbol(void* h, const char* name) { return ::dlsym(h, name); }
std::string LastError()
{
    const char* e = ::dlerror();
    // dlerror returns null when no error is pending.
    return e ? e : "unknown error";
}
std::optional<std::size_t> SymbolSize(const void* address)
{
    Dl_info info{};
    void* extra = nullptr;
    // RTLD_DL_SYMENT hands back the symbol table entry for the address; without one, the size is
    // unknown.
    if (::dladdr1(address, &info, &extra, RTLD_DL_SYMENT) == 0 || !extra)
        return std::nullopt;
    return static_cast<std::size_t>(static_cast<const ElfW(Sym)*>(extra)->st_size);
}
#endif

// A linear search. An unknown name returns kItems.size(), which Address treats as not found.
std::size_t IndexOf(std::string_view name)
{
    const auto it = std::find_if(kItems.begin(), kItems.end(), [&](const LangPackItem& i) { return name == i.name; });
    return static_cast<std::size_t>(it - kItems.begin());
}

}  // namespace

std::span<const LangPackItem> LangPack::Items() { return kItems; }

const char* LangPackFileName()
{
#ifdef _WIN32
    return "ostv.dll";
#else
    return "ostv.so";
#endif
}

// The result ends in a separator, so a file name can be appended directly, as
// LangPackBesideExecutable does.
std::string ExecutableDirectory()
{
#ifdef _WIN32
    // Kept as ANSI bytes: std::filesystem would hand the name back in UTF-8.
    char buffer[MAX_PATH * 4];
    const DWORD n = ::GetModuleFileNameA(nullptr, buffer, sizeof buffer);
    // A result that fills the whole buffer may have been cut off, so it is dropped in favour of an
    // empty path.
    std::string exe(buffer, n < sizeof buffer ? n : 0);
    // Keeps everything up to and including the last backslash or slash; with neither, the whole
    // name goes.
    exe.erase(exe.find_last_of("\\/") == std::string::npos ? 0 : exe.find_last_of("\\/") + 1);
    return exe;
#else
    std::error_code ec;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    // Appending an empty element adds the trailing separator.
    return (exe.parent_path() / "").string();
#endif
}

std::string LangPackBesideExecutable()
{
    return ExecutableDirectory() + LangPackFileName();
}

std::optional<std::string> LangPackOfLanguage(std::string_view code)
{
    // Only ASCII letters, digits, '-' and '_' are allowed, so a code can hold no separator or dot
    // and the path stays under lang/. For example, "de" gives <executable
    // directory>/lang/de/ostv.so on Linux, while "../x" or "" gives none.
    const bool plain = !code.empty() && std::all_of(code.begin(), code.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
    });
    if (!plain)
        return std::nullopt;
    return JoinPath(ExecutableDirectory(), "lang/" + std::string(code) + "/" + LangPackFileName());
}

std::unique_ptr<LangPack> LangPack::Load(const std::string& path)
{
    // A path without a separator would make the loader search the system's directories.
#ifdef _WIN32
    char full[MAX_PATH * 4];
    const DWORD n = ::GetFullPathNameA(path.c_str(), sizeof full, full, nullptr);
    // Falls back to the path as given when GetFullPathNameA fails or the result would not fit.
    const std::string absolute = n != 0 && n < sizeof full ? std::string(full, n) : path;
#else
    const std::string absolute = std::filesystem::absolute(path).string();
#endif
    // The absolute path is also kept as the pack's path and used in every error message.
    void* handle = OpenLibrary(absolute);
    if (!handle)
        throw LangPackError("The language pack " + absolute + " cannot be loaded: " + LastError());
    // The pack owns the handle from here on, so a later throw unloads the library through the
    // destructor.
    std::unique_ptr<LangPack> pack(new LangPack(absolute, handle));

    for (std::size_t i = 0; i < kItems.size(); ++i) {
        const LangPackItem& item = kItems[i];
        const void* address = Symbol(handle, item.name);
        if (!address)
            throw LangPackError("The language pack " + absolute + " lacks the item " + item.name);
        const auto size = SymbolSize(address);
        if (item.isColour) {
            // An unknown size skips this check. The size must be exactly 4 on ELF, and at least 4
            // on Windows.
            if (size && (kExactSizes ? *size != 4 : *size < 4))
                throw LangPackError("The language pack " + absolute + " has no 32-bit colour in the item " + item.name);
        } else {
            // The first byte is the text's length, 0 to 255, and the item needs that many bytes
            // after it. For example, a length byte of 5 in a 4-byte item fails, and the message
            // says it holds 3.
            const std::size_t length = *static_cast<const unsigned char*>(address);
            if (size && *size < 1 + length)
                throw LangPackError("The language pack " + absolute + " has no valid text in the item " + item.name +
                                    " (its length byte says " + std::to_string(length) + " characters, it holds " +
                                    std::to_string(*size == 0 ? 0 : *size - 1) + ")");
        }
        // Stored at the item's index, the same index IndexOf later finds by name.
        pack->addresses_[i] = address;
    }
    return pack;
}

// The trailing () zero-initialises the address slots before Load fills them.
LangPack::LangPack(std::string path, void* handle)
    : path_(std::move(path)), handle_(handle), addresses_(new const void*[kItems.size()]())
{
}

// Unloads the library. Text and Colour return copies, so their values outlive it.
LangPack::~LangPack() { CloseLibrary(handle_); }

const void* LangPack::Address(std::string_view name, bool colour) const
{
    const std::size_t i = IndexOf(name);
    // Refuses an unknown name, and also a name asked for as the wrong kind, such as
    // Colour("ConfigurationCaption"), since a text's bytes are no colour.
    if (i == kItems.size() || kItems[i].isColour != colour)
        throw LangPackError("The language pack has no " + std::string(colour ? "colour" : "text") + " item " +
                            std::string(name));
    return addresses_[i];
}

std::string LangPack::LanguageCode() const
{
    // Not one of the required items. A pack without it, or with a length byte that reads past the
    // item, simply has no code.
    const void* address = Symbol(handle_, "LanguageCode");
    if (!address)
        return {};
    const auto* p = static_cast<const unsigned char*>(address);
    if (const auto size = SymbolSize(address); size && *size < 1u + p[0])
        return {};
    return std::string(reinterpret_cast<const char*>(p + 1), p[0]);
}

std::string LanguageCodeOfPack(const std::string& path)
{
    try {
        // Loads and checks the whole pack just to read the code. The string is built before the
        // temporary pack unloads the library at the end of the statement, and any failure to load
        // gives an empty code.
        return LangPack::Load(path)->LanguageCode();
    } catch (const std::exception&) {
        return {};
    }
}

std::string LangPack::Text(std::string_view name) const
{
    const auto* p = static_cast<const unsigned char*>(Address(name, false));
    // Copies exactly as many bytes as the length byte gives; Load has already checked that they
    // lie inside the item wherever the size is known.
    return std::string(reinterpret_cast<const char*>(p + 1), p[0]);
}

std::uint32_t LangPack::Colour(std::string_view name) const
{
    std::uint32_t value;
    // memcpy reads the four bytes without assuming the item is aligned, in the host's byte order.
    std::memcpy(&value, Address(name, true), sizeof value);
    return value;
}

}  // namespace ostv
