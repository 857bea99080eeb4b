#pragma once
// `ostv-mkpatch publish`: a patch set packed for the auto-update, ready to copy to a web
// server: the archives and the update information file <name>.inf.
#include <ostream>
#include <string>

namespace ostv::mkpatch {

struct PublishOptions {
    std::string setDir;
    std::string name;
    std::string outDir;
    std::string baseUrl;  // where the files of outDir will be served
    bool base = false;    // make a new base archive even when there is one
    std::string signingKey;  // the private key file of `keygen`; empty: not signed
    bool newKey = false;     // sign with another key than the publish before
};

// Refuses a set that check finds errors in, and an unsigned publish (or one with another key,
// unless asked) of a set published signed before: players pinned its key. The information
// file lists the SHA-256 of every file of the set in [SetFiles]; signed, it names the
// public key and gets its signature <name>.inf.sig. Throws ostv::Error for a failed read or
// write; the information file, written last, then still names the archives of the publish
// before.
bool PublishPatchSet(const PublishOptions& options, std::ostream& log);

}  // namespace ostv::mkpatch
