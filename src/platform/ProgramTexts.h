#pragma once
// The program's own texts, in every language it ships: what the language pack has no item
// for (errors, the command line, the update's and the whole files' lines). The language is
// the one the pack in use names; a pack that names none, or one without a column here,
// gets English.
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

namespace ostv {

enum class ProgramLanguage { English, German };

enum class ProgramText {
    // Errors of files, and the error box's first lines for login.cfg and uo.cfg
    CannotOpenFile,
    CannotCreateFile,
    UnableToWrite,
    LoginCfgAddressNotWritten,
    UoCfgAccountNotWritten,
    UoCfgPasswordNotWritten,
    CauseNotInGameDirectory,
    CauseFolderInItsPlace,
    CauseReadingFailed,
    CauseNoReadPermission,
    CauseCannotBeOpened,
    CauseDiskFull,
    CauseWriteProtected,
    CauseWriteRefused,
    UnableToWriteLineBreak,
    CannotCreateDirectory,
    BackupWrongSize,
    BackupMissing,
    MapBaseTooLong,
    CannotCheckWineClient,
    ConfigFileError,
    // The launch
    LaunchLocked,
    LaunchStopped,
    CannotStartProgram,
    CannotOpenDocument,
    XdgOpenMissing,
    WineNamedCannotRun,
    WineMissing,
    InterruptedUpdateUndone,
    ClassicUoCopyInUse,
    ClassicUoSettingsUnreadable,
    ClassicUoOverridePath,
    GroupFilesMissing,
    DamagedFile,
    // The containers' lines (the pack has items for the MUL files only)
    SavingFile,
    CouldNotSaveFile,
    ContainerDamagedNotSaved,
    RestoringFile,
    CouldNotRestoreFile,
    CopyingSetMapInto,
    CouldNotCopySetMapInto,
    CopyingSetMultisInto,
    CouldNotCopySetMultisInto,
    CopyingFile,
    CouldNotCopyFile,
    CouldNotMakeCopyWritable,
    PatchingFile,
    // The set's whole files
    WholeFileLineRefused,
    WholeFileNotPlainPath,
    WholeFileNotPlainDrive,
    WholeFileEndsInDot,
    WholeFileIsSettings,
    WholeFileIsLock,
    WholeFileIsPatches,
    WholeFileOfGroup,
    WholeFileIsUopMark,
    WholeFileNamesNothing,
    WholeFileSourceFault,
    WholeFileNotListed,
    WholeFileNoSha256,
    WholeFileNoSize,
    WholeFileFolderInGame,
    WholeFileSavedOriginalMissing,
    WholeFileCannotInstall,
    WholeFileSetFileMissing,
    WholeFileWrongSize,
    WholeFileNoSha256Check,
    WholeFileWrongSha256,
    WholeFilesUnchanged,
    WholeFileUpToDate,
    RemovingFileGameLacked,
    CouldNotRemoveFile,
    CopyingSetFile,
    CouldNotCopySetFile,
    // The update
    UpdateStopped,
    UpdateErrorStatus,
    UpdateSkippedEntry,
    UpdateOtherPinnedKey,
    UpdateKeyNotEd25519,
    UpdateNotSigned,
    UpdateSignatureMismatch,
    UpdateSizeKeyNoNumber,
    UpdateArchiveWrongSize,
    UpdateHashKeyNoSha256,
    UpdateArchiveWrongSha256,
    UpdateSetFileCameWrong,
    UpdateNotSignedFilesRefetching,
    UpdateNotSignedFiles,
    UpdateNotVerifiedFile,
    UpdateFileNotVerified,
    UpdateVerifiedFileMissing,
    UpdateVerifiedFileWrongSha256,
    UpdateVerifiedListDamaged,
    UpdateSetFilesLineWithoutEquals,
    UpdateSetFilesEntryRefused,
    UpdateSetFilesSection,
    UpdateTooManyEntries,
    UpdateUnpackedTooLarge,
    UpdateCouldNotReachServer,
    UpdateCouldNotReachProxy,
    UpdateDownloadFailed,
    CauseConnectionRefused,
    CauseNoRoute,
    CauseNoConnection,
    CauseNameNotFound,
    CauseNameNotFoundWithin,
    CauseNameNotFoundInTime,
    CauseNoAnswerWithin,
    CauseNoAnswerInTime,
    CauseCertificateNotTrusted,
    CauseNoSecureConnection,
    CauseNoCompleteAnswerWithin,
    CauseTooSlow,
    CauseFileTooLarge,
    CauseNoResume,
    SkipNotPlainFile,
    SkipUpdateOwnName,
    SkipFolderExists,
    SkipOtherSetFile,
    SkipOtherSetFileOfSet,
    // The dialogs
    TooManyProfiles,
    ClientPathNotStorable,
    PasswordCharacterNotStorable,
    ServerAddressRefused,
    ProxyPortRefused,
    AddressPortMissing,
    AddressHostMissing,
    AddressPortNoNumber,
    ProxyPortNoNumber,
    GameFolderWithoutClient,
    ServingGameDirectory,
    ChooseGameFolderCaption,
    GameFolderNotWindows1252,
    ExecutableFilter,
    AboutVersion,
    // The command line
    UsageErrorLine,
    Usage,
    OptionNeedsValue,
    UnknownOption,
    ProfileFieldsWithoutAdd,
    DryRunWithoutLaunch,
    ListWithLaunch,
    CommandsOneAtATime,
    ChooseGameDirAlone,
    NoSuchProfileNumber,
    NoSuchProfileName,
    ProfileNameAmbiguous,
    NoSuchDirectory,
    CannotEnterDirectory,
    NoSuchLanguage,
    NoLanguagePack,
    NoPasswordOnInput,
    PasswordPrompt,
    OptionNotStorable,
    PasswordNotStorable,
    NoGameDirectory,
    NoSuchPatchSet,
    SetFixesAddress,
    ProfileNeedsShard,
    // The dry run
    DryRunHeading,
    DryRunUpdate,
    DryRunNoUpdate,
    DryRunClientFiles,
    DryRunBackupNothing,
    DryRunBackupRefused,
    DryRunBackupSaved,
    DryRunCopiesKept,
    DryRunStopsAfterGroups,
    DryRunGroupLeft,
    DryRunGroupCopiesRemoved,
    DryRunGroupRestored,
    DryRunGroupInstalled,
    DryRunGroupCopied,
    DryRunGroupConverted,
    DryRunGroupFails,
    DryRunFileLine,
    DryRunFileLeft,
    DryRunFileRestored,
    DryRunFileRemoved,
    DryRunFileSaved,
    DryRunFileReplaced,
    DryRunFileAdded,
    DryRunLoginCfgLeft,
    DryRunUoCfgLeft,
    DryRunStoredPassword,
    DryRunEndsWithError,
    DryRunClientNotStarted,
    DryRunClientStarts,
    DryRunClassicUoStarts,
    DryRunClientNotFound,
    DryRunClassicUoSettings,
    DryRunClassicUoNoOverride,
    DryRunClassicUoOverride,
    DryRunInto,
    DryRunIntoContainer,
    DryRunClassicUoPort,
    DryRunPasswordEmpty,
    LayoutMul,
    LayoutUop,
};

// The language the program's texts are in from now on: German for "de", English for any other
// code (a pack in a language we have no texts for reads English ones).
void SetProgramLanguage(std::string_view code);
ProgramLanguage CurrentProgramLanguage();

// A value for the placeholder {name} of a text.
struct TextArg {
    std::string_view name;
    std::string value;
};

// The text in the current language, in Windows-1252 as the core's texts are; the values are
// Windows-1252 too.
std::string Tr(ProgramText id, std::initializer_list<TextArg> args = {});
// The same with values gathered at run time.
std::string TrArgs(ProgramText id, std::span<const TextArg> args);
// The same in UTF-8, with UTF-8 values, for what the command line prints itself.
std::string TrUtf8(ProgramText id, std::initializer_list<TextArg> args = {});

struct ProgramTextEntry {
    ProgramText id;
    std::string_view english;  // UTF-8
    std::string_view german;   // UTF-8
};
std::span<const ProgramTextEntry> ProgramTextTable();

}  // namespace ostv
