// A stand-in for ClassicUO, for Linux and (built with mingw) for Wine. It writes how it was
// started into "started-<settings file name>.txt" in its current directory: the directory,
// the number of arguments, each argument, then the settings and the override file it was
// given, each as its length in bytes and its bytes, then for each override line whether the
// file it names could be opened. It keeps those files open for OSTV_STANDIN_SECONDS seconds,
// as the real client does while it runs.
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

std::string Arg(int argc, char** argv, const std::string& name)
{
    for (int i = 1; i + 1 < argc; ++i)
        if (argv[i] == name)
            return argv[i + 1];
    return {};
}

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace

int main(int argc, char** argv)
{
    const std::string settings = Arg(argc, argv, "-settings");
    const std::string overrides = Arg(argc, argv, "-uofilesoverride");
    const std::string settingsText = ReadAll(settings);
    const std::string overridesText = ReadAll(overrides);

    std::ostringstream record;
    record << std::filesystem::current_path().string() << "\n" << argc - 1 << "\n";
    for (int i = 1; i < argc; ++i)
        record << argv[i] << "\n";
    record << settingsText.size() << "\n" << settingsText << overridesText.size() << "\n" << overridesText;

    std::vector<std::unique_ptr<std::ifstream>> held;
    std::istringstream lines(overridesText);
    for (std::string line; std::getline(lines, line);) {
        const auto eq = line.find('=');
        if (line.empty() || line[0] == ';' || eq == std::string::npos)
            continue;
        held.push_back(std::make_unique<std::ifstream>(line.substr(eq + 1), std::ios::binary));
        record << line.substr(0, eq) << (held.back()->is_open() ? " opened" : " missing") << "\n";
    }

    const std::string name = "started-" + std::filesystem::path(settings).filename().string() + ".txt";
    {
        std::ofstream out(name + ".part", std::ios::binary);
        out << record.str();
    }
    std::filesystem::rename(name + ".part", name);

    const char* seconds = std::getenv("OSTV_STANDIN_SECONDS");
    if (seconds)
        std::this_thread::sleep_for(std::chrono::seconds(std::atoi(seconds)));
    return 0;
}
