#include "update/AutoUpdate.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <filesystem>
#include <optional>
#include <system_error>

#include "platform/AtomicFile.h"
#include "platform/Error.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "platform/ProgramTexts.h"
#include "settings/GameDirectory.h"
#include "settings/SettingsFile.h"
#include "update/Digest.h"
#include "update/HttpClient.h"
#include "update/SetOwnership.h"
#include "update/VerifiedSetFiles.h"
#include "update/ZipExtractor.h"

namespace fs = std::filesystem;

namespace ostv {

namespace {

constexpr const char* kSection = "AutoUpdate";
constexpr const char* kInfoFile = "ostvupdt.inf";
constexpr const char* kSignatureFile = "ostvupdt.inf.sig";
constexpr const char* kBaseArchive = "ostvbaseupdt.zip";
constexpr const char* kArchive = "ostvupdt.zip";
constexpr const char* kPartSuffix = ".part";
constexpr const char* kValidatorSuffix = ".part.etag";
constexpr std::uint64_t kMaxSignatureFileSize = 1024;

// No archive may bring a file under these names: they are the phase's own ("Verified" is
// the folder of the verified lists).
const std::vector<std::string> kReservedNames = {
    "ostvupdt.inf", "ostvupdt.inf.sig", "Verified",
    "ostvbaseupdt.zip", "ostvbaseupdt.zip.part", "ostvbaseupdt.zip.part.etag",
    "ostvupdt.zip", "ostvupdt.zip.part", "ostvupdt.zip.part.etag",
};

int ClampToInt(std::uint64_t v) { return static_cast<int>(std::min<std::uint64_t>(v, INT_MAX)); }

// -1 stored is the largest version of all.
bool Newer(std::int32_t offered, std::int32_t installed)
{
    return static_cast<std::uint32_t>(installed) < static_cast<std::uint32_t>(offered);
}

std::optional<std::uint64_t> ParseSize(const std::string& text)
{
    std::uint64_t v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || end != text.data() + text.size() || text.empty())
        return std::nullopt;
    return v;
}

// A name from an archive or a server as one printable line of the message box.
std::string Printable(std::string s)
{
    for (char& c : s)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            c = '?';
    return s;
}

// The success mark of the message box: " OK" after the line of the step that succeeded.
void MarkLastLineOk(const Progress& progress)
{
    const auto& lines = progress.box.Lines();
    progress.box.ReplaceLast((lines.empty() ? std::string() : lines.back()) + " OK");
}

// The line for an answer with an error status.
std::string ErrorStatusLine(const std::string& url, const HttpResult& answer)
{
    return Tr(ProgramText::UpdateErrorStatus, {{"url", Printable(url)}, {"status", Printable(answer.statusText)}});
}

// A failed transfer ends the launch with its cause.
const HttpResult& Completed(const HttpResult& result)
{
    if (result.Failed())
        throw Error(result.failure);
    return result;
}

// The message box and the gauge as the transfers drive them.
class PhaseEvents final : public HttpEvents {
public:
    explicit PhaseEvents(const Progress& progress) : progress_(progress) {}

    void ConnectionFailed() override { progress_.Report("Autopatch_ConnectionFailed"); }
    void InvalidHost() override { progress_.Report("Autopatch_ConnectionFailed"); }
    void Success() override { MarkLastLineOk(progress_); }
    void PacketReceived(std::uint64_t announced, std::uint64_t received) override
    {
        Gauge& g = progress_.gauge;
        const int maximum = ClampToInt(announced);
        // Setting an unchanged range would only redraw the same picture, once per packet.
        if (g.Minimum() != 0)
            g.SetMinimum(0);
        if (g.Maximum() != maximum)
            g.SetMaximum(maximum);
        g.SetPosition(ClampToInt(received));
    }

private:
    const Progress& progress_;
};

struct Step {
    const char* versionKey;
    const char* urlKey;  // also the stem of its optional Size and SHA256 keys
    const char* archive;
    const char* newAvailable;
    const char* downloading;
    const char* downloaded;
    const char* unpacking;
    const char* unpackFailed;
    const char* unpacked;  // null: " OK" after the unpacking line
};

constexpr Step kBaseStep{"BaseVersion", "BaseDataFile", kBaseArchive,
                         "Autopatch_BaseNewPatchAvailable", "Autopatch_BaseDownloadingArchiv",
                         "Autopatch_BaseDownloadSuccessfull", "Autopatch_BaseDecompressData",
                         "Autopatch_BaseDecompessionUnSuccessfull",
                         // there is no message of its own for a successful base unpacking
                         nullptr};
constexpr Step kIncrementalStep{"Version", "Datafile", kArchive,
                                "Autopatch_NewPatchAvailable", "Autopatch_DownloadingArchiv",
                                "Autopatch_DownloadSuccessfull", "Autopatch_DecompressData",
                                "Autopatch_DecompessionUnSuccessfull", "Autopatch_DecompessionSuccessfull"};

// The information file and its signature live only as long as the phase, however it ends.
class TransientFiles {
public:
    explicit TransientFiles(std::vector<std::string> paths) : paths_(std::move(paths)) {}
    ~TransientFiles()
    {
        for (const std::string& p : paths_)
            if (FileExists(p))
                RemoveFile(p);
    }
    TransientFiles(const TransientFiles&) = delete;
    TransientFiles& operator=(const TransientFiles&) = delete;

private:
    std::vector<std::string> paths_;
};

class Phase {
public:
    Phase(const UpdateEnvironment& env, IniFile& patchSet, const PatchSetUpdate& update)
        : env_(env),
          progress_(env.progress),
          patchSet_(patchSet),
          update_(update),
          connection_(ReadConnectionSettings(env.settings)),
          events_(env.progress)
    {
    }

