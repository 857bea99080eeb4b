/*
 * Builds zip archives for the update tests. One way runs the zip tool over files written into a
 * scratch folder; the other generates and runs a Python zipfile script, which controls each
 * entry's raw name, compression, Unix mode and repeated content.
 */
#include "Archives.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "TestServers.h"

namespace fs = std::filesystem;

namespace ostv::test {

void ZipWithTool(const std::string& scratchDir, const std::string& archive, const std::vector<ArchiveFile>& files)
{
    // The scratch folder is emptied first, so files from an earlier call do not end up in this
    // archive.
    fs::remove_all(scratchDir);
    fs::remove(archive);  // zip would add to an existing one
    fs::create_directories(fs::path(archive).parent_path());
    for (const auto& f : files) {
        const fs::path p = fs::path(scratchDir) / f.path;
        fs::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << f.bytes;
    }
    // Run inside the scratch folder with ".", so the entries get relative paths; -X leaves out
    // extra file attributes.
    RunIn(scratchDir, "zip -q -r -X '" + archive + "' .");
}

namespace {

// Turns each byte into a \xNN escape, so quotes and any byte value survive inside a Python
// literal; "A" becomes '\x41', and prefix "b" makes it a bytes literal.
std::string PyString(const std::string& s, const char* prefix = "")
{
    std::string out = std::string(prefix) + "'";
    for (unsigned char c : s) {
        char hex[8];
        std::snprintf(hex, sizeof hex, "\\x%02x", c);
        out += hex;
    }
    return out + "'";
}

}  // namespace

void ZipWithPython(const std::string& archive, const std::vector<RawEntry>& entries)
{
    std::string script =
        "import sys, zipfile\n"
        "with zipfile.ZipFile(sys.argv[1], 'w') as z:\n";
    for (const auto& e : entries) {
        script += "    i = zipfile.ZipInfo(" + PyString(e.name) + ")\n";
        script += std::string("    i.compress_type = zipfile.") + (e.stored ? "ZIP_STORED" : "ZIP_DEFLATED") + "\n";
        // create_system 3 marks the entry as Unix, and its mode goes in the high 16 bits of
        // external_attr.
        if (e.unixMode != 0)
            script += "    i.create_system = 3\n    i.external_attr = " + std::to_string(e.unixMode) + " << 16\n";
        // The content is repeated in Python, so large entries need no large script.
        script += "    z.writestr(i, " + PyString(e.bytes, "b") + " * " + std::to_string(e.repeat) + ")\n";
    }
    // The script is written next to the archive and deleted after the run.
    const std::string scriptPath = archive + ".py";
    std::ofstream(scriptPath, std::ios::binary) << script;
    RunIn(fs::path(archive).parent_path().string(), Python() + " '" + scriptPath + "' '" + archive + "'");
    fs::remove(scriptPath);
}

}  // namespace ostv::test
