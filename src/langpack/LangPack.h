#pragma once
// The language pack library (ostv.so / ostv.dll): 135 length-prefixed Windows-1252 texts and
// 4 colours, exported as data by name and read each time they are used.
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "langpack/TextSource.h"
#include "platform/Error.h"

namespace ostv {

struct LangPackItem {
    const char* name;
    bool isColour;
};

class LangPack final : public TextSource {
public:
    // Binds the library and checks every item; throws LangPackError naming the file and the
    // item when the library or an item is missing or an item is not of its form.
    static std::unique_ptr<LangPack> Load(const std::string& path);
    ~LangPack() override;

    // Throw LangPackError for a name that is no item.
    std::string Text(std::string_view name) const override;
    std::uint32_t Colour(std::string_view name) const override;

    const std::string& Path() const { return path_; }

    // The optional item LanguageCode ("de"): the language of the program's own texts with
    // this pack. Empty when the pack has none, as packs made before it or by others.
    std::string LanguageCode() const;

    static std::span<const LangPackItem> Items();

private:
    LangPack(std::string path, void* handle);
    const void* Address(std::string_view name, bool colour) const;

    std::string path_;
    void* handle_;
    std::unique_ptr<const void*[]> addresses_;
};

class LangPackError : public Error {
public:
    using Error::Error;
};

// The LanguageCode of the pack at `path`; empty when it has none or cannot be loaded (the
// front end reports that when it loads the pack).
std::string LanguageCodeOfPack(const std::string& path);

// The file name of the library: "ostv.so" on POSIX, "ostv.dll" on Windows.
const char* LangPackFileName();

// The running executable's directory, ending in a separator.
std::string ExecutableDirectory();

// The library's path beside the running executable.
std::string LangPackBesideExecutable();

// The pack of language `code` (a plain name such as "de") under lang/<code>/ beside the
// executable; none for a code that is no plain name.
std::optional<std::string> LangPackOfLanguage(std::string_view code);

}  // namespace ostv