    bool Run();

private:
    void CheckStop() const
    {
        if (env_.stopRequested && env_.stopRequested())
            throw UpdateStopped();
    }
    // A file of the update in Patches.
    std::string Path(const char* name) const { return dir_.InPatches(name); }
    HttpRequest Request(const std::string& url, const std::string& target, std::uint64_t maxBytes);
    bool CheckSignature(const std::string& infoUrl, const IniFile& info);
    std::uint64_t ArchiveBound(const Step& step, const IniFile& info) const;
    bool Download(const std::string& url, const std::string& archive, std::uint64_t bound);
    std::optional<std::string> Mismatch(const Step& step, const IniFile& info, const std::string& archive) const;
    bool RunStep(const Step& step, std::int32_t offered, const IniFile& info);
    void ReportSkipped(const ExtractResult& unpacked) const;
    std::optional<std::string> SetFilesProblem(const SetFileList& list) const;
    bool VerifySetFiles(const SetFileList& list, std::int32_t offeredBase, std::int32_t offeredIncremental,
                        const IniFile& info);

    const UpdateEnvironment& env_;
    const Progress& progress_;
    IniFile& patchSet_;
    const PatchSetUpdate& update_;
    const ConnectionSettings connection_;
    PhaseEvents events_;
    const GameDirectory& dir_ = env_.dir;
    std::string setStem_;  // the set's name as its file spells it
    std::string setName_;  // in capitals, as the pinned key's name has it
    std::string keyToPin_;
    // The set file as the last archive that brought it left it, before its version was written.
    std::optional<std::string> broughtSetFileHash_;
};

// A transfer of one of the small files, which must come whole within their limit; an archive
// download lifts the limit, as archives only have to keep moving.
HttpRequest Phase::Request(const std::string& url, const std::string& target, std::uint64_t maxBytes)
{
    HttpRequest r;
    r.url = url;
    r.targetFile = target;
    // Step 3 of the phase: the proxy as the connection dialog last left it.
    if (connection_.useProxy) {
        r.proxyHost = connection_.proxy;
        r.proxyPort = connection_.port;
    }
    r.lookupTimeout = env_.lookupTimeout;
    r.connectTimeout = env_.connectTimeout;
    r.stallTime = std::chrono::seconds(connection_.stallSeconds);
    r.minimumSpeed = static_cast<std::uint64_t>(connection_.minimumSpeed);
    r.timeLimit = std::chrono::seconds(connection_.infoTimeLimit);
    r.maxBytes = maxBytes;
    r.pump = env_.pump;
    r.stop = env_.stopRequested;
    r.events = &events_;
    return r;
}

// The information file must carry a good signature once the set has a pinned key, or when
// it names a key itself; the first key that verifies is pinned when the phase succeeds.
// True when the file is signed.
bool Phase::CheckSignature(const std::string& infoUrl, const IniFile& info)
{
    const std::string pinKey = PinnedKeyName(setName_);
    const std::string pinned = ToLowerAscii(env_.settings.ReadString(kSection, pinKey, ""));
    const std::string offered = ToLowerAscii(info.ReadString(kSection, "PublicKey", ""));
    if (pinned.empty() && offered.empty())
        return false;
    if (!pinned.empty() && !offered.empty() && pinned != offered)
        throw Error(Tr(ProgramText::UpdateOtherPinnedKey, {{"set", setName_}, {"key", pinKey}}));
    const std::string& key = pinned.empty() ? offered : pinned;
    if (!IsHex(key, 64))
        throw Error(Tr(ProgramText::UpdateKeyNotEd25519, {{"set", setName_}}));

    const std::string sigUrl = infoUrl + ".sig";
    const std::string sigPath = Path(kSignatureFile);
    if (FileExists(sigPath))
        RemoveFile(sigPath);
    HttpRequest request = Request(sigUrl, sigPath, kMaxSignatureFileSize);
    request.events = nullptr;
    const HttpResult answer = Completed(HttpGet(request));
    if (answer.status < 200 || answer.status > 299)
        throw Error(Tr(ProgramText::UpdateNotSigned,
                       {{"set", setName_}, {"url", sigUrl}, {"status", std::to_string(answer.status)}}));

    std::string signature = ReadWholeFile(sigPath).value_or("");
    // The raw 64 bytes, or 128 hexadecimal digits with blanks or a line end around them.
    if (signature.size() != 64) {
        signature.erase(std::remove_if(signature.begin(), signature.end(),
                                       [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }),
                        signature.end());
        signature = IsHex(signature, 128) ? BytesOfHex(signature) : std::string();
    }
    const std::optional<std::string> bytes = ReadWholeFile(Path(kInfoFile));
    if (!bytes || !VerifyEd25519(key, signature, *bytes))
        throw Error(Tr(ProgramText::UpdateSignatureMismatch, {{"set", setName_}, {"url", sigUrl}}));
    if (pinned.empty())
        keyToPin_ = key;
    return true;
}

std::uint64_t Phase::ArchiveBound(const Step& step, const IniFile& info) const
{
    if (auto exact = ParseSize(info.ReadString(kSection, std::string(step.urlKey) + "Size", "")))
        return std::max<std::uint64_t>(*exact, 1);
    for (const IniFile* file : {static_cast<const IniFile*>(&patchSet_), &info})
        if (auto bound = ParseSize(file->ReadString(kSection, "MaxArchiveSize", "")); bound && *bound > 0)
            return *bound;
    return kDefaultMaxArchiveSize;
}

// Into `<archive>.part`, renamed to the archive once complete. A transfer cut short keeps
// the part with the server's validator beside it, so that the next launch asks for the rest.
// False, with a line that says so, when the server answered with an error status: nothing
// of it is stored, and a part kept from before stays for a later launch.
bool Phase::Download(const std::string& url, const std::string& archive, std::uint64_t bound)
{
    const std::string part = archive + kPartSuffix;
    const std::string validatorFile = archive + kValidatorSuffix;
    HttpResult answer;
    for (int attempt = 0;; ++attempt) {
        std::string validator;
        if (attempt == 0 && FileExists(part))
            validator = ReadWholeFile(validatorFile).value_or("");
        const std::uint64_t offset = validator.empty() ? 0 : FileSize(part).value_or(0);
        if (offset == 0) {
            RemoveFile(part);
            RemoveFile(validatorFile);
            validator.clear();
        }
        HttpRequest request = Request(url, part, bound);
        request.timeLimit = std::chrono::milliseconds(0);
        request.resumeOffset = offset;
        request.resumeValidator = validator;
        answer = HttpGet(request);
        if (!answer.Failed())
            break;
        if (answer.resumeRefused && attempt == 0)
            continue;  // the server's file changed or it cannot continue: start again
        if (answer.resumable && FileExists(part)) {
            AtomicFile out(validatorFile);
            out.Write(answer.validator);
            out.Commit();
        } else {
            RemoveFile(part);
            RemoveFile(validatorFile);
        }
        throw Error(answer.failure);
    }
    if (answer.status >= 400) {
        progress_.box.Add(ErrorStatusLine(url, answer));
        return false;
    }
    RemoveFile(validatorFile);
    std::error_code ec;
    fs::rename(Locate(part), Locate(archive), ec);
    if (ec)
        throw UnableToWrite(archive);
    return true;
}

// Why the downloaded archive is not the one the information file announces, if it is not.
std::optional<std::string> Phase::Mismatch(const Step& step, const IniFile& info, const std::string& archive) const
{
    const std::string name = fs::path(Locate(archive)).filename().string();
    const std::string sizeKey = std::string(step.urlKey) + "Size";
    const std::string hashKey = std::string(step.urlKey) + "SHA256";
    if (const std::string text = info.ReadString(kSection, sizeKey, ""); !text.empty()) {
        const auto wanted = ParseSize(text);
        if (!wanted)
            return Tr(ProgramText::UpdateSizeKeyNoNumber, {{"key", sizeKey}});
        const std::uint64_t size = FileSize(archive).value_or(0);
        if (size != *wanted)
            return Tr(ProgramText::UpdateArchiveWrongSize,
                      {{"file", name}, {"size", std::to_string(size)}, {"wanted", std::to_string(*wanted)}});
    }
    if (const std::string wanted = ToLowerAscii(info.ReadString(kSection, hashKey, "")); !wanted.empty()) {
        if (!IsHex(wanted, 64))
            return Tr(ProgramText::UpdateHashKeyNoSha256, {{"key", hashKey}});
        const std::string actual = Sha256HexOfFile(archive);
        if (actual != wanted)
            return Tr(ProgramText::UpdateArchiveWrongSha256, {{"file", name}, {"sha256", actual}, {"wanted", wanted}});
    }
    return std::nullopt;
}

void Phase::ReportSkipped(const ExtractResult& unpacked) const
{
    for (const SkippedEntry& s : unpacked.skipped)
        progress_.box.Add(Tr(ProgramText::UpdateSkippedEntry, {{"name", Printable(s.name)}, {"reason", s.reason}}));
}

// Downloads, checks and unpacks one archive; true when it unpacked. The archive is gone
// afterwards, however the step ends.
bool Phase::RunStep(const Step& step, std::int32_t offered, const IniFile& info)
{
    progress_.Report(step.newAvailable);
    progress_.Report(step.downloading);
    const std::string url = info.ReadString(kSection, step.urlKey, "");
    const std::string archive = Path(step.archive);
    if (!Download(url, archive, ArchiveBound(step, info)))
        return false;
    const TransientFiles downloaded({archive});
    progress_.Report(step.downloaded);
    progress_.Report(step.unpacking);

    if (const auto mismatch = Mismatch(step, info, archive)) {
        progress_.Report(step.unpackFailed);
        progress_.box.Add(*mismatch);
        return false;
    }

    const SetOwnership ownership(setStem_, KnownPatchSets(dir_, env_.settings));
    ExtractRequest request;
    request.archive = archive;
    request.baseDirectory = JoinPath(dir_.PatchesFolder(), "\\");
    request.reservedNames = kReservedNames;
    request.entryRule = [&](const std::string& name) { return ownership.Refusal(name); };
    request.pump = env_.pump;
    request.stop = env_.stopRequested;
    const ExtractResult unpacked = ExtractZip(request);
    if (!unpacked.Ok()) {
        progress_.Report(step.unpackFailed);
        progress_.box.Add(Printable(unpacked.reason));
        ReportSkipped(unpacked);
        return false;
    }
    if (step.unpacked)
        progress_.Report(step.unpacked);
    else
        MarkLastLineOk(progress_);
    ReportSkipped(unpacked);
    const std::string setFileName = setStem_ + ".ini";
    for (const std::string& name : unpacked.written)
        if (EqualsNoCase(name, setFileName))
            broughtSetFileHash_ = Sha256HexOfFile(patchSet_.Path());
    // Into the patch set file as the unpacking left it: the archive may have replaced it.
    patchSet_.WriteInteger(kSection, step.versionKey, offered);
    return true;
}

// Why the set's files are not those of `list`, or none. The set file is held to the list as
// the archive brought it; one that no archive of this run brought, as the last verified
// update left it.
std::optional<std::string> Phase::SetFilesProblem(const SetFileList& list) const
{
    const std::string setFileName = setStem_ + ".ini";
    const std::optional<SetFileList> kept = ReadVerifiedList(dir_, setName_);
    for (const SetFileHash& e : list) {
        if (!EqualsNoCase(e.name, setFileName)) {
            if (auto mismatch = SetFileMismatch(dir_, e))
                return mismatch;
            continue;
        }
        if (broughtSetFileHash_) {
            if (*broughtSetFileHash_ != e.sha256)
                return Tr(ProgramText::UpdateSetFileCameWrong,
                          {{"file", dir_.InPatches(e.name)}, {"sha256", *broughtSetFileHash_}, {"wanted", e.sha256}});
            continue;
        }
        const SetFileHash* left = kept ? FindSetFile(*kept, e.name) : nullptr;
        if (left && !SetFileMismatch(dir_, *left))
            continue;
        if (auto mismatch = SetFileMismatch(dir_, e))
            return mismatch;
    }
    return std::nullopt;
}

// After a verified update of a pinned set: its files must be those the signed list names,
// else the whole set is fetched again at once. Keeps the list, with the set file as the
// update left it, and returns the update failure flag.
bool Phase::VerifySetFiles(const SetFileList& list, std::int32_t offeredBase, std::int32_t offeredIncremental,
                           const IniFile& info)
{
    std::optional<std::string> problem = SetFilesProblem(list);
    if (problem) {
        progress_.box.Add(Tr(ProgramText::UpdateNotSignedFilesRefetching, {{"set", setStem_}, {"problem", *problem}}));
        broughtSetFileHash_.reset();
        bool failed = false;
        if (offeredBase != 0)
            failed = !RunStep(kBaseStep, offeredBase, info);
        CheckStop();
        if (!failed && offeredIncremental != 0)
            failed = !RunStep(kIncrementalStep, offeredIncremental, info);
        CheckStop();
        if (failed)
            return true;
        problem = SetFilesProblem(list);
    }
    if (problem) {
        progress_.box.Add(Tr(ProgramText::UpdateNotSignedFiles, {{"set", setStem_}, {"problem", *problem}}));
        return true;
    }
    SetFileList verified = list;
    const std::string setFileName = setStem_ + ".ini";
    for (SetFileHash& e : verified)
        if (EqualsNoCase(e.name, setFileName))
            e.sha256 = Sha256HexOfFile(patchSet_.Path());
    WriteVerifiedList(dir_, setName_, verified);
    return false;
}

bool Phase::Run()
{
    bool failed = false;
    setStem_ = PathBytes(fs::path(Locate(patchSet_.Path())).stem());
    setName_ = ToUpperAscii(setStem_);

    progress_.Report("Autopatch_Title");
    const std::string& infoUrl = update_.infoAddress;
    if (connection_.useProxy)
        progress_.Report("Autopatch_ConfigProxy");

    progress_.Report("Autopatch_ReadingVersionInfo");
    const std::string infoPath = Path(kInfoFile);
    if (FileExists(infoPath))
        RemoveFile(infoPath);
    const TransientFiles transient({infoPath, Path(kSignatureFile)});
    const HttpResult answer = Completed(HttpGet(Request(infoUrl, infoPath, kMaxInformationFileSize)));
    // An error page must not read as "nothing newer".
    if (answer.status >= 400) {
        progress_.box.Add(ErrorStatusLine(infoUrl, answer));
        progress_.Report("Autopatch_Feet");
        return true;
    }

    const IniFile info(infoPath);
    const bool signedInfo = CheckSignature(infoUrl, info);
    // Signed, hence from the shard: what the set's files must hold.
    const std::optional<SetFileList> setFiles =
        signedInfo ? ParseSetFiles(ReadWholeFile(infoPath).value_or("")) : std::nullopt;
    const std::int32_t installedIncremental = patchSet_.ReadInteger(kSection, "Version", 0);
    const std::int32_t installedBase = patchSet_.ReadInteger(kSection, "BaseVersion", 0);
    const std::int32_t offeredIncremental = info.ReadInteger(kSection, "Version", 0);
    const std::int32_t offeredBase = info.ReadInteger(kSection, "BaseVersion", 0);

    if (Newer(offeredBase, installedBase))
        failed = !RunStep(kBaseStep, offeredBase, info);
    else
        progress_.Report("Autopatch_BaseBasePatchAlreadyInstalled");
    CheckStop();

    if (Newer(offeredIncremental, installedIncremental) && !failed)
        failed = !RunStep(kIncrementalStep, offeredIncremental, info);
    else
        progress_.Report("Autopatch_BasePatchAlreadyInstalled");
    CheckStop();

    if (!failed && setFiles && !setFiles->empty())
        failed = VerifySetFiles(*setFiles, offeredBase, offeredIncremental, info);
    else if (!failed && signedInfo)
        RemoveVerifiedList(dir_, setName_);  // published without [SetFiles]: nothing to hold the set to
    if (!failed && !keyToPin_.empty())
        env_.settings.WriteString(kSection, PinnedKeyName(setName_), keyToPin_);
    if (FileExists(infoPath))
        RemoveFile(infoPath);
    progress_.Report("Autopatch_Feet");
    return failed;
}

}  // namespace

bool RunAutoUpdate(const UpdateEnvironment& env, IniFile& patchSet, const PatchSetUpdate& update)
{
    Phase phase(env, patchSet, update);
    return phase.Run();
}

}  // namespace ostv
