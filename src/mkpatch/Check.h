#pragma once
// `ostv-mkpatch check`: what a launch would ignore, refuse or treat as damaged in a patch
// set lying in a directory as it lies in Patches.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ostv::mkpatch {

struct Finding {
    enum class Severity { Error, Warning };
    Severity severity;
    std::string file;                     // name within the set's directory
    std::optional<std::uint64_t> record;  // counted from 0
    std::uint64_t byte = 0;               // where the record starts
    std::string text;
};

struct CheckReport {
    std::vector<Finding> findings;
    // A launch would refuse the set or apply it otherwise than it reads.
    bool HasErrors() const;
    void Error(std::string file, std::string text) { Add(Finding::Severity::Error, std::move(file), {}, 0, std::move(text)); }
    void Warning(std::string file, std::string text) { Add(Finding::Severity::Warning, std::move(file), {}, 0, std::move(text)); }
    void Add(Finding::Severity severity, std::string file, std::optional<std::uint64_t> record, std::uint64_t byte,
             std::string text)
    {
        findings.push_back({severity, std::move(file), record, byte, std::move(text)});
    }
};

CheckReport CheckPatchSet(const std::string& dir, const std::string& name);

// "error: SHARD_map0.pch: record 3 (byte 600): ..."
std::string FormatFinding(const Finding& finding);

}  // namespace ostv::mkpatch
