/*
 * Holds every text the program shows, in English and German, in one table indexed by ProgramText,
 * and fills named {placeholders} in them. SetProgramLanguage picks the column once. Tr and TrArgs
 * then take the chosen text, convert it from its UTF-8 source to Windows-1252 bytes and substitute
 * TextArg values; TrUtf8 fills the UTF-8 text unconverted. A compile-time check ties each row's
 * position to its enum value, and that is what makes a lookup by plain index valid. The language
 * setting is one atomic shared by all threads.
 */
#include "platform/ProgramTexts.h"

#include <array>
#include <atomic>

#include "platform/Windows1252.h"

namespace ostv {

namespace {

using T = ProgramText;

// clang-format off
constexpr ProgramTextEntry kTable[] = {
    {T::CannotOpenFile, "Cannot open file {file}", "Die Datei {file} kann nicht geöffnet werden"},
    {T::CannotCreateFile, "Cannot create file {file}", "Die Datei {file} kann nicht angelegt werden"},
    {T::UnableToWrite, "Unable to write to {file}", "In {file} kann nicht geschrieben werden"},
    {T::LoginCfgAddressNotWritten, "The server address could not be written to login.cfg",
     "Die Serveradresse konnte nicht in login.cfg geschrieben werden"},
    {T::UoCfgAccountNotWritten, "The account name could not be written to uo.cfg",
     "Der Kontoname konnte nicht in uo.cfg geschrieben werden"},
    {T::UoCfgPasswordNotWritten, "The password could not be written to uo.cfg",
     "Das Passwort konnte nicht in uo.cfg geschrieben werden"},
    {T::CauseNotInGameDirectory, "the file is not in the game directory", "die Datei fehlt im Spielverzeichnis"},
    {T::CauseFolderInItsPlace, "a folder of that name stands in its place",
     "an ihrer Stelle steht ein Ordner gleichen Namens"},
    {T::CauseReadingFailed, "reading it failed", "sie ließ sich nicht lesen"},
    {T::CauseNoReadPermission, "you have no permission to read it", "Sie haben keine Berechtigung, sie zu lesen"},
    {T::CauseCannotBeOpened, "it cannot be opened", "sie lässt sich nicht öffnen"},
    {T::CauseDiskFull, "the disk is full", "der Datenträger ist voll"},
    {T::CauseWriteProtected, "the file is write-protected", "die Datei ist schreibgeschützt"},
    {T::CauseWriteRefused, "the system refused to write it", "das System hat das Schreiben verweigert"},
    {T::UnableToWriteLineBreak, "Unable to write to {file}: a name or value holds a line break or a NUL character",
     "In {file} kann nicht geschrieben werden: ein Name oder Wert enthält einen Zeilenumbruch oder ein NUL-Zeichen"},
    {T::CannotCreateDirectory, "Cannot create directory {folder}",
     "Das Verzeichnis {folder} kann nicht angelegt werden"},
    {T::BackupWrongSize, "its size, {size} bytes, is not one of the accepted sizes",
     "ihre Größe, {size} Bytes, ist keine der zulässigen"},
    {T::BackupMissing, "it is missing", "sie fehlt"},
    {T::MapBaseTooLong,
     "The map {base} ({size} bytes) is longer than the map in {file} ({length} bytes): it cannot be written into it",
     "Die Karte {base} ({size} Bytes) ist länger als die Karte in {file} ({length} Bytes): sie kann nicht "
     "hineingeschrieben werden"},
    {T::CannotCheckWineClient, "Cannot check for a game client running under Wine: {reason}",
     "Ob ein Spielclient unter Wine läuft, lässt sich nicht prüfen: {reason}"},
    {T::ConfigFileError,
     "{what}: {cause}.\n"
     "{detail}",
     "{what}: {cause}.\n"
     "{detail}"},

    {T::LaunchLocked,
     "Another Ostrevan is preparing the game client in this directory. Please wait until it has finished, then try "
     "again.",
     "Ein anderes Ostrevan bereitet gerade den Spielclient in diesem Verzeichnis vor. Bitte warten Sie, bis es "
     "fertig ist, und versuchen Sie es dann erneut."},
    {T::LaunchStopped, "The launch was stopped before it had finished",
     "Der Start wurde abgebrochen, bevor er fertig war"},
    {T::CannotStartProgram, "Cannot start {program}: {problem}", "{program} kann nicht gestartet werden: {problem}"},
    {T::CannotOpenDocument, "Cannot open {target}: {problem}", "{target} kann nicht geöffnet werden: {problem}"},
    {T::XdgOpenMissing, "xdg-open is not installed (install the package xdg-utils)",
     "xdg-open ist nicht installiert (installieren Sie das Paket xdg-utils)"},
    {T::WineNamedCannotRun, "the Wine program named by WINE ({wine}) cannot be run",
     "das in WINE genannte Wine-Programm ({wine}) lässt sich nicht ausführen"},
    {T::WineMissing, "Wine is not installed (install the package wine, or name the Wine program in WINE)",
     "Wine ist nicht installiert (installieren Sie das Paket wine, oder nennen Sie das Wine-Programm in WINE)"},
    {T::InterruptedUpdateUndone, "An update that was cut off while unpacking has been undone.",
     "Ein Update, das beim Entpacken abgebrochen wurde, ist rückgängig gemacht worden."},
    {T::ClassicUoCopyInUse, "{file} is in use by a running client of this shard; close it and try again",
     "{file} wird von einem laufenden Client dieses Shards benutzt; schließen Sie ihn und versuchen Sie es erneut"},
    {T::ClassicUoSettingsUnreadable, "ClassicUO's settings {file} cannot be read: {cause}",
     "Die ClassicUO-Einstellungen {file} können nicht gelesen werden: {cause}"},
    {T::ClassicUoOverridePath,
     "ClassicUO cannot be pointed at {path}: its override file cannot hold a path with \"=\" or a line break",
     "ClassicUO kann nicht auf {path} verwiesen werden: seine Override-Datei kann keinen Pfad mit \"=\" oder einem "
     "Zeilenumbruch aufnehmen"},
    {T::GroupFilesMissing,
     "The {group} files cannot be installed: {files} missing in Patches (the patch set's patch files, or else its "
     "base files). They stay as they are and the client is not started.",
     "Die Dateien der Gruppe {group} können nicht installiert werden: {files} fehlt in Patches (die Patchdateien des "
     "Patchsatzes oder sonst seine Basisdateien). Sie bleiben, wie sie sind, und der Client wird nicht gestartet."},
    {T::DamagedFile, "Damaged file {file}: {fault}", "Beschädigte Datei {file}: {fault}"},

    {T::SavingFile, "Saving {file}", "Sichere {file}"},
    {T::CouldNotSaveFile, "Could not save {file}", "{file} ließ sich nicht sichern"},
    {T::ContainerDamagedNotSaved, "{file} is damaged and was not saved",
     "{file} ist beschädigt und wurde nicht gesichert"},
    {T::RestoringFile, "Restoring {file}", "Stelle {file} wieder her"},
    {T::CouldNotRestoreFile, "Could not restore {file}", "{file} ließ sich nicht wiederherstellen"},
    {T::CopyingSetMapInto, "Copying the patch set's map into {file}",
     "Kopiere die Karte des Patchsatzes in {file}"},
    {T::CouldNotCopySetMapInto, "Could not copy the patch set's map into {file}",
     "Die Karte des Patchsatzes ließ sich nicht in {file} kopieren"},
    {T::CopyingSetMultisInto, "Copying the patch set's multis into {file}",
     "Kopiere die Multis des Patchsatzes in {file}"},
    {T::CouldNotCopySetMultisInto, "Could not copy the patch set's multis into {file}",
     "Die Multis des Patchsatzes ließen sich nicht in {file} kopieren"},
    {T::CopyingFile, "Copying {file}", "Kopiere {file}"},
    {T::CouldNotCopyFile, "Could not copy {file}", "{file} ließ sich nicht kopieren"},
    {T::CouldNotMakeCopyWritable, "Could not make the copy of {file} writable",
     "Die Kopie von {file} ließ sich nicht beschreibbar machen"},
    {T::PatchingFile, "Patching {file}", "Patche {file}"},

    {T::WholeFileLineRefused, "The patch set's [Files] line \"{line}\" is refused: {why}",
     "Die Zeile \"{line}\" im Abschnitt [Files] des Patchsatzes wird abgelehnt: {why}"},
    {T::WholeFileNotPlainPath, "a path, not a plain file name", "ein Pfad, kein einfacher Dateiname"},
    {T::WholeFileNotPlainDrive, "a drive or a stream, not a plain file name",
     "ein Laufwerk oder ein Datenstrom, kein einfacher Dateiname"},
    {T::WholeFileEndsInDot, "it ends in a dot or a blank, which Windows drops",
     "er endet auf einen Punkt oder ein Leerzeichen, die Windows weglässt"},
    {T::WholeFileIsSettings, "it is Ostrevan's settings file", "es ist die Einstellungsdatei von Ostrevan"},
    {T::WholeFileIsLock, "it is Ostrevan's lock file", "es ist die Sperrdatei von Ostrevan"},
    {T::WholeFileIsPatches, "it is Ostrevan's folder of patch sets", "es ist der Ordner der Patchsätze von Ostrevan"},
    {T::WholeFileOfGroup, "it belongs to the {group} group, which patches it through the set's group files",
     "sie gehört zur Gruppe {group}, die sie über die Gruppendateien des Satzes patcht"},
    {T::WholeFileIsUopMark, "it decides whether the map and multi groups patch the UOP containers",
     "sie entscheidet, ob die Gruppen map und multi die UOP-Container patchen"},
    {T::WholeFileNamesNothing, "it names no file in Patches", "sie nennt keine Datei in Patches"},
    {T::WholeFileSourceFault, "the file in Patches: {fault}", "die Datei in Patches: {fault}"},
    {T::WholeFileNotListed, "{file} is not listed in [Files]", "{file} steht nicht in [Files]"},
    {T::WholeFileNoSha256, "no SHA-256 of 64 hexadecimal digits", "kein SHA-256 aus 64 Hexadezimalziffern"},
    {T::WholeFileNoSize, "no size in bytes", "keine Größe in Bytes"},
    {T::WholeFileFolderInGame, "a folder of that name is in the game directory",
     "im Spielverzeichnis steht ein Ordner dieses Namens"},
    {T::WholeFileSavedOriginalMissing, "Could not restore {file}: its saved original is missing from Patches\\Backup",
     "{file} konnte nicht wiederhergestellt werden: das gesicherte Original fehlt in Patches\\Backup"},
    {T::WholeFileCannotInstall, "Could not install {file}: {why}", "{file} konnte nicht installiert werden: {why}"},
    {T::WholeFileSetFileMissing, "the patch set's file {source} is missing from Patches",
     "die Datei {source} des Patchsatzes fehlt in Patches"},
    {T::WholeFileWrongSize, "{source} has {size} bytes where the patch set announces {wanted}",
     "{source} hat {size} Bytes, der Patchsatz kündigt {wanted} an"},
    {T::WholeFileNoSha256Check, "this build of Ostrevan cannot check SHA-256 values",
     "diese Ausgabe von Ostrevan kann keine SHA-256-Werte prüfen"},
    {T::WholeFileWrongSha256, "{source} has the SHA-256 {sha256} where the patch set announces {wanted}",
     "{source} hat den SHA-256 {sha256}, der Patchsatz kündigt {wanted} an"},
    {T::WholeFilesUnchanged, "No whole file of the patch set was changed.",
     "Keine ganze Datei des Patchsatzes wurde geändert."},
    {T::WholeFileUpToDate, "{shard}: {file} is up to date", "{shard}: {file} ist aktuell"},
    {T::RemovingFileGameLacked, "Removing {file}, which the game did not have",
     "Entferne {file} (das Spiel hatte diese Datei nicht)"},
    {T::CouldNotRemoveFile, "Could not remove {file}", "{file} ließ sich nicht entfernen"},
    {T::CopyingSetFile, "Copying the patch set's {file}", "Kopiere {file} des Patchsatzes"},
    {T::CouldNotCopySetFile, "Could not copy the patch set's {file}",
     "{file} des Patchsatzes ließ sich nicht kopieren"},

    {T::UpdateStopped, "The update was stopped", "Das Update wurde abgebrochen"},
    {T::UpdateErrorStatus, "The update server answered {url} with status {status}",
     "Der Update-Server beantwortete {url} mit dem Status {status}"},
    {T::UpdateSkippedEntry, "Skipped {name}: {reason}", "Übersprungen: {name}: {reason}"},
    {T::UpdateOtherPinnedKey,
     "The update information of {set} names a public key other than the one pinned in ostv.ini ([AutoUpdate] {key})",
     "Die Update-Information von {set} nennt einen anderen öffentlichen Schlüssel als den in ostv.ini festgehaltenen "
     "([AutoUpdate] {key})"},
    {T::UpdateKeyNotEd25519,
     "The update information of {set}: its public key is no Ed25519 key of 64 hexadecimal digits",
     "Die Update-Information von {set}: ihr öffentlicher Schlüssel ist kein Ed25519-Schlüssel aus 64 "
     "Hexadezimalziffern"},
    {T::UpdateNotSigned, "The update information of {set} is not signed: {url} answered with status {status}",
     "Die Update-Information von {set} ist nicht signiert: {url} antwortete mit dem Status {status}"},
    {T::UpdateSignatureMismatch, "The update information of {set} does not match its signature {url}",
     "Die Update-Information von {set} passt nicht zu ihrer Signatur {url}"},
    {T::UpdateSizeKeyNoNumber, "The update information's {key} is no number of bytes",
     "{key} in der Update-Information ist keine Anzahl von Bytes"},
    {T::UpdateArchiveWrongSize, "{file} has {size} bytes where the update information announces {wanted}",
     "{file} hat {size} Bytes, die Update-Information kündigt {wanted} an"},
    {T::UpdateHashKeyNoSha256, "The update information's {key} is no SHA-256 of 64 hexadecimal digits",
     "{key} in der Update-Information ist kein SHA-256 aus 64 Hexadezimalziffern"},
    {T::UpdateArchiveWrongSha256, "{file} has the SHA-256 {sha256} where the update information announces {wanted}",
     "{file} hat den SHA-256 {sha256}, die Update-Information kündigt {wanted} an"},
    {T::UpdateSetFileCameWrong, "{file} came with the SHA-256 {sha256} instead of {wanted}",
     "{file} kam mit dem SHA-256 {sha256} statt {wanted}"},
    {T::UpdateNotSignedFilesRefetching,
     "Not the files the shard signed for {set}: {problem}. Fetching the whole set again.",
     "Nicht die Dateien, die der Shard für {set} signiert hat: {problem}. Der ganze Satz wird neu geholt."},
    {T::UpdateNotSignedFiles, "Not the files the shard signed for {set}: {problem}.",
     "Nicht die Dateien, die der Shard für {set} signiert hat: {problem}."},
    {T::UpdateNotVerifiedFile,
     "Not the verified files of the patch set {set}: {problem}. The launch is stopped; the next update of {set} "
     "fetches the set again.",
     "Nicht die geprüften Dateien des Patchsatzes {set}: {problem}. Der Start wird abgebrochen; das nächste Update "
     "von {set} holt den Satz neu."},
    {T::UpdateFileNotVerified,
     "Not the verified files of the patch set {set}: {file} is not one of them. The launch is stopped; remove that "
     "file to launch the set.",
     "Nicht die geprüften Dateien des Patchsatzes {set}: {file} gehört nicht dazu. Der Start wird abgebrochen; "
     "entfernen Sie diese Datei, um den Satz zu starten."},
    {T::UpdateVerifiedFileMissing, "{file} is missing", "{file} fehlt"},
    {T::UpdateVerifiedFileWrongSha256, "{file} has the SHA-256 {sha256} instead of {wanted}",
     "{file} hat den SHA-256 {sha256} statt {wanted}"},
    {T::UpdateVerifiedListDamaged, "{file} is damaged: remove it, and the next update verifies the set again",
     "{file} ist beschädigt: entfernen Sie die Datei, dann prüft das nächste Update den Satz erneut"},
    {T::UpdateSetFilesLineWithoutEquals, "The update information's [SetFiles] holds a line without \"=\": {line}",
     "[SetFiles] in der Update-Information enthält eine Zeile ohne \"=\": {line}"},
    {T::UpdateSetFilesEntryRefused, "{where}: \"{name}\" is no file name with a SHA-256 of 64 hexadecimal digits",
     "{where}: \"{name}\" ist kein Dateiname mit einem SHA-256 aus 64 Hexadezimalziffern"},
    {T::UpdateSetFilesSection, "The update information's [SetFiles]", "[SetFiles] in der Update-Information"},
    {T::UpdateTooManyEntries, "{archive}: the archive holds {count} entries, more than {limit}",
     "{archive}: das Archiv enthält {count} Einträge, mehr als {limit}"},
    {T::UpdateUnpackedTooLarge, "{entry}: the unpacked files would exceed {limit} bytes",
     "{entry}: die entpackten Dateien würden {limit} Bytes überschreiten"},
    {T::UpdateCouldNotReachServer,
     "Could not reach the update server {host}: {cause}\n"
     "{detail}",
     "Der Update-Server {host} ist nicht erreichbar: {cause}\n"
     "{detail}"},
    {T::UpdateCouldNotReachProxy,
     "Could not reach the proxy {host}: {cause}\n"
     "{detail}",
     "Der Proxy {host} ist nicht erreichbar: {cause}\n"
     "{detail}"},
    {T::UpdateDownloadFailed, "Download of {url} failed: {cause}",
     "Das Herunterladen von {url} ist gescheitert: {cause}"},
    {T::CauseConnectionRefused, "connection refused", "Verbindung abgelehnt"},
    {T::CauseNoRoute, "no way to it over the network", "kein Weg dorthin über das Netz"},
    {T::CauseNoConnection, "no connection", "keine Verbindung"},
    {T::CauseNameNotFound, "its name was not found", "sein Name wurde nicht gefunden"},
    {T::CauseNameNotFoundWithin, "its name was not found within {time}",
     "sein Name wurde nicht binnen {time} gefunden"},
    {T::CauseNameNotFoundInTime, "its name was not found in time", "sein Name wurde nicht rechtzeitig gefunden"},
    {T::CauseNoAnswerWithin, "no answer within {time}", "keine Antwort binnen {time}"},
    {T::CauseNoAnswerInTime, "no answer in time", "keine rechtzeitige Antwort"},
    {T::CauseCertificateNotTrusted, "its certificate is not trusted", "seinem Zertifikat wird nicht vertraut"},
    {T::CauseNoSecureConnection, "no secure connection could be made", "es kam keine sichere Verbindung zustande"},
    {T::CauseNoCompleteAnswerWithin, "no complete answer within {time}", "keine vollständige Antwort binnen {time}"},
    {T::CauseTooSlow, "the server sent less than {bytes} bytes per second for {time}",
     "der Server sandte {time} lang weniger als {bytes} Bytes pro Sekunde"},
    {T::CauseFileTooLarge, "the file is larger than {bytes} bytes", "die Datei ist größer als {bytes} Bytes"},
    {T::CauseNoResume, "the server would not continue the partial download",
     "der Server setzte das abgebrochene Herunterladen nicht fort"},
    {T::SkipNotPlainFile, "not a plain file", "keine gewöhnliche Datei"},
    {T::SkipUpdateOwnName, "a name the update itself uses", "ein Name, den das Update selbst benutzt"},
    {T::SkipFolderExists, "a folder of that name exists", "ein Ordner dieses Namens ist vorhanden"},
    {T::SkipOtherSetFile, "a file of the patch set {owner}, not of {set}",
     "eine Datei des Patchsatzes {owner}, nicht von {set}"},
    {T::SkipOtherSetFileOfSet, "the patch set file of another set than {set}",
     "die Patchsatzdatei eines anderen Satzes als {set}"},

    {T::TooManyProfiles,
     "There can be no more than {count} profiles: the main window has a button for {count} profiles only.",
     "Es kann nicht mehr als {count} Profile geben: das Hauptfenster hat nur für {count} Profile einen Knopf."},
    {T::ClientPathNotStorable,
     "The path of this program holds characters that ostv.ini cannot hold. Please choose a program whose path has "
     "none of them.",
     "Der Pfad dieses Programms enthält Zeichen, die ostv.ini nicht aufnehmen kann. Bitte wählen Sie ein Programm, "
     "dessen Pfad keine davon enthält."},
    {T::PasswordCharacterNotStorable,
     "The password cannot be stored: the character \"{character}\" (code {code}) cannot be kept in ostv.ini. Please "
     "choose a password without it.",
     "Das Passwort kann nicht gespeichert werden: das Zeichen \"{character}\" (Code {code}) kann nicht in ostv.ini "
     "stehen. Bitte wählen Sie ein Passwort ohne dieses Zeichen."},
    {T::ServerAddressRefused,
     "The server address \"{address}\" of \"{shard}\" cannot be used: {fault}. Please write it as host name or IP "
     "address, a comma and the port, for example play.example.org,2593.",
     "Die Serveradresse \"{address}\" von \"{shard}\" ist nicht verwendbar: {fault}. Bitte schreiben Sie sie als "
     "Hostnamen oder IP-Adresse, ein Komma und den Port, zum Beispiel play.example.org,2593."},
    {T::ProxyPortRefused,
     "The proxy port cannot be used: {fault}. Please type the port number of the proxy, for example 8080, or leave "
     "the field empty.",
     "Der Proxy-Port ist nicht verwendbar: {fault}. Bitte geben Sie die Portnummer des Proxys ein, zum Beispiel "
     "8080, oder lassen Sie das Feld leer."},
    {T::AddressPortMissing, "the port after a comma is missing", "der Port nach einem Komma fehlt"},
    {T::AddressHostMissing, "the host before the comma is missing", "der Host vor dem Komma fehlt"},
    {T::AddressPortNoNumber, "the port \"{port}\" is not a number from 1 to 65535",
     "der Port \"{port}\" ist keine Zahl von 1 bis 65535"},
    {T::ProxyPortNoNumber, "\"{port}\" is not a number from 0 to 65535", "\"{port}\" ist keine Zahl von 0 bis 65535"},
    {T::GameFolderWithoutClient,
     "The folder {folder} holds no uo.exe. Choose the game client's folder, the one with uo.exe in it.",
     "Der Ordner {folder} enthält keine uo.exe. Wählen Sie den Ordner des Spielclients, den mit der uo.exe darin."},
    {T::ServingGameDirectory, "Game directory: {folder}", "Spielverzeichnis: {folder}"},
    {T::ChooseGameFolderCaption, "Ostrevan: choose the game client's folder (with uo.exe)",
     "Ostrevan: den Ordner des Spielclients wählen (mit uo.exe)"},
    {T::GameFolderNotWindows1252,
     "Ostrevan cannot work in a folder whose name holds characters beyond Windows-1252: {folder}",
     "Ostrevan kann nicht in einem Ordner arbeiten, dessen Name Zeichen außerhalb von Windows-1252 enthält: {folder}"},
    {T::ExecutableFilter, "Executable", "Programm"},

    {T::AboutVersion, "{title}, release {release}", "{title}, Release {release}"},
    {T::UsageErrorLine, "ostrevan: {message}", "ostrevan: {message}"},
    {T::Usage,
     "Usage: ostrevan [--game-dir DIR | --choose-game-dir] [--language CODE]\n"
     "       ostrevan [--game-dir DIR] --list\n"
     "       ostrevan [--game-dir DIR] [--language CODE] --launch PROFILE [--dry-run]\n"
     "       ostrevan [--game-dir DIR] --add-profile [--shard NAME] [--patch-set NAME] [--account NAME]\n"
     "                [--client PATH] [--address HOST,PORT]   (the password from standard input)\n"
     "       ostrevan [--game-dir DIR] --remove-profile PROFILE\n"
     "\n"
     "Prepares the Ultima Online game client for a profile's shard and starts it.\n"
     "Without a command it opens the window.\n"
     "\n"
     "  --game-dir DIR    the game client's directory (default: the current directory)\n"
     "  --language CODE   use the language pack lang/CODE/ beside the program\n"
     "  --choose-game-dir open the window in the game directory chosen once and remembered\n"
     "                    (the desktop menu's entry starts this)\n"
     "  --list            print the profiles: number, shard name and patch set, one per line\n"
     "  --launch PROFILE  run the launch of a profile without a window; PROFILE is its number\n"
     "                    as --list shows it or its shard name (letter case ignored)\n"
     "  --dry-run         with --launch: print what the launch would do and change nothing\n"
     "  --add-profile     add a profile, as the Configuration window's New and OK do: a patch\n"
     "                    set (default <OSI>) brings its shard name, which --shard replaces,\n"
     "                    and fixes its server address; <OSI> needs --shard; the password\n"
     "                    is the first line of standard input\n"
     "  --remove-profile PROFILE  remove a profile (its number or shard name)\n"
     "  --version         print the version\n"
     "  --help            print this text\n"
     "\n"
     "Exit status of --launch: 0 when the launch ran to its end, 1 when it stopped early,\n"
     "2 for a usage error. --add-profile and --remove-profile: 0 when the profiles were\n"
     "written, 1 when they were refused, 2 for a usage error.\n",
     "Aufruf: ostrevan [--game-dir VERZ | --choose-game-dir] [--language CODE]\n"
     "        ostrevan [--game-dir VERZ] --list\n"
     "        ostrevan [--game-dir VERZ] [--language CODE] --launch PROFIL [--dry-run]\n"
     "        ostrevan [--game-dir VERZ] --add-profile [--shard NAME] [--patch-set NAME] [--account NAME]\n"
     "                 [--client PFAD] [--address HOST,PORT]   (das Passwort von der Standardeingabe)\n"
     "        ostrevan [--game-dir VERZ] --remove-profile PROFIL\n"
     "\n"
     "Bereitet den Spielclient von Ultima Online für den Shard eines Profils vor und startet ihn.\n"
     "Ohne Befehl öffnet es das Fenster.\n"
     "\n"
     "  --game-dir VERZ   das Verzeichnis des Spielclients (Vorgabe: das aktuelle Verzeichnis)\n"
     "  --language CODE   das Sprachpaket lang/CODE/ neben dem Programm benutzen\n"
     "  --choose-game-dir das Fenster im einmal gewählten und gemerkten Spielverzeichnis öffnen\n"
     "                    (der Eintrag im Desktop-Menü startet dies)\n"
     "  --list            die Profile ausgeben: Nummer, Shard-Name und Patchsatz, je eines pro Zeile\n"
     "  --launch PROFIL   den Start eines Profils ohne Fenster ausführen; PROFIL ist seine Nummer,\n"
     "                    wie --list sie zeigt, oder sein Shard-Name (Groß-/Kleinschreibung egal)\n"
     "  --dry-run         mit --launch: ausgeben, was der Start täte, und nichts ändern\n"
     "  --add-profile     ein Profil hinzufügen, wie Neu und OK im Konfigurationsfenster: ein\n"
     "                    Patchsatz (Vorgabe <OSI>) bringt seinen Shard-Namen mit, den --shard ersetzt,\n"
     "                    und legt seine Serveradresse fest; <OSI> braucht --shard; das Passwort\n"
     "                    ist die erste Zeile der Standardeingabe\n"
     "  --remove-profile PROFIL  ein Profil entfernen (seine Nummer oder sein Shard-Name)\n"
     "  --version         die Version ausgeben\n"
     "  --help            diesen Text ausgeben\n"
     "\n"
     "Rückgabewert von --launch: 0, wenn der Start bis zum Ende lief, 1, wenn er vorher anhielt,\n"
     "2 bei einem Aufruffehler. --add-profile und --remove-profile: 0, wenn die Profile geschrieben\n"
     "wurden, 1, wenn sie abgelehnt wurden, 2 bei einem Aufruffehler.\n"},
    {T::OptionNeedsValue, "option {option} needs a value", "die Option {option} braucht einen Wert"},
    {T::UnknownOption, "unknown option {option}", "unbekannte Option {option}"},
    {T::ProfileFieldsWithoutAdd, "--shard, --patch-set, --account, --client and --address go with --add-profile",
     "--shard, --patch-set, --account, --client und --address gehören zu --add-profile"},
    {T::DryRunWithoutLaunch, "--dry-run goes with --launch", "--dry-run gehört zu --launch"},
    {T::ListWithLaunch, "--list and --launch cannot be given together",
     "--list und --launch können nicht zusammen angegeben werden"},
    {T::CommandsOneAtATime, "--list, --launch, --add-profile and --remove-profile go one at a time",
     "--list, --launch, --add-profile und --remove-profile gehen nur einzeln"},
    {T::ChooseGameDirAlone,
     "--choose-game-dir opens the window in the remembered game directory: it goes with neither --game-dir, --list, "
     "--launch, --add-profile nor --remove-profile",
     "--choose-game-dir öffnet das Fenster im gemerkten Spielverzeichnis: es geht weder mit --game-dir, --list, "
     "--launch, --add-profile noch --remove-profile"},
    {T::NoSuchProfileNumber, "there is no profile {profile}", "es gibt kein Profil {profile}"},
    {T::NoSuchProfileName, "there is no profile named \"{name}\"", "es gibt kein Profil namens \"{name}\""},
    {T::ProfileNameAmbiguous,
     "the name \"{name}\" belongs to more than one profile ({first} and {second}); give the number instead",
     "der Name \"{name}\" gehört zu mehr als einem Profil ({first} und {second}); geben Sie stattdessen die Nummer an"},
    {T::NoSuchDirectory, "no such directory: {folder}", "kein solches Verzeichnis: {folder}"},
    {T::CannotEnterDirectory, "cannot enter the directory {folder}: {cause}",
     "in das Verzeichnis {folder} kann nicht gewechselt werden: {cause}"},
    {T::NoSuchLanguage, "no language \"{language}\": a language is a code such as de",
     "keine Sprache \"{language}\": eine Sprache ist ein Code wie de"},
    {T::NoLanguagePack, "there is no language pack for \"{language}\": {pack} is missing",
     "es gibt kein Sprachpaket für \"{language}\": {pack} fehlt"},
    {T::NoPasswordOnInput, "ostrevan: the password is read from standard input, and there is none to read",
     "ostrevan: das Passwort wird von der Standardeingabe gelesen, und dort ist keines zu lesen"},
    {T::PasswordPrompt, "Password: ", "Passwort: "},
    {T::OptionNotStorable, "{option} holds characters that ostv.ini cannot hold",
     "{option} enthält Zeichen, die ostv.ini nicht aufnehmen kann"},
    {T::PasswordNotStorable, "The password holds characters that ostv.ini cannot hold",
     "Das Passwort enthält Zeichen, die ostv.ini nicht aufnehmen kann"},
    {T::NoGameDirectory, "{folder} is no game directory: {program} is missing there",
     "{folder} ist kein Spielverzeichnis: dort fehlt {program}"},
    {T::NoSuchPatchSet, "There is no patch set \"{set}\" in Patches; there are {known}",
     "Es gibt keinen Patchsatz \"{set}\" in Patches; vorhanden sind {known}"},
    {T::SetFixesAddress, "The patch set {set} gives the server address ({address}): leave --address out",
     "Der Patchsatz {set} gibt die Serveradresse vor ({address}): lassen Sie --address weg"},
    {T::ProfileNeedsShard, "A profile needs a shard name: give --shard",
     "Ein Profil braucht einen Shard-Namen: geben Sie --shard an"},

    {T::DryRunHeading, "Dry run of profile {number} \"{shard}\", patch set {set}: nothing is written.",
     "Probelauf von Profil {number} \"{shard}\", Patchsatz {set}: nichts wird geschrieben."},
    {T::DryRunUpdate,
     "Update: would check for updates at {url} (not connected now; what follows is for the files as they are)",
     "Update: würde unter {url} nach Updates sehen (jetzt nicht verbunden; das Folgende gilt für die Dateien, wie "
     "sie sind)"},
    {T::DryRunNoUpdate, "Update: none", "Update: keines"},
    {T::DryRunClientFiles, "Client files: {layout}", "Client-Dateien: {layout}"},
    {T::DryRunBackupNothing, "Backup: nothing to save", "Sicherung: nichts zu sichern"},
    {T::DryRunBackupRefused, "Backup: {file} would be refused: {why}", "Sicherung: {file} würde abgelehnt: {why}"},
    {T::DryRunBackupSaved, "Backup: {file} would be saved as {backup}",
     "Sicherung: {file} würde als {backup} gesichert"},
    {T::DryRunCopiesKept,
     "ClassicUO: the patched copies are kept in {folder}; the game directory's data files, login.cfg and uo.cfg stay "
     "as they are",
     "ClassicUO: die gepatchten Kopien liegen in {folder}; die Datendateien des Spielverzeichnisses, login.cfg und "
     "uo.cfg bleiben, wie sie sind"},
    {T::DryRunStopsAfterGroups,
     "The launch would stop after the file groups and whole files: login.cfg and uo.cfg stay as they are and the "
     "client is not started.",
     "Der Start würde nach den Dateigruppen und ganzen Dateien anhalten: login.cfg und uo.cfg bleiben, wie sie sind, "
     "und der Client wird nicht gestartet."},
    {T::DryRunGroupLeft, "{group}: left as it is (state \"{state}\")",
     "{group}: bleibt, wie es ist (Stand \"{state}\")"},
    {T::DryRunGroupCopiesRemoved,
     "{group}: its copies {files} removed; ClassicUO reads the originals (state \"{state}\" -> \"{after}\")",
     "{group}: seine Kopien {files} entfernt; ClassicUO liest die Originale (Stand \"{state}\" -> \"{after}\")"},
    {T::DryRunGroupRestored, "{group}: restored from {files} (state \"{state}\" -> \"{after}\")",
     "{group}: wiederhergestellt aus {files} (Stand \"{state}\" -> \"{after}\")"},
    {T::DryRunGroupInstalled,
     "{group}: installed from {patches} applied to {sources}{into} (state \"{state}\" -> \"{after}\")",
     "{group}: installiert aus {patches}, angewandt auf {sources}{into} (Stand \"{state}\" -> \"{after}\")"},
    {T::DryRunGroupCopied, "{group}: copied from the base files {sources}{into} (state \"{state}\" -> \"{after}\")",
     "{group}: kopiert aus den Basisdateien {sources}{into} (Stand \"{state}\" -> \"{after}\")"},
    {T::DryRunGroupConverted,
     "{group}: converted from the base files {sources} into {outputs} (state \"{state}\" -> \"{after}\")",
     "{group}: umgewandelt aus den Basisdateien {sources} in {outputs} (Stand \"{state}\" -> \"{after}\")"},
    {T::DryRunGroupFails, "{group}: would fail, the state staying \"{state}\": {why}",
     "{group}: würde scheitern, der Stand bliebe \"{state}\": {why}"},
    {T::DryRunFileLine, "Files: {line}", "Dateien: {line}"},
    {T::DryRunFileLeft, "Files: {file} left as it is (state \"{state}\")",
     "Dateien: {file} bleibt, wie es ist (Stand \"{state}\")"},
    {T::DryRunFileRestored, "Files: {file} would be restored from {source}",
     "Dateien: {file} würde aus {source} wiederhergestellt"},
    {T::DryRunFileRemoved, "Files: {file} would be removed: the game had no such file",
     "Dateien: {file} würde entfernt: das Spiel hatte keine solche Datei"},
    {T::DryRunFileSaved, "Files: {file} would be saved as {backup}", "Dateien: {file} würde als {backup} gesichert"},
    {T::DryRunFileReplaced, "Files: {file} would be replaced by a copy of {source} (state \"{state}\" -> \"{after}\")",
     "Dateien: {file} würde durch eine Kopie von {source} ersetzt (Stand \"{state}\" -> \"{after}\")"},
    {T::DryRunFileAdded, "Files: {file} would be added by a copy of {source} (state \"{state}\" -> \"{after}\")",
     "Dateien: {file} würde als Kopie von {source} hinzugefügt (Stand \"{state}\" -> \"{after}\")"},
    {T::DryRunLoginCfgLeft, "login.cfg: left as it is (WriteLogin=0)", "login.cfg: bleibt, wie sie ist (WriteLogin=0)"},
    {T::DryRunUoCfgLeft, "uo.cfg: left as it is (WriteConfig=0)", "uo.cfg: bleibt, wie sie ist (WriteConfig=0)"},
    {T::DryRunStoredPassword, "(the stored password, not shown)", "(das gespeicherte Passwort, nicht gezeigt)"},
    {T::DryRunEndsWithError, "The launch would end with the error \"{error}\"",
     "Der Start würde mit dem Fehler \"{error}\" enden"},
    {T::DryRunClientNotStarted, "Client: not started (RunClient=0)", "Client: wird nicht gestartet (RunClient=0)"},
    {T::DryRunClientStarts, "Client: would start {program}", "Client: würde {program} starten"},
    {T::DryRunClassicUoStarts, "Client: would start {command}, without Wine, even while other clients run",
     "Client: würde {command} starten, ohne Wine, auch während andere Clients laufen"},
    {T::DryRunClientNotFound, "Client: not found: \"{program}\"", "Client: nicht gefunden: \"{program}\""},
    {T::DryRunClassicUoSettings,
     "ClassicUO settings {file}: ip \"{host}\"{port}, username \"{account}\", password {password}, the player's other "
     "settings from settings.json beside the program",
     "ClassicUO-Einstellungen {file}: ip \"{host}\"{port}, username \"{account}\", password {password}, die übrigen "
     "Einstellungen des Spielers aus settings.json neben dem Programm"},
    {T::DryRunClassicUoNoOverride,
     "ClassicUO override {file}: none; ClassicUO reads every data file from the game directory",
     "ClassicUO-Override {file}: keiner; ClassicUO liest jede Datendatei aus dem Spielverzeichnis"},
    {T::DryRunClassicUoOverride, "ClassicUO override {file}: {name} from {path}",
     "ClassicUO-Override {file}: {name} aus {path}"},
    {T::DryRunInto, " into {files}", " in {files}"},
    {T::DryRunIntoContainer, " into {files} ({format})", " in {files} ({format})"},
    {T::DryRunClassicUoPort, ", port {port}", ", port {port}"},
    {T::DryRunPasswordEmpty, "empty", "leer"},
    {T::LayoutMul, "MUL install", "MUL-Installation"},
    {T::LayoutUop, "UOP install ({mark})", "UOP-Installation ({mark})"},
};
// clang-format on

constexpr bool InOrder()
{
    // Each row's id must equal its position. A row left out or duplicated in the middle shifts
    // every later row, so the first shifted row fails the test: with row 3 holding id 4, the
    // function returns false.
    for (std::size_t i = 0; i < std::size(kTable); ++i)
        if (static_cast<std::size_t>(kTable[i].id) != i)
            return false;
    // Being constexpr, the check runs during compilation when static_assert evaluates it, not at
    // program start.
    return true;
}
// Turns a misordered table into a build error instead of wrong texts at run time.
static_assert(InOrder(), "the table lists every text once, in the order of ProgramText");

// English until SetProgramLanguage is called. Because the setting is atomic, one thread may set it
// while others read it for lookups. Both the store and the loads use the default sequentially
// consistent order.
std::atomic<ProgramLanguage> gLanguage{ProgramLanguage::English};

// Returns a view into the constant table, so it stays valid for the whole run and needs no copy.
std::string_view Format(ProgramText id)
{
    // The plain index depends on the static_assert above: row i holds text i. The id must be one
    // of the values that have a row.
    const ProgramTextEntry& e = kTable[static_cast<std::size_t>(id)];
    // Only German selects the German column; any other value gives English.
    return gLanguage.load() == ProgramLanguage::German ? e.german : e.english;
}

// A placeholder without a value stays as written, so that a forgotten one shows.
std::string Fill(std::string_view format, std::span<const TextArg> args)
{
    // Built by appending, one byte or one placeholder value at a time.
    std::string out;
    // i moves forward by one byte, or past a whole placeholder once a value has been inserted.
    for (std::size_t i = 0; i < format.size();) {
        if (format[i] == '{') {
            // The first '}' after the '{' closes the placeholder, so "{a {b}" asks for a value
            // named "a {b".
            const std::size_t close = format.find('}', i);
            if (close != std::string_view::npos) {
                // The name is the text strictly between the braces, matched exactly and
                // case-sensitively; "{}" asks for a value with an empty name.
                const std::string_view name = format.substr(i + 1, close - i - 1);
                const TextArg* arg = nullptr;
                // The loop does not stop at the first match, so when two args share a name, the
                // later one is used. There are only a few args, so the linear search per
                // placeholder costs little.
                for (const TextArg& a : args)
                    if (a.name == name)
                        arg = &a;
                // Without a match, control falls through to the plain copy below.
                if (arg) {
                    // The value goes in verbatim and is never scanned again: a value "{file}"
                    // appears as those six characters. No escaping or conversion is applied.
                    out += arg->value;
                    // Resumes just after the closing brace.
                    i = close + 1;
                    continue;
                }
            }
        }
        // This handles ordinary bytes, a '{' with no closing '}', and a placeholder with no value.
        // In the last case only the '{' is copied here, and the name follows as plain bytes. With
        // a value for file, "{x{file}" first looks up "x{file" and finds nothing, copies "{x",
        // then fills "{file}", giving "{x" followed by the value.
        out += format[i++];
    }
    // Texts without placeholders come back as exact copies.
    return out;
}

}  // namespace

// Only the exact code "de" selects German; "DE", "de_AT", an empty code or any other code give
// English.
void SetProgramLanguage(std::string_view code)
{
    // One atomic store. Texts already returned by Tr keep the language that was set when they were
    // made.
    gLanguage = code == "de" ? ProgramLanguage::German : ProgramLanguage::English;
}

// Reads the same atomic that Format consults, so the answer matches the column the next lookup
// uses.
ProgramLanguage CurrentProgramLanguage() { return gLanguage.load(); }

// Lets callers write Tr(id, {{"file", name}}) with a braced list of name/value pairs.
std::string Tr(ProgramText id, std::initializer_list<TextArg> args)
{
    // The initializer_list's array lives until the end of the full expression that calls Tr, so a
    // span over it stays valid for the whole of TrArgs.
    return TrArgs(id, std::span<const TextArg>(args.begin(), args.size()));
}

// The format is converted before filling, so argument values are never reinterpreted: callers pass
// values already in Windows-1252 bytes. When Utf8ToCp1252 gives no value, the UTF-8 text is used
// unconverted. For example "geöffnet" holds two bytes for the ö in UTF-8 and one in Windows-1252.
std::string TrArgs(ProgramText id, std::span<const TextArg> args)
{
    // The table's own texts are checked to hold only what Windows-1252 has.
    return Fill(Utf8ToCp1252(Format(id)).value_or(std::string(Format(id))), args);
}

// The UTF-8 variant of Tr: the text is filled as written in the table, and values are inserted
// unconverted, so mixing in Windows-1252 values would give mixed encodings.
std::string TrUtf8(ProgramText id, std::initializer_list<TextArg> args)
{
    // Filling works on bytes only; placeholder names are ASCII, so UTF-8 sequences in the text or
    // the values never look like a brace.
    return Fill(Format(id), std::span<const TextArg>(args.begin(), args.size()));
}

// The whole table as a read-only span, with its rows in enum order, so position i holds text i in
// both languages.
std::span<const ProgramTextEntry> ProgramTextTable() { return kTable; }

}  // namespace ostv
