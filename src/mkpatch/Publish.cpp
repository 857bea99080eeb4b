/*
 * Publishes a patch set to an output directory. The set is checked first, and nothing is written
 * on any error or when its files exceed the player's unpacking limit. The earlier information file
 * in the output directory supplies the last Version, BaseVersion, archives and public key; from
 * these come the next versions and whether a new base archive holding every file is written. An
 * incremental archive follows with the packed set file and each file whose size or CRC differs
 * from the base archive. The information file, with archive hashes, sizes and per-file hashes,
 * goes in place last, after its signature.
 */
#include "mkpatch/Publish.h"

#include <zip.h>
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <vector>

#include "mkpatch/Check.h"
#include "mkpatch/Groups.h"
#include "mkpatch/WholeFiles.h"
#include "mkpatch/SigningKey.h"
#include "platform/AtomicFile.h"
#include "platform/Error.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "settings/IniFile.h"
#include "update/Digest.h"
#include "update/ZipExtractor.h"

namespace ostv::mkpatch {

namespace {

// The section name used both in the players' set file and in the information file.
constexpr std::string_view kSection = "AutoUpdate";

struct SetFile {
    std::string path;  // formed path
    std::string name;  // as it lies on disk, the name in the archives
};

// Size and CRC-32 as a zip entry records them, so a file measured on disk can be compared directly
// with an archive entry.
struct Stored {
    std::uint64_t size;
    std::uint32_t crc;
};

// Trailing slashes are dropped so that "files//" and "x.zip" give "files/x.zip", not a double
// slash.
std::string Url(std::string base, const std::string& file)
{
    while (!base.empty() && base.back() == '/')
        base.pop_back();
    return base + "/" + file;
}

// The text after the last slash, the whole string when there is none, and empty for an empty
// value.
std::string FileOfUrl(const std::string& url)
{
    const std::size_t slash = url.rfind('/');
    return slash == std::string::npos ? url : url.substr(slash + 1);
}

Stored Measure(const std::string& path)
{
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(OpenFile(Locate(path), "rb"), &std::fclose);
    if (!file)
        throw CannotOpen(path);
    std::vector<unsigned char> chunk(std::size_t{1} << 20);
    // crc32(0, nullptr, 0) gives zlib's starting value, which each 1 MiB chunk then extends.
    Stored s{0, static_cast<std::uint32_t>(crc32(0, nullptr, 0))};
    for (std::size_t n; (n = std::fread(chunk.data(), 1, chunk.size(), file.get())) > 0;) {
        s.crc = static_cast<std::uint32_t>(crc32(s.crc, chunk.data(), static_cast<uInt>(n)));
        s.size += n;
    }
    // fread returns 0 at both end of file and failure; ferror tells them apart.
    if (std::ferror(file.get()))
        throw CannotOpen(path);
    return s;
}

// The entries of an archive published before, by lower-case name; none when it is missing.
std::map<std::string, Stored> ArchiveEntries(const std::string& path)
{
    // Names are lower-cased so later lookups ignore case.
    std::map<std::string, Stored> out;
    if (!FileExists(path))
        return out;
    int error = 0;
    zip_t* archive = zip_open(Locate(path).string().c_str(), ZIP_RDONLY, &error);
    if (!archive)
        throw Error("Cannot read the archive " + path);
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t st;
        // An entry whose stat fails is left out rather than stopping the read.
        if (zip_stat_index(archive, static_cast<zip_uint64_t>(i), 0, &st) == 0)
            out[ToLowerAscii(st.name)] = {st.size, st.crc};
    }
    zip_discard(archive);
    return out;
}

// An archive of the given files, each under its own name, put in place when complete.
void WriteArchive(const std::string& path, const std::vector<SetFile>& files)
{
    int error = 0;
    zip_t* archive = zip_open(Locate(path).string().c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!archive)
        throw CannotCreate(path);
    for (const SetFile& f : files) {
        zip_source_t* source = zip_source_file(archive, Locate(f.path).string().c_str(), 0, -1);
        // A source that zip_file_add refuses still belongs to the caller and must be freed here.
        if (!source || zip_file_add(archive, f.name.c_str(), source, ZIP_FL_ENC_GUESS) < 0) {
            if (source)
                zip_source_free(source);
            // The message is copied before zip_discard frees the archive it belongs to.
            const std::string why = zip_strerror(archive);
            zip_discard(archive);
            throw Error("Cannot add " + f.path + " to " + path + ": " + why);
        }
    }
    // zip_close is where the archive is actually written; on failure the handle is still open and
    // must be discarded.
    if (zip_close(archive) != 0) {
        const std::string why = zip_strerror(archive);
        zip_discard(archive);
        throw Error("Unable to write to " + path + ": " + why);
    }
}

// A copy of the set file with the auto-update keys that the players' copy must hold.
class PackedSetFile {
public:
    PackedSetFile(const std::string& outDir, const SetFile& setFile, const std::string& infoUrl,
                  std::uint32_t baseVersion)
    {
        std::random_device random;
        // A hidden name with a random number next to the output, for example
        // ".name.ini.publish-12345", so it is unlikely to meet an existing file.
        path_ = JoinPath(outDir, "." + setFile.name + ".publish-" + std::to_string(random()));
        if (!CopyFileReplacing(setFile.path, path_))
            throw CannotCreate(path_);
        IniFile ini(path_);
        ini.WriteBool(kSection, "AutoUpdate", true);
        ini.WriteString(kSection, "Info", infoUrl);
        // Written signed, so a version above 2147483647 appears negative in the file.
        ini.WriteInteger(kSection, "BaseVersion", static_cast<std::int32_t>(baseVersion));
        // No incremental version: a player whose incremental step fails after the base step
        // fetches it again at the next launch.
        ini.WriteInteger(kSection, "Version", 0);
    }
    // Removes the temporary copy when the publish ends, whether it returned or threw.
    ~PackedSetFile() { RemoveFile(path_); }
    PackedSetFile(const PackedSetFile&) = delete;
    PackedSetFile& operator=(const PackedSetFile&) = delete;
    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

std::uint32_t Next(std::uint32_t version, const char* what)
{
    // The versions are only ever counted up, so wrapping to 0 is refused; written signed, this
    // largest value would read -1.
    if (version == 0xFFFFFFFFu)
        throw Error(std::string("There is no ") + what + " after 4294967295 (-1), the largest there is");
    return version + 1;
}

}  // namespace

bool PublishPatchSet(const PublishOptions& o, std::ostream& log)
{
    // Every finding is logged, warnings included, before deciding whether to stop.
    const CheckReport report = CheckPatchSet(o.setDir, o.name);
    for (const Finding& f : report.findings)
        log << FormatFinding(f) << "\n";
    if (report.HasErrors()) {
        log << "Not published: a launch would refuse or misapply " << o.name << " (see above).\n";
        return false;
    }
    if (!DirectoryExists(o.outDir))
        throw Error("No such directory: " + o.outDir);

    const std::string iniPath = JoinPath(o.setDir, o.name + ".ini");
    const SetFile setFile{iniPath, PathBytes(Locate(iniPath).filename())};
    std::vector<SetFile> dataFiles;
    // Both the patch and base file of each group file are taken, but only those present in the set
    // directory.
    for (const Group& g : Groups())
        for (const GroupFile& f : g)
            for (std::string_view suffix : {f.patchSuffix, f.baseSuffix}) {
                const std::string path = JoinPath(o.setDir, o.name + std::string(suffix));
                if (FileExists(path))
                    dataFiles.push_back({path, PathBytes(Locate(path).filename())});
            }
    for (const std::string& wholeFile : WholeFileSources(IniFile(iniPath), o.setDir))
        dataFiles.push_back({JoinPath(o.setDir, wholeFile), wholeFile});

    // A file whose size cannot be read counts as 0 bytes.
    std::uint64_t unpacked = FileSize(iniPath).value_or(0);
    for (const SetFile& f : dataFiles)
        unpacked += FileSize(f.path).value_or(0);
    if (unpacked > ExtractRequest::kDefaultSizeLimit) {
        log << "Not published: the set's files come to " << unpacked << " bytes, and a player's update unpacks at "
            << "most " << ExtractRequest::kDefaultSizeLimit << " bytes (4 GiB) from an archive.\n";
        return false;
    }

    // What was published before, from the information file it left.
    const std::string infoName = o.name + ".inf";
    const std::string infoPath = JoinPath(o.outDir, infoName);
    const IniFile previous(infoPath);
    // With no earlier information file every value defaults, so the first publish gets Version 1
    // and BaseVersion 1.
    const auto previousVersion = static_cast<std::uint32_t>(previous.ReadInteger(kSection, "Version", 0));
    const auto previousBase = static_cast<std::uint32_t>(previous.ReadInteger(kSection, "BaseVersion", 0));
    const std::string previousBaseArchive = FileOfUrl(previous.ReadString(kSection, "BaseDataFile", ""));
    const std::string previousArchive = FileOfUrl(previous.ReadString(kSection, "Datafile", ""));
    // Lower-cased before being compared with the key's PublicKeyHex.
    const std::string previousKey = ToLowerAscii(previous.ReadString(kSection, "PublicKey", ""));
    std::optional<SigningKey> key;
    if (!o.signingKey.empty())
        key = SigningKey::Read(o.signingKey);
    if (!previousKey.empty() && !key) {
        log << "Not published: " << infoName << " was published signed (PublicKey=" << previousKey << "); players "
            << "who pinned that key would refuse an unsigned information file. Publish with --sign KEYFILE.\n";
        return false;
    }
    // A different key is refused unless --new-key asks to change it.
    if (!previousKey.empty() && key->PublicKeyHex() != previousKey && !o.newKey) {
        log << "Not published: " << o.signingKey << " is not the key " << infoName << " was signed with (PublicKey="
            << previousKey << "); players who pinned that key would stop with an error until they remove [AutoUpdate] "
            << o.name << "PublicKey from ostv.ini by hand. Sign with the earlier key, or give --new-key to change "
            << "it.\n";
        return false;
    }
    // An earlier base is reused only when its version, its name and its archive on disk are all
    // there.
    const bool haveBase = previousBase != 0 && !previousBaseArchive.empty() &&
                          FileExists(JoinPath(o.outDir, previousBaseArchive));
    const bool makeBase = o.base || !haveBase;

    // Version rises on every publish and BaseVersion only with a new base: after Version 4 and
    // BaseVersion 2, with the base still present and no --base, this writes name-5.zip against
    // name-base-2.zip.
    const std::uint32_t version = Next(previousVersion, "Version");
    const std::uint32_t baseVersion = makeBase ? Next(previousBase, "BaseVersion") : previousBase;
    const std::string baseArchive = makeBase ? o.name + "-base-" + std::to_string(baseVersion) + ".zip"
                                             : previousBaseArchive;
    const std::string archive = o.name + "-" + std::to_string(version) + ".zip";
    const std::string infoUrl = Url(o.baseUrl, infoName);

    // The packed copy carries the BaseVersion and Info URL; its destructor removes it when this
    // function returns.
    const PackedSetFile packed(o.outDir, setFile, infoUrl, baseVersion);
    const SetFile packedEntry{packed.Path(), setFile.name};

    // Players who installed an earlier archive keep its files: a base file left behind
    // would become the source of their next install.
    std::map<std::string, Stored> earlier = ArchiveEntries(haveBase ? JoinPath(o.outDir, previousBaseArchive) : "");
    if (!previousArchive.empty())
        for (const auto& [name, stored] : ArchiveEntries(JoinPath(o.outDir, previousArchive)))
            earlier.emplace(name, stored);
    for (const auto& [name, stored] : earlier) {
        // Names are compared without case, matching the lower-cased archive names.
        bool current = EqualsNoCase(name, setFile.name);
        for (const SetFile& f : dataFiles)
            current = current || EqualsNoCase(name, f.name);
        if (!current)
            log << "warning: " << name << " was published before and is no longer in the set: players who "
                << "installed it keep it in Patches\n";
    }

    std::vector<SetFile> baseFiles{packedEntry};
    baseFiles.insert(baseFiles.end(), dataFiles.begin(), dataFiles.end());
    const std::string basePath = JoinPath(o.outDir, baseArchive);
    if (makeBase) {
        WriteArchive(basePath, baseFiles);
        log << "Base archive " << baseArchive << " (BaseVersion " << baseVersion << "): " << baseFiles.size()
            << " files\n";
    }

    // The incremental archive carries the set file and whatever differs from the base archive.
    const std::map<std::string, Stored> inBase = ArchiveEntries(basePath);
    std::vector<SetFile> changed{packedEntry};
    for (const SetFile& f : dataFiles) {
        const auto it = inBase.find(ToLowerAscii(f.name));
        // Each file is read whole for its CRC; a file absent from the base, or differing in size
        // or CRC, goes into the incremental archive.
        const Stored now = Measure(f.path);
        if (it == inBase.end() || it->second.size != now.size || it->second.crc != now.crc)
            changed.push_back(f);
    }
    const std::string archivePath = JoinPath(o.outDir, archive);
    WriteArchive(archivePath, changed);
    log << "Incremental archive " << archive << " (Version " << version << "): " << changed.size() << " files\n";

    // The information file last: until it is in place, players are offered the publish before.
    std::string info = "[AutoUpdate]\r\n";
    // Lines end in CR LF.
    auto line = [&](const std::string& key, const std::string& value) { info += key + "=" + value + "\r\n"; };
    line("Version", std::to_string(static_cast<std::int32_t>(version)));
    line("BaseVersion", std::to_string(static_cast<std::int32_t>(baseVersion)));
    line("BaseDataFile", Url(o.baseUrl, baseArchive));
    line("Datafile", Url(o.baseUrl, archive));
    line("BaseDataFileSHA256", Sha256HexOfFile(basePath));
    line("BaseDataFileSize", std::to_string(*FileSize(basePath)));
    line("DatafileSHA256", Sha256HexOfFile(archivePath));
    line("DatafileSize", std::to_string(*FileSize(archivePath)));
    if (key)
        line("PublicKey", key->PublicKeyHex());
    // What a player's copy of each file must hash to: the set file as packed, before a
    // launch writes its version keys into it.
    info += "[SetFiles]\r\n";
    // Hashes the packed copy, not the set directory's file, because players receive the copy.
    line(setFile.name, Sha256HexOfFile(packed.Path()));
    for (const SetFile& f : dataFiles)
        line(f.name, Sha256HexOfFile(f.path));

    // The signature and the information file are put in place one right after the other.
    const std::string sigPath = infoPath + ".sig";
    AtomicFile out(infoPath);
    out.Write(info);
    if (key) {
        // The signature is committed before the information file, so a new information file never
        // goes in place ahead of its signature.
        AtomicFile sig(sigPath);
        sig.Write(HexOf(key->Sign(info)) + "\n");
        sig.Commit();
    } else if (FileExists(sigPath) && !RemoveFile(sigPath)) {
        throw Error("Cannot remove " + sigPath + ", the signature of an earlier publish");
    }
    out.Commit();
    if (key)
        log << "Signed: " << infoName << ".sig, PublicKey " << key->PublicKeyHex() << "\n";
    log << "Information file " << infoName << ": copy " << o.outDir << " to " << o.baseUrl
        << (key ? ", the .inf and its .sig together (rsync --delay-updates)" : "") << "\n";
    // Reminds the publisher of the keys the players' own copy of the set file must hold.
    log << "Players' " << setFile.name << " needs [AutoUpdate] AutoUpdate=1 and Info=" << infoUrl << "\n";
    return true;
}

}  // namespace ostv::mkpatch
