/*
 * Drives the configuration dialog's presenter from the command line through a view that has no
 * window. FieldsWithoutWindow feeds whatever the presenter shows straight back as field changes
 * and keeps the last message it was told. ProfileEdit bundles the game directory, its settings
 * file, that view and the presenter, and holds the game directory's lock from Lock until it is
 * destroyed. Add converts each option to Windows-1252, checks the client program and takes the
 * lock, then replays the steps a player would take in the dialog up to Ok; AddProfile and
 * RemoveProfile turn a refusal into a message and an exit status.
 */
#include "app/ProfileCommands.h"

#include <algorithm>
#include <array>
#include <optional>

#include "launch/Launch.h"
#include "platform/Files.h"
#include "platform/GameDirectoryLock.h"
#include "platform/Paths.h"
#include "platform/ProgramTexts.h"
#include "platform/Windows1252.h"
#include "presenters/ConfigurationPresenter.h"
#include "settings/GameDirectory.h"
#include "settings/IniFile.h"
#include "settings/PatchSet.h"
#include "settings/Profiles.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <termios.h>
#include <unistd.h>
#endif

namespace ostv {

namespace {

// The dialog's fields without a window: what the presenter shows in them is reported back
// at once, as the window's fields report their changes.
class FieldsWithoutWindow final : public ConfigurationView {
public:
    // Every Show method forwards to the presenter set here, so this must come before the presenter
    // shows anything.
    void Attach(ConfigurationPresenter& presenter) { presenter_ = &presenter; }
    bool AddressEnabled() const { return addressEnabled_; }
    const std::string& ShownAddress() const { return address_; }
    const std::string& Told() const { return told_; }

    void ShowPatchSetChoices(const std::vector<std::string>&) override {}
    void ShowRows(const std::vector<std::string>&) override {}
    void ShowRowShard(int, const std::string&) override {}
    void SelectRow(int) override {}
    // Reports client, shard and address as changed, in that order, as if the player had typed what
    // the presenter just showed.
    void ShowFields(const ProfileFields& fields) override
    {
        presenter_->ClientChanged(fields.client);
        presenter_->ShardChanged(fields.shard);
        ShowAddress(fields.address);
    }
    void ShowPatchSet(const std::string&) override {}
    void ShowShardAndAddress(const std::string& shard, const std::string& address) override
    {
        presenter_->ShardChanged(shard);
        ShowAddress(address);
    }
    // Add reads this once the patch set is chosen: when it is off, an --address other than the
    // shown one is refused.
    void SetAddressEnabled(bool enabled) override { addressEnabled_ = enabled; }
    // Only the last message is kept. Add uses a non-empty one after New, or the one left after a
    // failed Ok, as the refusal's reason.
    void Tell(const std::string& message) override { told_ = message; }
    void RefusePassword(const std::string& message) override { told_ = message; }
    void RefuseAddress(const std::string& message) override { told_ = message; }

private:
    // Records the shown address before forwarding it, so ShownAddress holds it even while the
    // field is disabled.
    void ShowAddress(const std::string& address)
    {
        address_ = address;
        presenter_->AddressChanged(address);
    }

    ConfigurationPresenter* presenter_ = nullptr;
    // Starts enabled, so a given address is taken until the presenter disables the field.
    bool addressEnabled_ = true;
    std::string address_;
    std::string told_;
};

// A refusal: its reason (Windows-1252) on `err`, and the exit status.
struct Refusal {
    std::string reason;
    int status;
};

// Prefixes the program name and converts the reason to UTF-8. It returns the status unchanged, so
// a caller can return the call directly.
int Report(std::FILE* err, const Refusal& r)
{
    std::fprintf(err, "ostrevan: %s\n", Cp1252ToUtf8(r.reason).c_str());
    return r.status;
}

// One tab-separated line of `what` with the number, the shard and the patch set, e.g. "removed
// 2\tShard\tSet". It is flushed, so a script reading a pipe sees it at once.
void PrintProfile(std::FILE* out, const char* what, int n, const Profile& p)
{
    std::fprintf(out, "%s%d\t%s\t%s\n", what, n, Cp1252ToUtf8(p.shard).c_str(), Cp1252ToUtf8(p.patch).c_str());
    std::fflush(out);
}

// Edits under the game directory's lock, so that no launch reads the profiles meanwhile.
class ProfileEdit {
public:
    // Members are built in declaration order, so dir_, settings_ and view_ exist before presenter_
    // takes references to them; the view is then pointed back at the presenter. Nothing is locked
    // until Lock.
    explicit ProfileEdit(const GameDirectory& gameDir)
        : dir_(gameDir), settings_(dir_.SettingsFile()), presenter_(settings_, dir_, view_, nullptr)
    {
        view_.Attach(presenter_);
    }

