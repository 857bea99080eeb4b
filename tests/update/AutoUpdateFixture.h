/*
 * Sets up a gtest fixture that builds a client directory holding the SHARD patch set and a local
 * HTTP server offering update archives, then drives RunAutoUpdate against them. The constructor
 * packs base.zip and inc.zip, writes a file that is no ZIP, starts the server on the www tree and
 * points the patch set's Info key at the information file. Offer has to run after the server
 * exists, because it writes server URLs into that file. Shown messages reach the test through the
 * recording view, and pump calls are counted.
 */
#pragma once
// A client directory with the patch set SHARD and a web server for its updates.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "Archives.h"
#include "TestServers.h"
#include "TestSupport.h"
#include "progress/Gauge.h"
#include "progress/MessageList.h"
#include "settings/PatchSet.h"
#include "update/AutoUpdate.h"

namespace ostv::test {

using Lines = std::vector<std::string>;

// A client directory with the patch set SHARD, and a web server with an information file,
// a base archive (base.zip), an incremental archive (inc.zip) and a file that is no ZIP.
class AutoUpdateTest : public ::testing::Test {
protected:
    AutoUpdateTest()
    {
        std::filesystem::create_directories(app.Path("Patches/Backup"));
        // The archives are packed before the server starts; afterwards Offer only rewrites the
        // information file, and a test may repack base.zip itself.
        ZipWithTool(web.Root() + "scratch", web.Root() + "www/base.zip",
                    {{"base/SHARD_Statics.pch", "base statics"}, {"base/more/SHARD_Map.org", "base map"}});
        ZipWithTool(web.Root() + "scratch", web.Root() + "www/inc.zip", {{"inc/SHARD_Multi.pch", "inc multi"}});
        web.Write("www/notzip.zip", "this is no archive");
        // server is an optional so it can be started here, once the web tree exists; its Url is
        // needed just below and by Offer.
        server.emplace(web.Root() + "www", web.Root());
        SetInstalled(0, 0);
        patchSet.WriteBool("AutoUpdate", "AutoUpdate", true);
        patchSet.WriteString("AutoUpdate", "Info", server->Url("ostvupdt.inf"));
    }

    void SetInstalled(int base, int incremental)
    {
        patchSet.WriteInteger("AutoUpdate", "BaseVersion", base);
        patchSet.WriteInteger("AutoUpdate", "Version", incremental);
    }

    void Offer(int base, int incremental, const std::string& baseFile = "base.zip")
    {
        // For example, Offer(4, 8) writes Version=8, BaseVersion=4 and the URLs of base.zip and
        // inc.zip on this server, with CRLF line ends.
        web.Write("www/ostvupdt.inf", "[AutoUpdate]\r\nVersion=" + std::to_string(incremental) +
                                          "\r\nBaseVersion=" + std::to_string(base) +
                                          "\r\nBaseDataFile=" + server->Url(baseFile) +
                                          "\r\nDatafile=" + server->Url("inc.zip") + "\r\n");
    }

    UpdateEnvironment Environment()
    {
        // The pump callback only counts its calls, so tests can check that the loop kept running
        // during transfers.
        UpdateEnvironment env{GameDirectory(app.Root()), settings, progress, [this] { ++pumps; }};
        env.lookupTimeout = std::chrono::milliseconds(2000);
        env.connectTimeout = std::chrono::milliseconds(2000);
        // An empty stopWhen means the run is never asked to stop.
        env.stopRequested = [this] { return stopWhen && stopWhen(); };
        return env;
    }

    // The installed versions are read from the patch set at each call, so SetInstalled between
    // runs takes effect.
    bool Run() { return RunAutoUpdate(Environment(), patchSet, ReadPatchSetUpdate(patchSet)); }

    std::vector<std::string> PatchesFiles() const
    {
        std::vector<std::string> out;
        // Only regular files are listed, which leaves the Backup directory out; the names are
        // sorted so lists compare directly.
        for (const auto& e : std::filesystem::directory_iterator(app.Path("Patches")))
            if (e.is_regular_file())
                out.push_back(e.path().filename().string());
        std::sort(out.begin(), out.end());
        return out;
    }

    // Declaration order matters: settings and patchSet use app's root, and progress needs box,
    // gauge and texts declared before it.
    TempDir app, web;
    std::optional<HttpServer> server;
    IniFile settings{app.Root() + "ostv.ini"};
    IniFile patchSet = OpenPatchSet(GameDirectory(app.Root()), "SHARD");
    RecordingView view;
    MessageList box{&view};
    Gauge gauge{&view};
    NameTexts texts;
    Progress progress{box, gauge, texts};
    int pumps = 0;
    std::function<bool()> stopWhen;
};

}  // namespace ostv::test
