#pragma once
// What the configuration dialog's presenter asks of its window. Texts are the core's 8-bit
// bytes; the window converts them at its edge.
#include <string>
#include <vector>

namespace ostv {

struct ProfileFields {
    std::string account;
    std::string client;
    std::string patch;
    std::string shard;
    std::string address;
    std::string password;  // unscrambled, as the field shows it
};

// A field whose text is stored when the focus leaves it, with the text it holds now.
struct EditedField {
    enum Which { None, Account, Password, PatchSet } which = None;
    std::string text;
};

class ConfigurationView {
public:
    virtual ~ConfigurationView() = default;

    virtual void ShowPatchSetChoices(const std::vector<std::string>& names) = 0;
    // The list of shard names, one per row; no selection handler runs.
    virtual void ShowRows(const std::vector<std::string>& shards) = 0;
    virtual void ShowRowShard(int row, const std::string& shard) = 0;
    virtual void SelectRow(int row) = 0;
    // Setting the client, shard and address fields reports their changes back, as typing does.
    virtual void ShowFields(const ProfileFields& fields) = 0;
    virtual void ShowPatchSet(const std::string& name) = 0;
    virtual void ShowShardAndAddress(const std::string& shard, const std::string& address) = 0;
    virtual void SetAddressEnabled(bool enabled) = 0;
    virtual void Tell(const std::string& message) = 0;
    // Tells why the password cannot be stored and gives the password field the focus.
    virtual void RefusePassword(const std::string& message) = 0;
    // Tells why the server address cannot be used and gives the address field the focus.
    virtual void RefuseAddress(const std::string& message) = 0;
    // The field stored on leaving that has the focus now, if any; a view without a focus
    // (the command line) has none.
    virtual EditedField FieldInEdit() const { return {}; }
};

}  // namespace ostv
