/*
 * Builds the real system services and wires an Application's launcher to whichever services are
 * set. SystemServices turns each platform call into a service, and the update services exist only
 * when the update is compiled in. The constructor gives the launcher lambdas that check a service
 * before calling it, so an empty service means the step is skipped or gives its "nothing happened"
 * answer. Launch clears the stop flag only between launches, and PrepareGameDirectory looks for
 * the client before it creates any folder.
 */
#include "app/Application.h"

#include "launch/ClientDetection.h"
#include "platform/Files.h"
#include "platform/Error.h"
#include "platform/ProgramStart.h"
#include "platform/ProgramTexts.h"
#include "platform/ShellOpen.h"
#ifdef OSTV_HAVE_UPDATE
#include "update/VerifiedSetFiles.h"
#include "update/ZipExtractor.h"
#endif
#ifdef OSTV_HAVE_UPDATE
#include "update/Digest.h"
#endif

namespace ostv {

ApplicationServices SystemServices()
{
    ApplicationServices s;
    s.isClientRunning = [](const Progress& progress) { return IsClientRunning(progress); };
    s.shellOpen = [](const std::string& path) { ShellOpen(path); };
    s.startProgram = [](const std::string& program, const std::vector<std::string>& args, const std::string& dir) {
        // StartProgram returns an empty text on success; any other text is the reason, wrapped
        // into a translated Error so callers deal with one exception type.
        const std::string problem = StartProgram(program, args, dir);
        if (!problem.empty())
            throw Error(Tr(ProgramText::CannotStartProgram, {{"program", program}, {"problem", problem}}));
    };
#ifdef OSTV_HAVE_UPDATE
    s.runAutoUpdate = RunAutoUpdate;
    // Only the Patches folder is passed on; the result is true when moves were rolled back.
    s.recoverInterruptedUpdate = [](const GameDirectory& dir) {
        return RecoverInterruptedUnpacking(dir.PatchesFolder());
    };
    s.checkSetFiles = CheckPinnedSetFiles;
#endif
    return s;
}

// Members are initialised in declaration order: settings_ reads dir_ after it has been moved in,
// progress_ refers to box_ and gauge_, which are already built, and launcher_ comes after
// progress_, which it uses.
Application::Application(GameDirectory dir, const TextSource& texts, ApplicationServices services)
    : dir_(std::move(dir)),
      settings_(dir_.SettingsFile()),
      texts_(texts),
      services_(std::move(services)),
      progress_{box_, gauge_, texts_},
      launcher_(LaunchEnvironment{
          dir_, settings_, progress_,
          [this](IniFile& patchSet, const PatchSetUpdate& update) {
              // Without an update service the result is false, the update failure flag's "no
              // failure".
              if (!services_.runAutoUpdate)
                  return false;
              // Each update gets a fresh environment whose stop check is bound to this
              // application, so RequestStop or a stop signal reaches the transfer.
              UpdateEnvironment env{dir_, settings_, progress_, services_.pump};
              env.stopRequested = [this] { return StopRequested(); };
              return services_.runAutoUpdate(env, patchSet, update);
          },
          [this] { return services_.isClientRunning && services_.isClientRunning(progress_); },
          [this](const std::string& path) {
              if (services_.shellOpen)
                  services_.shellOpen(path);
          },
          [this] { return StopRequested(); },
          [this] {
              // The box gets a line only when moves were actually rolled back.
              if (services_.recoverInterruptedUpdate && services_.recoverInterruptedUpdate(dir_))
                  progress_.box.Add(Tr(ProgramText::InterruptedUpdateUndone));
          },
          [this](const std::string& set, const std::vector<std::string>& filesRead) -> std::optional<std::string> {
              if (!services_.checkSetFiles)
                  return std::nullopt;
              return services_.checkSetFiles(dir_, settings_, set, filesRead);
          },
          [this](const std::string& program, const std::vector<std::string>& args, const std::string& dir) {
              if (services_.startProgram)
                  services_.startProgram(program, args, dir);
          },
#ifdef OSTV_HAVE_UPDATE
          Sha256HexOfFile,
#else
          {},
#endif
      })
{
}

LaunchResult Application::Launch(std::optional<int> profileIndex)
{
    // Only an idle launcher clears the flag, so a call made while a launch runs keeps a pending
    // stop request.
    if (!launcher_.Running())
        stopRequested_ = false;
    return launcher_.Run(profileIndex);
}

bool Application::PrepareGameDirectory()
{
    // Without the client program nothing is created, so folders are never made outside a game
    // directory.
    if (!FileExists(dir_.ClientProgram())) {
        progress_.Report("System_ProgramIsNotInTheUODirectory");
        return false;
    }
    // Folders that already exist are left as they are.
    for (const std::string& folder : {dir_.PatchesFolder(), dir_.BackupFolder()})
        if (!DirectoryExists(folder))
            CreateDirectory(folder);
    return true;
}

std::vector<Profile> Application::ButtonProfiles() const { return ReadUsableProfiles(settings_); }

}  // namespace ostv