    // The acquired lock is kept in lock_ for the edit's lifetime. When another holder has it, the
    // refusal carries kExitStopped.
    std::optional<Refusal> Lock()
    {
        std::optional<GameDirectoryLock> lock = GameDirectoryLock::TryAcquire(dir_.LockFile());
        if (!lock)
            return Refusal{LaunchLockedText(), kExitStopped};
        lock_.emplace(std::move(*lock));
        return std::nullopt;
    }

    const GameDirectory& Dir() const { return dir_; }
    IniFile& Settings() { return settings_; }
    ConfigurationPresenter& Presenter() { return presenter_; }
    const FieldsWithoutWindow& View() const { return view_; }
    // at() throws if the presenter's current row lies outside its rows.
    const Profile& Current() const { return presenter_.Rows().at(static_cast<std::size_t>(presenter_.CurrentRow())); }

    // The number the current row gets once written: rows without a shard name are not kept.
    int WrittenNumber() const
    {
        // Counts the named rows above the current one. With rows "A", "" and "B" above it, the
        // current row is written as number 2.
        int n = 0;
        for (int row = 0; row < presenter_.CurrentRow(); ++row)
            n += !presenter_.Rows()[static_cast<std::size_t>(row)].shard.empty();
        return n;
    }

private:
    GameDirectory dir_;
    IniFile settings_;
    FieldsWithoutWindow view_;
    ConfigurationPresenter presenter_;
    // Empty until Lock succeeds; the lock is released when the edit goes out of scope at the end
    // of AddProfile or RemoveProfile.
    std::optional<GameDirectoryLock> lock_;
};

// An absent option, or any option after an earlier refusal, yields none, so only the first option
// that cannot be converted is reported. A failed conversion sets `refusal` and returns the empty
// result.
std::optional<std::string> Cp1252Field(const std::optional<std::string>& utf8, const char* option,
                                       std::optional<Refusal>& refusal)
{
    if (!utf8 || refusal)
        return std::nullopt;
    std::optional<std::string> bytes = Utf8ToCp1252(*utf8);
    if (!bytes)
        refusal = Refusal{Tr(ProgramText::OptionNotStorable, {{"option", option}}), kExitUsage};
    return bytes;
}

std::optional<Refusal> Add(ProfileEdit& edit, const ProfileArguments& fields, const std::string& passwordUtf8)
{
    std::optional<Refusal> refusal;
    const auto shard = Cp1252Field(fields.shard, "--shard", refusal);
    const auto patchSet = Cp1252Field(fields.patchSet, "--patch-set", refusal);
    const auto account = Cp1252Field(fields.account, "--account", refusal);
    const auto client = Cp1252Field(fields.client, "--client", refusal);
    const auto address = Cp1252Field(fields.address, "--address", refusal);
    if (refusal)
        return refusal;
    // The password is converted apart from the options; one that cannot be converted ends with
    // kExitStopped rather than the usage status.
    const std::optional<std::string> password = Utf8ToCp1252(passwordUtf8);
    if (!password)
        return Refusal{Tr(ProgramText::PasswordNotStorable), kExitStopped};
    // As the window, which works only beside uo.exe: no ostv.ini is made elsewhere by mistake.
    if (!FileExists(edit.Dir().ClientProgram()))
        return Refusal{
            Tr(ProgramText::NoGameDirectory, {{"folder", edit.Dir().Root()}, {"program", kClientProgramName}}),
            kExitStopped};
    // Every check that needs no file comes before this point, so a usage error is reported even
    // while a launch holds the lock.
    if (auto locked = edit.Lock())
        return locked;

    ConfigurationPresenter& p = edit.Presenter();
    // Read straight from the file before the presenter opens it, to choose between filling the
    // dialog's first row and adding a row with New.
    const bool noProfiles = ReadProfiles(edit.Settings()).empty();
    p.Open();
    if (!noProfiles) {  // else the dialog's empty first row takes it
        p.New();
        // New refuses through the view, so any message here stops the add.
        if (!edit.View().Told().empty())
            return Refusal{edit.View().Told(), kExitStopped};
    }

    p.PatchSetEntered();
    const std::vector<std::string>& names = p.PatchSetNames();
    // The list's spelling, as the dialog's choice gives it.
    const auto listed = std::find_if(names.begin(), names.end(), [&](const std::string& n) {
        // Compared without regard to case, and an absent --patch-set stands for kOsiPatchSet. For
        // example, --patch-set abc matches a listed "ABC", and the row gets the listed spelling.
        return EqualsNoCase(n, patchSet.value_or(kOsiPatchSet));
    });
    if (listed == names.end()) {
        // The refusal lists every known set, separated by commas, e.g. "A, B, C".
        std::string known;
        for (const std::string& n : names)
            known += (known.empty() ? "" : ", ") + n;
        return Refusal{Tr(ProgramText::NoSuchPatchSet, {{"set", *patchSet}, {"known", known}}), kExitUsage};
    }
    const std::string name = *listed;
    // Applied before the address and the shard, so the checks and values below see what choosing
    // the set put in the view.
    p.PatchSetChanged(name);
    if (address) {
        // An address the set prescribes may be repeated exactly; any other one is refused, naming
        // the shown address.
        if (!edit.View().AddressEnabled() && *address != edit.View().ShownAddress())
            return Refusal{
                Tr(ProgramText::SetFixesAddress, {{"set", name}, {"address", edit.View().ShownAddress()}}),
                kExitUsage};
        if (edit.View().AddressEnabled())
            p.AddressChanged(*address);
    }
    // Comes after the set is chosen, so a given --shard replaces whatever shard the set's choice
    // put in the field.
    if (shard)
        p.ShardChanged(*shard);
    if (account)
        p.AccountLeft(*account);
    if (client)
        p.ClientChanged(*client);
    // A false result means ostv.ini cannot hold this password; the refusal text comes from the
    // presenter's own rule.
    if (!p.PasswordLeft(*password))
        return Refusal{ConfigurationPresenter::UnstorablePasswordText(*password), kExitStopped};
    // Checked on the row itself, so a shard that the patch set alone supplied is enough.
    if (edit.Current().shard.empty())
        return Refusal{Tr(ProgramText::ProfileNeedsShard), kExitUsage};
    // When Ok fails, its reason is whatever the presenter last told the view.
    if (!p.Ok())
        return Refusal{edit.View().Told(), kExitStopped};
    return std::nullopt;
}

}  // namespace

int AddProfile(const GameDirectory& gameDir, const ProfileArguments& fields, const std::string& passwordUtf8,
               std::FILE* out, std::FILE* err)
{
    ProfileEdit edit(gameDir);
    if (const auto refusal = Add(edit, fields, passwordUtf8))
        return Report(err, *refusal);
    // Prints the written row with no prefix and with its number among the kept rows, e.g.
    // "2\tShard\tSet".
    PrintProfile(out, "", edit.WrittenNumber(), edit.Current());
    return kExitDone;
}

int RemoveProfile(const GameDirectory& gameDir, const std::string& selectorUtf8, std::FILE* out, std::FILE* err)
{
    ProfileEdit edit(gameDir);
    // The selector is resolved against the usable profiles read before the lock, and n is then
    // used as the dialog's row index.
    const int n = SelectProfile(ReadUsableProfiles(edit.Settings()), selectorUtf8);
    if (auto locked = edit.Lock())
        return Report(err, *locked);
    ConfigurationPresenter& p = edit.Presenter();
    p.Open();
    p.SelectRow(n);
    // Copied before Remove, since afterwards the current row is a different one or none.
    const Profile removed = edit.Current();
    p.Remove();
    if (!p.Ok())
        return Report(err, {edit.View().Told(), kExitStopped});
    PrintProfile(out, "removed ", n, removed);
    return kExitDone;
}

std::optional<std::string> ReadPasswordLine(std::FILE* in, std::FILE* prompt)
{
#ifdef _WIN32
    // A program of the Windows GUI has standard input only when it is redirected.
    const HANDLE handle = GetStdHandle(STD_INPUT_HANDLE);
    // A GUI program whose input is not redirected gets no handle, so the result is none rather
    // than a wait.
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE)
        return std::nullopt;
    DWORD mode = 0;
    // Echo is turned off, and the prompt shown, only when the input is a console; piped input is
    // read as it is.
    const bool terminal = GetConsoleMode(handle, &mode) != 0;
    if (terminal)
        SetConsoleMode(handle, mode & ~static_cast<DWORD>(ENABLE_ECHO_INPUT));
#else
    termios mode{};
    const bool terminal = isatty(fileno(in)) && tcgetattr(fileno(in), &mode) == 0;
    if (terminal) {
        termios silent = mode;
        silent.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        // TCSAFLUSH also discards any input typed before the prompt appears.
        tcsetattr(fileno(in), TCSAFLUSH, &silent);
    }
#endif
    if (terminal) {
        // The prompt goes to `prompt` only for a terminal, so a script's output is not mixed with
        // it.
        std::fputs(TrUtf8(ProgramText::PasswordPrompt).c_str(), prompt);
        std::fflush(prompt);
    }
    std::string line;
    int c;
    // Reads up to the first newline or the end of input. An input with no newline still yields
    // what was read, and an empty input yields an empty password.
    while ((c = std::fgetc(in)) != EOF && c != '\n')
        line.push_back(static_cast<char>(c));
    // Only a read error fails; the end of input simply ends the line.
    const bool failed = c == EOF && std::ferror(in);
    if (terminal) {
#ifdef _WIN32
        // The saved mode is restored before returning, and a newline is printed, because with echo
        // off the player's Enter was not shown.
        SetConsoleMode(handle, mode);
#else
        tcsetattr(fileno(in), TCSAFLUSH, &mode);
#endif
        std::fputc('\n', prompt);
    }
    if (failed)
        return std::nullopt;
    // Drops the carriage return of a CRLF line end, such as one from a file written on Windows.
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return line;
}

}  // namespace ostv
